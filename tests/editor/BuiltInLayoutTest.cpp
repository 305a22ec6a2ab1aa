// The built-in layout description: every rectangle where the window's artwork expects it,
// and help texts of the lengths and paragraph counts the help panel is laid out for.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include "EditorTables.h"
#include "JucePrinters.h"
#include "editor/EditorLayout.h"

namespace
{
using Rect = juce::Rectangle<int>;
/** Marks a hit box or hover area the description leaves out, which then copies the bounds. */
const std::optional<Rect> same;

// One expected row of the built-in description; an empty hit box or hover area is compared against
// the bounds through value_or, so `same` rows need not repeat the rectangle.
struct Placed
{
    const char* id;
    Rect bounds;
    std::optional<Rect> hitbox;
    std::optional<Rect> hover;
};

// The test checks this table's size as well as each layout map's size against 55. A component
// added to or dropped from the description therefore needs its row here, and the maps may hold no
// ids beyond these. The rows where the hit box or hover area differs from the bounds are the ones
// whose drawing is offset or whose hover reaches past the artwork.
const Placed builtInRows[] {
    { "Help Button", Rect (557, 722, 48, 48), same, same },
    { "Buy Button", Rect (513, 722, 48, 48), same, same },
    { "Build String", Rect (267, 751, 200, 12), same, same },
    { "Sanity Screen", Rect (386, 39, 95, 123), same, same },
    { "Sanity Text", Rect (365, 210, 141, 39), same, same },
    { "Tank", Rect (63, 423, 284, 144), same, same },
    { "Qualty Knob", Rect (94, 95, 69, 68), Rect (94, 95, 93, 89), Rect (82, 62, 131, 177) },
    { "Qualty Readout", Rect (96, 202, 86, 33), same, same },
    { "Qualty Enable", Rect (54, 208, 27, 30), Rect (54, 208, 27, 30), Rect (48, 187, 34, 52) },
    { "Qualty Off Overlay", Rect (98, 204, 82, 29), same, same },
    { "Distortion Knob", Rect (226, 72, 37, 37), Rect (226, 72, 49, 51), Rect (213, 62, 127, 63) },
    { "Rate Knob", Rect (226, 311, 37, 37), Rect (226, 301, 51, 48), Rect (210, 294, 130, 59) },
    { "Noise Knob", Rect (226, 185, 37, 37), Rect (226, 185, 49, 50), Rect (213, 182, 127, 57) },
    { "Desync Low Slider", Rect (85, 281, 23, 128), Rect (85, 281, 23, 128), Rect (68, 255, 52, 165) },
    { "Desync Low Shadow", Rect (82, 278, 32, 141), same, same },
    { "Desync Mid Slider", Rect (130, 281, 23, 128), Rect (130, 281, 23, 128), Rect (120, 255, 44, 165) },
    { "Desync Mid Shadow", Rect (127, 278, 32, 141), same, same },
    { "Desync High Slider", Rect (174, 281, 23, 128), Rect (174, 281, 23, 128), Rect (164, 255, 46, 165) },
    { "Desync High Shadow", Rect (171, 278, 32, 141), same, same },
    { "DLTA Knob", Rect (226, 367, 37, 37), Rect (226, 357, 51, 48), Rect (210, 353, 130, 61) },
    { "Short Knob", Rect (226, 128, 37, 37), Rect (226, 128, 49, 50), Rect (213, 125, 127, 57) },
    { "Self Care Slider", Rect (526, 36, 77, 115), Rect (526, 36, 77, 115), Rect (512, 32, 96, 141) },
    { "Self Care Shadow", Rect (522, 44, 71, 172), same, same },
    { "Self Care Style", Rect (511, 11, 24, 20), Rect (511, 11, 24, 20), Rect (511, 11, 24, 21) },
    { "Decode Knob", Rect (517, 214, 28, 28), Rect (513, 214, 32, 29), Rect (506, 206, 66, 44) },
    { "Glitch Maybe Button", Rect (357, 281, 110, 27), Rect (357, 281, 110, 27), Rect (357, 275, 117, 34) },
    { "Glitch Length Slider", Rect (408, 320, 122, 16), Rect (408, 320, 122, 16), Rect (357, 309, 219, 34) },
    { "Glitch Prob Slider", Rect (408, 344, 122, 16), Rect (408, 344, 122, 16), Rect (357, 343, 219, 23) },
    { "Glitch Center Slider", Rect (408, 368, 122, 16), Rect (408, 368, 122, 16), Rect (357, 366, 219, 23) },
    { "Glitch Width Slider", Rect (408, 392, 122, 16), Rect (408, 392, 122, 16), Rect (357, 389, 219, 33) },
    { "Glitch Disable Overlay", Rect (366, 320, 204, 88), same, same },
    { "Glitch Length Readout", Rect (531, 320, 36, 16), same, same },
    { "Glitch Prob Readout", Rect (531, 344, 36, 16), same, same },
    { "Glitch Center Readout", Rect (531, 368, 36, 16), same, same },
    { "Glitch Width Readout", Rect (531, 392, 36, 16), same, same },
    { "QLTY Tooltip", Rect (101, 207, 76, 24), same, same },
    { "Quality Tooltip Ring", Rect (101, 207, 76, 24), same, same },
    { "QLTY Enable Tooltip", Rect (101, 207, 76, 24), same, same },
    { "DIST Tooltip", Rect (281, 105, 76, 24), same, same },
    { "SHORT Tooltip", Rect (281, 161, 76, 24), same, same },
    { "NOISE Tooltip", Rect (281, 216, 76, 24), same, same },
    { "LOW Tooltip", Rect (59, 416, 76, 24), same, same },
    { "MID Tooltip", Rect (104, 416, 76, 24), same, same },
    { "HIGH Tooltip", Rect (148, 416, 76, 24), same, same },
    { "RATE Tooltip", Rect (281, 335, 76, 24), same, same },
    { "DELTA Tooltip", Rect (281, 391, 76, 24), same, same },
    { "GLITCH_MAYBE Tooltip", Rect (500, 278, 70, 24), same, same },
    { "GLITCH_LENGTH Tooltip", Rect (534, 319, 70, 24), same, same },
    { "GLITCH_PROB Tooltip", Rect (534, 343, 70, 24), same, same },
    { "GLITCH_CENTER Tooltip", Rect (534, 367, 70, 24), same, same },
    { "GLITCH_WIDTH Tooltip", Rect (534, 390, 70, 24), same, same },
    { "DECODE Tooltip", Rect (432, 217, 76, 24), same, same },
    { "SELFCARE Tooltip", Rect (524, 168, 76, 24), same, same },
    { "SELFCARE Style Tooltip", Rect (534, 5, 70, 24), same, same },
    { "Help Panel", Rect (0, 308, 608, 408), same, same },
};

// Parses the built-in text once per test in the constructor, so every test starts from a fresh
// layout. The help texts are filled by the same call that fills the rectangles.
struct Loaded
{
    EditorLayout layout;
    EditorLayout::HelpTexts helpTexts;
    Loaded() { layout.update_json_layout (EditorLayout::builtInText(), helpTexts); }
};
} // namespace

// An empty layoutErrorText is how a successful parse shows; the four constants are the window size
// and the two strip heights the artwork is drawn for.
TEST (BuiltInLayout, LoadsWithTheWindowConstants)
{
    Loaded l;
    EXPECT_EQ (l.layout.layoutErrorText, "");
    EXPECT_EQ (l.layout.uiWidth, 608);
    EXPECT_EQ (l.layout.uiHeight, 773);
    EXPECT_EQ (l.layout.uiBoringHeight, 95);
    EXPECT_EQ (l.layout.uiBannerHeight, 58);
}

TEST (BuiltInLayout, PlacesEveryComponentWithItsHitBoxAndHoverArea)
{
    Loaded l;
    const auto& layout = l.layout;
    // Checking the row table's own count too means a row dropped by mistake cannot shrink the test
    // while still passing.
    EXPECT_EQ (std::size (builtInRows), 55u);
    EXPECT_EQ (layout.layoutBounds.size(), 55u);
    EXPECT_EQ (layout.layoutHitboxes.size(), 55u);
    EXPECT_EQ (layout.layoutHoverAreas.size(), 55u);

    for (const auto& row : builtInRows)
    {
        SCOPED_TRACE (row.id);
        // ASSERT ends this row before the at() calls below, which would throw for a missing id.
        ASSERT_EQ (layout.layoutBounds.count (row.id), 1u);
        EXPECT_EQ (layout.layoutBounds.at (row.id), row.bounds);
        // A row marked `same` expects the hit box to equal the bounds, for example Help Button's
        // (557, 722, 48, 48).
        EXPECT_EQ (layout.layoutHitboxes.at (row.id), row.hitbox.value_or (row.bounds));
        EXPECT_EQ (layout.layoutHoverAreas.at (row.id), row.hover.value_or (row.bounds));
    }

    // Every control with a help page can be hovered, and every bubble has a place.
    for (const auto& readout : HELP_READOUTS)
    {
        // The hover area must exist for the control whose help is shown, and the bounds must exist
        // for the bubble that shows it, or hovering in help mode would have nothing to place.
        EXPECT_EQ (layout.layoutHoverAreas.count (readout.componentId), 1u) << readout.componentId;
        EXPECT_EQ (layout.layoutBounds.count (readout.tooltipId), 1u) << readout.tooltipId;
    }
}

// Only two components carry inner boxes, keyed by their parent's id; the editor test reads the
// same rectangles back from the child components, so they are positions inside the parent.
TEST (BuiltInLayout, PlacesTheInnerBoxesOfTheHelpPanelAndTheSanityText)
{
    Loaded l;
    const auto& children = l.layout.layoutChildBounds;
    EXPECT_EQ (children.size(), 2u);
    EXPECT_EQ (children.at ("Sanity Text"), (EditorLayout::RectMap { { "sanity text box", Rect (6, 4, 140, 30) } }));
    EXPECT_EQ (children.at ("Help Panel"), (EditorLayout::RectMap { { "Param Name Box", Rect (10, 195, 383, 11) },
                                                                    { "Text Box", Rect (10, 233, 373, 140) } }));
}

TEST (BuiltInLayout, HelpTextsHaveTheirLengthsAndParagraphs)
{
    // Expected character length and paragraph count of one help text, found by its index.
    struct Help { int index; int length; int paragraphs; };
    // Index 10 is the only one-paragraph text, four characters long; index 17 is the only one with
    // four paragraphs.
    const Help help[] {
        { 0, 311, 2 }, { 1, 232, 3 }, { 2, 277, 2 }, { 3, 393, 2 }, { 4, 265, 2 }, { 5, 276, 2 }, { 6, 329, 2 },
        { 7, 363, 2 }, { 8, 331, 2 }, { 9, 292, 2 }, { 10, 4, 1 }, { 11, 391, 2 }, { 12, 316, 2 }, { 13, 315, 2 },
        { 14, 353, 2 }, { 15, 249, 2 }, { 16, 407, 2 }, { 17, 311, 4 }, { 18, 370, 2 },
    };

    Loaded l;
    // ASSERT keeps the at() calls below in range when fewer than 19 texts were read.
    ASSERT_EQ (l.helpTexts.size(), 19u);
    for (const auto& h : help)
    {
        SCOPED_TRACE (h.index);
        // Lengths count characters, not bytes: some texts use typographic quotation marks.
        const auto text = juce::String::fromUTF8 (l.helpTexts.at (h.index).c_str());
        // Measured on the decoded string, so a typographic quotation mark counts as one character
        // although UTF-8 stores it in three bytes.
        EXPECT_EQ (text.length(), h.length);

        // Splits on each blank line. For "a\n\nb", end is 1, giving "a"; start becomes 3, end is
        // then -1, giving "b"; the count is 2.
        int count = 0;
        for (int start = 0;;)
        {
            // indexOf gives -1 when no further blank line follows, which makes the rest of the
            // text the last paragraph.
            const auto end = text.indexOf (start, "\n\n");
            const auto paragraph = text.substring (start, end < 0 ? text.length() : end);
            // An empty or padded paragraph fails here: three newlines in a row leave a leading
            // "\n", and a trailing blank line leaves an empty last paragraph.
            EXPECT_TRUE (paragraph.isNotEmpty() && paragraph.trim() == paragraph) << "paragraph " << count;
            ++count;
            if (end < 0)
                break;
            // Skips both newline characters so the next paragraph starts on its first character.
            start = end + 2;
        }
        EXPECT_EQ (count, h.paragraphs);
        // Catches an unfilled text still carrying its marker.
        EXPECT_FALSE (text.contains ("PLACEHOLDER"));
    }

    EXPECT_EQ (l.helpTexts.at (10), "NICE");
    // Wrapping in juce::String gives contains(), which the stored text type is not relied on to
    // have.
    EXPECT_TRUE (juce::String (l.helpTexts.at (18)).contains ("H.A.L.P."));
}
