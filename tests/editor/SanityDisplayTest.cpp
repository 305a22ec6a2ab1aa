// The Self-Care screen: its animation replayed from a seeded engine.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "BinaryData.h"
#include "EditorTables.h"
#include "SpriteChecks.h"
#include "editor/SanityDisplay.h"

using namespace spritecheck;

namespace
{
/** A display whose animation starts from a known engine state and runs only when ticked. */
struct SeededDisplay
{
    explicit SeededDisplay (std::uint32_t seed, float level = 0.0f)
    {
        gen.seed (seed);
        display.stopTimer();
        display.setSize (SanityDisplay::frameWidth, SanityDisplay::frameHeight);
        display.level = level;
    }

    SanityDisplay display;
};

juce::Image stripFrame (bool alt, int frame)
{
    const auto strip = alt ? juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_28, BinaryData::temp_binary_data_28Size)
                           : juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_74, BinaryData::temp_binary_data_74Size);
    return frameOf (strip, alt ? (int) SanityDisplay::altFrames : (int) SanityDisplay::mainFrames, frame);
}
} // namespace

TEST (SanityDisplay, AnimatesOnItsOwnSixteenMillisecondTimer)
{
    SanityDisplay display;
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 16);
    EXPECT_EQ (display.getTick(), 0u);
    EXPECT_FALSE (display.isShowingAlt());
    EXPECT_EQ (display.getFrameCount(), SanityDisplay::mainFrames);
}

TEST (SanityDisplay, FirstTickShowsTheAlternateStripAndFreezes)
{
    for (std::uint32_t seed : { 1u, 2u, 3u })
    {
        SeededDisplay s (seed, 0.7f);
        auto& d = s.display;
        d.timerCallback();

        EXPECT_TRUE (d.isShowingAlt());
        EXPECT_EQ (d.getFrameCount(), SanityDisplay::altFrames);
        EXPECT_EQ (d.getHold(), SanityDisplay::altHold);   // overrides whatever the dice drew
        EXPECT_EQ (d.getTick(), 1u);

        // Phase 0 gives no wobble: the frame is the level's within the 14-frame strip.
        EXPECT_EQ (d.getFrame(), 9);   // floor (13 * 0.7)
        EXPECT_EQ (d.getSourceY(), 9.0f * SanityDisplay::frameHeight);
        EXPECT_TRUE (samePixels (snapshot (d), stripFrame (true, 9)));
        EXPECT_FALSE (samePixels (snapshot (d), stripFrame (false, 9)));
    }
}

TEST (SanityDisplay, AlternateStripReturnsEvery666Ticks)
{
    SeededDisplay s (20240611u, 0.5f);
    auto& d = s.display;

    std::vector<juce::uint32> altStarts;
    bool wasAlt = false;
    for (int i = 0; i < 3 * 666 + 10; ++i)
    {
        const auto tickBefore = d.getTick();
        d.timerCallback();
        if (d.isShowingAlt() && ! wasAlt)
            altStarts.push_back (tickBefore);
        if (tickBefore % SanityDisplay::altPeriod == 0)
        {
            EXPECT_EQ (d.getHold(), SanityDisplay::altHold) << tickBefore;
            EXPECT_EQ (d.getFrameCount(), SanityDisplay::altFrames) << tickBefore;
            EXPECT_TRUE (samePixels (snapshot (d), stripFrame (true, d.getFrame()))) << tickBefore;
        }
        wasAlt = d.isShowingAlt();
    }

    EXPECT_EQ (altStarts, (std::vector<juce::uint32> { 0, 666, 1332, 1998 }));
}

TEST (SanityDisplay, AFreezeHoldsItsFrame)
{
    SeededDisplay s (7u, 0.5f);
    auto& d = s.display;

    // A tick that starts frozen leaves the phase alone, so the tick after it draws the same
    // frame (the tick that starts a freeze has already stepped the phase once).
    int heldTicks = 0, freezes = 0, movedTicks = 0;
    std::set<int> frames;
    juce::int32 longestHold = 0;
    bool previousStartedFrozen = false;
    bool previousAlt = d.isShowingAlt();
    float previousY = d.getSourceY();
    juce::Image previousShot = snapshot (d);

    for (int i = 0; i < 4000; ++i)
    {
        const auto holdBefore = d.getHold();
        const bool altDue = d.getTick() % SanityDisplay::altPeriod == 0;

        d.timerCallback();
        longestHold = juce::jmax (longestHold, d.getHold());
        if (holdBefore == 0 && d.getHold() > 0 && ! altDue)
            ++freezes;

        // Pixels are compared through the first few hundred held ticks; positions through all.
        const bool comparePixels = heldTicks < 300;
        const auto shot = comparePixels ? snapshot (d) : juce::Image();

        if (! d.isShowingAlt())
        {
            frames.insert (d.getFrame());
            if (previousStartedFrozen && ! previousAlt)
            {
                ++heldTicks;
                ASSERT_EQ (d.getSourceY(), previousY) << "tick " << d.getTick();
                if (comparePixels && previousShot.isValid())
                {
                    ASSERT_TRUE (samePixels (shot, previousShot)) << "tick " << d.getTick();
                }
            }
            else if (d.getSourceY() != previousY)
            {
                ++movedTicks;
            }
        }

        previousStartedFrozen = holdBefore > 0;
        previousAlt = d.isShowingAlt();
        previousY = d.getSourceY();
        previousShot = shot;
    }

    // About one tick in twenty starts a freeze of up to 32 ticks; between freezes the frame moves.
    EXPECT_GT (freezes, 100);
    EXPECT_LT (freezes, 250);
    EXPECT_LE (longestHold, 32);
    EXPECT_GT (heldTicks, 1000);
    EXPECT_GT (movedTicks, 500);
    // The wobble spans about two frames either side of the level's frame 45.
    EXPECT_EQ (*frames.begin(), 43);
    EXPECT_EQ (*frames.rbegin(), 46);
}

TEST (SanityDisplay, WobbleIsClampedAtBothEndsOfTheStrip)
{
    struct Case { float level; int lowest, highest; };
    const Case cases[] {
        { 0.0f, 0, 1 },     // the negative half of the sine clamps to frame 0
        { 1.0f, 88, 90 },   // the positive half clamps to the last frame
        { 0.25f, 20, 24 },  // 22.5 +- 1.98
    };

    for (const auto& c : cases)
    {
        SeededDisplay s (99u, c.level);
        auto& d = s.display;
        std::map<int, int> seen;
        for (int i = 0; i < 1500; ++i)
        {
            d.timerCallback();
            ASSERT_EQ (std::fmod (d.getSourceY(), (float) SanityDisplay::frameHeight), 0.0f);
            ASSERT_LT (d.getFrame(), (int) d.getFrameCount());
            if (! d.isShowingAlt())
                ++seen[d.getFrame()];
        }
        EXPECT_EQ (seen.begin()->first, c.lowest) << c.level;
        EXPECT_EQ (seen.rbegin()->first, c.highest) << c.level;
        // At the ends the clamp holds the end frame for half of every wobble.
        if (c.level == 0.0f)
        {
            EXPECT_GT (seen[0], seen[1]);
        }
        if (c.level == 1.0f)
        {
            EXPECT_GT (seen[90], seen[89] + seen[88]);
        }
    }

    // The frame on screen is the main strip's frame at its natural size.
    SeededDisplay s (5u, 1.0f);
    for (int i = 0; i < 200; ++i)
        s.display.timerCallback();
    ASSERT_FALSE (s.display.isShowingAlt());
    EXPECT_TRUE (samePixels (snapshot (s.display), stripFrame (false, s.display.getFrame())));
}
