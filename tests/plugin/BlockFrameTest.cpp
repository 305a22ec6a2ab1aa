/*
 * Tests the processor's per-block frame: the reported latency, the bypass delay and its ramp,
 * reset and randomise requests, transport tracking and wow restarts, mono handling and long host
 * blocks. The helpers prepare a processor, feed it a two-sine signal block by block, optionally
 * through the bypassed entry point, and collect each channel's output. Because the signal depends
 * only on channel and absolute sample index, any output can be checked against the input shifted
 * by the latency. ChangeCounter listens to every parameter for one scope to record which indices a
 * request touched. Tests that install a ScriptedPlayHead detach it before the processor is
 * destroyed.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    // The latency in samples that the tests expect at every sample rate and block size they try;
    // the bypass checks index the input by this constant.
    constexpr int latency = 5118;

    // The channel layout and rate are declared before prepareToPlay so the processor prepares for
    // this channel count; stereo is the default.
    void prepare (SpooletAudioProcessor& p, double fs, int block, int channels = 2)
    {
        p.setPlayConfigDetails (channels, channels, fs, block);
        p.prepareToPlay (fs, block);
    }

    // The channel term in the slow sine's phase makes the channels differ. Depending only on the
    // absolute index lets expected outputs be recomputed anywhere, e.g. output i of a bypassed run
    // is compared with testSignal (ch, i - latency).
    float testSignal (int channel, long i)
    {
        return 0.4f * std::sin (0.013f * (float) i + (float) channel) + 0.2f * std::sin (0.0911f * (float) i);
    }

    /** Runs `total` samples of the test signal through p in blocks of `block`, returning channel outputs. */
    std::vector<std::vector<float>> run (SpooletAudioProcessor& p, int channels, long total, int block, bool bypassed = false, long offset = 0)
    {
        std::vector<std::vector<float>> out ((size_t) channels);
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        // offset moves the signal index, so a call can go on where an earlier run stopped.
        for (long start = 0; start < total; start += block)
        {
            // The last block may be short: for a total of 1000 and a block of 256 the final n is
            // 232. setSize keeps no content, clears nothing and avoids reallocating, so the buffer
            // shrinks in place.
            const int n = (int) std::min<long> (block, total - start);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, testSignal (ch, offset + start + i));
            // bypassed selects processBlockBypassed, which exercises the processor's own bypass
            // handling rather than skipping processing.
            if (bypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            // Only the n valid samples are appended, so each channel's result holds exactly total
            // samples.
            for (int ch = 0; ch < channels; ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        }
        return out;
    }

    // changed keeps the notified indices in arrival order, duplicates included, and gestures
    // counts gesture begin and end calls. Registering in the constructor and removing in the
    // destructor limit the counting to the enclosing scope.
    struct ChangeCounter : juce::AudioProcessorParameter::Listener
    {
        explicit ChangeCounter (SpooletAudioProcessor& p) : processor (p)
        {
            for (auto* param : processor.getParameters())
                param->addListener (this);
        }
        ~ChangeCounter() override
        {
            for (auto* param : processor.getParameters())
                param->removeListener (this);
        }
        void parameterValueChanged (int index, float) override { changed.push_back (index); }
        void parameterGestureChanged (int, bool) override { ++gestures; }

        SpooletAudioProcessor& processor;
        std::vector<int> changed;
        int gestures = 0;
    };
}

// A fresh processor for each rate, so no earlier preparation carries over into the latency
// reported.
TEST (BlockFrame, LatencyIsTheSameAtEveryRate)
{
    for (double fs : { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0 })
    {
        SpooletAudioProcessor p;
        prepare (p, fs, 512);
        EXPECT_EQ (p.getLatencySamples(), latency) << fs;
    }
}

// Every parameter is set to a seeded random value, then the bypassed output must be exact zeros
// for the first latency samples and, after that, the input delayed by exactly latency. ASSERT_EQ
// demands bit equality, and three latencies of samples cover the zero stretch plus two latencies
// of delayed signal.
TEST (BlockFrame, SettledBypassIsTheInputDelayedByTheLatencyWhateverTheParameters)
{
    SpooletAudioProcessor p;
    prepare (p, 48000.0, 256);
    std::mt19937 rng (3);
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));

    const long total = 3 * latency;
    const auto out = run (p, 2, total, 256, true);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (long i = 0; i < latency; ++i)
            ASSERT_EQ (out[(size_t) ch][(size_t) i], 0.0f) << "ch " << ch << " i " << i;
        for (long i = latency; i < total; ++i)
            ASSERT_EQ (out[(size_t) ch][(size_t) i], testSignal (ch, i - latency)) << "ch " << ch << " i " << i;
    }
}

TEST (BlockFrame, BypassRampsMidPlayButSwitchesAtOnceRightAfterPreparation)
{
    SpooletAudioProcessor p;
    const double fs = 48000.0;
    prepare (p, fs, 480);

    // First block after a preparation: fully bypassed at once.
    auto first = run (p, 1, 480 * 12, 480, true);
    // Only samples from the latency onward are compared, since the earlier ones come out of the
    // empty delay.
    for (long i = latency; i < (long) first[0].size(); ++i)
        ASSERT_EQ (first[0][(size_t) i], testSignal (0, i - latency));

    EXPECT_EQ (p.bypassRamps[0].current, 1.0f);

    // Mid-play: leaving bypass follows the 10 ms one-pole ramp, one step per sample.
    run (p, 1, 480, 480, false);
    // Rebuilds the expected ramp: one step toward 1 brings a fresh SmoothFloat to the fully
    // bypassed value the processor's ramp holds, then 480 steps toward 0 follow the single
    // unbypassed block of 480 samples. EXPECT_EQ requires the processor's ramp to step the same
    // way, once per sample.
    SmoothFloat expected;
    // 10 ms at 48 kHz is 480 samples, the same length as the block, so one block covers one ramp
    // time; the bounds below check that this leaves the fade partway, between 0 and 0.5.
    expected.SetTimeInSamples ((int) (0.01 * fs));
    expected.SetTarget (1.0f);
    expected.ProcessSingle();
    expected.SetTarget (0.0f);
    for (int i = 0; i < 480; ++i)
        expected.ProcessSingle();
    EXPECT_EQ (p.bypassRamps[0].current, expected.current);
    EXPECT_GT (p.bypassRamps[0].current, 0.0f) << "one block is not enough to finish the fade";
    EXPECT_LT (p.bypassRamps[0].current, 0.5f);
}

// Reset writes only parameters that differ from the values it restores. On an untouched processor
// it therefore notifies nothing and only clears the flag. After two parameters are changed it
// notifies exactly indices 4 and 13, in that order, with no gesture calls, and leaves the values
// checked at the end.
TEST (BlockFrame, ResetWritesOnlyWhatDiffersAndNotifiesIt)
{
    SpooletAudioProcessor p;
    prepare (p, 48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    {
        ChangeCounter counter (p);
        // The request is picked up inside processBlock, which is why a block is run right after
        // setting the flag.
        p.resetRequested = true;
        p.processBlock (buffer, midi);
        EXPECT_TRUE (counter.changed.empty());
        EXPECT_FALSE (p.resetRequested.load());
    }

    p.noiseParam->setValueNotifyingHost (0.9f);
    p.glitchEnableParam->setValueNotifyingHost (1.0f);
    {
        ChangeCounter counter (p);
        p.resetRequested = true;
        p.processBlock (buffer, midi);
        EXPECT_EQ (counter.changed, (std::vector<int> { 4, 13 }));
        EXPECT_EQ (counter.gestures, 0);
    }
    EXPECT_EQ (p.noiseParam->get(), -38.0f);
    EXPECT_EQ (p.glitchEnableParam->getIndex(), 0);
}

// Twenty randomise rounds: the choice parameters keep their values (two set to index 1, the tape
// filter bypass left at 0), and each float parameter lands within its spec's minimum and maximum.
// PARAMETER_SPECS and p.parameters share indexing, so a null choices entry marks a float and
// justifies the static_cast.
TEST (BlockFrame, RandomiseLeavesChoicesAloneAndFloatsInRange)
{
    SpooletAudioProcessor p;
    prepare (p, 48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p.glitchEnableParam->setValueNotifyingHost (1.0f);
    p.selfCareDirectionParam->setValueNotifyingHost (1.0f);

    for (int round = 0; round < 20; ++round)
    {
        p.randomiseRequested = true;
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.glitchEnableParam->getIndex(), 1);
        EXPECT_EQ (p.selfCareDirectionParam->getIndex(), 1);
        EXPECT_EQ (p.tapeFilterBypassParam->getIndex(), 0);
        for (size_t i = 0; i < PARAMETER_SPECS.size(); ++i)
        {
            if (PARAMETER_SPECS[i].choices != nullptr)
                continue;
            const float v = static_cast<juce::AudioParameterFloat*> (p.parameters[i])->get();
            EXPECT_GE (v, PARAMETER_SPECS[i].minimum);
            EXPECT_LE (v, PARAMETER_SPECS[i].maximum);
        }
    }

    // Both pending in one block: reset first, so the floats end randomised and the choices at 0.
    p.resetRequested = true;
    p.randomiseRequested = true;
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.glitchEnableParam->getIndex(), 0);
    EXPECT_EQ (p.selfCareDirectionParam->getIndex(), 0);
    int atDefault = 0;
    for (size_t i = 0; i < PARAMETER_SPECS.size(); ++i)
        if (PARAMETER_SPECS[i].choices == nullptr
            && static_cast<juce::AudioParameterFloat*> (p.parameters[i])->get() == PARAMETER_SPECS[i].defaultValue)
            ++atDefault;
    // A couple of floats may land on their defaults by chance. If reset ran after randomise, every
    // float would sit at its default and this count would be large.
    EXPECT_LT (atDefault, 3);
}

// wasPlaying changes only on a block whose play-head query answers. A failed query keeps the last
// state even though playing changed, and prepareToPlay clears the state. The head lives on the
// stack after p is constructed, so it is detached before the test ends.
TEST (BlockFrame, TransportStateFollowsOnlySuccessfulQueries)
{
    SpooletAudioProcessor p;
    ScriptedPlayHead head;
    p.setPlayHead (&head);
    prepare (p, 48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    EXPECT_FALSE (p.wasPlaying);
    head.playing = true;
    p.processBlock (buffer, midi);
    EXPECT_TRUE (p.wasPlaying);

    head.answers = false;
    head.playing = false;
    p.processBlock (buffer, midi);
    EXPECT_TRUE (p.wasPlaying) << "a failed query keeps the last known state";

    head.answers = true;
    p.processBlock (buffer, midi);
    EXPECT_FALSE (p.wasPlaying);

    head.playing = true;
    p.processBlock (buffer, midi);
    prepare (p, 48000.0, 64);
    EXPECT_FALSE (p.wasPlaying) << "a preparation forgets the transport";
    p.setPlayHead (nullptr);
}

TEST (BlockFrame, TransportStartRestartsTheWowsOnce)
{
    SpooletAudioProcessor p;
    ScriptedPlayHead head;
    p.setPlayHead (&head);
    prepare (p, 48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Clears the buffer, runs one block and returns wow 0's phase; a phase equal to afterStart
    // marks a block that followed a restart.
    auto blockThenPhase = [&]
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        return p.desync.getWowDelay (0).GetPhase();
    };

    // A restart puts the oscillator back at its offset, so the block after a start always
    // ends on the same phase; any other block moves it on.
    head.playing = true;
    const double afterStart = blockThenPhase();
    const double running = blockThenPhase();
    EXPECT_NE (running, afterStart) << "a transport that keeps playing must not restart";

    // A failed query with playing false leaves the last known state at playing. The following
    // answer of playing is then no start, so neither block restarts; only a stop that is answered,
    // followed by a start, does.
    head.answers = false;
    head.playing = false;
    EXPECT_NE (blockThenPhase(), afterStart) << "a failed query must not restart";
    head.answers = true;
    head.playing = true;
    EXPECT_NE (blockThenPhase(), afterStart) << "the transport was still playing at the last answer";

    head.playing = false;
    blockThenPhase();
    head.playing = true;
    EXPECT_EQ (blockThenPhase(), afterStart);
    p.setPlayHead (nullptr);
}

// With one channel, four blocks run on channel 0 only. Channel 1's bypass ramp still has snapNext
// set, so it never stepped, while channel 0's stepped and cleared its flag.
TEST (BlockFrame, MonoLeavesTheSecondChannelsPathsUntouched)
{
    SpooletAudioProcessor p;
    // useChannels reports whether the layout was accepted; ASSERT stops the test if it was not.
    ASSERT_TRUE (useChannels (p, 1));
    p.prepareToPlay (48000.0, 128);

    run (p, 1, 4 * 128, 128);
    EXPECT_EQ (p.bypassRamps[1].snapNext, true) << "channel 1's bypass ramp must never have stepped";
    EXPECT_EQ (p.bypassRamps[0].snapNext, false);
}

// Two processors prepared for 512 process the same 32768 samples, one in host blocks of 4096 or
// 8192 and one in 512-sample blocks. Per sample the outputs must agree within 2e-3, and the
// latency must stay unchanged.
TEST (BlockFrame, LongHostBlocksMatchTheSameAudioInSmallBlocks)
{
    for (int hostBlock : { 4096, 8192 })
    {
        SpooletAudioProcessor whole, pieces;
        for (auto* p : { &whole, &pieces })
        {
            // Both processors get the same normalised noise setting of 0 before preparation, so
            // their starting states match.
            p->noiseParam->setValueNotifyingHost (0.0f);
            prepare (*p, 44100.0, 512);
        }
        const long total = 4 * 8192;
        const auto a = run (whole, 2, total, hostBlock);
        const auto b = run (pieces, 2, total, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (long i = 0; i < total; ++i)
                ASSERT_NEAR (a[(size_t) ch][(size_t) i], b[(size_t) ch][(size_t) i], 2e-3f)
                    << "host block " << hostBlock << " ch " << ch << " i " << i;
        EXPECT_EQ (whole.getLatencySamples(), latency);
    }
}

TEST (BlockFrame, LongHostBlocksTakeOneBlockStepOnly)
{
    // A host block the chain has to cut still moves the once-per-block ramps by one step:
    // the desync phase offsets and the self-care shift ramps end where one 512-sample block
    // leaves them.
    const double fs = 48000.0;
    // Prepares at one size and runs blocks of another. The first run takes every target at once;
    // then new phase offsets and the self-care direction are set, and exactly one host block is
    // run, so each once-per-block ramp should be exactly one step along.
    auto stepOnce = [&] (int prepared, int hostBlock)
    {
        auto p = std::make_unique<SpooletAudioProcessor>();
        prepare (*p, fs, prepared);
        setParameter (p->sanityParam, 40.0f);
        run (*p, 2, hostBlock, hostBlock); // the first block takes every target at once

        setParameter (p->desyncPhaseLowParam, 180.0f);
        setParameter (p->desyncPhaseHighParam, 90.0f);
        setParameter (p->selfCareDirectionParam, 1.0f);
        run (*p, 2, hostBlock, hostBlock);
        return p;
    };

    // The reference uses matching 512-sample blocks. Its wow 0 offset must equal one SmoothFloat
    // step from 0 toward 180 degrees, divided by 360 to give a fraction of a cycle.
    const auto reference = stepOnce (512, 512);
    SmoothFloat phase;
    phase.SetTimeInSamples ((int) (0.01 * fs));
    phase.SetTarget (0.0f);
    phase.ProcessSingle();
    phase.SetTarget (180.0f);
    phase.ProcessSingle();
    ASSERT_EQ (reference->desync.getWowDelay (0).GetPhaseOffset(), phase.current / 360.0f);
    const float noTempo = DesyncStage::tempoCoefficient (fs, 0.0);
    // With no host tempo the middle band's shift ramp takes one step of coefficient noTempo from
    // -300 toward 900, ending at -300 + 1200 * noTempo.
    ASSERT_FLOAT_EQ (reference->desync.getSelfCareShiftRamp (0, 1).current, -300.0f + 1200.0f * noTempo);

    // Covers a host block equal to a larger prepared size, one larger than the prepared size, and
    // one that is not a multiple of 512. Every wow offset and every shift ramp must match the
    // reference bit for bit, and each ramp keeps the no-tempo coefficient.
    for (const auto& [prepared, hostBlock] : { std::pair { 4096, 4096 }, std::pair { 512, 4096 }, std::pair { 8192, 6000 } })
    {
        SCOPED_TRACE (testing::Message() << "prepared " << prepared << ", host block " << hostBlock);
        const auto p = stepOnce (prepared, hostBlock);
        for (int w = 0; w < 6; ++w)
            EXPECT_EQ (p->desync.getWowDelay (w).GetPhaseOffset(), reference->desync.getWowDelay (w).GetPhaseOffset()) << "wow " << w;
        for (int ch = 0; ch < 2; ++ch)
            for (int b = 0; b < 3; ++b)
            {
                EXPECT_EQ (p->desync.getSelfCareShiftRamp (ch, b).current, reference->desync.getSelfCareShiftRamp (ch, b).current) << ch << "/" << b;
                EXPECT_EQ (p->desync.getSelfCareShiftRamp (ch, b).coef, noTempo);
            }
    }
}
