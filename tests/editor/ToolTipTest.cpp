// The value bubble: its box and outline, and its text centred in the display font.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

#include "BinaryData.h"
#include "EditorTables.h"
#include "editor/ToolTip.h"

namespace
{
const juce::Colour boxColour (0xff1b1b21);

/** The editor's display font, as the editor hands it to every bubble. */
juce::Font displayFont()
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_71,
                                                                (size_t) BinaryData::temp_binary_data_71Size))
        .withHeight (10.0f);
}

juce::Image paintBubble (const juce::String& text, int w, int h)
{
    ToolTip t (displayFont());
    t.setSize (w, h);
    t.text = text;
    juce::Image img (juce::Image::ARGB, w, h, true);
    juce::Graphics g (img);
    t.paint (g);
    return img;
}

/** Bounding box of the text's ink: pixels inside the outline that are not the box colour. */
juce::Rectangle<int> ink (const juce::Image& img)
{
    juce::Rectangle<int> area;
    for (int y = 3; y < img.getHeight() - 3; ++y)
        for (int x = 3; x < img.getWidth() - 3; ++x)
            if (img.getPixelAt (x, y) != boxColour)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
} // namespace

TEST (ToolTip, TextIsCentredInItsBox)
{
    struct Case
    {
        const wchar_t* text;
        int w, h;
    };
    const Case cases[] {
        { L"75.0%", 76, 24 },
        { L"-38.0 dB", 76, 24 },
        { L"NICE", 70, 24 },
        { L"1200 Hz", 70, 24 },
        { L"12.5\u00B0", 120, 40 },
    };

    for (const auto& c : cases)
    {
        const auto area = ink (paintBubble (c.text, c.w, c.h));
        const auto label = juce::String (c.text) + " in " + juce::String (c.w) + "x" + juce::String (c.h);
        ASSERT_FALSE (area.isEmpty()) << label;

        // The text box is (0, 3, w, h - 7); a pixel glyph's ink sits half a pixel left of
        // and above the centre of its cell.
        EXPECT_NEAR (area.toFloat().getCentreX(), (float) c.w / 2.0f, 1.0f) << label;
        EXPECT_NEAR (area.toFloat().getCentreY(), 3.0f + (float) (c.h - 7) / 2.0f, 1.0f) << label;
    }
}

TEST (ToolTip, TextIsDrawnInTheOutlinesOrange)
{
    const auto img = paintBubble ("8888", 76, 24);
    std::set<juce::uint32> colours;
    const auto area = ink (img);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            colours.insert (img.getPixelAt (x, y).getARGB());
    // The pixel font at its own height lands on whole pixels: lit or not.
    EXPECT_TRUE (colours.count (0xfff6b145u));
    EXPECT_LE (colours.size(), 2u);
}

TEST (ToolTip, EmptyBubbleStillDrawsBoxAndOutline)
{
    const auto img = paintBubble ({}, 76, 24);
    EXPECT_TRUE (ink (img).isEmpty());
    EXPECT_EQ (img.getPixelAt (38, 12), boxColour);

    // The 1.5 px outline runs one pixel inside the edge on every side.
    for (auto p : { juce::Point<int> (38, 1), juce::Point<int> (38, 22), juce::Point<int> (1, 12), juce::Point<int> (74, 12) })
        EXPECT_GT (img.getPixelAt (p.x, p.y).getRed(), 0xa0) << p.toString();

    // Rounded corners leave the very corner see-through.
    EXPECT_LT (img.getPixelAt (0, 0).getAlpha(), 0xff);
}

TEST (ToolTip, EveryUnitSignHasItsOwnGlyph)
{
    // A sign the display font lacks falls back to one shared placeholder glyph.
    const auto missing = paintBubble (juce::String::charToString (0x4e00), 40, 24);
    for (const auto& r : HELP_READOUTS)
        for (auto c : r.unitSuffix)
            if (c > 0x7e)
            {
                const auto sign = paintBubble (juce::String::charToString ((juce::juce_wchar) c), 40, 24);
                EXPECT_FALSE (ink (sign).isEmpty()) << r.tooltipId;
                EXPECT_NE (ink (sign), ink (missing)) << r.tooltipId;
            }
}

TEST (ToolTip, ClicksPassThrough)
{
    ToolTip t (displayFont());
    t.setSize (76, 24);
    EXPECT_FALSE (t.hitTest (38, 12));
}
