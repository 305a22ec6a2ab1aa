// The quality meter: value -> frame of its strip, drawn where the component is.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BinaryData.h"
#include "SpriteChecks.h"
#include "editor/QualtyReadout.h"

using namespace spritecheck;

namespace
{
juce::Image meterStrip()
{
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_73, BinaryData::temp_binary_data_73Size);
}
} // namespace

TEST (QualtyReadout, ShowsTheFrameOfItsValue)
{
    struct Case { float value; int frame; };
    const Case cases[] {
        { 0.0f, 0 },
        { 1.0f, 363 },          // the last frame, not one past it
        { 0.5f, 181 },          // 181.5 drops its fraction
        { 0.25f, 90 },
        { 0.999f, 362 },
        { 0.003f, 1 },          // 1.089
        { 0.002f, 0 },          // 0.726
    };

    const auto strip = meterStrip();
    QualtyReadout readout;
    readout.setSize (86, 33);

    for (const auto& c : cases)
    {
        readout.value = c.value;
        EXPECT_EQ (readout.getFrame(), c.frame) << c.value;

        const auto shot = snapshot (readout);
        const auto expected = frameOf (strip, QualtyReadout::frames, c.frame);
        EXPECT_TRUE (samePixels (shot, expected)) << c.value;

        // A neighbouring frame looks different, so the check above tells frames apart.
        const int neighbour = c.frame == 0 ? 1 : c.frame - 1;
        const auto other = frameOf (strip, QualtyReadout::frames, neighbour);
        if (! samePixels (expected, other))
        {
            EXPECT_FALSE (samePixels (shot, other)) << c.value;
        }
    }
}

TEST (QualtyReadout, RepaintsOnlyWhenFedADifferentValue)
{
    QualtyReadout readout;
    readout.setSize (86, 33);
    auto& repaints = RepaintCounter::attachTo (readout);

    readout.feed (0.0f);
    EXPECT_EQ (repaints.count, 0);

    readout.feed (0.4f);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (readout.value, 0.4f);

    readout.feed (0.4f);
    EXPECT_EQ (repaints.count, 1);

    // NaN never equals what is held, so it always counts as a change.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    readout.feed (nan);
    readout.feed (nan);
    EXPECT_EQ (repaints.count, 3);
    readout.feed (0.4f);
    EXPECT_EQ (repaints.count, 4);
}
