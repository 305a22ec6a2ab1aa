#include "CircularBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<float> Contents (const CircularBuffer<float>& ring)
{
    // A whole-ring read with advance 0 on a copy sees everything without disturbing the ring;
    // it starts at the read position, so rotate it back to position 0.
    CircularBuffer<float> probe = ring;
    probe.SetZeroOnRead (false);
    const uint32_t size = ring.GetSize();
    std::vector<float> all (size);
    probe.Read (all.data(), size, 0);
    std::rotate (all.begin(), all.begin() + (size - ring.GetReadIndex()) % size, all.end());
    return all;
}
} // namespace

TEST (CircularBuffer, WriteWrapsOnceAndAdvancesByAdvance)
{
    CircularBuffer<float> ring (8);
    const float first[6] = { 10, 11, 12, 13, 14, 15 };
    ring.Write (first, 6, 6);
    ASSERT_EQ (ring.GetWriteIndex(), 6u);

    const float block[4] = { 1, 2, 3, 4 };
    ring.Write (block, 4, 4);
    EXPECT_EQ (ring.GetWriteIndex(), 2u);
    EXPECT_EQ (Contents (ring), (std::vector<float> { 3, 4, 12, 13, 14, 15, 1, 2 }));
}

TEST (CircularBuffer, WriteWithAdvanceZeroIsOverwrittenByNextWrite)
{
    CircularBuffer<float> ring (8);
    const float frozen[3] = { 7, 8, 9 };
    ring.Write (frozen, 3, 0);
    EXPECT_EQ (ring.GetWriteIndex(), 0u);
    EXPECT_EQ (Contents (ring), (std::vector<float> { 7, 8, 9, 0, 0, 0, 0, 0 }));

    const float next[2] = { 1, 2 };
    ring.Write (next, 2, 2);
    EXPECT_EQ (Contents (ring), (std::vector<float> { 1, 2, 9, 0, 0, 0, 0, 0 }));
}

TEST (CircularBuffer, ReadWrapsAndZeroOnReadClearsOnlyTheAdvancedStretch)
{
    struct Case
    {
        uint32_t advance;
        std::vector<float> ringAfter;
        uint32_t readIndexAfter;
    };
    const Case cases[] = {
        { 2, { 1, 2, 3, 4, 5, 6, 0, 0 }, 0 },
        { 4, { 0, 0, 3, 4, 5, 6, 0, 0 }, 2 }, // the cleared stretch wraps too
        { 0, { 1, 2, 3, 4, 5, 6, 7, 8 }, 6 }, // advance 0 clears nothing
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.advance);
        CircularBuffer<float> ring (8);
        const float values[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        ring.Write (values, 8, 0);
        float skipped[6];
        ring.Read (skipped, 6, 6);
        ASSERT_EQ (ring.GetReadIndex(), 6u);

        ring.SetZeroOnRead (true);
        float out[4] = {};
        ring.Read (out, 4, c.advance);
        EXPECT_EQ (std::vector<float> (out, out + 4), (std::vector<float> { 7, 8, 1, 2 }));
        EXPECT_EQ (ring.GetReadIndex(), c.readIndexAfter);
        EXPECT_EQ (Contents (ring), c.ringAfter);
    }
}

TEST (CircularBuffer, ReadWithoutZeroOnReadLeavesContents)
{
    CircularBuffer<float> ring (4);
    const float values[4] = { 1, 2, 3, 4 };
    ring.Write (values, 4, 0);
    float out[3];
    ring.Read (out, 3, 3);
    EXPECT_EQ (Contents (ring), (std::vector<float> { 1, 2, 3, 4 }));
}

TEST (CircularBuffer, AddOverlapsFramesAcrossTheWrap)
{
    CircularBuffer<float> ring (8);
    const float frame[4] = { 1, 2, 3, 4 };
    for (int k = 0; k < 4; ++k)
        ring.Add (frame, 4, 2);

    // Every position is covered by the first half of one frame and the second half of another.
    EXPECT_EQ (ring.GetWriteIndex(), 0u);
    EXPECT_EQ (Contents (ring), (std::vector<float> { 4, 6, 4, 6, 4, 6, 4, 6 }));
}

TEST (CircularBuffer, OverlapAddWithZeroOnReadReachesSteadyStateAroundTheRing)
{
    // Frame 4, hop 2: each output sample after the first hop is the sum of two frames; without
    // zero-on-read the ring would keep accumulating old frames on every lap.
    CircularBuffer<float> ring (8);
    ring.SetZeroOnRead (true);
    const float frame[4] = { 1, 1, 1, 1 };
    std::vector<float> out;
    for (int k = 0; k < 20; ++k)
    {
        ring.Add (frame, 4, 2);
        float hop[2];
        ring.Read (hop, 2, 2);
        out.insert (out.end(), hop, hop + 2);
    }
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[1], 1.0f);
    for (size_t i = 2; i < out.size(); ++i)
        EXPECT_EQ (out[i], 2.0f) << "at " << i;
}

TEST (CircularBuffer, AvailableCountsFromReadToWriteModuloSize)
{
    CircularBuffer<float> ring (8);
    EXPECT_EQ (ring.Available(), 0u);

    const float block[8] = {};
    ring.Write (block, 5, 5);
    EXPECT_EQ (ring.Available(), 5u);

    float out[8];
    ring.Read (out, 3, 3);
    EXPECT_EQ (ring.Available(), 2u);

    ring.Write (block, 5, 5); // write position wraps to 2, behind the read position 3
    EXPECT_EQ (ring.GetWriteIndex(), 2u);
    EXPECT_EQ (ring.Available(), 7u);

    ring.Write (block, 1, 1); // a full ring is indistinguishable from an empty one
    EXPECT_EQ (ring.Available(), 0u);

    CircularBuffer<float> full (8);
    full.Write (block, 8, 8);
    EXPECT_EQ (full.GetWriteIndex(), 0u);
    EXPECT_EQ (full.Available(), 0u);
}
