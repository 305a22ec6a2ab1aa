#include "WowDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

/** Delay in samples the oscillator asks for at a phase, before the 3 ms ramp. */
float TargetAt (double phase, float depth)
{
    return (float) (0.5 - 0.5 * std::cos (phase * twoPi)) * depth;
}
} // namespace

TEST (HighPassSVF, CoefficientMatchesPrewarpedCutoffAtCommonRates)
{
    EXPECT_NEAR (WowDelay (44100, 100).GetFeedbackCoefficient(), 0.0427689, 5e-7);
    EXPECT_NEAR (WowDelay (48000, 100).GetFeedbackCoefficient(), 0.0392901, 5e-7);

    for (float rate : { 22050.0f, 32000.0f, 44100.0f, 88200.0f, 96000.0f, 192000.0f })
    {
        const double g = HighPassSVF (rate, 600.0).GetCoefficient();
        const double exact = std::tan (3.141592653589793 * 600.0 / rate);
        EXPECT_NEAR (g / exact, 1.0, 2e-5) << rate;
    }
}

TEST (HighPassSVF, BlocksDcAndPassesNyquist)
{
    for (double input : { 1.0, -1.0 })
    {
        HighPassSVF dc (44100.0f, 600.0);
        double out = 0.0;
        for (int n = 0; n < 4000; ++n)
            out = dc.ProcessSingle (input);
        EXPECT_NEAR (out, 0.0, 1e-9);
    }

    HighPassSVF nyquist (44100.0f, 600.0);
    double out = 0.0;
    for (int n = 0; n < 4000; ++n)
        out = nyquist.ProcessSingle (n % 2 == 0 ? 1.0 : -1.0);
    EXPECT_NEAR (std::fabs (out), 1.0, 1e-6);
}

TEST (WowDelay, WithoutSweepOrFeedbackOutputIsInput)
{
    WowDelay wow (48000, 64); // 128-sample line, so the run below wraps several times
    wow.SetRate (0.2f);
    wow.SetDepth (0.0f);
    wow.SetDelay (0.0f);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int n = 0; n < 1000; ++n)
    {
        const float x = dist (rng);
        ASSERT_EQ (wow.ProcessSingle (x), x) << "at " << n;
    }
}

TEST (WowDelay, DepthIsSecondsAtPresentRateLimitedByTheLine)
{
    WowDelay fresh (48000, 480000);
    fresh.SetDepth (0.2f); // before any SetRate the rate is 1 Hz
    EXPECT_FLOAT_EQ (fresh.GetDepth(), 0.2f * 48000.0f);

    WowDelay wow (48000, 480000);
    wow.SetRate (0.2f);
    wow.SetDepth (0.01f);
    EXPECT_FLOAT_EQ (wow.GetDepth(), 2400.0f);

    WowDelay shortLine (48000, 100);
    shortLine.SetRate (0.5f);
    shortLine.SetDepth (10.0f);
    EXPECT_EQ (shortLine.GetDepth(), 199.0f / 0.5f);
}

TEST (WowDelay, SweepSwingsOverOnePeriodAndDelaysTheSignalByIt)
{
    // A ramp input makes the delay readable from the output: linear interpolation of a ramp
    // is exact, so out = n - delay.
    WowDelay wow (48000, 48000);
    wow.SetRate (0.2f);
    wow.SetDepth (0.01f);
    const int period = 5 * 48000;

    float lowest = 1e9f, highest = -1e9f;
    int highestAt = 0;
    for (int n = 0; n < period; ++n)
    {
        const float out = wow.ProcessSingle ((float) n);
        const float d = wow.GetDelaySamples();
        if (d > highest)
        {
            highest = d;
            highestAt = n;
        }
        lowest = std::min (lowest, d);
        if ((float) n >= d + 1.0f)
        {
            ASSERT_NEAR (out, (double) n - d, 0.05) << "at " << n;
        }
    }
    EXPECT_EQ (lowest, 0.0f);
    EXPECT_NEAR (highest, 2400.0f, 0.5f);
    EXPECT_NEAR (highestAt, period / 2, period / 100);
    EXPECT_LT (wow.GetPhase(), 1e-3) << "one period brings the phase back to 0";
}

TEST (WowDelay, DelayOverTheLineIsHeldInsideIt)
{
    WowDelay wow (1000, 100); // 200-sample line
    wow.SetRate (0.5f);
    wow.SetDepth (10.0f); // 199 / 0.5 samples: twice the line
    for (int n = 0; n < 2000; ++n)
    {
        const float out = wow.ProcessSingle ((float) n);
        const float d = wow.GetDelaySamples();
        ASSERT_LE (d, 199.0f) << "at " << n;
        if ((float) n >= d + 1.0f)
        {
            ASSERT_NEAR (out, (double) n - d, 1e-3) << "at " << n;
        }
    }
}

TEST (WowDelay, SetDelayTakesWholeSamplesThatFitTheLine)
{
    WowDelay wow (1000, 50); // 100-sample line
    wow.SetDelay (0.0255f);
    EXPECT_EQ (wow.GetBaseDelay(), 25);
    wow.SetDelay (0.1f); // 100 samples: does not fit
    EXPECT_EQ (wow.GetBaseDelay(), 25);
    wow.SetDelay (-0.01f);
    EXPECT_EQ (wow.GetBaseDelay(), 25);
    wow.SetDelay (0.0995f);
    EXPECT_EQ (wow.GetBaseDelay(), 99);

    wow.SetRate (1.0f);
    wow.SetDepth (0.0f);
    wow.SetDelay (0.025f);
    for (int n = 0; n < 300; ++n)
    {
        const float out = wow.ProcessSingle ((float) n + 1.0f);
        ASSERT_EQ (out, n < 25 ? 0.0f : (float) (n - 25) + 1.0f) << "at " << n;
    }
}

TEST (WowDelay, PhaseOffsetShiftsTheRunningPhaseByItsChange)
{
    // At 1 kHz and 100 Hz the phase moves by a tenth of a cycle per sample.
    struct Case
    {
        float firstOffset;
        int samples;
        float newOffset;
        double expectedPhase;
    };
    const Case cases[] = {
        { 0.0f, 0, 0.25f, 0.25 },
        { 0.25f, 0, 0.25f, 0.25 }, // the same offset again changes nothing
        { 0.0f, 9, 0.3f, 0.2 },    // 0.9 + 0.3 wraps down
        { 0.3f, 8, 0.0f, 0.8 },    // 0.1 - 0.3 wraps up
        { 0.5f, 3, 0.5f, 0.8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.firstOffset << " +" << c.samples << " -> " << c.newOffset);
        WowDelay wow (1000, 100);
        wow.SetRate (100.0f);
        wow.SetPhaseOffset (c.firstOffset);
        EXPECT_NEAR (wow.GetPhase(), c.firstOffset, 1e-9);
        for (int n = 0; n < c.samples; ++n)
            wow.ProcessSingle (0.0f);
        wow.SetPhaseOffset (c.newOffset);
        EXPECT_NEAR (wow.GetPhase(), c.expectedPhase, 1e-6);
        EXPECT_EQ (wow.GetPhaseOffset(), c.newOffset);
        EXPECT_GE (wow.GetPhase(), 0.0);
        EXPECT_LT (wow.GetPhase(), 1.0);
    }
}

TEST (WowDelay, DelayFollowsTheOscillatorThroughA3msRamp)
{
    WowDelay wow (44100, 44100);
    wow.SetRate (0.2f);
    wow.SetDepth (0.01f);
    const float depth = wow.GetDepth();
    ASSERT_FLOAT_EQ (depth, 2205.0f);

    wow.ProcessSingle (0.0f); // first target is taken at once
    EXPECT_EQ (wow.GetDelaySamples(), 0.0f);

    wow.SetPhaseOffset (0.5f); // jumps the oscillator to the far end of the sweep
    const double phase = wow.GetPhase();
    const double coef = 1.0 - std::exp (-1.0 / 132.0); // (int) (44100 * 0.003) samples
    float previous = wow.GetDelaySamples();
    float target = 0.0f;
    for (int n = 0; n < 3; ++n)
    {
        target = TargetAt (phase + n * 0.2 / 44100.0, depth);
        wow.ProcessSingle (0.0f);
        EXPECT_NEAR (wow.GetDelaySamples(), previous + (target - previous) * coef, 1e-3);
        previous = wow.GetDelaySamples();
    }
    EXPECT_LT (previous, 0.05f * depth) << "the jump must be smoothed";

    for (int n = 0; n < 132 * 10; ++n)
        wow.ProcessSingle (0.0f);
    EXPECT_NEAR (wow.GetDelaySamples(), depth, 1.0f) << "after ten time constants it has arrived";
}

TEST (WowDelay, ResetRestartsAtTheOffsetWithoutRamping)
{
    WowDelay wow (44100, 44100);
    wow.SetRate (0.2f);
    wow.SetDepth (0.01f);
    for (int n = 0; n < 1000; ++n)
        wow.ProcessSingle (0.0f);

    wow.SetPhaseOffset (0.5f);
    for (int n = 0; n < 1000; ++n)
        wow.ProcessSingle (0.0f);

    wow.Reset();
    EXPECT_EQ (wow.GetPhase(), 0.5);
    wow.ProcessSingle (0.0f);
    EXPECT_EQ (wow.GetDelaySamples(), TargetAt (0.5, wow.GetDepth()));
    EXPECT_EQ (wow.GetDelaySamples(), wow.GetDepth()) << "phase 0.5 is the far end of the sweep";

    wow.SetPhaseOffset (0.0f); // after the snapped sample the ramp is back in force
    wow.ProcessSingle (0.0f);
    EXPECT_GT (wow.GetDelaySamples(), 0.9f * wow.GetDepth());
}

TEST (WowDelay, FeedbackRecirculatesHighsButNotDc)
{
    // With no delay the loop is out[n] = x[n] + hp (gain * out[n - 1]); the high-pass has unity gain
    // at Nyquist, so an alternating input settles at 1 / (1 + gain), while DC passes untouched.
    const float gain = 0.5f;
    WowDelay dc (44100, 100);
    dc.SetRate (1.0f);
    dc.SetDepth (0.0f);
    dc.SetFeedback (gain);
    float out = 0.0f;
    for (int n = 0; n < 5000; ++n)
        out = dc.ProcessSingle (1.0f);
    EXPECT_NEAR (out, 1.0f, 1e-5f);

    WowDelay highs (44100, 100);
    highs.SetRate (1.0f);
    highs.SetDepth (0.0f);
    highs.SetFeedback (gain);
    for (int n = 0; n < 5000; ++n)
        out = highs.ProcessSingle (n % 2 == 0 ? 1.0f : -1.0f);
    EXPECT_NEAR (std::fabs (out), 1.0f / (1.0f + gain), 1e-4f);
}

TEST (WowDelay, BlocksGiveExactlyTheSampleBySampleOutput)
{
    // Held and per-sample rate and depth, with and without feedback, on a long line and on one
    // the sweep overfills (reads reaching right back to the oldest sample), in blocks of several sizes.
    struct Case
    {
        int maxDelay;
        float feedback;
        bool perSample;
    };
    const Case cases[] { { 4000, 0.0f, false }, { 4000, 0.0f, true }, { 4000, 0.6f, false },
                         { 30, 0.0f, false },   { 30, 0.0f, true },   { 30, 0.3f, true } };
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (20000);
    for (auto& v : x)
        v = dist (rng);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "line " << c.maxDelay << " feedback " << c.feedback << " per sample " << c.perSample);
        WowDelay single (8000, c.maxDelay), block (8000, c.maxDelay);
        for (auto* w : { &single, &block })
        {
            w->SetRate (3.0f);
            w->SetDepth (0.01f);
            w->SetDelay (0.002f);
            w->SetFeedback (c.feedback);
            w->SetPhaseOffset (0.3f);
        }
        std::vector<float> rates (x.size()), depths (x.size());
        for (size_t n = 0; n < x.size(); ++n)
        {
            rates[n] = 3.0f + 2.0f * std::sin (0.001f * (float) n);
            depths[n] = 0.01f + 0.005f * std::cos (0.0007f * (float) n);
        }

        std::vector<float> y (x);
        const int sizes[] { 1, 5, 64, 100, 512, 63 };
        size_t pos = 0;
        for (size_t k = 0; pos < x.size(); ++k)
        {
            const int n = std::min ((int) (x.size() - pos), sizes[k % std::size (sizes)]);
            if (c.perSample)
                block.ProcessBlock (y.data() + pos, n, rates.data() + pos, depths.data() + pos);
            else
                block.ProcessBlock (y.data() + pos, n);
            for (int i = 0; i < n; ++i)
            {
                const size_t j = pos + (size_t) i;
                if (c.perSample)
                {
                    single.SetRate (rates[j]);
                    single.SetDepth (depths[j]);
                }
                ASSERT_EQ (y[j], single.ProcessSingle (x[j])) << "sample " << j;
            }
            pos += (size_t) n;
        }
        EXPECT_EQ (block.GetPhase(), single.GetPhase());
        EXPECT_EQ (block.GetDepth(), single.GetDepth());
        EXPECT_EQ (block.GetRate(), single.GetRate());
        EXPECT_EQ (block.GetDelaySamples(), single.GetDelaySamples());
    }
}

TEST (WowDelay, LinesRunTogetherGiveWhatEachGivesAlone)
{
    // Five lines: three in step (one of them started later in the list), one a quarter cycle
    // ahead, one with feedback. Run together and alone, block by block, they must agree exactly,
    // and lines in step must still be in step afterwards.
    const float offsets[] { 0.0f, 0.25f, 0.0f, 0.0f, 0.0f };
    const float feedbacks[] { 0.0f, 0.0f, 0.0f, 0.4f, 0.0f };
    constexpr int count = 5;
    std::vector<WowDelay> together, alone;
    for (int k = 0; k < count; ++k)
    {
        for (auto* lines : { &together, &alone })
        {
            lines->emplace_back (8000, 2000);
            WowDelay& w = lines->back();
            w.SetRate (2.0f);
            w.SetDepth (0.004f);
            w.SetDelay (0.001f);
            w.SetPhaseOffset (offsets[k]);
            w.SetFeedback (feedbacks[k]);
        }
    }

    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<std::vector<float>> a (count), b (count);
    const int sizes[] { 512, 37, 64, 1, 200 };
    for (int block = 0; block < 60; ++block)
    {
        const int n = sizes[block % std::size (sizes)];
        WowDelay* lines[count];
        float* blocks[count];
        for (int k = 0; k < count; ++k)
        {
            a[(size_t) k].resize ((size_t) n);
            for (auto& v : a[(size_t) k])
                v = dist (rng);
            b[(size_t) k] = a[(size_t) k];
            lines[k] = &together[(size_t) k];
            blocks[k] = a[(size_t) k].data();
        }
        WowDelay::ProcessBlocks (lines, blocks, count, n);
        for (int k = 0; k < count; ++k)
        {
            alone[(size_t) k].ProcessBlock (b[(size_t) k].data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (a[(size_t) k][(size_t) i], b[(size_t) k][(size_t) i]) << "line " << k << ", block " << block << ", sample " << i;
            ASSERT_EQ (together[(size_t) k].GetPhase(), alone[(size_t) k].GetPhase());
            ASSERT_EQ (together[(size_t) k].GetDelaySamples(), alone[(size_t) k].GetDelaySamples());
        }
    }
}

TEST (WowDelay, ASecondSetOfLinesReplaysTheFirstSetsSweepsExactly)
{
    // Two sets of three lines, as two channels' band wows: two lines in step and one a third of
    // a cycle ahead. The first set records its sweeps and the second replays them, on other
    // input; every line must give what it gives run alone. For a while the second set's depth
    // differs, where a replay would be wrong, and a reset restarts both sets in step.
    const float offsets[] { 0.0f, 0.0f, 0.33f };
    constexpr int bands = 3;
    std::vector<WowDelay> together, alone;
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < bands; ++k)
            for (auto* lines : { &together, &alone })
            {
                lines->emplace_back (8000, 2000);
                WowDelay& w = lines->back();
                w.SetRate (3.0f);
                w.SetDepth (0.004f);
                w.SetDelay (0.001f);
                w.SetPhaseOffset (offsets[k]);
            }

    std::vector<WowDelay::Sweep> sweeps (bands);
    for (auto& sweep : sweeps)
        sweep.Prepare (512);
    std::mt19937 rng (8);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    const int sizes[] { 512, 37, 64, 1, 200, 511 };
    for (int block = 0; block < 80; ++block)
    {
        const int n = sizes[block % std::size (sizes)];
        if (block == 30)
            for (int k = 0; k < 2 * bands; ++k)
                together[(size_t) k].Reset(), alone[(size_t) k].Reset();
        for (int set = 0; set < 2; ++set)
        {
            const float depth = set == 1 && block >= 40 && block < 50 ? 0.003f : 0.004f;
            std::vector<std::vector<float>> a (bands), b (bands);
            WowDelay* lines[bands];
            float* blocks[bands];
            for (int k = 0; k < bands; ++k)
            {
                const auto index = (size_t) (set * bands + k);
                for (auto* w : { &together[index], &alone[index] })
                {
                    w->SetRate (3.0f);
                    w->SetDepth (depth);
                }
                a[(size_t) k].resize ((size_t) n);
                for (auto& v : a[(size_t) k])
                    v = dist (rng);
                b[(size_t) k] = a[(size_t) k];
                lines[k] = &together[index];
                blocks[k] = a[(size_t) k].data();
            }
            WowDelay::ProcessBlocks (lines, blocks, bands, n, sweeps.data());
            for (int k = 0; k < bands; ++k)
            {
                const auto index = (size_t) (set * bands + k);
                alone[index].ProcessBlock (b[(size_t) k].data(), n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (a[(size_t) k][(size_t) i], b[(size_t) k][(size_t) i])
                        << "set " << set << ", line " << k << ", block " << block << ", sample " << i;
                ASSERT_EQ (together[index].GetPhase(), alone[index].GetPhase());
                ASSERT_EQ (together[index].GetDelaySamples(), alone[index].GetDelaySamples());
            }
        }
    }
}
