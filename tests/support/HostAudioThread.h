#pragma once

// A host's audio thread for tests that open editors or save state while audio runs.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

/** Processes stereo blocks of 512 samples at 48 kHz on a thread of its own and, before each
    block, moves a random parameter through setValueNotifyingHost as host automation does.

    The processor must be prepared for that format before the thread starts. Samples that
    come out not finite are counted. Automation can be held, so that the message thread can
    compare what an editor shows with parameters that stand still; audio keeps running. */
class HostAudioThread
{
public:
    static constexpr int blockSize = 512;
    static constexpr double sampleRate = 48000.0;

    HostAudioThread (juce::AudioProcessor& processorToRun,
                     std::vector<juce::AudioProcessorParameter*> automatedParameters,
                     unsigned seed)
        : processor (processorToRun), automated (std::move (automatedParameters)), rng (seed),
          thread ([this] { run(); })
    {
    }

    ~HostAudioThread() { stop(); }

    /** Ends the thread after its current block. */
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    /** Holds or releases automation. A hold returns once the last move has landed: the
        block that was running may still have moved a parameter, the one after it cannot. */
    void holdAutomation (bool shouldHold)
    {
        holdRequested = shouldHold;
        const long seen = blocks;
        while (shouldHold && running && blocks < seen + 2)
            std::this_thread::yield();
    }

    /** Returns once `count` more blocks have been processed. */
    void waitForBlocks (long count)
    {
        const long target = blocks + count;
        while (running && blocks < target)
            std::this_thread::yield();
    }

    long blocksProcessed() const { return blocks; }
    long nonFiniteSamples() const { return nonFinite; }
    long automationMoves() const { return moves; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<size_t> pick (0, automated.empty() ? 0 : automated.size() - 1);
        double phase = 0.0;

        while (running)
        {
            if (! holdRequested && ! automated.empty())
            {
                automated[pick (rng)]->setValueNotifyingHost (unit (rng));
                moves.fetch_add (1, std::memory_order_relaxed);
            }

            // A swept tone with some noise, so that every stage has something to chew on.
            for (int i = 0; i < blockSize; ++i)
            {
                phase += 2.0 * juce::MathConstants<double>::pi * (110.0 + 40.0 * (double) (blocks % 97)) / sampleRate;
                const float s = 0.5f * (float) std::sin (phase) + 0.05f * (unit (rng) - 0.5f);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, -s);
            }

            processor.processBlock (buffer, midi);

            long bad = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    bad += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
            nonFinite.fetch_add (bad, std::memory_order_relaxed);
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    }

    juce::AudioProcessor& processor;
    const std::vector<juce::AudioProcessorParameter*> automated;
    std::mt19937 rng;

    std::atomic<bool> running { true };
    std::atomic<bool> holdRequested { false };
    std::atomic<long> blocks { 0 };
    std::atomic<long> nonFinite { 0 };
    std::atomic<long> moves { 0 };

    // Last, so that it starts once everything it uses exists.
    std::thread thread;
};
