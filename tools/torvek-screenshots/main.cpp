// torvek-screenshots: renders the built editor into the README's pictures, so they follow
// the artwork. Opens the editor in a real window (needs a display: scripts/screenshots runs
// it under xvfb-run), lets it run, and writes
//   OUTDIR/editor.png       the editor at the processor's default settings;
//   OUTDIR/editor-help.png  help mode with the pointer over a knob and its bubble showing.
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostWindow.h"
#include "PluginProcessor.h"

#include <iostream>

namespace
{
    // Long enough for the first ticks, the sliders' first polls and the displays' animation.
    constexpr int settleMs = 400;
    // The knob the help picture points at.
    const char* const helpTarget = "Noise Knob";

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    juce::Image snapshotOf (juce::Component& editor)
    {
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    /** Whether one of the editor's help bubbles is on screen. */
    bool bubbleShowing (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (child->getComponentID().endsWith (" Tooltip") && child->isShowing())
                return true;
        return false;
    }

    int fail (const juce::String& message)
    {
        std::cerr << "torvek-screenshots: " << message << std::endl;
        return 1;
    }

    int run (const juce::File& outDir)
    {
        if (! outDir.createDirectory())
            return fail ("cannot create " + outDir.getFullPathName());

        SpooletAudioProcessor processor;
        auto window = std::make_unique<HostWindow>();
        window->setTopLeftPosition (0, 0);

        window->show (processor.createEditorIfNeeded());
        pumpMessages (settleMs);
        if (! writePng (snapshotOf (*window->editor()), outDir.getChildFile ("editor.png")))
            return fail ("cannot write editor.png");
        window->closeEditor();

        processor.helpVisible = true;
        auto* editor = processor.createEditorIfNeeded();
        window->show (editor);
        pumpMessages (settleMs);
        auto* target = editor->findChildWithID (helpTarget);
        if (target == nullptr)
            return fail (juce::String ("the editor has no ") + helpTarget);
        juce::Desktop::setMousePosition (target->getScreenBounds().getCentre());
        pumpMessages (settleMs);
        if (! bubbleShowing (*editor))
            return fail (juce::String ("no help bubble shows over the ") + helpTarget);
        if (! writePng (snapshotOf (*editor), outDir.getChildFile ("editor-help.png")))
            return fail ("cannot write editor-help.png");

        window.reset();
        pumpMessages (50);
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: torvek-screenshots OUTDIR" << std::endl;
        return 2;
    }
    keepWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    return run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
}
