// The editor as hosts treat it: opened in a real top-level window, closed and reopened over
// and over, sometimes asked for its size by a first editor that is never shown, while a host
// audio thread processes and automates every parameter.
#include <gtest/gtest.h>

#include "HostAudioThread.h"
#include "HostWindow.h"
#include "ProcessorHarness.h"

#include <memory>

namespace
{
    // Before main: other tests of this executable may bring up JUCE's X11 layer first.
    const bool atomsKept = (keepWindowManagerAtoms(), true);

    struct SliderBinding
    {
        const char* componentId;
        juce::AudioParameterFloat* SpooletAudioProcessor::*parameter;
    };

    const SliderBinding sliderBindings[] = {
        { "Self Care Slider", &SpooletAudioProcessor::sanityParam },
        { "Desync Low Slider", &SpooletAudioProcessor::desyncPhaseLowParam },
        { "Desync Mid Slider", &SpooletAudioProcessor::desyncPhaseMidParam },
        { "Desync High Slider", &SpooletAudioProcessor::desyncPhaseHighParam },
        { "DLTA Knob", &SpooletAudioProcessor::desyncAmountParam },
        { "Short Knob", &SpooletAudioProcessor::shortParam },
        { "Qualty Knob", &SpooletAudioProcessor::tapeQualityParam },
        { "Distortion Knob", &SpooletAudioProcessor::tapeDistParam },
        { "Rate Knob", &SpooletAudioProcessor::wowSpeedParam },
        { "Noise Knob", &SpooletAudioProcessor::noiseParam },
        { "Decode Knob", &SpooletAudioProcessor::decodeParam },
        { "Glitch Length Slider", &SpooletAudioProcessor::glitchLengthParam },
        { "Glitch Prob Slider", &SpooletAudioProcessor::glitchResetProbParam },
        { "Glitch Center Slider", &SpooletAudioProcessor::glitchCenterParam },
        { "Glitch Width Slider", &SpooletAudioProcessor::glitchWidthParam },
    };

    constexpr int sliderPollMs = 62;

    /** With automation held: every slider polls its parameter on its own timer, and one
        poll brings it to the parameter's value (to the nearest step of the slider). */
    void expectSlidersShowTheirParameters (SpooletAudioProcessor& processor, juce::Component& editor, int cycle)
    {
        int sliders = 0;
        for (auto* child : editor.getChildren())
            sliders += dynamic_cast<juce::Slider*> (child) != nullptr ? 1 : 0;
        ASSERT_EQ (sliders, (int) std::size (sliderBindings)) << "cycle " << cycle;

        for (const auto& binding : sliderBindings)
        {
            auto* slider = dynamic_cast<juce::Slider*> (editor.findChildWithID (binding.componentId));
            auto* poll = dynamic_cast<juce::Timer*> (slider);
            ASSERT_NE (poll, nullptr) << binding.componentId;
            EXPECT_TRUE (poll->isTimerRunning()) << binding.componentId;
            EXPECT_EQ (poll->getTimerInterval(), sliderPollMs) << binding.componentId;

            poll->timerCallback();

            const float expected = (processor.*binding.parameter)->get();
            EXPECT_NEAR (slider->getValue(), expected, 0.5 * slider->getInterval() + 1.0e-4)
                << binding.componentId << ", cycle " << cycle;
        }
    }
}

TEST (EditorInHost, OpensAndClosesWhileAudioAndAutomationRun)
{
    ASSERT_TRUE (atomsKept);
    SpooletAudioProcessor processor;
    ASSERT_TRUE (useChannels (processor, 2));
    processor.setPlayConfigDetails (2, 2, HostAudioThread::sampleRate, HostAudioThread::blockSize);
    processor.prepareToPlay (HostAudioThread::sampleRate, HostAudioThread::blockSize);
    setAllStagesActive (processor);

    std::vector<juce::AudioProcessorParameter*> automated (processor.getParameters().begin(), processor.getParameters().end());
    HostAudioThread audio (processor, automated, 17);

    constexpr int cycles = 120;
    int opened = 0, sizeQueries = 0;
    openAndCloseLikeHosts (processor, cycles, [&] (const OpenedEditor& open)
    {
        ++opened;
        EXPECT_EQ (processor.getActiveEditor(), &open.editor);
        EXPECT_TRUE (open.editor.isShowing());
        EXPECT_NE (open.editor.getPeer(), nullptr);
        EXPECT_EQ (open.editor.getBounds(), juce::Rectangle<int> (0, 0, 608, 773));
        if (! open.sizeAskedFirst.isEmpty())
        {
            ++sizeQueries;
            EXPECT_EQ (open.sizeAskedFirst, open.editor.getBounds());
        }

        audio.holdAutomation (true);
        expectSlidersShowTheirParameters (processor, open.editor, open.cycle);
        audio.holdAutomation (false);

        // The next editor starts in help mode now and then; only the message thread writes it.
        processor.helpVisible = open.cycle % 5 == 4;
        return ! testing::Test::HasFatalFailure();
    });
    audio.stop();

    EXPECT_EQ (opened, cycles);
    EXPECT_EQ (sizeQueries, cycles / 4);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_EQ (audio.nonFiniteSamples(), 0);
    EXPECT_GT (audio.blocksProcessed(), cycles);
    EXPECT_GT (audio.automationMoves(), cycles);
}
