// The desync scene: inputs and change counters -> sprite positions and frames -> pixels.
#include <gtest/gtest.h>

#include <vector>

#include "BinaryData.h"
#include "SpriteChecks.h"
#include "editor/Tank.h"

using namespace spritecheck;

namespace
{
using Sprite = Tank::Sprite;

std::vector<Sprite> spritesOf (const Tank::Scene& scene, Tank::Group group)
{
    std::vector<Sprite> out;
    for (const auto& s : scene)
        if (s.group == group)
            out.push_back (s);
    return out;
}

void expectSprites (const std::vector<Sprite>& actual, const std::vector<Sprite>& expected, const char* what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ (actual[i].frame, expected[i].frame) << what << " sprite " << i;
        EXPECT_EQ (actual[i].x, expected[i].x) << what << " sprite " << i;
        EXPECT_EQ (actual[i].y, expected[i].y) << what << " sprite " << i;
    }
}

juce::Image image (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** Whether every opaque pixel of `part`, placed at (x, y), shows unchanged in `whole` inside `clip`. */
bool opaquePixelsShowAt (const juce::Image& whole, const juce::Image& part, int x, int y, juce::Rectangle<int> clip)
{
    int checked = 0;
    for (int py = 0; py < part.getHeight(); ++py)
        for (int px = 0; px < part.getWidth(); ++px)
        {
            const auto c = part.getPixelAt (px, py);
            if (c.getAlpha() != 255 || ! clip.contains (x + px, y + py))
                continue;
            if (whole.getPixelAt (x + px, y + py).getARGB() != c.getARGB())
                return false;
            ++checked;
        }
    return checked > 0;
}

/** The scene alone, without the overlay. */
juce::Image paintScene (Tank& tank)
{
    juce::Image img (juce::Image::ARGB, tank.getWidth(), tank.getHeight(), true);
    juce::Graphics g (img);
    tank.paint (g);
    return img;
}
} // namespace

TEST (Tank, SceneAtRest)
{
    Tank tank;
    const auto scene = tank.scene();

    // Bats: columns alternate between two height tables; each column's three bats start
    // one frame apart.
    std::vector<Sprite> bats;
    const int xs[] { -14, 46, 106, 166, 226 };
    for (int i = 0; i < 5; ++i)
    {
        const int even[] { -80, -50, -20 }, odd[] { -100, -70, -40 };
        for (int j = 0; j < 3; ++j)
            bats.push_back ({ Tank::bats, j, xs[i], (i % 2 ? odd : even)[j] });
    }
    expectSprites (spritesOf (scene, Tank::bats), bats, "bats");
    expectSprites (spritesOf (scene, Tank::middle), { { Tank::middle, 0, 55, 30 } }, "middle");
    expectSprites (spritesOf (scene, Tank::trio),
                   { { Tank::trio, 0, 110, -78 }, { Tank::trio, 1, 168, -71 }, { Tank::trio, 2, 228, -65 } }, "trio");
    expectSprites (spritesOf (scene, Tank::back), { { Tank::back, 0, 3, 8 } }, "back");

    std::vector<Sprite> row;
    const int rowXs[] { -3, 34, 70, 107, 143, 180, 216, 253 };
    for (int n = 0; n < 8; ++n)
        row.push_back ({ Tank::row, n % 4, rowXs[n], 115 });
    expectSprites (spritesOf (scene, Tank::row), row, "row");

    // Drawing order is depth order: bats at the back, row in front.
    Tank::Group last = Tank::bats;
    for (const auto& s : scene)
    {
        EXPECT_GE (s.group, last);
        last = s.group;
    }
}

TEST (Tank, EachInputMovesOrPosesItsGroup)
{
    struct Case
    {
        Tank::Slot slot;
        float value;
        Tank::Group group;
        int spriteIndex;   // within the group
        int frame, x, y;
    };
    const Case cases[] {
        { Tank::desyncMid, 1.0f, Tank::bats, 0, 0, -14, 11 },     // -80 + 91
        { Tank::desyncMid, 0.5f, Tank::bats, 4, 1, 46, -25 },     // -70 + 45 (45.5 truncated)
        { Tank::delta, 1.0f, Tank::middle, 0, 54, 55, 30 },       // last pose
        { Tank::delta, 0.5f, Tank::middle, 0, 27, 55, 30 },
        { Tank::delta, 0.01f, Tank::middle, 0, 0, 55, 30 },       // 0.54
        { Tank::desyncHigh, 1.0f, Tank::trio, 2, 2, 228, -5 },    // 60 - 65
        { Tank::desyncHigh, 0.5f, Tank::trio, 0, 0, 110, -48 },
        { Tank::rate, 1.0f, Tank::back, 0, 70, 3, 8 },            // last pose
        { Tank::rate, 0.5f, Tank::back, 0, 35, 3, 8 },
        { Tank::desyncLow, 1.0f, Tank::row, 7, 3, 253, 84 },      // raised to the top
        { Tank::desyncLow, 0.5f, Tank::row, 0, 0, -3, 99 },       // 99.5 truncated
    };

    for (const auto& c : cases)
    {
        Tank tank;
        tank.tankValues[c.slot] = c.value;
        const auto sprites = spritesOf (tank.scene(), c.group);
        const auto& s = sprites.at ((size_t) c.spriteIndex);
        EXPECT_EQ (s.frame, c.frame) << "slot " << c.slot << " = " << c.value;
        EXPECT_EQ (s.x, c.x) << "slot " << c.slot << " = " << c.value;
        EXPECT_EQ (s.y, c.y) << "slot " << c.slot << " = " << c.value;
    }
}

TEST (Tank, FeedAdvancesTheCountersOfChangedInputsOnly)
{
    Tank tank;
    tank.setSize (284, 144);
    auto& repaints = RepaintCounter::attachTo (tank);

    EXPECT_FALSE (tank.feed ({ 0, 0, 0, 0, 0 }));
    EXPECT_EQ (repaints.count, 0);

    // Only the rate moves: one repaint per feed that changed something, one counter moves.
    EXPECT_TRUE (tank.feed ({ 0, 0, 0, 0.1f, 0 }));
    EXPECT_TRUE (tank.feed ({ 0, 0, 0, 0.2f, 0 }));
    EXPECT_FALSE (tank.feed ({ 0, 0, 0, 0.2f, 0 }));
    EXPECT_EQ (repaints.count, 2);
    EXPECT_EQ (tank.changeCounters[Tank::rate], 2);
    EXPECT_EQ (tank.tankValues[Tank::rate], 0.2f);
    for (auto slot : { Tank::desyncMid, Tank::delta, Tank::desyncHigh, Tank::desyncLow })
        EXPECT_EQ (tank.changeCounters[slot], 0) << slot;

    // Several inputs in one feed: each counts once, one repaint.
    EXPECT_TRUE (tank.feed ({ 0.5f, 0.5f, 0, 0.2f, 0.5f }));
    EXPECT_EQ (repaints.count, 3);
    EXPECT_EQ (tank.changeCounters[Tank::desyncMid], 1);
    EXPECT_EQ (tank.changeCounters[Tank::delta], 1);
    EXPECT_EQ (tank.changeCounters[Tank::desyncHigh], 0);
    EXPECT_EQ (tank.changeCounters[Tank::rate], 2);
    EXPECT_EQ (tank.changeCounters[Tank::desyncLow], 1);

    // A counter wraps from 15 to 0.
    tank.changeCounters[Tank::rate] = 15;
    tank.feed ({ 0.5f, 0.5f, 0, 0.3f, 0.5f });
    EXPECT_EQ (tank.changeCounters[Tank::rate], 0);
}

TEST (Tank, AnimatedGroupsStepOnTheirCountersBeat)
{
    // Moving one control a step at a time through a whole counter cycle and one more.
    struct Group { Tank::Slot slot; Tank::Group group; std::vector<int> firstFrames; };
    const Group groups[] {
        // counter 1..15, 0, 1: a frame per 4 changes, and the wrap to 0 is a step too
        { Tank::desyncMid, Tank::bats,  { 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0 } },
        { Tank::desyncLow, Tank::row,   { 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0 } },
        // a frame per 5 changes; 15 wraps to 0 with the frame unchanged (3 mod 3 = 0)
        { Tank::desyncHigh, Tank::trio, { 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0, 0 } },
    };

    for (const auto& g : groups)
    {
        Tank tank;
        std::array<float, Tank::numSlots> values {};
        std::vector<int> seen;
        for (int step = 1; step <= 17; ++step)
        {
            values[(size_t) g.slot] = (float) (step % 2) * 0.5f + 0.25f;   // always a change
            tank.feed (values);
            seen.push_back (spritesOf (tank.scene(), g.group).front().frame);
        }
        EXPECT_EQ (seen, g.firstFrames) << "slot " << g.slot;
    }
}

TEST (Tank, DrawsItsSpritesWhereTheSceneSaysInsideTheClip)
{
    const auto rowStrip = image (BinaryData::temp_binary_data_33, BinaryData::temp_binary_data_33Size);
    const auto overlay = image (BinaryData::temp_binary_data_34, BinaryData::temp_binary_data_34Size);
    const juce::Rectangle<int> clip (2, 2, 280, 140);

    Tank tank;
    tank.setSize (284, 144);

    // The row is drawn last, so its opaque pixels show exactly, at its place and frame.
    struct Case { float desyncLow; int counter; int y; int secondFrame; };
    const Case cases[] { { 0.0f, 0, 115, 1 }, { 1.0f, 0, 84, 1 }, { 1.0f, 4, 84, 2 }, { 0.5f, 13, 99, 0 } };
    for (const auto& c : cases)
    {
        tank.tankValues[Tank::desyncLow] = c.desyncLow;
        tank.changeCounters[Tank::desyncLow] = c.counter;
        const auto scene = paintScene (tank);

        const auto frame = frameOf (rowStrip, 4, c.secondFrame);
        EXPECT_TRUE (opaquePixelsShowAt (scene, frame, 34, c.y, clip)) << c.desyncLow << ", " << c.counter;
        EXPECT_FALSE (opaquePixelsShowAt (scene, frame, 34, c.y + 5, clip)) << c.desyncLow << ", " << c.counter;
        const auto otherFrame = frameOf (rowStrip, 4, (c.secondFrame + 1) % 4);
        EXPECT_FALSE (opaquePixelsShowAt (scene, otherFrame, 34, c.y, clip)) << c.desyncLow << ", " << c.counter;

        // Nothing of the scene reaches the 2-px border.
        for (int y = 0; y < scene.getHeight(); ++y)
            for (int x = 0; x < scene.getWidth(); ++x)
                if (! clip.contains (x, y))
                {
                    ASSERT_EQ (scene.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
                }
    }

    // Moving the row changes nothing outside the rows it leaves and enters.
    tank.changeCounters[Tank::desyncLow] = 0;
    tank.tankValues[Tank::desyncLow] = 0.0f;
    const auto low = snapshot (tank);
    tank.tankValues[Tank::desyncLow] = 1.0f;
    const auto high = snapshot (tank);
    const auto changed = changedArea (low, high);
    EXPECT_FALSE (changed.isEmpty());
    EXPECT_GE (changed.getY(), 84);
    EXPECT_TRUE (clip.contains (changed));

    // The overlay lies over everything, unclipped.
    EXPECT_TRUE (opaquePixelsShowAt (high, overlay, 0, 0, tank.getLocalBounds()));
}
