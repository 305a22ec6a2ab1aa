#pragma once

// What tests, benchmarks and tools need to show an editor as a host does: a real top-level
// window on the X display, and the message loop running for a while in between.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Interns the window manager's atoms from an X connection that stays open for the rest of
    the process. Call it before JUCE opens its first connection; does nothing without a display.

    With no window manager running (a bare Xvfb) JUCE looks these atoms up without creating
    them, gets None back and dies with BadAtom on its first top-level window. Xvfb forgets
    every atom when its last client disconnects, hence the connection that is kept. */
void keepWindowManagerAtoms();

/** Lets the message loop dispatch whatever arrives for about `milliseconds`. */
void pumpMessages (int milliseconds);

/** A host's plug-in window: a top-level DocumentWindow on the desktop that shows one editor
    at a time and owns it, as a host's plug-in window does. */
class HostWindow : public juce::DocumentWindow
{
public:
    HostWindow();
    ~HostWindow() override;

    /** Shows the editor as the window's content, sized to it; the window takes ownership. */
    void show (juce::AudioProcessorEditor* editor);

    /** Deletes the editor shown, leaving the window open and empty. */
    void closeEditor();

    /** The editor shown, or null. */
    juce::AudioProcessorEditor* editor() const;

    void closeButtonPressed() override {}

private:
    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};

/** What a host has done with an editor it just opened. */
struct OpenedEditor
{
    juce::AudioProcessorEditor& editor;
    int cycle;
    /** The size a first editor answered before it was deleted unseen; empty if none was asked. */
    juce::Rectangle<int> sizeAskedFirst;
};

/** Opens and closes the processor's editor `cycles` times in the ways hosts do, in turn: one
    window kept for the session with the editor deleted on close; a new window per opening,
    deleted on close; the size asked of a first editor that is deleted unseen before a second
    one opens; and a close before any timer of the new editor has fired. The message loop
    runs a few 16 ms ticks while each editor is open, then `whileOpen` looks at it; it
    returns false to stop early. */
void openAndCloseLikeHosts (juce::AudioProcessor& processor, int cycles,
                            const std::function<bool (const OpenedEditor&)>& whileOpen);
