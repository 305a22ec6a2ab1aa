// Slider shadows: slider value -> position -> where the shadow is drawn.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "SpriteChecks.h"
#include "editor/SliderShadow.h"

using namespace spritecheck;

namespace
{
// Loads the desync shadow image; the travel cases below treat it as 53 px tall.
juce::Image desyncShadow()
{
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_11, BinaryData::temp_binary_data_11Size);
}

// Loads the self-care shadow image; the travel cases below treat it as 79 px tall.
juce::Image selfCareShadow()
{
    return juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_10, BinaryData::temp_binary_data_10Size);
}

// True only when every pixel of the area has zero alpha; an area with no rows, or with zero or
// negative height, passes because the loops never run.
bool isBlank (const juce::Image& img, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (img.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

// The cases fit position = (max - value) / (max - min); for example, in -50..50 a value of 25
// gives 25 / 100 = 0.25.
TEST (SliderShadow, PositionIsTheSlidersDistanceFromItsMaximum)
{
    struct Case { double min, max, value; float position; };
    const Case cases[] {
        { 0.0, 180.0, 180.0, 0.0f },    // thumb at the top
        { 0.0, 180.0, 0.0, 1.0f },      // thumb at the bottom
        { 0.0, 180.0, 45.0, 0.75f },
        { 0.0, 100.0, 50.0, 0.5f },
        { -50.0, 50.0, 25.0, 0.25f },   // an offset range
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        slider.setRange (c.min, c.max);
        slider.setValue (c.value, juce::dontSendNotification);

        SliderShadow shadow (desyncShadow());
        shadow.setSize (32, 141);
        // The counter is attached before followSlider, so the single expected repaint is the one
        // that call makes.
        auto& repaints = RepaintCounter::attachTo (shadow);
        shadow.followSlider (slider);

        EXPECT_FLOAT_EQ (shadow.position, c.position) << c.value << " in " << c.min << ".." << c.max;
        EXPECT_EQ (repaints.count, 1);
    }
}

// The cases fit y = truncate (position * (component height - image height)); for example, 0.3 *
// (141 - 53) = 26.4 gives 26, and a 40-px component gives 1.0 * (40 - 53) = -13.
TEST (SliderShadow, TravelsTheHeightLeftBesideItsImage)
{
    struct Case { const char* what; juce::Image image; int height; float position; int y; };
    const Case cases[] {
        { "desync top", desyncShadow(), 141, 0.0f, 0 },
        { "desync middle", desyncShadow(), 141, 0.5f, 44 },
        { "desync bottom", desyncShadow(), 141, 1.0f, 88 },        // 141 - 53
        { "desync truncated", desyncShadow(), 141, 0.3f, 26 },     // 26.4
        { "self-care bottom", selfCareShadow(), 172, 1.0f, 93 },   // 172 - 79
        { "self-care quarter", selfCareShadow(), 172, 0.25f, 23 }, // 23.25
        { "shorter than its image, top", desyncShadow(), 40, 0.0f, 0 },
        { "shorter than its image, bottom", desyncShadow(), 40, 1.0f, -13 },
    };

    for (const auto& c : cases)
    {
        SliderShadow shadow (c.image);
        shadow.setSize (c.image.getWidth(), c.height);
        shadow.position = c.position;
        EXPECT_EQ (shadow.getShadowY(), c.y) << c.what;

        const auto shot = snapshot (shadow);
        const int visibleTop = juce::jmax (0, c.y);
        // The rows of the image that fall inside the component: at y = -13, drawing starts at
        // image row 13 and runs min (53, 40 + 13) - 13 = 40 rows.
        const auto shownPart = c.image.getClippedImage ({ 0, visibleTop - c.y, c.image.getWidth(), juce::jmin (c.image.getHeight(), c.height - c.y) - (visibleTop - c.y) });
        EXPECT_TRUE (showsAt (shot, shownPart, 0, visibleTop)) << c.what;
        // Above the image nothing may be drawn, and below it nothing either.
        EXPECT_TRUE (isBlank (shot, { 0, 0, shot.getWidth(), visibleTop })) << c.what;
        const int below = c.y + c.image.getHeight();
        EXPECT_TRUE (isBlank (shot, { 0, below, shot.getWidth(), c.height - below })) << c.what;
    }
}

TEST (SliderShadow, NullImageDrawsNothing)
{
    // A default-constructed image is null.
    SliderShadow shadow ({});
    shadow.setSize (32, 141);
    shadow.position = 0.5f;
    EXPECT_TRUE (isBlank (snapshot (shadow), { 0, 0, 32, 141 }));
}
