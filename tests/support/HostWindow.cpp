#include "HostWindow.h"

#include <X11/Xlib.h>

// Defined by juce_events for Linux; the public loop that takes a time-out is compiled out
// of plug-in builds, which forbid modal loops.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

void keepWindowManagerAtoms()
{
    // Every atom JUCE's X11 layer asks for without creating it.
    static const char* const names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
        "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE",
        "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
        "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
    };

    // Closed at exit, after JUCE has let go of the display.
    struct KeptConnection
    {
        KeptConnection() : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;
            for (auto* name : names)
                XInternAtom (display, name, False);
            XSync (display, False);
        }

        ~KeptConnection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Display* const display;
    };
    static const KeptConnection kept;
}

void pumpMessages (int milliseconds)
{
    // Blocks in the loop's own wait as a host's idle message thread does; a one-shot timer
    // ends it, so the wait costs no CPU of its own and benchmarks see only the editor.
    auto done = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (milliseconds, [done] { *done = true; });
    while (! *done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

//==============================================================================
HostWindow::HostWindow()
    : juce::DocumentWindow ("TORVEK", juce::Colours::black, juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
}

HostWindow::~HostWindow()
{
    clearContentComponent();
}

void HostWindow::show (juce::AudioProcessorEditor* editor)
{
    setContentOwned (editor, true);
    if (! isVisible())
        setVisible (true);
}

void HostWindow::closeEditor()
{
    clearContentComponent();
}

juce::AudioProcessorEditor* HostWindow::editor() const
{
    return dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent());
}

//==============================================================================
void openAndCloseLikeHosts (juce::AudioProcessor& processor, int cycles,
                            const std::function<bool (const OpenedEditor&)>& whileOpen)
{
    enum class Habit { keepsWindow, windowPerOpening, asksSizeFirst, closesBeforeAnyTick };
    constexpr Habit habits[] = { Habit::keepsWindow, Habit::windowPerOpening, Habit::asksSizeFirst, Habit::closesBeforeAnyTick };
    constexpr int tickMs = 16;

    std::unique_ptr<HostWindow> window;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        const auto habit = habits[(size_t) cycle % std::size (habits)];
        if (window == nullptr)
            window = std::make_unique<HostWindow>();

        juce::Rectangle<int> sizeAskedFirst;
        if (habit == Habit::asksSizeFirst)
        {
            std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditorIfNeeded());
            if (first != nullptr)
                sizeAskedFirst = first->getBounds();
        }

        auto* editor = processor.createEditorIfNeeded();
        if (editor == nullptr)
            return;
        window->show (editor);

        if (habit != Habit::closesBeforeAnyTick)
            pumpMessages (3 * tickMs + cycle % tickMs);

        if (! whileOpen ({ *editor, cycle, sizeAskedFirst }))
            return;

        if (habit == Habit::windowPerOpening)
            window.reset();
        else
            window->closeEditor();

        if (habit != Habit::closesBeforeAnyTick)
            pumpMessages (tickMs);
    }
    window.reset();
    pumpMessages (2 * tickMs);
}
