/*
 * Checks the block routine `Arctangent (count, in, out)` against `std::atan` in double precision.
 * The first test measures error in units in the last place over a regular sample of positive
 * floats and their negatives. The second test runs special inputs in place and expects exactly
 * what the library returns.
 */
#include "Arctangent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}
} // namespace

TEST (Arctangent, WithinAFewTenthsOverOneUlpAcrossEveryBinade)
{
    // Every 251st positive float (so every binade from the subnormals up, and densely around
    // the fold at 1) with both signs, as one block: the curve is odd.
    std::vector<float> x;
    // 0x7f800000 is the bit pattern of positive infinity, so the loop covers zero, subnormals and
    // every finite binade.
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 251)
    {
        x.push_back (fromBits (bits));
        x.push_back (-fromBits (bits));
    }
    std::vector<float> y (x.size());
    Arctangent ((int) x.size(), x.data(), y.data());

    double worst = 0.0;
    float worstAt = 0.0f;
    size_t offByOne = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double exact = std::atan ((double) x[i]);
        const auto rounded = (float) exact;
        // The ulp is the gap from the rounded result's magnitude to the next float up. For a
        // result near 1.5 it is 2^-23.
        const double ulp = (double) std::nextafter (std::fabs (rounded), std::numeric_limits<float>::infinity()) - std::fabs ((double) rounded);
        const double e = std::fabs ((double) y[i] - exact) / ulp;
        if (e > worst)
        {
            worst = e;
            worstAt = x[i];
        }
        // This counts results that differ from the correctly rounded value; fewer than one in
        // twenty may.
        offByOne += y[i] != rounded ? 1 : 0;
    }
    EXPECT_LE (worst, 1.35) << "at " << worstAt;
    EXPECT_LT (offByOne, x.size() / 20);
}

TEST (Arctangent, EdgeValuesAndInPlaceAsTheLibraryGivesThem)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> x { 0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, 1e-30f, -1e-40f, 3e38f, std::numeric_limits<float>::quiet_NaN() };
    const auto input = x;
    Arctangent ((int) x.size(), x.data(), x.data());
    for (size_t i = 0; i < x.size(); ++i)
    {
        SCOPED_TRACE (input[i]);
        const float expected = std::atan (input[i]);
        if (std::isnan (expected))
        {
            EXPECT_TRUE (std::isnan (x[i]));
            continue;
        }
        EXPECT_EQ (x[i], expected);
        // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is compared separately.
        EXPECT_EQ (std::signbit (x[i]), std::signbit (expected));
    }
}
