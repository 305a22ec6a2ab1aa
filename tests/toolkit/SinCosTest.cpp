#include "SinCos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

TEST (SinCos, IsFloatAccurateAcrossTheCycleAndFarOut)
{
    // A dense sweep of one cycle (every quadrant boundary included) and random phases up to
    // the end of the range, against double libm.
    std::vector<double> x;
    constexpr double twoPi = 6.283185307179586476925286766559;
    for (int i = 0; i <= 400000; ++i)
        x.push_back (twoPi * i / 400000.0);
    for (int k = 0; k <= 8; ++k)
        x.push_back (k * twoPi / 8.0);
    std::mt19937_64 rng (3);
    std::uniform_real_distribution<double> far (0.0, 1048575.0);
    for (int i = 0; i < 200000; ++i)
        x.push_back (far (rng));

    std::vector<float> s (x.size()), c (x.size());
    SinCos::Block (x.data(), s.data(), c.data(), (int) x.size());
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        worst = std::max (worst, std::fabs ((double) s[i] - std::sin (x[i])));
        worst = std::max (worst, std::fabs ((double) c[i] - std::cos (x[i])));
    }
    EXPECT_LT (worst, 1.2e-7);
}

TEST (SinCos, SingleGivesTheBlockValuesAndZeroIsExact)
{
    const std::vector<double> x { 0.0, 0.3, 1.5707963267948966, 2.0, 3.14159, 4.0, 5.5, 6.28, 100.25, 7.0 };
    std::vector<float> s (x.size()), c (x.size());
    // Seven values: one group of four and a tail of three.
    SinCos::Block (x.data(), s.data(), c.data(), 7);
    for (size_t i = 0; i < 7; ++i)
    {
        float si, ci;
        SinCos::Single (x[i], si, ci);
        EXPECT_EQ (si, s[i]) << x[i];
        EXPECT_EQ (ci, c[i]) << x[i];
    }
    EXPECT_EQ (s[0], 0.0f);
    EXPECT_EQ (c[0], 1.0f);
}
