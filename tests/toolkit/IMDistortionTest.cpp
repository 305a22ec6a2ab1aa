#include "IMDistortion.h"

#include "../support/ProcessorFlushing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
}

TEST (IMDistortion, FirstSampleTakesItsGainAtOnce)
{
    // A fresh ramp would start from gain 0; the pending snap makes the first output E * g, that
    // is the input itself whatever its sign.
    for (float x : { 0.5f, 0.8f, 1e-3f, -0.5f, -2.0f })
    {
        IMDistortion d (48000.0);
        EXPECT_NEAR (d.ProcessSingle (x), x, 1e-6f * std::fabs (x)) << x;
    }
}

TEST (IMDistortion, NegativeConstantPassesUnchanged)
{
    for (float x : { -0.5f, -1e-3f, -2.0f })
    {
        IMDistortion d (44100.0);
        for (int n = 0; n < 20000; ++n)
            ASSERT_EQ (d.ProcessSingle (x), x) << x << " at sample " << n;
        EXPECT_EQ (d.gain.target, 1.0f);
    }
}

TEST (IMDistortion, SilenceGivesSilenceAndAGainTargetOfOne)
{
    IMDistortion d (48000.0);
    for (int n = 0; n < 4800; ++n)
        d.ProcessSingle (0.7f * (float) std::sin (2.0 * pi * 440.0 * n / 48000.0));
    ASSERT_NE (d.gain.current, 1.0f);
    for (int n = 0; n < 1000; ++n)
    {
        ASSERT_EQ (d.ProcessSingle (0.0f), 0.0f);
        ASSERT_EQ (d.gain.target, 1.0f);
    }
}

TEST (IMDistortion, GainGlidesWithAFiveMillisecondTimeConstant)
{
    // A positive constant settles where both Hilbert branches equal the input (each passes DC
    // unchanged), so the envelope is sqrt(3) x and the gain 1 / sqrt(3); switching to the
    // negative constant then sends the gain toward 1 along the 5 ms ramp, seen in the output.
    struct Case
    {
        double rate;
        int steps; // (int) (5 ms * rate)
    };
    for (const Case c : { Case { 48000.0, 240 }, Case { 44100.0, 220 } })
    {
        IMDistortion d (c.rate);
        const float p = 0.5f;
        for (int n = 0; n < (int) c.rate * 2; ++n)
            d.ProcessSingle (p);
        const double settled = d.gain.current;
        EXPECT_NEAR (settled, 1.0 / std::sqrt (3.0), 1e-4) << c.rate;
        EXPECT_NEAR (d.ProcessSingle (p), p, 1e-6) << c.rate;

        float out = 0.0f;
        for (int k = 0; k < c.steps; ++k)
            out = d.ProcessSingle (-p);
        const double expected = 1.0 - (1.0 - settled) * std::exp (-1.0);
        EXPECT_NEAR (out / -p, expected, 1e-3) << c.rate;
    }
}

TEST (IMDistortion, SignChangesMakeTheLaggingGainDistort)
{
    struct Case
    {
        double frequency;
        double minSwing, maxSwing;
    };
    // A 1 kHz cycle is much shorter than the gain's 5 ms ramp, which therefore hardly moves
    // between its targets; at 100 Hz it has time to swing.
    for (const Case c : { Case { 1000.0, 0.0, 0.05 }, Case { 100.0, 0.1, 1.0 } })
    {
        const double rate = 48000.0, amplitude = 0.5;
        IMDistortion d (rate);
        double mean = 0.0, lo = 10.0, hi = -10.0;
        const int settle = 48000, span = 48000;
        for (int n = 0; n < settle + span; ++n)
        {
            const float x = (float) (amplitude * std::sin (2.0 * pi * c.frequency * n / rate));
            const float y = d.ProcessSingle (x);
            if (n < settle)
                continue;
            mean += y;
            lo = std::min (lo, (double) d.gain.current);
            hi = std::max (hi, (double) d.gain.current);
            if (x < 0.0f)
            {
                // Negative samples only ever pass through the gain, which stays within [0, 1].
                ASSERT_LE (y, 0.0f);
                ASSERT_GE (y, x);
            }
        }
        mean /= span;
        SCOPED_TRACE (c.frequency);
        EXPECT_GE (lo, 0.0);
        EXPECT_LE (hi, 1.0);
        EXPECT_GE (hi - lo, c.minSwing);
        EXPECT_LE (hi - lo, c.maxSwing);
        // Positive half-waves are rebuilt from the envelope while negative ones are only
        // scaled down, so a sine that had no offset comes out with a clear positive one.
        EXPECT_GT (mean, 0.1 * amplitude);
    }
}

namespace
{
/** Runs one signal through ProcessBlock in blocks of several sizes and through ProcessSingle,
    and expects the same values to the bit. */
void expectBlockEqualsSampleBySample()
{
    IMDistortion single (48000.0), block (48000.0);
    std::vector<float> x (10000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (0.6 * std::sin (2.0 * pi * 220.0 * (double) i / 48000.0) + 0.3 * std::sin (2.0 * pi * 3100.0 * (double) i / 48000.0));
    x[5000] = 0.0f;
    auto bySample = x, byBlock = x;
    const int sizes[] = { 1, 64, 100, 512, 3 };
    for (size_t pos = 0, k = 0; pos < x.size(); ++k)
    {
        const int n = std::min (sizes[k % 5], (int) (x.size() - pos));
        for (int i = 0; i < n; ++i)
            bySample[pos + (size_t) i] = single.ProcessSingle (bySample[pos + (size_t) i]);
        block.ProcessBlock (n, byBlock.data() + pos);
        pos += (size_t) n;
    }
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (byBlock[i], bySample[i]) << i;
    EXPECT_EQ (block.gain.current, single.gain.current);
}
} // namespace

TEST (IMDistortion, BlockEqualsSampleBySample)
{
    expectBlockEqualsSampleBySample();
}

TEST (IMDistortion, BlockEqualsSampleBySampleWhileTheProcessorFlushesSubnormals)
{
    // As the plug-in runs it: the block's gain ramp then leaves the flush to the processor.
    const ProcessorFlushing flushing;
    expectBlockEqualsSampleBySample();
}
