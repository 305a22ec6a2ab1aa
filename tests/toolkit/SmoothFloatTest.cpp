/*
 * Checks the SmoothFloat one-pole smoother and its attack/release variant SmoothFloatAR through
 * their public fields. A SmoothFloat starts with a pending snap, so its first target is taken at
 * once. After that, each ProcessSingle moves current toward target by coef times the remaining
 * distance, and Reset jumps to the target and re-arms the snap. StepToward must match SetTarget
 * followed by ProcessSingle bit for bit, and StepToward<false> leaves the flushing of subnormals
 * to the processor.
 */
#include "SmoothFloat.h"
#include "SmoothFloatAR.h"

#include "../support/ProcessorFlushing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST (SmoothFloat, PendingSnapTakesFirstTargetThenRampsByCoef)
{
    SmoothFloat s;
    s.SetTarget (5.0f);
    EXPECT_EQ (s.ProcessSingle(), 5.0f);

    s.coef = 0.5f;
    s.SetTarget (7.0f);
    EXPECT_EQ (s.current, 5.0f) << "after the first step a target must not jump";
    // The snap is spent, so each step closes half the gap: 5 + (7 - 5) * 0.5 = 6, then 6.5, then
    // 6.75, all exact in float.
    EXPECT_EQ (s.ProcessSingle(), 6.0f);
    EXPECT_EQ (s.ProcessSingle(), 6.5f);
    EXPECT_EQ (s.ProcessSingle(), 6.75f);
}

TEST (SmoothFloat, ResetTakesTargetAtOnceAndReArmsSnap)
{
    SmoothFloat s;
    s.coef = 0.01f;
    // Spends the pending snap on the default target of 0, so the SetTarget below only moves the
    // target and not current.
    s.ProcessSingle();
    s.SetTarget (3.0f);
    EXPECT_EQ (s.current, 0.0f);
    // Reset copies the pending target 3 into current and re-arms the snap, which is why the next
    // SetTarget puts current straight at -2.
    s.Reset();
    EXPECT_EQ (s.current, 3.0f);
    s.SetTarget (-2.0f);
    EXPECT_EQ (s.current, -2.0f);
}

TEST (SmoothFloat, CoefOneAlwaysLandsOnTarget)
{
    SmoothFloat s;
    s.ProcessSingle();
    for (float t : { 1.0f, -3.5f, 1e6f, 0.0f })
    {
        s.SetTarget (t);
        // With coef 1 a step covers the whole distance, so even a jump of a million lands exactly.
        EXPECT_EQ (s.ProcessSingle(), t);
    }
}

TEST (SmoothFloat, TinyCoefRampStillEndsExactlyOnTarget)
{
    SmoothFloat s;
    // This gives a coef of about 2e-7, so a step of coef times the remaining 0.5 is close to the
    // spacing of floats near 1.5. The loop checks that the ramp still reaches 1.5 exactly instead
    // of stalling below it, and the step cap keeps a stall from hanging the test.
    s.SetTimeInSamples (5'000'000);
    s.SetTarget (1.0f);
    s.ProcessSingle();
    s.SetTarget (1.5f);

    long steps = 0;
    while (s.ProcessSingle() != 1.5f && steps < 100'000'000)
        ++steps;

    EXPECT_EQ (s.current, 1.5f);
    EXPECT_LT (steps, 100'000'000);
}

TEST (SmoothFloat, DecayTowardZeroNeverGoesSubnormal)
{
    SmoothFloat s;
    s.SetTarget (1e-30f);
    s.ProcessSingle();
    // Each step keeps 0.999 of the value, so 1e-30 would fall below FLT_MIN (about 1.18e-38) after
    // roughly ln(1e8) / 0.001, about 18400 steps, well inside the 200000 allowed. The smoother
    // must go from normal values straight to exactly 0.
    s.coef = 0.001f;
    s.SetTarget (0.0f);
    for (int i = 0; i < 200'000 && s.current != 0.0f; ++i)
    {
        const float v = s.ProcessSingle();
        ASSERT_FALSE (v != 0.0f && std::fabs (v) < std::numeric_limits<float>::min()) << "subnormal at step " << i;
    }
    EXPECT_EQ (s.current, 0.0f);
}

TEST (SmoothFloat, NaNTargetPoisonsUntilSnapReplacesIt)
{
    SmoothFloat s;
    s.ProcessSingle();
    s.coef = 0.5f;
    s.SetTarget (std::numeric_limits<float>::quiet_NaN());
    // A NaN target turns current into NaN, and a later finite target cannot bring it back because
    // each step works from current.
    EXPECT_TRUE (std::isnan (s.ProcessSingle()));
    s.SetTarget (2.0f);
    EXPECT_TRUE (std::isnan (s.ProcessSingle()));
    // Reset copies the target 2 into current and re-arms the snap, so the NaN is gone and the
    // following target is taken as is.
    s.Reset();
    s.SetTarget (2.0f);
    EXPECT_EQ (s.ProcessSingle(), 2.0f);
}

TEST (SmoothFloat, SetTimeInSamplesCoefficients)
{
    struct Case { int n; float coef; };
    // The expected values are 1 - exp(-1/n): n = 1 gives 1 - 1/e and n = 132 gives about
    // 0.0075471. Zero and negative times give coef 1, a jump.
    for (auto c : { Case { 0, 1.0f }, Case { -5, 1.0f }, Case { 1, 0.63212055f }, Case { 132, 0.0075471f } })
    {
        SmoothFloat s;
        s.SetTimeInSamples (c.n);
        EXPECT_NEAR (s.coef, c.coef, 1e-7f) << "n = " << c.n;
    }
}

TEST (SmoothFloatAR, AttackFasterThanReleaseRisesFasterThanItFalls)
{
    SmoothFloatAR ar (48000.0f);
    // The attack coefficient right after construction, checked before SetAttackRelease replaces
    // it.
    EXPECT_FLOAT_EQ (ar.attack, 1.0f - std::exp (-100.0f / 24000.0f));
    ar.SetAttackRelease (400.0f, 50.0f);

    for (int i = 0; i < 100; ++i)
        ar.ProcessSingle (1.0f);
    const float risen = ar.current;

    SmoothFloatAR fall (48000.0f);
    fall.SetAttackRelease (400.0f, 50.0f);
    fall.current = 1.0f;
    for (int i = 0; i < 100; ++i)
        fall.ProcessSingle (0.0f);
    const float fallen = 1.0f - fall.current;

    EXPECT_GT (risen, fallen);
    EXPECT_GT (fallen, 0.0f);

    // At its own current value the smoother has no distance to cover, so the output is exactly the
    // input.
    const float before = fall.current;
    EXPECT_EQ (fall.ProcessSingle (before), before);
}

TEST (SmoothFloat, StepTowardEqualsSetTargetThenStep)
{
    // Targets that move every step: ordinary glides, landing by rounding, a decay into the
    // subnormal range, a jump with coef 1, a pending snap, and non-finite values.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> targetRuns {
        { 0.3f, 0.31f, -2.0f, 1e-30f, 0.0f, 0.0f, 0.0f, 5.0f, 5.0f, 5.0f },
        { 1e-37f, 1e-38f, 1e-39f, 0.0f, -1e-39f, -0.0f },
        { inf, inf, 1.0f, nan, nan, 2.0f },
    };
    // Coefficients from halving down to a near stall, crossed with both snap states and all three
    // target runs.
    for (float coef : { 0.5f, 0.0075471f, 1.0f, 1e-7f })
        for (bool snap : { true, false })
            for (const auto& targets : targetRuns)
            {
                SmoothFloat a;
                a.coef = coef;
                a.current = 0.25f;
                a.snapNext = snap;
                // A copy of a, so both smoothers start from the same state and any divergence
                // comes from the two stepping paths.
                SmoothFloat b = a;
                // Forty repeats let the slow coefficients travel far enough for the decays and
                // landings in the runs to happen.
                for (int repeat = 0; repeat < 40; ++repeat)
                    for (float t : targets)
                    {
                        a.SetTarget (t);
                        const float expected = a.ProcessSingle();
                        const float actual = b.StepToward (t);
                        // Bit for bit, so that NaNs and the sign of a zero count too.
                        ASSERT_EQ (std::memcmp (&expected, &actual, sizeof (float)), 0) << coef << " " << t;
                        ASSERT_EQ (std::memcmp (&a.current, &b.current, sizeof (float)), 0) << coef << " " << t;
                        ASSERT_EQ (std::memcmp (&a.target, &b.target, sizeof (float)), 0) << coef << " " << t;
                        ASSERT_EQ (a.snapNext, b.snapNext);
                    }
            }
}

TEST (SmoothFloat, StepTowardLeavesTheFlushToAFlushingProcessor)
{
    // With the processor flushing subnormals (FTZ and DAZ), a ramp that stays at or above 0
    // steps the same without its own flush: glides, a decay through the subnormal range, a
    // landing and a pending snap.
    const ProcessorFlushing flushing;
    const std::vector<float> targets { 0.3f, 0.31f, 2.0f, 1e-30f, 0.0f, 0.0f, 5.0f, 1e-39f, 0.0f, 0.0f };
    for (float coef : { 0.5f, 0.0075471f, 1.0f, 1e-7f })
        for (bool snap : { true, false })
        {
            SmoothFloat a;
            a.coef = coef;
            a.current = 0.25f;
            a.snapNext = snap;
            SmoothFloat b = a;
            // Two hundred steps per target give each glide and decay time to move, and each of the
            // four repeats starts from where the last one ended.
            for (int repeat = 0; repeat < 4; ++repeat)
                for (float t : targets)
                    for (int step = 0; step < 200; ++step)
                    {
                        // The default StepToward does its own flush and the false argument skips
                        // it; with flushing on in the processor the two must agree bit for bit.
                        const float expected = a.StepToward (t);
                        const float actual = b.StepToward<false> (t);
                        ASSERT_EQ (std::memcmp (&expected, &actual, sizeof (float)), 0) << coef << " " << t;
                        ASSERT_EQ (std::memcmp (&a.current, &b.current, sizeof (float)), 0) << coef << " " << t;
                    }
        }
}
