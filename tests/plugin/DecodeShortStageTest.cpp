/*
 * Tests DecodeShortStage, which for each channel blends a bit reducer (bitSmooshers) in through a
 * decode mix ramp, then an envelope distortion through a short mix ramp. Calls go prepare, then
 * beginBlock with the Decode and Short amounts once per block, then process for each channel. The
 * helpers build a reproducible noisy sine and run one channel through a whole signal at fixed
 * settings. coefFor reads the coefficient SmoothFloat derives for a ramp length, so expected ramp
 * states can be recomputed. The last test checks that the processor hands its Decode and Short
 * parameters to its stage.
 */
#include "DecodeShortStage.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
// Used both to prepare the stage and to cut signals into blocks; the stage's dry buffer is
// expected to have this length.
constexpr int blockSize = 512;

/** A sine with a little deterministic noise, so consecutive samples never repeat. */
std::vector<float> testSignal (int length, float peak, float cyclesPerSample, unsigned seed)
{
    std::vector<float> x ((size_t) length);
    unsigned state = seed;
    for (int i = 0; i < length; ++i)
    {
        // A 32-bit linear congruential step that wraps modulo 2^32 through unsigned arithmetic, so
        // a given seed always gives the same sequence.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits times 2^-23 lie in [0, 2); subtracting 1 gives noise in [-1, 1). With
        // weights of 0.9 and 0.1, |x| never exceeds peak.
        const float noise = (float) (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
        x[(size_t) i] = peak * (0.9f * std::sin (6.2831853f * cyclesPerSample * (float) i) + 0.1f * noise);
    }
    return x;
}

/** Runs a whole signal through one channel of the stage, block by block with fixed settings. */
std::vector<float> runChannel (DecodeShortStage& stage, int channel, std::vector<float> x, float decode, float shortAmount)
{
    // x is taken by value and processed in place, so the caller's signal stays intact. beginBlock
    // gets the same amounts each block, so only the first block after preparation jumps.
    for (size_t start = 0; start < x.size(); start += blockSize)
    {
        const int n = (int) std::min<size_t> (blockSize, x.size() - start);
        stage.beginBlock (decode, shortAmount);
        stage.process (channel, x.data() + start, n);
    }
    return x;
}

// The coefficient a SmoothFloat holds for a ramp of n samples, read from a scratch instance.
float coefFor (int n)
{
    SmoothFloat s;
    s.SetTimeInSamples (n);
    return s.coef;
}
} // namespace

// prepare must give the decode mix a 0.3 s ramp and the short mix a 0.1 s ramp (14400 and 4800
// samples at 48 kHz), and start both at 0 with snapNext set. It must also give each reducer the
// integer rate, each distortion a 5 ms gain ramp (240 samples at 48 kHz), and size the dry buffer
// to the block.
TEST (DecodeShortStage, PreparationSetsRampTimesAndSilentRamps)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (fs);
        DecodeShortStage stage;
        stage.prepare (fs, blockSize);
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ (stage.decodeMixRamps[(size_t) k].coef, coefFor ((int) (0.3 * fs)));
            EXPECT_EQ (stage.shortMixRamps[(size_t) k].coef, coefFor ((int) (0.1 * fs)));
            for (const auto* ramp : { &stage.decodeMixRamps[(size_t) k], &stage.shortMixRamps[(size_t) k] })
            {
                EXPECT_EQ (ramp->current, 0.0f);
                EXPECT_EQ (ramp->target, 0.0f);
                EXPECT_TRUE (ramp->snapNext);
            }
            EXPECT_EQ (stage.bitSmooshers[(size_t) k]->sampleRate, (int) fs);
            EXPECT_EQ (stage.shortDistortions[(size_t) k]->gain.coef, coefFor ((int) (fs * 5.0 / 1000.0)));
        }
        EXPECT_EQ (stage.stageDryBuffer.size(), (size_t) blockSize);
    }
}

// beginBlock alone, with no process call, must already put each value at its target, because the
// first block after preparation jumps. The mix switches from 0 to 1 between Decode 0.24 and 0.25.
// The quantiser keeps 2^31 levels below 70, then drops from 2048 at 70 to 32 at 100. The hold at
// Decode 100 grows with the rate: 59.1, 64 and 120 samples at 44.1, 48 and 96 kHz.
TEST (DecodeShortStage, DecodeAmountMapsToMixHoldPeriodAndBitDepth)
{
    constexpr float untouched = 2147483648.0f; // 2^31 levels: 32 bits
    constexpr float any = -1.0f;
    struct Case
    {
        double fs;
        float decode;
        float mixTarget;
        float holdPeriod; // samples, or any
        float levels;     // quantiser levels per unit
    };
    const Case cases[] {
        { 48000.0, 0.0f, 0.0f, 4.0f, untouched },
        { 48000.0, 0.24f, 0.0f, any, untouched },
        { 48000.0, 0.25f, 1.0f, 4.104f, untouched },
        { 48000.0, 50.0f, 1.0f, 28.85f, untouched },
        { 48000.0, 69.9f, 1.0f, any, untouched },
        { 48000.0, 70.0f, 1.0f, any, 2048.0f },
        { 48000.0, 85.0f, 1.0f, any, 256.0f },
        { 48000.0, 100.0f, 1.0f, 64.0f, 32.0f },
        { 44100.0, 0.0f, 0.0f, 3.675f, untouched },
        { 44100.0, 100.0f, 1.0f, 59.1f, 32.0f },
        { 96000.0, 100.0f, 1.0f, 120.0f, 32.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.fs << " Hz, Decode " << c.decode);
        DecodeShortStage stage;
        stage.prepare (c.fs, blockSize);
        stage.beginBlock (c.decode, 0.0f);
        for (int k = 0; k < 2; ++k)
        {
            const auto& reducer = *stage.bitSmooshers[(size_t) k];
            EXPECT_EQ (stage.decodeMixRamps[(size_t) k].current, c.mixTarget);
            if (c.holdPeriod != any)
            {
                // Hold periods are compared within 0.005 samples; cases marked any skip this
                // check.
                EXPECT_NEAR (reducer.holdPeriod.current, c.holdPeriod, 0.005f);
            }
            EXPECT_FLOAT_EQ (reducer.levels.current, c.levels);
            EXPECT_FLOAT_EQ (reducer.drive.current, 1.1f);
        }
    }
}

TEST (DecodeShortStage, MixesAtZeroLeaveTheSignalUntouched)
{
    const auto input = testSignal (20 * blockSize, 0.7f, 0.013f, 11u);

    // Straight after preparation: both ramps start at 0. Decode just under the threshold still
    // runs the reducer with its shortest hold and a short distortion, but neither is heard.
    for (const float decode : { 0.0f, 0.24f })
    {
        SCOPED_TRACE (decode);
        DecodeShortStage stage;
        stage.prepare (48000.0, blockSize);
        // Bit equality shows that the mixed-out paths add nothing, not even rounding error.
        const auto out = runChannel (stage, 1, input, decode, 0.0f);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (out[i], input[i]) << "sample " << i;
        EXPECT_NE (stage.bitSmooshers[1]->heldOutput, 0.0f) << "the reducer keeps running while mixed out";
    }

    // After both stages were fully in, once the fades back to 0 have settled.
    DecodeShortStage stage;
    stage.prepare (48000.0, blockSize);
    runChannel (stage, 0, input, 100.0f, 100.0f);
    std::vector<float> block ((size_t) blockSize);
    int blocks = 0;
    // Feeds blocks of the first 512 input samples at Decode and Short 0 until both ramps land
    // exactly on 0. The 4000-block cap makes the test fail rather than hang if a ramp never
    // reaches its target exactly.
    while (stage.decodeMixRamps[0].current != 0.0f || stage.shortMixRamps[0].current != 0.0f)
    {
        ASSERT_LT (++blocks, 4000) << "the fades never end";
        std::copy (input.begin(), input.begin() + blockSize, block.begin());
        stage.beginBlock (0.0f, 0.0f);
        stage.process (0, block.data(), blockSize);
    }
    // Once the ramps are settled, the whole signal must pass through unchanged, bit for bit.
    const auto out = runChannel (stage, 0, input, 0.0f, 0.0f);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (out[i], input[i]) << "sample " << i;
}

TEST (DecodeShortStage, FullDecodeHoldsAndQuantisesToSixBits)
{
    // 48 kHz, Decode 100: 32 levels per unit and a hold of 64 samples, taken at once in the
    // first block. The short stage is out, so the output is the reducer's alone.
    const auto input = testSignal (8 * blockSize, 0.8f, 0.002f, 5u);
    DecodeShortStage stage;
    stage.prepare (48000.0, blockSize);
    const auto out = runChannel (stage, 0, input, 100.0f, 0.0f);

    // For t in -64..64 the soft-clipped value of t/32 maps back to t. Every output must be one of
    // these 129 points, a clipped multiple of 1/32 between -2 and 2.
    std::map<float, int> grid; // clipped value -> quantiser step
    for (int t = -64; t <= 64; ++t)
        grid[BitSmoosh::SoftClip ((float) t / 32.0f)] = t;

    std::set<float> seen;
    bool oddStep = false; // a step a 5-bit grid would not have
    for (size_t i = 0; i < out.size(); ++i)
    {
        const auto step = grid.find (out[i]);
        ASSERT_NE (step, grid.end()) << "sample " << i << " is off the 6-bit grid: " << out[i];
        oddStep = oddStep || step->second % 2 != 0;
        seen.insert (out[i]);
        // The held value can change only every 64 samples, the first time at sample 65.
        if (i > 0 && (i - 1) % 64 != 0)
        {
            // Inside a hold, each sample must repeat the previous one exactly.
            ASSERT_EQ (out[i], out[i - 1]) << "sample " << i;
        }
    }
    EXPECT_GT (seen.size(), 20u) << "the signal should cross many levels";
    EXPECT_TRUE (oddStep);

    // Below 70 the quantiser keeps 32 bits: the held values are no longer on the coarse grid.
    DecodeShortStage fine;
    fine.prepare (48000.0, blockSize);
    const auto fineOut = runChannel (fine, 0, input, 50.0f, 0.0f);
    int offGrid = 0;
    for (const float v : fineOut)
        offGrid += grid.count (v) == 0 ? 1 : 0;
    // At Decode 50 more than half the samples fall off the coarse grid, which shows the 32-level
    // quantiser is not engaged.
    EXPECT_GT (offGrid, (int) fineOut.size() / 2);
}

TEST (DecodeShortStage, ShortMixBlendsTheEnvelopeDistortion)
{
    // Decode 0 keeps the decode stage out exactly, so the short stage sees the input itself.
    // Each channel gets its own signal and must match its own distortion.
    const std::vector<float> inputs[2] { testSignal (6 * blockSize, 0.6f, 0.01f, 3u),
                                         testSignal (6 * blockSize, 0.4f, 0.023f, 4u) };
    for (const float shortAmount : { 100.0f, 40.0f })
    {
        SCOPED_TRACE (shortAmount);
        DecodeShortStage stage;
        stage.prepare (48000.0, blockSize);
        // Outputs start as copies of the inputs and are processed in place, one block at a time.
        std::vector<float> outputs[2] = { inputs[0], inputs[1] };
        for (size_t start = 0; start < inputs[0].size(); start += blockSize)
        {
            // One beginBlock per block, ahead of both channels, as the processor calls it.
            stage.beginBlock (0.0f, shortAmount);
            for (int k = 0; k < 2; ++k)
                stage.process (k, outputs[k].data() + start, blockSize);
        }

        const float s = shortAmount / 100.0f;
        for (int k = 0; k < 2; ++k)
        {
            // A fresh IMDistortion at the same rate, fed the raw input one sample at a time, gives
            // the wet signal. The blend (1 - s) x + s wet is formed in double and rounded to
            // float. ASSERT_EQ then requires the stage's short mix to be exactly s from the first
            // sample, since the first block jumps.
            IMDistortion reference (48000.0);
            double difference = 0.0;
            for (size_t i = 0; i < inputs[k].size(); ++i)
            {
                const float x = inputs[k][i];
                const float wet = reference.ProcessSingle (x);
                const float expected = (float) ((1.0 - (double) s) * (double) x + (double) (s * wet));
                ASSERT_EQ (outputs[k][i], expected) << "channel " << k << ", sample " << i;
                difference += std::fabs ((double) outputs[k][i] - (double) x);
            }
            // Mean absolute change above 0.01 s: 0.01 at Short 100 and 0.004 at Short 40.
            EXPECT_GT (difference / (double) inputs[k].size(), 0.01 * (double) s) << "the distortion should be audible";
        }
    }
}

// The first block takes its targets at once: Decode 50 gives a mix of 1, Short 30 gives 0.3. After
// 512 steps a one-pole ramp still has (1 - coef)^512 of its distance left. The decode mix falls
// from 1 toward 0 and so sits at decodeLeft; the short mix goes from 0.3 toward 0.8 and sits at
// 0.8 - 0.5 shortLeft. With ramps of 14400 and 4800 samples, decode stays above 0.9 and short
// below 0.4.
TEST (DecodeShortStage, FirstBlockJumpsLaterChangesRamp)
{
    constexpr double fs = 48000.0;
    DecodeShortStage stage;
    stage.prepare (fs, blockSize);
    auto x = testSignal (blockSize, 0.5f, 0.01f, 9u);

    stage.beginBlock (50.0f, 30.0f);
    stage.process (0, x.data(), blockSize);
    EXPECT_EQ (stage.decodeMixRamps[0].current, 1.0f);
    EXPECT_EQ (stage.shortMixRamps[0].current, 0.3f);

    // A later change moves along the one-pole ramp, one step per sample.
    stage.beginBlock (0.0f, 80.0f);
    stage.process (0, x.data(), blockSize);
    const double decodeLeft = std::pow (1.0 - (double) coefFor ((int) (0.3 * fs)), blockSize);
    const double shortLeft = std::pow (1.0 - (double) coefFor ((int) (0.1 * fs)), blockSize);
    EXPECT_NEAR (stage.decodeMixRamps[0].current, decodeLeft, 1e-4);
    EXPECT_NEAR (stage.shortMixRamps[0].current, 0.8 - 0.5 * shortLeft, 1e-4);
    EXPECT_GT (stage.decodeMixRamps[0].current, 0.9f);
    EXPECT_LT (stage.shortMixRamps[0].current, 0.4f);

    // A new preparation lets the next block jump again.
    stage.prepare (fs, blockSize);
    stage.beginBlock (0.0f, 80.0f);
    stage.process (0, x.data(), blockSize);
    EXPECT_EQ (stage.decodeMixRamps[0].current, 0.0f);
    EXPECT_EQ (stage.shortMixRamps[0].current, 0.8f);
}

TEST (DecodeShortStage, ProcessorHandsDecodeAndShortToTheStageAndKeepsItsLatency)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (fs);
        SpooletAudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, fs, blockSize);
        // convertTo0to1 turns the real values into normalised ones; both parameters are set before
        // prepareToPlay, so the first block already sees them.
        processor.decodeParam->setValueNotifyingHost (processor.decodeParam->convertTo0to1 (100.0f));
        processor.shortParam->setValueNotifyingHost (processor.shortParam->convertTo0to1 (25.0f));
        processor.prepareToPlay (fs, blockSize);
        EXPECT_EQ (processor.getLatencySamples(), 5118);

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto signal = testSignal (blockSize, 0.5f, 0.01f, 20u + (unsigned) ch);
            buffer.copyFrom (ch, 0, signal.data(), blockSize);
        }
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // After one block the stage holds Decode 100 as a full mix with 32 levels and Short 25 as
        // a mix of 0.25; the output is finite and the latency stays at 5118.
        const auto& stage = processor.decodeShort;
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ (stage.decodeMixRamps[(size_t) k].current, 1.0f);
            EXPECT_EQ (stage.shortMixRamps[(size_t) k].current, 0.25f);
            EXPECT_FLOAT_EQ (stage.bitSmooshers[(size_t) k]->levels.current, 32.0f);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        EXPECT_EQ (processor.getLatencySamples(), 5118);
    }
}
