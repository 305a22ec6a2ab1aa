// Glitch readouts: value -> four hexadecimal digits -> glyphs from the readout's digit strips.
#include <gtest/gtest.h>

#include "EditorTables.h"
#include "SpriteChecks.h"
#include "editor/GlitchNumber.h"

using namespace spritecheck;

namespace
{
using Digits = std::array<int, 4>;

juce::Image digitStrip (unsigned readout, int column)
{
    const auto& [data, size] = digit_files[readout][column];
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

TEST (GlitchNumber, ShowsTheHexadecimalIntegerPart)
{
    struct Case { float value; Digits digits; const char* what; };
    const Case cases[] {
        { 10.0f,     { 0, 0, 0, 0xA }, "length, minimum" },
        { 300.0f,    { 0, 1, 2, 0xC }, "length, maximum" },
        { 185.7f,    { 0, 0, 0xB, 9 }, "fraction dropped, not rounded" },
        { 100.0f,    { 0, 0, 6, 4 },   "reset probability, maximum" },
        { 99.99f,    { 0, 0, 6, 3 },   "just below a digit change" },
        { 50.0f,     { 0, 0, 3, 2 },   "centre, minimum" },
        { 10000.0f,  { 2, 7, 1, 0 },   "centre, maximum" },
        { 5.0f,      { 0, 0, 0, 5 },   "width, minimum" },
        { 20000.0f,  { 4, 0xE, 2, 0 }, "width, maximum" },
        { 0.9f,      { 0, 0, 0, 0 },   "below one" },
        { -0.9f,     { 0, 0, 0, 0 },   "above minus one" },
        { 65535.0f,  { 0xF, 0xF, 0xF, 0xF }, "largest four-digit value" },
        { 65536.0f,  { 1, 0, 0, 0 },   "five digits keep the four most significant" },
        { 1048575.0f, { 0xF, 0xF, 0xF, 0xF }, "FFFFF" },
        { -1.0f,     { 0xF, 0xF, 0xF, 0xF }, "two's complement FFFFFFFF" },
        { -65536.0f, { 0xF, 0xF, 0xF, 0xF }, "FFFF0000" },
        { -65537.0f, { 0xF, 0xF, 0xF, 0xE }, "FFFEFFFF" },
    };

    GlitchNumber number (0);
    for (const auto& c : cases)
    {
        number.SetValue (c.value);
        EXPECT_EQ (number.getValue(), c.value) << c.what;
        EXPECT_EQ (number.getDigits(), c.digits) << c.what;
    }

    // Back to zero from a value that showed digits.
    number.SetValue (0.0f);
    EXPECT_EQ (number.getDigits(), (Digits { 0, 0, 0, 0 }));
}

TEST (GlitchNumber, RepaintsOnlyWhenTheValueChanges)
{
    GlitchNumber number (1);
    number.setSize (36, 16);
    auto& repaints = RepaintCounter::attachTo (number);

    number.SetValue (0.0f);   // what it starts with
    EXPECT_EQ (repaints.count, 0);
    number.SetValue (42.0f);
    EXPECT_EQ (repaints.count, 1);
    number.SetValue (42.0f);
    EXPECT_EQ (repaints.count, 1);

    // A new value with the same integer part is still a new value.
    number.SetValue (42.5f);
    EXPECT_EQ (repaints.count, 2);
    EXPECT_EQ (number.getDigits(), (Digits { 0, 0, 2, 0xA }));
}

TEST (GlitchNumber, DrawsEachDigitFromItsCellsStrip)
{
    // Four different digits, so a cell drawn from the wrong strip position shows.
    const float value = 0x4E2B;
    const Digits digits { 4, 0xE, 2, 0xB };

    for (unsigned readout = 0; readout < 4; ++readout)
    {
        GlitchNumber number (readout);
        number.setSize (36, 16);
        number.SetValue (value);
        ASSERT_EQ (number.getDigits(), digits);

        const auto shot = snapshot (number);
        for (int cell = 0; cell < 4; ++cell)
        {
            // Cells count from the left; strips (columns of the table) from the right.
            const auto strip = digitStrip (readout, 3 - cell);
            const auto glyph = frameOf (strip, 16, digits[(size_t) cell]);
            EXPECT_TRUE (showsAt (shot, glyph, cell * 9, 0)) << "readout " << readout << ", cell " << cell;

            const auto wrong = frameOf (strip, 16, (digits[(size_t) cell] + 1) % 16);
            if (! samePixels (glyph, wrong))
            {
                EXPECT_FALSE (showsAt (shot, wrong, cell * 9, 0)) << "readout " << readout << ", cell " << cell;
            }
        }
    }
}

TEST (GlitchNumber, CellsFollowTheComponentsSize)
{
    // Twice as wide: cells of 18 px, each taking an 18-px-wide source from its strip (the
    // strips are 9 wide, so the right half of each cell stays empty).
    GlitchNumber number (2);
    number.setSize (72, 16);
    number.SetValue (0x1234);

    const auto shot = snapshot (number);
    for (int cell = 0; cell < 4; ++cell)
    {
        const auto glyph = frameOf (digitStrip (2, 3 - cell), 16, cell + 1);
        EXPECT_TRUE (showsAt (shot, glyph, cell * 18, 0)) << cell;
        for (int y = 0; y < 16; ++y)
            for (int x = 9; x < 18; ++x)
                ASSERT_EQ (shot.getPixelAt (cell * 18 + x, y).getAlpha(), 0) << cell;
    }
}
