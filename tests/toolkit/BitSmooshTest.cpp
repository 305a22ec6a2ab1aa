/*
 * Checks a bit crusher that multiplies its input by a drive, holds each sample for a period set by
 * the rate-reduction amount, quantises the held value to a bit depth and soft-clips the result.
 * The tests compare the reducer's ramp coefficients with SmoothFloat objects built for the same
 * sample counts. They check the clipper's curve and odd symmetry, hold timing including fractional
 * periods, and truncation in the quantiser. They also check that ProcessBlock gives the same
 * samples and end state as ProcessSingle while settings change between blocks.
 */
#include "BitSmoosh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Builds deterministic pseudo-random audio from a linear congruential generator with a fixed seed,
// so every run and every reducer sees the same samples.
std::vector<float> audio (int length, float peak)
{
    std::vector<float> x ((size_t) length);
    unsigned state = 987u;
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, scaled by 2^-23, span [0, 2), so subtracting 1 and scaling
        // gives a sample in [-peak, peak).
        v = peak * ((float) (state >> 8) * (1.0f / 8388608.0f) - 1.0f);
    }
    return x;
}

// Tests that read a ramp's target straight after this helper rely on the setters updating targets
// immediately, before any sample is processed.
BitSmoosh makeReducer (unsigned rate, float amount, float bits, float drive)
{
    BitSmoosh b (rate);
    b.SetRateReduction (amount);
    b.SetBitDepth (bits);
    b.SetDrive (drive);
    return b;
}
} // namespace

TEST (BitSmoosh, RampTimes)
{
    struct Case
    {
        unsigned rate;
        int levels, drive, inputFollower, levelFollower, holdPeriod; // (int) (ms * rate / 1000)
    };
    // 1.5, 25, 55, 55 and 55.5 ms
    for (const Case c : { Case { 48000u, 72, 1200, 2640, 2640, 2664 }, Case { 44100u, 66, 1102, 2425, 2425, 2447 } })
    {
        const BitSmoosh b (c.rate);
        // A fresh SmoothFloat set to n samples gives the expected coefficient, so an exact
        // comparison shows the reducer asked for exactly n samples.
        const auto coefFor = [] (int n)
        {
            SmoothFloat s;
            s.SetTimeInSamples (n);
            return s.coef;
        };
        SCOPED_TRACE (c.rate);
        // At 48 kHz, 1.5 ms is 72 samples; at 44.1 kHz it is 66.15, truncated to 66.
        EXPECT_EQ (b.levels.coef, coefFor (c.levels));
        EXPECT_EQ (b.drive.coef, coefFor (c.drive));
        EXPECT_EQ (b.inputFollower.coef, coefFor (c.inputFollower));
        EXPECT_EQ (b.levelFollower.coef, coefFor (c.levelFollower));
        EXPECT_EQ (b.holdPeriod.coef, coefFor (c.holdPeriod));
        // Integer division: 48000 / 480 is 100, while 44100 / 480 is 91.875 and becomes 91.
        EXPECT_EQ (b.rateDivisor, c.rate / 480u);
    }
}

TEST (BitSmoosh, SoftClipperValuesAndOddSymmetry)
{
    struct Case
    {
        float a, y;
    };
    const Case cases[] { { 0.25f, 0.25011f }, { 0.5f, 0.50016f }, { 0.75f, 0.74969f }, { 1.0f, 0.97427f },
                         { 1.1f, 1.01871f }, { 1.5f, 1.04332f }, { 2.0f, 1.04597f } };
    for (const auto& c : cases)
    {
        // The magnitude only has to hold to 6e-6, but the negative input must give the exact
        // negation.
        EXPECT_NEAR (BitSmoosh::SoftClip (c.a), c.y, 6e-6) << c.a;
        EXPECT_EQ (BitSmoosh::SoftClip (-c.a), -BitSmoosh::SoftClip (c.a)) << c.a;
    }
    EXPECT_EQ (BitSmoosh::SoftClip (0.0f), 0.0f);
}

TEST (BitSmoosh, SoftClipperLevelsOutWithoutAPole)
{
    float peak = 0.0f, peakAt = 0.0f, dip = 10.0f, dipAt = 0.0f;
    // Steps by 0.001 up to 100 for fine resolution around the peak and dip, then grows by 0.1 %
    // per step, reaching 1e5 in about 6900 more steps.
    for (float a = 0.0f; a < 1.0e5f; a = a < 100.0f ? a + 0.001f : a * 1.001f)
    {
        const float y = BitSmoosh::SoftClip (a);
        ASSERT_TRUE (std::isfinite (y)) << a;
        ASSERT_GE (y, 0.0f) << a;
        ASSERT_LT (y, 1.0483f) << a;
        // The curve rises to a peak below 5, falls to a dip between 5 and 30, then settles toward
        // its limit, so each window isolates one extremum.
        if (a < 5.0f && y > peak)
        {
            peak = y;
            peakAt = a;
        }
        if (a > 5.0f && a < 30.0f && y < dip)
        {
            dip = y;
            dipAt = a;
        }
    }
    EXPECT_NEAR (peak, 1.04827f, 1e-5f);
    EXPECT_NEAR (peakAt, 2.82f, 0.05f);
    EXPECT_NEAR (dip, 1.0441f, 1e-4f);
    EXPECT_NEAR (dipAt, 10.0f, 0.5f);
    EXPECT_NEAR (BitSmoosh::SoftClip (1.0e6f), 0.9168845964064644 / 0.8746582703646579, 1e-5);
}

TEST (BitSmoosh, HoldPeriodFollowsRateReduction)
{
    struct Case
    {
        unsigned rate;
        float amount, period;
    };
    const Case cases[] { { 48000u, 0.0f, 4.0f },   { 48000u, 1.0f, 64.0f },   { 48000u, 0.5f, 28.853f },
                         { 44100u, 0.0f, 3.675f }, { 44100u, 1.0f, 59.099f }, { 96000u, 1.0f, 120.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, amount " << c.amount);
        auto b = makeReducer (c.rate, c.amount, 32.0f, 1.0f);
        // The whole-number periods 4 and 64 are compared exactly; the others get a tolerance.
        if (c.period == 4.0f || c.period == 64.0f)
            EXPECT_EQ (b.holdPeriod.target, c.period);
        else
            EXPECT_NEAR (b.holdPeriod.target, c.period, 1e-3f);

        // Every output change is a new held value; with the fraction carried over they come on
        // average once per period even when the period is not a whole number of samples.
        const int samples = 200000;
        float previous = b.ProcessSingle (0.0f);
        int changes = 0;
        for (int n = 1; n < samples; ++n)
        {
            // The input rises slowly from 0.1 to 0.9 in the range where the clipper is increasing,
            // so each new held value differs from the last and every hold boundary shows as a
            // change.
            const float y = b.ProcessSingle (0.1f + 0.8f * (float) n / samples);
            changes += y != previous;
            previous = y;
        }
        // For example, 200000 samples at period 4 should give about 50000 changes, within two.
        EXPECT_NEAR (changes, samples / c.period, 2.0);
    }
}

TEST (BitSmoosh, ThirtyTwoBitsHoldsTheClippedDrivenInputEveryFourSamples)
{
    // The settings are given again every 64-sample block, as the processor does; once taken
    // they must not disturb the hold.
    const auto x = audio (4096, 0.95f);
    BitSmoosh b (48000u);
    for (size_t n = 0; n < x.size(); ++n)
    {
        if (n % 64 == 0)
        {
            b.SetRateReduction (0.0f);
            b.SetBitDepth (32.0f);
            b.SetDrive (1.1f);
        }
        const float y = b.ProcessSingle (x[n]);
        // Outputs 0 to 4 are silent, because the first held value is taken at sample 5.
        if (n <= 4)
        {
            ASSERT_EQ (y, 0.0f) << n;
            continue;
        }
        // Hold boundaries start at 5 and repeat every 4 samples, so n = 12 reads x[9] and n = 13
        // reads x[13].
        const size_t held = 5 + 4 * ((n - 5) / 4);
        // 2^31 levels move no sample by more than 2^-31.
        ASSERT_NEAR (y, BitSmoosh::SoftClip (1.1f * x[held]), 1e-9) << n;
    }
}

TEST (BitSmoosh, QuantiserTruncatesTowardZero)
{
    struct Case
    {
        float bits, x, q;
    };
    // At 6 bits the step is 1/32. So 0.3 * 32 = 9.6 truncates to 9, 0.01 * 32 = 0.32 truncates to
    // 0, and 1.5 gives 48, because it is not limited before quantising. Negated inputs truncate
    // toward zero, so -9.6 gives -9; at 12 bits, 0.3 * 2048 = 614.4 gives 614.
    const Case cases[] { { 6.0f, 0.3f, 9.0f / 32.0f },   { 6.0f, 0.99f, 31.0f / 32.0f }, { 6.0f, 0.01f, 0.0f },
                         { 6.0f, 1.5f, 48.0f / 32.0f },  { 12.0f, 0.3f, 614.0f / 2048.0f }, { 9.0f, 0.3f, 76.0f / 256.0f },
                         { 12.0f, 0.0f, 0.0f } };
    for (const auto& c : cases)
        for (float sign : { 1.0f, -1.0f })
        {
            auto b = makeReducer (48000u, 0.0f, c.bits, 1.0f);
            float y = 0.0f;
            for (int n = 0; n <= 5; ++n) // the first held value is sample 5's
                y = b.ProcessSingle (sign * c.x);
            // The quantised level still passes through the clipper, so the expectation is SoftClip
            // of the truncated value.
            EXPECT_EQ (y, BitSmoosh::SoftClip (sign * c.q)) << c.bits << " bits, x = " << sign * c.x;
        }
}

TEST (BitSmoosh, BlockEqualsSampleBySampleWhileSettingsMove)
{
    // Every setting moves between blocks, so ramps run inside blocks as well as sit settled.
    BitSmoosh single (44100), block (44100);
    const auto x = audio (20000, 1.3f);
    std::vector<float> bySample = x, byBlock = x;
    // Sizes of 1, 65 and 7 among larger ones make blocks start and end at irregular points within
    // hold periods and ramps.
    const int sizes[] = { 1, 64, 65, 300, 512, 7 };
    for (size_t pos = 0, k = 0; pos < x.size(); ++k)
    {
        const int n = std::min (sizes[k % 6], (int) (x.size() - pos));
        for (auto* reducer : { &single, &block })
        {
            // Each setting cycles with its own period of 4, 5 or 7 blocks, so the three change at
            // different blocks and sometimes together.
            reducer->SetRateReduction (k % 4 < 2 ? 0.3f : 0.9f);
            reducer->SetBitDepth (k % 5 < 3 ? 32.0f : 7.0f);
            reducer->SetDrive (k % 7 < 4 ? 1.1f : 2.5f);
        }
        for (int i = 0; i < n; ++i)
            bySample[pos + (size_t) i] = single.ProcessSingle (bySample[pos + (size_t) i]);
        block.ProcessBlock (n, byBlock.data() + pos);
        pos += (size_t) n;
    }
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (byBlock[i], bySample[i]) << i;
    // Equal outputs could still hide internal state that diverges only later, so the hold counter
    // and ramp values are compared too.
    EXPECT_EQ (block.holdCounter, single.holdCounter);
    EXPECT_EQ (block.inputFollower.current, single.inputFollower.current);
    EXPECT_EQ (block.levelFollower.current, single.levelFollower.current);
    EXPECT_EQ (block.levels.current, single.levels.current);
    EXPECT_EQ (block.holdPeriod.current, single.holdPeriod.current);
}
