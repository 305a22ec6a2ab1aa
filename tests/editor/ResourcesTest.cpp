// The embedded resources as the editor and the processor find them: every image decodes to
// the size and frame layout its widget computes frames from, every strip animates, every
// diagram parses into a drawable with its view box, both fonts load, and both descriptions
// are JSON of their kind.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "BinaryData.h"
#include "SpriteChecks.h"

using spritecheck::frameOf;

namespace
{
enum class Kind { png, svg, ttf, json };

struct Entry
{
    int number;
    const char* data;
    int size;
    Kind kind;
    int width;      // pixels for images
    int height;
    int frames;     // frames of a vertical strip (1 for a single image)
    const char* viewBox = nullptr;
    const char* what = "";
};

#define RES(n) n, BinaryData::temp_binary_data_##n, BinaryData::temp_binary_data_##n##Size

const Entry catalogue[] {
    { RES (0), Kind::svg, 0, 0, 0, "0 0 218.5 275.14", "self-care style diagram" },
    { RES (1), Kind::png, 82, 29, 1, nullptr, "quality off overlay" },
    { RES (2), Kind::json, 0, 0, 0, nullptr, "PRESETS" },
    { RES (3), Kind::png, 27, 30, 1, nullptr, "quality enable, down" },
    { RES (4), Kind::png, 27, 30, 1, nullptr, "quality enable, up" },
    { RES (5), Kind::png, 24, 20, 1, nullptr, "self-care style, nap" },
    { RES (6), Kind::png, 24, 20, 1, nullptr, "self-care style, die" },
    { RES (7), Kind::ttf, 0, 0, 0, nullptr, "Hack" },
    { RES (9), Kind::png, 78, 25, 1, nullptr, "quality tooltip ring" },
    { RES (10), Kind::png, 71, 79, 1, nullptr, "self-care shadow" },
    { RES (11), Kind::png, 32, 53, 1, nullptr, "desync shadow" },
    { RES (12), Kind::png, 608, 408, 1, nullptr, "help panel backdrop" },
    { RES (13), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "desync high diagram" },
    { RES (14), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "desync low diagram" },
    { RES (15), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "desync mid diagram" },
    { RES (16), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "decode diagram" },
    { RES (17), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "glitch band diagram" },
    { RES (18), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "glitch reset diagram" },
    { RES (19), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "glitch length diagram" },
    { RES (20), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "short diagram" },
    { RES (21), Kind::svg, 0, 0, 0, "0 0 170.4 246.6", "noise diagram" },
    { RES (22), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "default diagram" },
    { RES (23), Kind::svg, 0, 0, 0, "0 0 218.5 275.14", "self-care diagram" },
    { RES (24), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "distortion diagram" },
    { RES (25), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "quality diagram" },
    { RES (26), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "delta diagram" },
    { RES (27), Kind::svg, 0, 0, 0, "0 0 170.41 246.58", "rate diagram" },
    { RES (28), Kind::png, 95, 1722, 14, nullptr, "sanity screen, alternate" },
    { RES (29), Kind::png, 79, 180, 4, nullptr, "tank bats" },
    { RES (30), Kind::png, 231, 5720, 55, nullptr, "tank middle" },
    { RES (31), Kind::png, 95, 387, 3, nullptr, "tank trio" },
    { RES (32), Kind::png, 270, 8946, 71, nullptr, "tank back" },
    { RES (33), Kind::png, 41, 248, 4, nullptr, "tank row" },
    { RES (34), Kind::png, 284, 144, 1, nullptr, "tank overlay" },
    { RES (35), Kind::png, 140, 38, 1, nullptr, "sanity text overlay" },
    { RES (36), Kind::json, 0, 0, 0, nullptr, "LAYOUT" },
    { RES (37), Kind::png, 122, 1552, 97, nullptr, "glitch centre strip" },
    { RES (38), Kind::png, 204, 88, 1, nullptr, "glitch disable overlay" },
    { RES (39), Kind::png, 122, 1552, 97, nullptr, "glitch length strip" },
    { RES (40), Kind::png, 122, 1552, 97, nullptr, "glitch reset strip" },
    { RES (41), Kind::png, 122, 1552, 97, nullptr, "glitch width strip" },
    { RES (42), Kind::png, 9, 256, 16, nullptr, "digits" }, { RES (43), Kind::png, 9, 256, 16, nullptr, "digits" },
    { RES (44), Kind::png, 9, 256, 16, nullptr, "digits" }, { RES (45), Kind::png, 9, 256, 16, nullptr, "digits" },
    { RES (46), Kind::png, 9, 256, 16, nullptr, "digits" }, { RES (47), Kind::png, 9, 256, 16, nullptr, "digits" },
    { RES (48), Kind::png, 9, 256, 16, nullptr, "digits" }, { RES (49), Kind::png, 9, 256, 16, nullptr, "digits" },
    { RES (50), Kind::png, 9, 256, 16, nullptr, "digits" }, { RES (51), Kind::png, 9, 256, 16, nullptr, "digits" },
    { RES (52), Kind::png, 9, 256, 16, nullptr, "digits" }, { RES (53), Kind::png, 9, 256, 16, nullptr, "digits" },
    { RES (54), Kind::png, 9, 256, 16, nullptr, "digits" }, { RES (55), Kind::png, 9, 256, 16, nullptr, "digits" },
    { RES (56), Kind::png, 9, 256, 16, nullptr, "digits" }, { RES (57), Kind::png, 9, 256, 16, nullptr, "digits" },
    { RES (70), Kind::png, 608, 773, 1, nullptr, "editor background" },
    { RES (71), Kind::ttf, 0, 0, 0, nullptr, "display font" },
    { RES (72), Kind::png, 69, 6188, 91, nullptr, "quality knob" },
    { RES (73), Kind::png, 86, 12012, 364, nullptr, "quality readout" },
    { RES (74), Kind::png, 95, 11193, 91, nullptr, "sanity screen" },
    { RES (75), Kind::png, 77, 22, 1, nullptr, "self-care thumb" },
    { RES (76), Kind::png, 37, 3367, 91, nullptr, "short knob" },
    { RES (77), Kind::png, 48, 48, 1, nullptr, "help button, up" },
    { RES (78), Kind::png, 48, 48, 1, nullptr, "help button, down" },
    { RES (79), Kind::png, 23, 40, 1, nullptr, "desync high thumb" },
    { RES (80), Kind::png, 23, 40, 1, nullptr, "desync low thumb" },
    { RES (81), Kind::png, 23, 40, 1, nullptr, "desync mid thumb" },
    { RES (82), Kind::png, 37, 3367, 91, nullptr, "noise knob" },
    { RES (85), Kind::png, 48, 48, 1, nullptr, "buy button, up" },
    { RES (86), Kind::png, 48, 48, 1, nullptr, "buy button, down" },
    { RES (87), Kind::png, 28, 2548, 91, nullptr, "decode knob" },
    { RES (88), Kind::png, 37, 3367, 91, nullptr, "delta knob" },
    { RES (89), Kind::png, 37, 3367, 91, nullptr, "distortion knob" },
    { RES (90), Kind::png, 37, 3367, 91, nullptr, "rate knob" },
    { RES (91), Kind::png, 110, 27, 1, nullptr, "glitch maybe, down" },
    { RES (92), Kind::png, 110, 27, 1, nullptr, "glitch maybe, up" },
};

#undef RES

std::string label (const Entry& e)
{
    return "temp_binary_data_" + std::to_string (e.number) + " (" + e.what + ")";
}

/** Number of pixels whose colour or alpha differs between two frames of equal size. */
int changedPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                ++n;
    return n;
}

/** Centre of the pixels that changed between two frames, or (-1, -1) when none did. */
juce::Point<float> centreOfChange (const juce::Image& a, const juce::Image& b)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
            {
                sx += x;
                sy += y;
                ++n;
            }
    return n == 0 ? juce::Point<float> (-1, -1) : juce::Point<float> ((float) (sx / n), (float) (sy / n));
}

juce::Image decode (int number)
{
    for (auto& e : catalogue)
        if (e.number == number)
            return juce::ImageFileFormat::loadFrom (e.data, (size_t) e.size);
    return {};
}
} // namespace

TEST (Resources, CatalogueNumbersAreTheOnesTheEditorUses)
{
    std::set<int> numbers;
    for (auto& e : catalogue)
    {
        EXPECT_TRUE (numbers.insert (e.number).second) << label (e);
        EXPECT_NE (e.data, nullptr) << label (e);
        EXPECT_GT (e.size, 0) << label (e);
    }
    EXPECT_EQ (numbers.size(), 78u);
}

TEST (Resources, EveryImageDecodesToItsSizeAndFrameLayout)
{
    for (auto& e : catalogue)
    {
        if (e.kind != Kind::png)
            continue;

        // The same call the widgets make, and the format decoder without the cache.
        auto cached = juce::ImageCache::getFromMemory (e.data, e.size);
        auto plain = juce::ImageFileFormat::loadFrom (e.data, (size_t) e.size);
        ASSERT_TRUE (cached.isValid()) << label (e);
        ASSERT_TRUE (plain.isValid()) << label (e);
        EXPECT_EQ (cached.getWidth(), e.width) << label (e);
        EXPECT_EQ (cached.getHeight(), e.height) << label (e);
        EXPECT_EQ (plain.getBounds(), cached.getBounds()) << label (e);
        EXPECT_EQ (e.height % e.frames, 0) << label (e) << ": frames must tile the strip exactly";

        // PNG signature: the editor hands these bytes to an image decoder, nothing else.
        EXPECT_EQ (juce::String (e.data + 1, 3), "PNG") << label (e);
    }
}

TEST (Resources, NoImageIsBlank)
{
    for (auto& e : catalogue)
    {
        if (e.kind != Kind::png)
            continue;
        auto img = decode (e.number);
        int opaque = 0;
        juce::uint32 first = img.getPixelAt (0, 0).getARGB();
        bool varied = false;
        for (int y = 0; y < img.getHeight(); y += 1)
            for (int x = 0; x < img.getWidth(); ++x)
            {
                auto c = img.getPixelAt (x, y);
                opaque += c.getAlpha() > 0 ? 1 : 0;
                varied = varied || c.getARGB() != first;
            }
        EXPECT_GT (opaque, 0) << label (e);
        EXPECT_TRUE (varied) << label (e);
    }
}

TEST (Resources, BackgroundsAreOpaque)
{
    // The editor paints its background once, under everything; a hole would show the
    // window colour through it. The sanity screen's and the meter's frames are pictures
    // of a whole screen, so they are opaque too.
    for (int number : { 70, 74, 28, 73 })
    {
        auto img = decode (number);
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                ASSERT_EQ (img.getPixelAt (x, y).getAlpha(), 255) << number << " at " << x << "," << y;
    }
}

TEST (Resources, EveryStripAnimatesFrameByFrame)
{
    // No two neighbouring frames are the same picture, or a control stands still while its
    // value moves: the meter's needle too, which turns a fifth of a degree a frame.
    for (auto& e : catalogue)
    {
        if (e.kind != Kind::png || e.frames == 1)
            continue;
        auto strip = decode (e.number);
        for (int k = 0; k + 1 < e.frames; ++k)
            EXPECT_GT (changedPixels (frameOf (strip, e.frames, k), frameOf (strip, e.frames, k + 1)), 0)
                << label (e) << " frames " << k << " and " << k + 1;
    }
}

TEST (Resources, MeterNeedleGlidesAcrossNeighbouringFrames)
{
    // A needle that glides shades the pixels along its two edges a little differently each
    // frame, about three pixels across for each of its 31 pixels of length. One drawn on a
    // pixel grid stands still for a few frames and then repaints its old and its new place
    // at once, twice as many.
    auto strip = decode (73);
    int most = 0;
    for (int k = 0; k + 1 < 364; ++k)
        most = std::max (most, changedPixels (frameOf (strip, 364, k), frameOf (strip, 364, k + 1)));
    EXPECT_LT (most, 120);
}

TEST (Resources, KnobsTurnClockwiseThreeDegreesAFrame)
{
    // 91 frames over 270 degrees. Where frame k + 10 differs from frame k (the pointer and
    // whatever else turns), frame k turned clockwise by the angle of ten frames must match it
    // much better than frame k turned the other way, or not at all. The light on the knob
    // stays put, which is why only the changed pixels are compared.
    auto turned = [] (const juce::Image& src, float degrees)
    {
        juce::Image out (juce::Image::ARGB, src.getWidth(), src.getHeight(), true);
        juce::Graphics g (out);
        g.drawImageTransformed (src, juce::AffineTransform::rotation (juce::degreesToRadians (degrees),
                                                                      (float) src.getWidth() / 2.0f - 0.5f,
                                                                      (float) src.getHeight() / 2.0f - 0.5f));
        return out;
    };
    auto level = [] (juce::Colour c) { return c.getPerceivedBrightness() * c.getFloatAlpha(); };
    auto distance = [&] (const juce::Image& a, const juce::Image& b, const juce::Image& from)
    {
        double sum = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (std::abs (level (from.getPixelAt (x, y)) - level (b.getPixelAt (x, y))) > 0.08f)
                    sum += std::abs (level (a.getPixelAt (x, y)) - level (b.getPixelAt (x, y)));
        return sum;
    };
    for (int number : { 72, 76, 82, 87, 88, 89, 90 })
    {
        auto strip = decode (number);
        for (int k : { 0, 40, 80 })
        {
            auto from = frameOf (strip, 91, k).createCopy();
            auto to = frameOf (strip, 91, k + 10).createCopy();
            const double clockwise = distance (turned (from, 30.0f), to, from);
            const double anticlockwise = distance (turned (from, -30.0f), to, from);
            const double still = distance (from, to, from);
            EXPECT_LT (clockwise * 1.5, anticlockwise) << number << " frame " << k;
            EXPECT_LT (clockwise * 1.5, still) << number << " frame " << k;
        }
    }
}

TEST (Resources, GlitchSliderThumbSitsWhereTheHitTestLooksForIt)
{
    // Frame k is shown for proportions in [k/96, (k+1)/96); the slider's hit test puts the
    // 25-pixel thumb at x = p * 97. The thumb's centre must move right across the strip.
    for (int number : { 37, 39, 40, 41 })
    {
        auto strip = decode (number);
        float last = -1.0f;
        for (int k = 0; k + 8 < 97; k += 8)
        {
            auto p = centreOfChange (frameOf (strip, 97, k), frameOf (strip, 97, k + 1));
            const float thumbCentre = (float) k * 97.0f / 96.0f + 12.5f;
            EXPECT_NEAR (p.x, thumbCentre, 8.0f) << number << " frame " << k;
            EXPECT_GT (p.x, last) << number << " frame " << k;
            last = p.x;
        }
    }
}

TEST (Resources, DigitWheelsShowSixteenDifferentGlyphs)
{
    for (int number = 42; number <= 57; ++number)
    {
        auto strip = decode (number);
        for (int a = 0; a < 16; ++a)
            for (int b = a + 1; b < 16; ++b)
                EXPECT_GT (changedPixels (frameOf (strip, 16, a), frameOf (strip, 16, b)), 8)
                    << number << ": glyphs " << a << " and " << b;
    }
}

TEST (Resources, EveryButtonLooksDifferentWhenPressed)
{
    // Mean difference of the colour channels, in levels of 0 to 255, as the two images show
    // over the dark panel they sit on. A click must show: twelve levels over the whole image
    // is about what a lit rim or a thrown lever gives; a cap that only darkens by a shade
    // gives half that.
    auto meanVisibleDifference = [] (const juce::Image& a, const juce::Image& b)
    {
        double sum = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const float pa = p.getFloatAlpha(), qa = q.getFloatAlpha();
                sum += std::abs (p.getRed() * pa - q.getRed() * qa) + std::abs (p.getGreen() * pa - q.getGreen() * qa)
                     + std::abs (p.getBlue() * pa - q.getBlue() * qa);
            }
        return sum / (3.0 * a.getWidth() * a.getHeight());
    };
    const struct { int pressed, released; const char* what; } buttons[] {
        { 3, 4, "quality enable" }, { 5, 6, "self-care style" }, { 78, 77, "help" }, { 86, 85, "buy" }, { 91, 92, "glitch maybe" },
    };
    for (auto& b : buttons)
    {
        auto pressed = decode (b.pressed), released = decode (b.released);
        ASSERT_EQ (pressed.getBounds(), released.getBounds()) << b.what;
        EXPECT_GT (meanVisibleDifference (pressed, released), 12.0) << b.what;
    }
}

TEST (Resources, EveryDiagramParsesWithItsViewBox)
{
    for (auto& e : catalogue)
    {
        if (e.kind != Kind::svg)
            continue;
        auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (e.data, e.size));
        ASSERT_NE (xml, nullptr) << label (e);
        EXPECT_TRUE (xml->hasTagName ("svg")) << label (e);
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), e.viewBox) << label (e);

        auto drawable = juce::Drawable::createFromImageData (e.data, (size_t) e.size);
        ASSERT_NE (drawable, nullptr) << label (e);
        auto box = juce::StringArray::fromTokens (e.viewBox, " ", "");
        const juce::Rectangle<float> view (0.0f, 0.0f, box[2].getFloatValue(), box[3].getFloatValue());
        auto bounds = drawable->getDrawableBounds();
        EXPECT_GT (bounds.getWidth(), view.getWidth() * 0.5f) << label (e);
        EXPECT_GT (bounds.getHeight(), view.getHeight() * 0.5f) << label (e);
        EXPECT_TRUE (view.expanded (1.0f).contains (bounds)) << label (e) << " drawn outside its view box";

        // Drawn for real, the diagram leaves ink on the page.
        juce::Image canvas (juce::Image::ARGB, (int) view.getWidth() + 1, (int) view.getHeight() + 1, true);
        {
            juce::Graphics g (canvas);
            drawable->draw (g, 1.0f);
        }
        int inked = 0;
        for (int y = 0; y < canvas.getHeight(); y += 2)
            for (int x = 0; x < canvas.getWidth(); x += 2)
                inked += canvas.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT (inked, 200) << label (e);
    }
}

TEST (Resources, HelpFontLoadsAsHack)
{
    auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_7,
                                                         (size_t) BinaryData::temp_binary_data_7Size);
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Hack");
    EXPECT_EQ (face->getStyle(), "Regular");
    juce::Path a;
    ASSERT_TRUE (face->getOutlineForGlyph ('A', a));
    EXPECT_FALSE (a.isEmpty());
}

TEST (Resources, DisplayFontHasItsPlainAndItsAlternateGlyphs)
{
    auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_71,
                                                         (size_t) BinaryData::temp_binary_data_71Size);
    ASSERT_NE (face, nullptr);

    auto outline = [&] (juce::juce_wchar c)
    {
        juce::Path p;
        face->getOutlineForGlyph ((int) c, p);
        return p;
    };

    // A code point the font lacks comes back as its .notdef box: every real glyph must differ from it.
    const auto missing = outline (0xE000);
    for (juce::juce_wchar c = 0x21; c <= 0x7e; ++c)
    {
        const auto plain = outline (c);
        const auto alternate = outline (c | 0xE100);
        EXPECT_FALSE (plain.isEmpty()) << (int) c;
        EXPECT_FALSE (alternate.isEmpty()) << (int) c;
        EXPECT_FALSE (plain == missing) << (int) c;
        EXPECT_FALSE (alternate == missing) << (int) c;
        EXPECT_FALSE (plain == alternate) << (int) c << ": the alternate set must look different";
    }
    EXPECT_FALSE (outline (0x0041).isEmpty());
    EXPECT_FALSE (outline (0xE141).isEmpty());

    // The value bubbles' unit signs and the signs of printed ranges (minus, en dash, ellipsis).
    for (juce::juce_wchar c : { 0x00B0, 0x00FC, 0x0394, 0x2264, 0x2212, 0x2013, 0x2026 })
        EXPECT_FALSE (outline (c) == missing) << (int) c;

    // At the editor's height of 10 the pixel grid lands on whole pixels: 8 above the
    // baseline, 2 below, 6 pixels an advance.
    juce::Font font (face);
    font.setHeight (10.0f);
    EXPECT_FLOAT_EQ (font.getAscent(), 8.0f);
    EXPECT_FLOAT_EQ (font.getDescent(), 2.0f);
    EXPECT_FLOAT_EQ (font.getStringWidthFloat ("sickening "), 60.0f);
}

TEST (Resources, DescriptionsAreJsonOfTheirKind)
{
    for (auto& e : catalogue)
    {
        if (e.kind != Kind::json)
            continue;
        auto parsed = juce::JSON::parse (juce::String::fromUTF8 (e.data, e.size));
        ASSERT_TRUE (parsed.isObject()) << label (e);
        EXPECT_EQ (parsed.getProperty ("FileType", {}).toString(), e.what) << label (e);
    }
}
