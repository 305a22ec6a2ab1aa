// The processor between a host's two threads: the audio thread processes and automates
// while the message thread saves and restores state and the editor's requests come in.
// Built with ThreadSanitizer by scripts/test as well, which watches every access here.
#include "HostAudioThread.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    /** A host's view of parameter changes, called on whichever thread makes them. */
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { changes.fetch_add (1); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::atomic<long> changes { 0 };
    };

    struct HostThreads : ::testing::Test
    {
        HostThreads()
        {
            processor.addListener (&host);
            useChannels (processor, 2);
            processor.setPlayConfigDetails (2, 2, HostAudioThread::sampleRate, HostAudioThread::blockSize);
            processor.prepareToPlay (HostAudioThread::sampleRate, HostAudioThread::blockSize);
            setAllStagesActive (processor);
        }

        ~HostThreads() override { processor.removeListener (&host); }

        std::vector<juce::AudioProcessorParameter*> everyParameter() const
        {
            return { processor.getParameters().begin(), processor.getParameters().end() };
        }

        float plainValue (int index) const
        {
            const auto* p = processor.parameters[(size_t) index];
            return p->convertFrom0to1 (p->getValue());
        }

        SpooletAudioProcessor processor;
        HostListener host;
    };
}

TEST_F (HostThreads, StateSavedAndRestoredWhileAudioAndAutomationRun)
{
    HostAudioThread audio (processor, everyParameter(), 5);

    juce::MemoryBlock saved;
    for (int round = 0; round < 40; ++round)
    {
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        audio.waitForBlocks (1);
    }

    // With automation held a restore must land whole: save, disturb, restore, compare.
    audio.holdAutomation (true);
    processor.getStateInformation (saved);
    std::array<float, numParameters> before {};
    for (int i = 0; i < numParameters; ++i)
        before[(size_t) i] = plainValue (i);
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (1.0f - p->getValue());
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    for (int i = 0; i < numParameters; ++i)
        EXPECT_FLOAT_EQ (plainValue (i), before[(size_t) i]) << PARAMETER_SPECS[(size_t) i].displayName;
    audio.holdAutomation (false);

    audio.waitForBlocks (4);
    audio.stop();
    EXPECT_EQ (audio.nonFiniteSamples(), 0);
    EXPECT_GT (host.changes.load(), 0);
}

TEST_F (HostThreads, EditorRequestsAreServedByTheAudioThread)
{
    HostAudioThread audio (processor, everyParameter(), 9);
    audio.waitForBlocks (8);

    audio.holdAutomation (true);
    processor.resetRequested = true;
    audio.waitForBlocks (2);
    EXPECT_FALSE (processor.resetRequested.load());
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = PARAMETER_SPECS[(size_t) i];
        EXPECT_FLOAT_EQ (plainValue (i), row.choices != nullptr ? 0.0f : row.defaultValue) << row.displayName;
    }

    processor.randomiseRequested = true;
    audio.waitForBlocks (2);
    EXPECT_FALSE (processor.randomiseRequested.load());
    int moved = 0;
    for (int i = 0; i < numParameters; ++i)
        if (PARAMETER_SPECS[(size_t) i].choices == nullptr)
            moved += plainValue (i) != PARAMETER_SPECS[(size_t) i].defaultValue ? 1 : 0;
    EXPECT_GE (moved, 13);
    audio.holdAutomation (false);

    // Requests keep arriving while automation runs again, as clicks in the editor would.
    for (int i = 0; i < 50; ++i)
    {
        (i % 2 == 0 ? processor.resetRequested : processor.randomiseRequested) = true;
        audio.waitForBlocks (1);
    }

    audio.stop();
    EXPECT_EQ (audio.nonFiniteSamples(), 0);
}
