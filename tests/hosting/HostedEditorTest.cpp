// The editor through the VST3 wrapper, as a host shows it: the built plug-in loaded with
// JUCE's hosting classes, its view opened in a real top-level window, closed and reopened
// over and over (a first view sometimes only asked for its size), while a host audio thread
// processes and automates every parameter.
#include <gtest/gtest.h>

#include "HostAudioThread.h"
#include "HostWindow.h"
#include "HostedPlugin.h"

namespace
{
    // Before main: JUCE's X11 layer must find the window manager's atoms when it starts.
    const bool atomsKept = (keepWindowManagerAtoms(), true);

    juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }
}

TEST (HostedEditor, Vst3ViewOpensAndClosesWhileAudioAndAutomationRun)
{
    ASSERT_TRUE (atomsKept);
    juce::String error;
    auto plugin = loadPlugin ({ "VST3", TORVEK_VST3_BINARY }, error);
    ASSERT_NE (plugin, nullptr) << error;

    ASSERT_TRUE (prepareStereo (*plugin, HostAudioThread::sampleRate, HostAudioThread::blockSize));

    // Every stage of the chain doing audible work, set by the texts the plug-in shows.
    const std::pair<const char*, const char*> activeStages[] = {
        { "Glitch Enable", "Maybe" }, { "Decode", "50" }, { "Short", "50" }, { "Self-Care", "40" },
        { "Self-Care Style", "Die" }, { "Desync Delta", "20" }, { "Quality Enable", "On" }, { "Noise", "-30" },
    };
    for (const auto& [name, text] : activeStages)
    {
        auto* param = parameterNamed (*plugin, name);
        ASSERT_NE (param, nullptr) << name;
        param->setValueNotifyingHost (param->getValueForText (text));
        EXPECT_TRUE (param->getCurrentValueAsText().startsWith (text)) << name << ": " << param->getCurrentValueAsText();
    }

    // The wrapper's own bypass stays off: automating it would only test the crossfade.
    std::vector<juce::AudioProcessorParameter*> automated;
    for (auto* param : plugin->getParameters())
        if (param->getName (100) != "Bypass")
            automated.push_back (param);
    ASSERT_EQ (automated.size(), 18u);

    HostAudioThread audio (*plugin, automated, 23);

    constexpr int cycles = 100;
    int opened = 0, sizeQueries = 0;
    openAndCloseLikeHosts (*plugin, cycles, [&] (const OpenedEditor& open)
    {
        ++opened;
        EXPECT_EQ (plugin->getActiveEditor(), &open.editor);
        EXPECT_TRUE (open.editor.isShowing());
        // The host's frame takes the size the plug-in's view asks for.
        EXPECT_EQ (open.editor.getBounds(), juce::Rectangle<int> (0, 0, 608, 773)) << "cycle " << open.cycle;
        if (! open.sizeAskedFirst.isEmpty())
        {
            ++sizeQueries;
            EXPECT_EQ (open.sizeAskedFirst, open.editor.getBounds());
        }
        return ! testing::Test::HasFatalFailure();
    });
    audio.stop();
    plugin->releaseResources();

    EXPECT_EQ (opened, cycles);
    EXPECT_EQ (sizeQueries, cycles / 4);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    EXPECT_EQ (audio.nonFiniteSamples(), 0);
    EXPECT_GT (audio.blocksProcessed(), cycles);
}
