// Sprite-strip drawing of the texture sliders, and the image button's hit box.
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "SpriteChecks.h"
#include "SpriteStrips.h"
#include "editor/GrellmoorImageButton.h"
#include "editor/LookAndFeel_Grellmoor.h"
#include "editor/TextureSlider.h"

namespace
{
    using Param = juce::AudioParameterFloat* SpooletAudioProcessor::*;

    // Holds the processor whose parameters the sliders are bound to and the look-and-feel they
    // draw with. Both must outlive every slider that make returns. Each test keeps this by
    // declaring the rig before its sliders, so the sliders are destroyed first.
    struct DrawRig
    {
        /** A slider as the editor makes it: strip, optional skew, look-and-feel, then bounds. */
        std::unique_ptr<TextureSlider> make (Param param, juce::Slider::SliderStyle style, juce::Image strip,
                                             int frames, int width, int height, double skewMidPoint = 0.0)
        {
            // Param is a pointer to a member of the processor, so processor.*param picks that
            // processor's own parameter object, and a case switches parameters just by naming a
            // different member.
            auto s = std::make_unique<TextureSlider> (processor.*param, 0.0f, 0.1f, style);
            s->setTexture (std::move (strip), frames);
            // A mid-point of zero or below leaves the slider's mapping linear, which is why
            // unskewed cases pass 0.0.
            if (skewMidPoint > 0.0)
                s->setSkewFactorFromMidPoint (skewMidPoint);
            s->setLookAndFeel (&lookAndFeel);
            // Sized only after the look-and-feel is in place, so the resize that lays out the
            // slider's track is done with it.
            s->setSize (width, height);
            s->setVisible (true);
            return s;
        }

        SpooletAudioProcessor processor;
        LookAndFeel_Grellmoor lookAndFeel;
    };
}

// Each case sets a value and expects frame = floor (proportion × (frames − 1)), with the
// proportion taken from the slider's own, possibly skewed, mapping. For the glitch length, 155 in
// 10 to 300 is 145 / 290 = 0.5, and 0.5 × 96 gives 48. A value of 13 gives 0.993 and stays on
// frame 0, while 13.1 gives 1.026 and shows frame 1.
TEST (SliderFrames, ValueSelectsTheTruncatedFrame)
{
    struct Case
    {
        const char* what;
        Param param;
        juce::Slider::SliderStyle style;
        int frames;
        // Zero for an unskewed slider; otherwise the value handed to setSkewFactorFromMidPoint.
        double skewMidPoint;
        double value;
        int frame;
    };
    constexpr auto knob = juce::Slider::RotaryVerticalDrag;
    constexpr auto glitch = juce::Slider::LinearHorizontal;
    // With the mid-point 1000 in 50 to 10000, the skew is ln 0.5 / ln (950 / 9950) ≈ 0.295. So
    // 2000 maps to (1950 / 9950)^0.295 ≈ 0.618, and × 96 gives 59.3, frame 59. Likewise 300 gives
    // 0.337 and frame 32.
    const Case cases[] = {
        { "knob at its minimum", &SpooletAudioProcessor::tapeQualityParam, knob, 91, 0.0, 0.0, 0 },
        { "knob just under frame 1", &SpooletAudioProcessor::tapeQualityParam, knob, 91, 0.0, 1.1, 0 },
        { "knob just past frame 1", &SpooletAudioProcessor::tapeQualityParam, knob, 91, 0.0, 1.2, 1 },
        { "knob in the middle", &SpooletAudioProcessor::tapeQualityParam, knob, 91, 0.0, 50.0, 45 },
        { "knob just under its maximum", &SpooletAudioProcessor::tapeQualityParam, knob, 91, 0.0, 99.9, 89 },
        { "knob at its maximum", &SpooletAudioProcessor::tapeQualityParam, knob, 91, 0.0, 100.0, 90 },
        { "glitch length at its minimum", &SpooletAudioProcessor::glitchLengthParam, glitch, 97, 0.0, 10.0, 0 },
        { "glitch length just under frame 1", &SpooletAudioProcessor::glitchLengthParam, glitch, 97, 0.0, 13.0, 0 },
        { "glitch length just past frame 1", &SpooletAudioProcessor::glitchLengthParam, glitch, 97, 0.0, 13.1, 1 },
        { "glitch length in the middle", &SpooletAudioProcessor::glitchLengthParam, glitch, 97, 0.0, 155.0, 48 },
        { "glitch length just under its maximum", &SpooletAudioProcessor::glitchLengthParam, glitch, 97, 0.0, 299.9, 95 },
        { "glitch length at its maximum", &SpooletAudioProcessor::glitchLengthParam, glitch, 97, 0.0, 300.0, 96 },
        // The skew bends the slider's own mapping: linear, 2000 would show frame 18.
        { "skewed centre at its minimum", &SpooletAudioProcessor::glitchCenterParam, glitch, 97, 1000.0, 50.0, 0 },
        { "skewed centre below its mid-point", &SpooletAudioProcessor::glitchCenterParam, glitch, 97, 1000.0, 300.0, 32 },
        { "skewed centre above its mid-point", &SpooletAudioProcessor::glitchCenterParam, glitch, 97, 1000.0, 2000.0, 59 },
        { "skewed centre just under its maximum", &SpooletAudioProcessor::glitchCenterParam, glitch, 97, 1000.0, 9999.9, 95 },
        { "skewed centre at its maximum", &SpooletAudioProcessor::glitchCenterParam, glitch, 97, 1000.0, 10000.0, 96 },
    };

    DrawRig rig;
    // The strip's frames have the slider's own 6 × 3 size, so each strip pixel lands on exactly
    // one slider pixel and rows line up one to one.
    constexpr int w = 6, h = 3;
    for (const auto& c : cases)
    {
        auto slider = rig.make (c.param, c.style, makeStrip (c.frames, w, h), c.frames, w, h, c.skewMidPoint);
        slider->setValue (c.value, juce::dontSendNotification);
        // Checks that the value was stored as given, not clamped or snapped, and stops the test if
        // not, so a wrong frame below points at the drawing rather than at setValue.
        ASSERT_FLOAT_EQ ((float) slider->getValue(), (float) c.value) << c.what;

        const auto image = spritecheck::snapshot (*slider);
        // Every pixel of the slider shows the same row of the same frame.
        for (int row = 0; row < h; ++row)
        {
            // Both the first and the last column of each row must come from the expected frame, so
            // neither a neighbouring frame nor a shifted copy passes.
            EXPECT_EQ (texelAt (image, 0, row), (Texel { c.frame, row })) << c.what;
            EXPECT_EQ (texelAt (image, w - 1, row), (Texel { c.frame, row })) << c.what;
        }
    }
}

// The thumb's top is at (1 − proportion) × 36, cut down to a whole pixel. A value of 50 gives 18;
// 99.9 gives 0.036 and so 0; 0.1 gives 35.964 and so 35, which shows the position is truncated
// rather than rounded.
TEST (SliderFrames, VerticalThumbSitsWhereTheValuePutsIt)
{
    // A 6 x 4 thumb in a 10 x 40 slider travels 36 pixels, from the bottom at the minimum.
    struct Case
    {
        double value;
        int thumbY;
    };
    const Case cases[] = { { 0.0, 36 }, { 50.0, 18 }, { 100.0, 0 }, { 99.9, 0 }, { 0.1, 35 } };

    DrawRig rig;
    for (const auto& c : cases)
    {
        // A single 6 × 4 frame in a 10 × 40 slider, so columns 6 to 9 must stay empty and only the
        // vertical position follows the value.
        auto slider = rig.make (&SpooletAudioProcessor::sanityParam, juce::Slider::LinearVertical, makeStrip (1, 6, 4), 1, 10, 40);
        slider->setValue (c.value, juce::dontSendNotification);
        const auto image = spritecheck::snapshot (*slider);

        for (int row = 0; row < 4; ++row)
        {
            EXPECT_EQ (texelAt (image, 0, c.thumbY + row), (Texel { 0, row })) << c.value;
            EXPECT_EQ (texelAt (image, 5, c.thumbY + row), (Texel { 0, row })) << c.value;
            // Drawn at its natural width, not stretched over the slider.
            EXPECT_EQ (texelAt (image, 6, c.thumbY + row), (Texel { -1, -1 })) << c.value;
        }
        // Each edge check is skipped at its end of travel, where the row above or below would fall
        // outside the 40-pixel image.
        if (c.thumbY > 0)
        {
            EXPECT_EQ (texelAt (image, 0, c.thumbY - 1), (Texel { -1, -1 })) << c.value;
        }
        if (c.thumbY + 4 < 40)
        {
            EXPECT_EQ (texelAt (image, 0, c.thumbY + 4), (Texel { -1, -1 })) << c.value;
        }

        // What is drawn is also what answers the mouse.
        EXPECT_TRUE (slider->hitTest (0, c.thumbY));
        EXPECT_TRUE (slider->hitTest (5, c.thumbY + 3));
        // The row just under the thumb and the column just right of it lie outside the hit area,
        // matching the empty pixels checked above.
        EXPECT_FALSE (slider->hitTest (0, c.thumbY + 4));
        EXPECT_FALSE (slider->hitTest (6, c.thumbY));
    }
}

// Value 100 is the knob's maximum, so the last frame, 90, is drawn. Columns 5 to 12 and rows 3 to
// 10 hold the 8 × 8 frame, and the pixels one step outside on each side stay empty.
TEST (SliderDrawing, KnobKeepsItsSizeAtTheDrawOffsetInsideAnEnlargedHitBox)
{
    // An 8 x 8 knob whose component was enlarged to a 20 x 14 hit box, its frame 5 right and 3 down.
    DrawRig rig;
    auto knob = rig.make (&SpooletAudioProcessor::tapeQualityParam, juce::Slider::RotaryVerticalDrag, makeStrip (91, 8, 8), 91, 20, 14);
    // The offset moves only where the frame is drawn; the component keeps its 20 × 14 size for
    // hit-testing.
    knob->drawOffset = { 5, 3 };
    knob->setValue (100.0, juce::dontSendNotification);
    const auto image = spritecheck::snapshot (*knob);

    for (int row = 0; row < 8; ++row)
    {
        EXPECT_EQ (texelAt (image, 5, 3 + row), (Texel { 90, row }));
        EXPECT_EQ (texelAt (image, 12, 3 + row), (Texel { 90, row }));
        EXPECT_EQ (texelAt (image, 4, 3 + row), (Texel { -1, -1 }));
        EXPECT_EQ (texelAt (image, 13, 3 + row), (Texel { -1, -1 }));
    }
    EXPECT_EQ (texelAt (image, 5, 2), (Texel { -1, -1 }));
    EXPECT_EQ (texelAt (image, 5, 11), (Texel { -1, -1 }));

    // The whole enlarged component takes the mouse, not only the frame.
    EXPECT_TRUE (knob->hitTest (0, 0));
    EXPECT_TRUE (knob->hitTest (19, 13));
}

// A 4-pixel-wide frame is stretched over 16 columns, and 155 selects frame 48 as in the
// frame-selection cases. The two outermost columns are left unchecked.
TEST (SliderDrawing, HorizontalFrameIsStretchedOverTheSlider)
{
    DrawRig rig;
    auto slider = rig.make (&SpooletAudioProcessor::glitchLengthParam, juce::Slider::LinearHorizontal, makeStrip (97, 4, 5), 97, 16, 5);
    slider->setValue (155.0, juce::dontSendNotification);
    const auto image = spritecheck::snapshot (*slider);

    // Inside the stretched frame every column shows the frame's pixels of its row.
    for (int x = 1; x < 15; ++x)
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ (texelAt (image, x, row), (Texel { 48, row })) << x;
}

// A plain juce::Slider, not a TextureSlider, given this look-and-feel in each of the three styles
// must leave every pixel fully transparent.
TEST (SliderDrawing, OtherSlidersAreLeftUndrawn)
{
    LookAndFeel_Grellmoor lookAndFeel;
    for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearVertical, juce::Slider::RotaryVerticalDrag })
    {
        juce::Slider plain (style, juce::Slider::NoTextBox);
        plain.setLookAndFeel (&lookAndFeel);
        plain.setSize (40, 40);
        plain.setValue (plain.getMaximum() * 0.5);
        const auto image = spritecheck::snapshot (plain);

        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << style << " at " << x << ", " << y;
        // Detaches the look-and-feel before plain goes out of scope at the end of the iteration.
        plain.setLookAndFeel (nullptr);
    }
}

// The look-and-feel gives a thumb radius of zero, so the track runs from 0 across the full width
// or height. The vertical track is 140 long even though its strip frame is only 22 high.
TEST (SliderDrawing, TrackSpansTheWholeSlider)
{
    DrawRig rig;
    auto horizontal = rig.make (&SpooletAudioProcessor::glitchLengthParam, juce::Slider::LinearHorizontal, makeStrip (97, 122, 16), 97, 122, 16);
    EXPECT_EQ (rig.lookAndFeel.getSliderThumbRadius (*horizontal), 0);
    EXPECT_EQ (horizontal->trackStart, 0);
    EXPECT_EQ (horizontal->trackLength, 122);

    auto vertical = rig.make (&SpooletAudioProcessor::sanityParam, juce::Slider::LinearVertical, makeStrip (1, 77, 22), 1, 77, 140);
    EXPECT_EQ (vertical->trackStart, 0);
    EXPECT_EQ (vertical->trackLength, 140);
}

// Two unlike fonts, one bold with a family name and one only sized, must both resolve to the
// embedded typeface.
TEST (LookAndFeel, OffersTheEmbeddedTypefaceForAnyFont)
{
    LookAndFeel_Grellmoor lookAndFeel;
    const auto bold = lookAndFeel.getTypefaceForFont (juce::Font ("arial", 10.0f, juce::Font::bold));
    const auto large = lookAndFeel.getTypefaceForFont (juce::Font (30.0f));
    ASSERT_NE (bold, nullptr);
    ASSERT_NE (large, nullptr);
    EXPECT_EQ (bold->getName(), "Grellmoor Dot");
    EXPECT_EQ (large->getName(), "Grellmoor Dot");
    EXPECT_NE (bold.get(), large.get()); // a fresh typeface on every call
}

// The hit box is given in the parent's coordinates and intersected with the button's bounds.
// partlyOutside (0, 25, 20, 100) overlaps (10, 20, 30, 20) in x 10 to 19 and y 25 to 39, which is
// local x 0 to 9 and y 5 to 19, the range the cases probe. An empty rectangle, including one of
// zero width, leaves the whole bounds clickable.
TEST (ImageButtonHitBox, NarrowsTheBoundsToTheOverlap)
{
    // A 30 x 20 button at (10, 20) of its parent, with a fully transparent image that a plain
    // image button's alpha test would never let a click through.
    juce::Component parent;
    parent.setSize (200, 200);
    parent.setVisible (true);
    GrellmoorImageButton button;
    const juce::Image clear (juce::Image::ARGB, 30, 20, true);
    // With resizing on and rescaling off, setImages sizes the button to the 30 × 20 image; the
    // last argument is the alpha threshold.
    button.setImages (true, false, true, clear, 1.0f, {}, clear, 1.0f, {}, clear, 1.0f, {}, 0.5f);
    parent.addAndMakeVisible (button);
    button.setTopLeftPosition (10, 20);
    // Precondition for every case: the button's position and image size are as assumed, so each
    // local point maps to a known parent point.
    ASSERT_EQ (button.getBounds(), juce::Rectangle<int> (10, 20, 30, 20));

    struct Case
    {
        const char* what;
        juce::Rectangle<int> hitbox;
        juce::Point<int> local;
        bool hits;
    };
    // A default-constructed rectangle is empty and stands for no hit box.
    const juce::Rectangle<int> none, zeroWidth (10, 20, 0, 20), partlyOutside (0, 25, 20, 100);
    const Case cases[] = {
        { "no hit box: top-left corner", none, { 0, 0 }, true },
        { "no hit box: bottom-right corner", none, { 29, 19 }, true },
        { "no hit box: right of the bounds", none, { 30, 0 }, false },
        { "no hit box: below the bounds", none, { 0, 20 }, false },
        { "zero width is no hit box: top-left corner", zeroWidth, { 0, 0 }, true },
        { "zero width is no hit box: bottom-right corner", zeroWidth, { 29, 19 }, true },
        { "partly outside: inside the overlap", partlyOutside, { 0, 5 }, true },
        { "partly outside: last pixel of the overlap", partlyOutside, { 9, 19 }, true },
        { "partly outside: right of the hit box", partlyOutside, { 10, 5 }, false },
        { "partly outside: above the hit box", partlyOutside, { 0, 4 }, false },
        { "partly outside: in the hit box beyond the bounds", partlyOutside, { 5, 30 }, false },
    };

    for (const auto& c : cases)
    {
        // The same button is reused, so each case overwrites the hit box left by the one before.
        button.hitbox = c.hitbox;
        // Through the framework's routing, which offers the button only points in its bounds.
        const auto* target = parent.getComponentAt (button.getPosition() + c.local);
        // When the button refuses the point, getComponentAt returns the 200 × 200 parent instead,
        // so only the button itself counts as a hit.
        EXPECT_EQ (target == &button, c.hits) << c.what;
    }
}
