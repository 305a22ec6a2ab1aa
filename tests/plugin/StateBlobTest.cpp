/*
 * Tests how the processor writes its state as a framework-style blob and reads it back. Blobs are
 * built by hand here: a header with the magic and a length, the text, and a zero byte. Each test
 * checks parameter values with valuesOf and change notifications with ChangeRecorder. The reading
 * tests start from offDefaults, so a rejected blob shows up as unchanged values and an empty
 * recorder. expectedNumberText and attributeText check the writer's number format one attribute at
 * a time.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
    // The writer puts one space between the declaration and the element, so texts built from this
    // match the writer's output byte for byte.
    const std::string xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

    /** Wraps a text as the framework does: magic, length, text, zero byte. */
    juce::MemoryBlock blobOf (const std::string& text, std::optional<juce::int32> statedLength = std::nullopt)
    {
        juce::MemoryBlock blob;
        // False means the stream starts at the beginning of the block instead of appending to it.
        juce::MemoryOutputStream out (blob, false);
        // The same magic the writer puts in its header (see the first bytes checked in the
        // default-state test).
        out.writeInt (0x21324356);
        // A stated length lets tests write a length field that disagrees with the real text
        // length.
        out.writeInt (statedLength.value_or ((juce::int32) text.size()));
        out.write (text.data(), text.size());
        out.writeByte (0);
        // The stream is still alive when the block is returned, so it is flushed first to leave
        // the block holding exactly what was written.
        out.flush();
        return blob;
    }

    // Prepends the writer's declaration, so only the element varies between cases.
    juce::MemoryBlock blobOfElement (const std::string& element)
    {
        return blobOf (xmlDeclaration + element);
    }

    // Skips the 8 header bytes and drops the final zero byte, so the blob must hold at least those
    // 9 bytes.
    std::string textOf (const juce::MemoryBlock& blob)
    {
        return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
    }

    /** The plain value of every parameter in host order (a switch as its index). */
    std::vector<float> valuesOf (SpooletAudioProcessor& p)
    {
        // Order follows p.parameters, which the tests use as host order and index with
        // PARAMETER_SPECS.
        std::vector<float> values;
        for (auto* param : p.parameters)
            values.push_back (param->convertFrom0to1 (param->getValue()));
        return values;
    }

    // Values go through convertTo0to1 and setValue, so ranges and grids apply as they would for a
    // host; values must not outnumber p.parameters.
    void setValues (SpooletAudioProcessor& p, const std::vector<float>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            p.parameters[i]->setValue (p.parameters[i]->convertTo0to1 (values[i]));
    }

    // Every value off its default and off the reader's fallback, in host order.
    const std::vector<float> offDefaults { 1, 40, 6, 30, -50, 1.5f, 20, 10, 20, 30, 1, 40, 25, 1, 100, 50, 2000, 5000 };

    /** Records which parameters report a change to the host. */
    struct ChangeRecorder : juce::AudioProcessorListener
    {
        // Registers in the constructor and unregisters in the destructor, so a recorder only sees
        // what happens in its own scope.
        explicit ChangeRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~ChangeRecorder() override { processor.removeListener (this); }

        // Every notification is kept, duplicates included, so the vector's size counts
        // notifications while changedSet counts distinct parameters.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
        // Non-parameter changes are ignored; only parameter notifications are checked.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::set<int> changedSet() const { return { changed.begin(), changed.end() }; }

        juce::AudioProcessor& processor;
        std::vector<int> changed;
    };

    /** A number as the state writer must print it: fixed decimals chosen by magnitude,
        trailing zeros dropped, whole numbers with one ".0". */
    std::string expectedNumberText (double v)
    {
        // Whole values skip the brackets: -6 prints "%.0f" as "-6" and gets ".0" appended, giving
        // "-6.0".
        if (v == std::floor (v))
        {
            char whole[64];
            std::snprintf (whole, sizeof (whole), "%.0f.0", v);
            return whole;
        }

        struct Bracket { double below; int decimals; };
        // Each bracket lowers the decimals by one per tenfold magnitude, as the default text
        // shows: 4.53f is below 10, gets 15 decimals and prints "4.530000209808350", which trims
        // to "4.53000020980835". The table covers magnitudes below 1e6 only.
        static const Bracket brackets[] = { { 1e-4, 20 }, { 1e-3, 19 }, { 1e-2, 18 }, { 1e-1, 17 }, { 1, 16 },
                                            { 10, 15 }, { 100, 14 }, { 1e3, 13 }, { 1e4, 12 }, { 1e5, 11 }, { 1e6, 10 } };
        int decimals = 0;
        for (const auto& b : brackets)
        {
            if (std::abs (v) < b.below)
            {
                decimals = b.decimals;
                break;
            }
        }

        char text[128];
        std::snprintf (text, sizeof (text), "%.*f", decimals, v);
        std::string s (text);
        // Only trailing zeros of the fractional digits are removed; the whole-number branch above
        // never reaches here.
        s.erase (s.find_last_not_of ('0') + 1);
        return s;
    }

    /** The text of one attribute in a blob's text. */
    std::string attributeText (const std::string& text, const std::string& name)
    {
        // The leading space stops the search from matching a name that only ends with the
        // requested one.
        const auto key = " " + name + "=\"";
        const auto start = text.find (key);
        if (start == std::string::npos)
            return "<missing>";
        const auto valueStart = start + key.size();
        return text.substr (valueStart, text.find ('"', valueStart) - valueStart);
    }
}

TEST (StateBlob, DefaultStateIsTheFrameworkWrapperAroundOneLineOfXml)
{
    SpooletAudioProcessor p;
    juce::MemoryBlock blob;
    // The block is prefilled with 1000 bytes, so the size check below only passes if the writer
    // replaces the contents rather than appending.
    blob.setSize (1000, true); // the writer replaces whatever the block held
    p.getStateInformation (blob);

    const std::string expectedText = xmlDeclaration
        + "<TORVEK_XML sanity=\"100.0\" desync_phase_low=\"0.0\" desync_phase_mid=\"0.0\" desync_phase_high=\"0.0\""
          " desync_amount=\"15.26000022888184\" decode=\"0.0\" tape_quality=\"75.0\" tape_dist=\"4.53000020980835\""
          " wow_speed=\"0.2000000029802322\" noise=\"-38.0\" glitch_enable=\"0\" glitch_length=\"185.0\""
          " glitch_center=\"1200.0\" glitch_width=\"3000.0\" glitch_reset_prob=\"10.0\" short=\"1.0\""
          " tape_filter_bypass=\"0\" self_care_direction=\"0\"/>";
    // Guards the literal itself, so the header length checked below stays tied to it.
    ASSERT_EQ (expectedText.size(), 447u);

    // 456 = 8 header bytes + 447 text bytes + 1 zero byte.
    ASSERT_EQ (blob.getSize(), 456u);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    // The magic as blobOf writes it, then the length 447 (0x01bf), each least significant byte
    // first.
    EXPECT_EQ (std::vector<unsigned char> (bytes, bytes + 8), (std::vector<unsigned char> { 0x56, 0x43, 0x32, 0x21, 0xbf, 0x01, 0, 0 }));
    EXPECT_EQ (textOf (blob), expectedText);
    EXPECT_EQ (bytes[455], 0);
}

TEST (StateBlob, NumbersAreWrittenWithDecimalsChosenByMagnitude)
{
    struct Case { int parameter; float value; };
    const Case cases[] = {
        { 5, 0.07f },      // Motor, below 0.1
        { 5, 0.55f },      // below 1
        { 5, 3.21f },      // below 10
        { 1, 34.56f },     // Tape Quality, below 100
        { 16, 777.77f },   // Glitch Center, below 1000
        { 17, 5555.55f },  // Glitch Width, below 10000
        { 17, 12345.67f }, // below 100000
        { 4, -89.99f },    // Noise, negative
        { 4, -6.0f },      // whole negative
        { 14, 300.0f },    // whole
    };

    // Each case uses a fresh processor, so only the one parameter under test is off its default.
    for (const auto& c : cases)
    {
        SpooletAudioProcessor p;
        auto& param = *p.parameters[(size_t) c.parameter];
        param.setValue (param.convertTo0to1 (c.value));
        // The parameter may snap the value to its grid, so the expected text is formed from the
        // stored float, not from the requested value; the cast assumes a float parameter.
        const float stored = static_cast<juce::AudioParameterFloat&> (param).get();
        ASSERT_NEAR (stored, c.value, 0.006f);

        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        SCOPED_TRACE (c.value);
        EXPECT_EQ (attributeText (textOf (blob), PARAMETER_SPECS[(size_t) c.parameter].stateAttribute),
                   expectedNumberText ((double) stored));
    }
}

TEST (StateBlob, OwnBlobRestoresEveryValueAndReadingItBackSendsNothing)
{
    SpooletAudioProcessor source;
    // offDefaults differs from every default, so a value that is not restored cannot pass by
    // chance.
    setValues (source, offDefaults);
    const auto written = valuesOf (source);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    SpooletAudioProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (valuesOf (target), written);

    juce::MemoryBlock again;
    target.getStateInformation (again);
    // The target rewrites the same bytes, so nothing is lost or reformatted across one load.
    EXPECT_EQ (again, blob);

    // The recorder is attached only now, so it sees just the reload of values the source already
    // holds.
    ChangeRecorder recorder (source);
    source.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (recorder.changed.empty());
    EXPECT_EQ (valuesOf (source), written);
}

TEST (StateBlob, ForeignOrBrokenBlobsChangeNothing)
{
    SpooletAudioProcessor reference;
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);
    const auto validText = textOf (valid);

    // Copies the valid blob and overwrites one byte; offset 0 is inside the magic and offset 8 is
    // the first text byte.
    auto withByte = [&valid] (size_t offset, char value)
    {
        auto b = valid;
        static_cast<char*> (b.getData())[offset] = value;
        return b;
    };

    struct Case { const char* what; juce::MemoryBlock blob; };
    const std::vector<Case> cases {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "first byte changed", withByte (0, 0x57) },
        { "length zero", blobOf (validText, 0) },
        { "length negative", blobOf (validText, -1) },
        { "length most negative", blobOf (validText, std::numeric_limits<juce::int32>::min()) },
        { "text cut inside the element", juce::MemoryBlock (valid.getData(), 8 + 200) },
        { "zero byte at the start of the text", withByte (8, 0) },
        { "not XML", blobOf ("TORVEK_XML sanity=5") },
        { "character cut short", blobOfElement ("<TORVEK_XML sanity=\"5\" x=\"\xf0\x9f\"/>") },
        { "stray continuation byte", blobOfElement ("<TORVEK_XML sanity=\"5\" x=\"\x80\"/>") },
        { "overlong form", blobOfElement ("<TORVEK_XML sanity=\"5\" x=\"\xc0\xbc\"/>") },
        { "surrogate", blobOfElement ("<TORVEK_XML sanity=\"5\" x=\"\xed\xa0\x80\"/>") },
        { "start tag not closed", blobOfElement ("<TORVEK_XML sanity=\"5\"") },
        { "end tag cut", blobOfElement ("<TORVEK_XML sanity=\"5\"></TORVEK_X") },
        { "root tag too short", blobOfElement ("<TORVEK sanity=\"5\"/>") },
        { "root tag with a character added", blobOfElement ("<TORVEK_XMLS sanity=\"5\"/>") },
        { "root tag with a character in front", blobOfElement ("<XTORVEK_XML sanity=\"5\"/>") },
        // Text after a processing instruction inside the element would hang the parser.
        { "processing instruction inside the element", blobOfElement ("<TORVEK_XML sanity=\"5\"><?x?>text</TORVEK_XML>") },
        // Parsed again as markup, an unfinished reference would make the parser read past its end.
        { "ampersand before markup", blobOfElement ("<TORVEK_XML sanity=\"5\">&<a>&#xb;</TORVEK_XML>") },
        // Entities defined in terms of themselves would send the parser into endless recursion.
        { "document type declaration",
          blobOf ("<?xml version=\"1.0\"?><!DOCTYPE TORVEK_XML [<!ENTITY x \"y\"> <!ENTITY e \"&abcde;\">]>"
                  "<TORVEK_XML sanity=\"&e;\"/>") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SpooletAudioProcessor p;
        setValues (p, offDefaults);
        const auto before = valuesOf (p);
        ChangeRecorder recorder (p);

        // Empty blobs pass a size of 0, so the reader must check sizes before it looks at any
        // header byte.
        p.setStateInformation (c.blob.getData(), (int) c.blob.getSize());

        // Rejection must be all or nothing: no value moves and no notification is sent, even when
        // some attributes could have been read.
        EXPECT_EQ (valuesOf (p), before);
        EXPECT_TRUE (recorder.changed.empty());
    }
}

TEST (StateBlob, TextCutAnywhereInsideTheElementChangesNothing)
{
    SpooletAudioProcessor reference;
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);

    // The length field still says 447; only the data present is read.
    for (size_t textBytes = 1; textBytes < 447; ++textBytes)
    {
        SCOPED_TRACE (textBytes);
        SpooletAudioProcessor p;
        setValues (p, offDefaults);
        const auto before = valuesOf (p);
        // The size handed in stops at the cut, while the header still claims the full text.
        p.setStateInformation (valid.getData(), (int) (8 + textBytes));
        EXPECT_EQ (valuesOf (p), before);
    }
}

TEST (StateBlob, RootTagIsComparedWithoutRegardToCase)
{
    for (const char* tag : { "TORVEK_XML", "torvek_xml", "Torvek_Xml" })
    {
        SCOPED_TRACE (tag);
        SpooletAudioProcessor p;
        const auto blob = blobOfElement (std::string ("<") + tag + " sanity=\"5\"/>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        // 5 is not sanity's default of 100, so the read shows the element was accepted under each
        // spelling.
        EXPECT_EQ (p.sanityParam->get(), 5.0f);
    }
}

TEST (StateBlob, MissingAttributesTakeTheReaderFallbacksThroughTheRanges)
{
    // Host order; Motor's fallback 33 lies above its range and lands on the top grid value.
    const std::vector<float> fallbacks { 0, 0.5f, 0, 0, -60, 4.85f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 100, 0.5f, 0, 20, 10, 10000, 20000 };
    const auto blob = blobOfElement ("<TORVEK_XML/>");

    {
        SpooletAudioProcessor p;
        setValues (p, offDefaults);
        // Starting from offDefaults, every parameter moves to its fallback, giving 18
        // notifications, as many as there are parameters.
        ChangeRecorder recorder (p);
        p.setStateInformation (blob.getData(), (int) blob.getSize());

        const auto values = valuesOf (p);
        for (size_t i = 0; i < fallbacks.size(); ++i)
            EXPECT_NEAR (values[i], fallbacks[i], 1e-4f) << PARAMETER_SPECS[i].identifier;
        EXPECT_EQ (recorder.changed.size(), 18u);
    }

    {
        // From the defaults, only parameters whose default differs from the fallback change.
        SpooletAudioProcessor p;
        ChangeRecorder recorder (p);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        // The five left out (0, 10, 11, 13, 15) are the ones whose defaults in the default text
        // already equal their fallbacks: 0, 0, 100, 0 and 10.
        EXPECT_EQ (recorder.changedSet(), (std::set<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 14, 16, 17 }));
        // The vector's size equals the set's size, so no parameter is notified twice.
        EXPECT_EQ (recorder.changed.size(), 13u);
    }
}

TEST (StateBlob, AttributeTextsReadAsTheFrameworkReadsThem)
{
    struct Case
    {
        const char* attributes;
        int parameter;
        float expected;
    };

    const Case cases[] = {
        { "Sanity=\"40\"", 11, 100.0f },                // names match with case: fallback
        { "noise=\"abc\"", 4, -6.0f },                  // no number reads 0, clamped to the top
        { "noise=\"  -40.5dB\"", 4, -40.5f },           // leading spaces, trailing text
        { "noise=\"-.5e2\"", 4, -50.0f },
        { "glitch_enable=\"5\"", 13, 1.0f },
        { "glitch_enable=\"-1\"", 13, 0.0f },
        { "glitch_enable=\" +1\"", 13, 1.0f },
        { "glitch_enable=\"1.9\"", 13, 1.0f },          // whole-number reading stops at the point
        { "glitch_enable=\"99999999999\"", 13, 1.0f },  // saturates instead of wrapping
        { "glitch_enable=\"-99999999999\"", 13, 0.0f },
        { "glitch_enable=\"\"", 13, 0.0f },
        { "glitch_enable=\"0x1\"", 13, 0.0f },
        { "tape_filter_bypass=\"1\"", 0, 1.0f },
        { "self_care_direction=\"1\"", 10, 1.0f },
        { "tape_dist=\"inf\"", 2, 12.0f },
        { "tape_dist=\"-inf\"", 2, 0.0f },
        { "tape_dist=\"INFINITY\"", 2, 12.0f },
        { "tape_dist=\"nan\"", 2, 0.0f },               // a NaN counts as missing: fallback 0
        { "noise=\"-NaN\"", 4, -60.0f },
        { "glitch_length=\"  1.5e2xyz\"", 14, 150.0f },
        { "glitch_reset_prob=\"1.5e\"", 15, 1.5f },     // an exponent needs digits
        { "glitch_reset_prob=\"2.5E+1\"", 15, 25.0f },
        { "glitch_reset_prob=\".5\"", 15, 0.5f },
        { "glitch_reset_prob=\"007\"", 15, 7.0f },
        { "glitch_width=\"1e999999999999\"", 17, 20000.0f },
        { "glitch_width=\"123456789012345678901234567890\"", 17, 20000.0f },
        { "glitch_center=\"-1e-999999999\"", 16, 50.0f },
        { "tape_quality=\"12.3456\"", 1, 12.35f },      // snapped to the 0.01 grid
        { "sanity=\"&#52;0\"", 11, 40.0f },             // character references are resolved first
        { "sanity=\"20\" sanity=\"30\"", 11, 20.0f },   // the first of two equal names
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        SpooletAudioProcessor p;
        // Every case starts from offDefaults, so a fallback or clamped value can be told apart
        // from a value left untouched.
        setValues (p, offDefaults);
        const auto blob = blobOfElement (std::string ("<TORVEK_XML ") + c.attributes + "/>");
        p.setStateInformation (blob.getData(), (int) blob.getSize());

        const float value = valuesOf (p)[(size_t) c.parameter];
        // Infinite or NaN texts must still leave a finite parameter value.
        EXPECT_TRUE (std::isfinite (value));
        EXPECT_NEAR (value, c.expected, 1e-4f);
    }

    SpooletAudioProcessor p;
    const auto withChild = blobOfElement ("<TORVEK_XML sanity=\"20\"><child sanity=\"30\"/></TORVEK_XML>");
    p.setStateInformation (withChild.getData(), (int) withChild.getSize());
    // The child's sanity is ignored: only the root element's own attributes are read.
    EXPECT_EQ (p.sanityParam->get(), 20.0f);
}

TEST (StateBlob, TextsAroundAWholeElementAreRead)
{
    const std::string element = xmlDeclaration + "<TORVEK_XML sanity=\"20\"/>";

    // Each blob keeps a complete root element but varies what surrounds it; all of them must be
    // accepted and set sanity to 20.
    const std::vector<juce::MemoryBlock> blobs {
        blobOf (element, 100000),                                     // stated length past the data
        blobOf (element + std::string (1, '\0') + "<<garbage", 1000), // a zero byte ends the text
        blobOf (element + "\r\n "),                                   // white space after the element
        blobOf ("<TORVEK_XML sanity=\"20\"/>"),                        // no declaration
        blobOfElement ("<TORVEK_XML sanity=\"20\" name=\"K\xc3\xa4nguru \xe2\x82\xac \xf0\x9f\x8e\xb5\"/>"),
        blobOf (xmlDeclaration + "<!-- c --><?other?>\n<TORVEK_XML sanity=\"20\"/>"),
        blobOf (xmlDeclaration + "<TORVEK_XML sanity=\"20\"><!-- c -->text<child/></TORVEK_XML>"),
    };

    for (const auto& blob : blobs)
    {
        SCOPED_TRACE (textOf (blob));
        SpooletAudioProcessor p;
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.sanityParam->get(), 20.0f);
    }
}
