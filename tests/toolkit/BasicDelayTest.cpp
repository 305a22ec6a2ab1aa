#include "BasicDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
constexpr float processorSmoothing = 0.63212055f;

/** Distinct non-zero inputs so a wrong index cannot go unnoticed. */
float Input (int n) { return 1.0f + (float) n * 0.5f; }
} // namespace

TEST (BasicDelay, NewLinePassesInputUnchanged)
{
    BasicDelay line (8);
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ (line.ProcessSingle (Input (n)), Input (n)) << "at " << n;
}

TEST (BasicDelay, WholeSampleDelaysGiveSilenceThenTheInputShifted)
{
    // Delays across the whole usable range, set after the line has run past a wrap so that
    // the stale history it must clear is non-zero.
    for (int delay : { 0, 1, 4, 7, 15 })
    {
        SCOPED_TRACE (delay);
        BasicDelay line (16);
        line.SetSmoothing (processorSmoothing);
        for (int n = 0; n < 18; ++n)
            line.ProcessSingle (100.0f + (float) n);
        ASSERT_EQ (line.GetWriteIndex(), 2);

        line.SetDelay (delay);
        EXPECT_EQ (line.GetDelay(), (float) delay) << "SetDelay must jump, not ramp";
        for (int n = 0; n < 50; ++n)
        {
            const float expected = n < delay ? 0.0f : Input (n - delay);
            ASSERT_EQ (line.ProcessSingle (Input (n)), expected) << "at " << n;
        }
    }
}

TEST (BasicDelay, DelayOutsideTheLineKeepsTargetButStillSnapsAndClears)
{
    for (int bad : { 16, 17, -1 })
    {
        SCOPED_TRACE (bad);
        BasicDelay line (16);
        line.SetSmoothing (processorSmoothing);
        line.SetDelay (3);
        for (int n = 0; n < 10; ++n)
            line.ProcessSingle (50.0f);

        line.SetDelay (bad);
        EXPECT_EQ (line.GetDelay(), 3.0f);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ (line.ProcessSingle (Input (n)), 0.0f) << "history replayed at " << n;
        for (int n = 3; n < 30; ++n)
            ASSERT_EQ (line.ProcessSingle (Input (n)), Input (n - 3)) << "at " << n;
    }
}

TEST (BasicDelay, FractionalReadInterpolatesBetweenNeighbours)
{
    std::vector<float> line (16);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = (float) (i * i) + 1.0f; // not linear, so weights matter

    struct Case
    {
        int writeIndex;
        float delay;
        float expected;
    };
    const Case cases[] = {
        { 10, 2.25f, 0.25f * line[7] + 0.75f * line[8] },
        { 10, 0.0f, line[10] },
        { 10, 3.0f, line[7] },
        { 1, 1.5f, 0.5f * line[15] + 0.5f * line[0] },  // read position wraps below 0
        { 0, 0.25f, 0.25f * line[15] + 0.75f * line[0] }, // neighbour pair straddles the end
        { 3, 15.0f, line[4] },                          // the longest usable delay
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "w " << c.writeIndex << " d " << c.delay);
        const float p = BasicDelay::ReadPosition (c.writeIndex, c.delay, 16);
        EXPECT_GE (p, 0.0f);
        EXPECT_LT (p, 16.0f);
        EXPECT_FLOAT_EQ (BasicDelay::ReadInterpolated (line.data(), 16, p), c.expected);
    }
}

TEST (BasicDelay, ReadPositionWrapsOnceEachWay)
{
    EXPECT_EQ (BasicDelay::ReadPosition (2, 4.0f, 16), 14.0f);
    EXPECT_EQ (BasicDelay::ReadPosition (2, -3.0f, 16), 5.0f);
    EXPECT_EQ (BasicDelay::ReadPosition (15, -1.0f, 16), 0.0f);
    // A position a hair below 0 rounds up to the length when wrapped; the second correction
    // must bring it back into the line.
    EXPECT_EQ (BasicDelay::ReadPosition (0, 1e-9f, 16), 0.0f);
}

TEST (BasicDelay, BlockProcessMatchesSingleStepsBitForBit)
{
    // SetDelay always lands on a whole delay: 1 and up take the block path, 0 (also the
    // fresh line's) the per-sample one. Block sizes straddle the stretch the block path writes
    // at once (length - delay) and the line itself. The input carries signed zeros and
    // infinities, whose interpolated reads the block path must reproduce too.
    constexpr int length = 16;
    const int delays[] = { -1, 0, 1, 5, 14, 15 }; // -1: never set
    const int blockSizes[] = { 1, 3, 11, 15, 16, 17, 40 };

    auto input = [] (int n) {
        switch (n % 23)
        {
            case 4: return -0.0f;
            case 9: return std::numeric_limits<float>::infinity();
            case 17: return 0.0f;
            default: return (n % 2 == 0 ? -1.0f : 1.0f) * (1.0f + (float) n * 0.25f);
        }
    };

    for (int delay : delays)
        for (int block : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << "delay " << delay << " block " << block);
            BasicDelay single (length), blocked (length);
            for (BasicDelay* line : { &single, &blocked })
            {
                line->SetSmoothing (processorSmoothing);
                for (int n = 0; n < 7; ++n)
                    line->ProcessSingle (input (100 + n));
                if (delay >= 0)
                    line->SetDelay (delay);
            }

            int n = 0;
            for (int b = 0; b < 6; ++b)
            {
                std::vector<float> x ((size_t) block), expected ((size_t) block), out ((size_t) block);
                for (int i = 0; i < block; ++i)
                {
                    x[(size_t) i] = input (n + i);
                    expected[(size_t) i] = single.ProcessSingle (x[(size_t) i]);
                }
                // In place on even blocks, into another array on odd ones.
                float* dst = b % 2 == 0 ? x.data() : out.data();
                blocked.Process (block, x.data(), dst);
                for (int i = 0; i < block; ++i)
                {
                    const float e = expected[(size_t) i];
                    if (std::isnan (e))
                        ASSERT_TRUE (std::isnan (dst[i])) << "at " << n + i;
                    else
                        ASSERT_EQ (std::make_pair (dst[i], std::signbit (dst[i])), std::make_pair (e, std::signbit (e)))
                            << "at " << n + i;
                }
                n += block;
                ASSERT_EQ (blocked.GetWriteIndex(), single.GetWriteIndex());
            }
        }
}
