// The editor's static tables and random sources.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>
#include <sstream>

#include "BinaryData.h"
#include "EditorTables.h"

TEST (SanityWords, HoldTheSixHundredNinetySixPhrases)
{
    // The size is asserted rather than expected, so a table of the wrong length stops here before
    // front(), [1] and back() are read. These three pin both ends of the table, so a shifted or
    // truncated table fails.
    ASSERT_EQ (sanity_words.size(), 696u);
    EXPECT_EQ (sanity_words.front(), L"who are you");
    EXPECT_EQ (sanity_words[1], L"a sullen smile");
    EXPECT_EQ (sanity_words.back(), L"encrypting hdd");

    // Counts each phrase so duplicates can be checked once the whole table has been read.
    std::map<std::wstring, int> counts;
    for (auto& w : sanity_words)
    {
        // Each phrase must be 2 to 15 characters of printable ASCII (0x20 to 0x7e). On failure the
        // phrase is streamed through juce::String so the message names it.
        EXPECT_GE (w.size(), 2u);
        EXPECT_LE (w.size(), 15u) << juce::String (w.c_str());
        for (auto c : w)
            EXPECT_TRUE (c >= 0x20 && c <= 0x7e) << juce::String (w.c_str());
        ++counts[w];
    }

    std::set<std::wstring> twice;
    for (auto& [w, n] : counts)
    {
        // No phrase may appear more than twice. The exact set of doubled phrases is pinned, so
        // adding or removing a duplicate fails the set comparison below.
        EXPECT_LE (n, 2) << juce::String (w.c_str());
        if (n == 2)
            twice.insert (w);
    }
    EXPECT_EQ (twice, (std::set<std::wstring> { L"not good", L"we assume", L"we see inside", L"i am a lie" }));
    // 696 entries minus one extra copy for each of the four doubled phrases gives 692 distinct
    // keys.
    EXPECT_EQ (counts.size(), 692u);

    // One phrase keeps its trailing space; no other starts or ends with one.
    int padded = 0;
    // Scans only the first and last character of each phrase. Exactly one entry may have a space
    // at either end, and it must be the one named below.
    for (auto& w : sanity_words)
        if (w.front() == L' ' || w.back() == L' ')
        {
            EXPECT_EQ (w, L"sickening ");
            ++padded;
        }
    EXPECT_EQ (padded, 1);
    // A map's count() is 0 or 1, so this checks that the phrase with the apostrophe is present
    // exactly once.
    EXPECT_EQ (counts.count (L"it's a tumor"), 1u);
}

TEST (RandomSources, DistributionsSpanTheTablesTheyIndex)
{
    // word_dis draws indices into sanity_words, so its bounds must be 0 and size - 1. With 696
    // phrases the top is 695, checked both against the table and as a literal.
    EXPECT_EQ (word_dis.a(), 0);
    EXPECT_EQ (word_dis.b(), (int) sanity_words.size() - 1);
    EXPECT_EQ (word_dis.b(), 695);
    // frame_del_rng's upper bound is a value the draw can return; the draw loop below checks hold
    // against the same 0 and 32.
    EXPECT_EQ (frame_del_rng.a(), 0);
    EXPECT_EQ (frame_del_rng.b(), 32);
    // The real distribution reports b() as 1.0, yet its draws are checked below to stay strictly
    // under 1.0.
    EXPECT_EQ (dice_roll.a(), 0.0);
    EXPECT_EQ (dice_roll.b(), 1.0);
    // garble_text_position picks where a GARBLE_WINDOW-long slice of random_string starts. Its
    // top, 364, plus the window must equal the string length, so the last possible slice ends
    // exactly at the end: 384 - 364 gives a window of 20.
    EXPECT_EQ (garble_text_position.a(), 0);
    EXPECT_EQ (garble_text_position.b(), 364);
    EXPECT_EQ (garble_text_position.b() + GARBLE_WINDOW, (int) random_string.size());
}

TEST (RandomSources, DrawsStayInBoundsAndTheEngineAdvances)
{
    // Every draw is made as the widgets make it: the shared distribution with `gen`.
    std::set<int> words;
    bool sawTop = false;
    // Makes 20000 rounds, each drawing once from every distribution in the same order on the one
    // engine. ASSERT stops at the first out-of-range draw instead of reporting thousands.
    for (int i = 0; i < 20000; ++i)
    {
        const int w = word_dis (gen);
        ASSERT_GE (w, 0);
        ASSERT_LE (w, 695);
        // Distinct word indices are collected so the test can show the draws spread over the
        // table, not merely that they stay in range.
        words.insert (w);

        const int p = garble_text_position (gen);
        ASSERT_GE (p, 0);
        ASSERT_LE (p, 364);
        ASSERT_LE (p + GARBLE_WINDOW, (int) random_string.size());
        // Records whether the inclusive top, 364, was ever drawn. With 365 outcomes over 20000
        // draws, never seeing it would point to an exclusive bound.
        sawTop = sawTop || p == 364;

        const int hold = frame_del_rng (gen);
        ASSERT_GE (hold, 0);
        ASSERT_LE (hold, 32);

        const double r = dice_roll (gen);
        ASSERT_GE (r, 0.0);
        ASSERT_LT (r, 1.0);
    }
    // With 696 outcomes and 20000 draws, a uniform spread reaches nearly all of them, so requiring
    // more than 600 leaves room for chance.
    EXPECT_GT (words.size(), 600u);
    EXPECT_TRUE (sawTop);

    // The engine is shared: a copy continues exactly where the shared one is now.
    auto copy = gen;
    // This holds only if copying the engine copies its state, so that both produce the same next
    // number.
    EXPECT_EQ (copy(), gen());
}

TEST (RandomString, IsThreeHundredEightyFourCharactersOfTheAlphabet)
{
    // Every character of random_string must come from this 68-symbol alphabet, which has no 0, 1,
    // I, O, i, l or o.
    ASSERT_EQ (random_string.size(), 384u);
    const std::wstring alphabet = L"23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz!#$%&*+-=?^_@";
    ASSERT_EQ (alphabet.size(), 68u);
    std::set<wchar_t> used;
    for (auto c : random_string)
    {
        // An offending character is reported by its numeric code, since a wide character does not
        // stream readably.
        EXPECT_NE (alphabet.find (c), std::wstring::npos) << (int) c;
        used.insert (c);
    }
    // Drawn at random, so it uses most of the alphabet.
    EXPECT_GT (used.size(), 55u);
}

TEST (HelpReadouts, RowsMatchTheirControls)
{
    // Each row gives a readout's index, the component and tooltip IDs it must carry, the suffix
    // appended to its bubble value, and how many decimals it shows.
    struct Row { int index; const char* componentId; const char* tooltipId; std::wstring suffix; int decimals; };
    const Row rows[] {
        { 0, "Qualty Knob", "QLTY Tooltip", L"%", 1 },
        { 1, "Qualty Enable", "QLTY Enable Tooltip", L"", 1 },
        { 2, "Distortion Knob", "DIST Tooltip", std::wstring { L' ', (wchar_t) 0x00FC }, 1 },
        { 3, "Short Knob", "SHORT Tooltip", L"%", 1 },
        { 4, "Noise Knob", "NOISE Tooltip", L" dB", 1 },
        { 5, "Desync Low Slider", "LOW Tooltip", std::wstring (1, (wchar_t) 0x00B0), 1 },
        { 6, "Desync Mid Slider", "MID Tooltip", std::wstring (1, (wchar_t) 0x00B0), 1 },
        { 7, "Desync High Slider", "HIGH Tooltip", std::wstring (1, (wchar_t) 0x00B0), 1 },
        { 8, "Rate Knob", "RATE Tooltip", L" Hz", 1 },
        { 9, "DLTA Knob", "DELTA Tooltip", std::wstring { L' ', (wchar_t) 0x0394 }, 1 },
        { 10, "Glitch Maybe Button", "GLITCH_MAYBE Tooltip", L"", 1 },
        { 11, "Glitch Length Slider", "GLITCH_LENGTH Tooltip", L" ms", 1 },
        { 12, "Glitch Prob Slider", "GLITCH_PROB Tooltip", L"%", 1 },
        { 13, "Glitch Center Slider", "GLITCH_CENTER Tooltip", L" Hz", 0 },
        { 14, "Glitch Width Slider", "GLITCH_WIDTH Tooltip", L" Hz", 0 },
        { 15, "Decode Knob", "DECODE Tooltip", std::wstring { L' ', (wchar_t) 0x2264 }, 1 },
        { 16, "Self Care Slider", "SELFCARE Tooltip", L"%", 1 },
        { 17, "Self Care Style", "SELFCARE Style Tooltip", std::wstring (1, (wchar_t) 0x00B0), 1 },
    };
    // Ties the row count to NUM_HELP_READOUTS at compile time, so a readout added without a row
    // here stops the build.
    static_assert (std::size (rows) == NUM_HELP_READOUTS);

    for (auto& r : rows)
    {
        // Rows are matched by their own index field, not by their position in rows.
        auto& h = HELP_READOUTS[r.index];
        EXPECT_STREQ (h.componentId, r.componentId) << r.index;
        EXPECT_STREQ (h.tooltipId, r.tooltipId) << r.index;
        EXPECT_EQ (h.unitSuffix, r.suffix) << r.index;
        EXPECT_EQ (h.decimals, r.decimals) << r.index;
    }

    // Three help paths are pinned exactly. Every path is then checked for the trailing " -".
    EXPECT_STREQ (HELP_READOUTS[0].helpPath, "Device / Cassette / Quality -");
    EXPECT_STREQ (HELP_READOUTS[12].helpPath, "Parasite / Data / Glitch / Reset_Probability -");
    EXPECT_STREQ (HELP_READOUTS[17].helpPath, "Parasite / Consciousness.bat / Self-Care Style -");
    // insert().second is false on a repeat, so no two readouts may share a component ID or a
    // tooltip ID.
    std::set<std::string> ids, tips;
    for (auto& h : HELP_READOUTS)
    {
        EXPECT_TRUE (juce::String (h.helpPath).endsWith (" -")) << h.helpPath;
        EXPECT_TRUE (ids.insert (h.componentId).second) << h.componentId;
        EXPECT_TRUE (tips.insert (h.tooltipId).second) << h.tooltipId;
    }
}

TEST (HelpReadouts, SuffixesReadAsTheBubbleShowsThem)
{
    // The bubble text is the value with its decimals followed by the suffix, verbatim:
    // the degree sign hugs the number, the other signs keep their space.
    auto bubble = [] (int i, double v)
    {
        // Fixed notation with precision set to the readout's decimals gives "1200" at 0 decimals,
        // with no point, and "45.0" at 1.
        std::wostringstream s;
        s.setf (std::ios::fixed);
        s.precision (HELP_READOUTS[i].decimals);
        s << v << HELP_READOUTS[i].unitSuffix;
        return juce::String (s.str().c_str());
    };
    EXPECT_EQ (bubble (13, 1200.0), "1200 Hz");
    // 2999.6 at 0 decimals rounds up to 3000, so the value is rounded, not truncated.
    EXPECT_EQ (bubble (14, 2999.6), "3000 Hz");
    EXPECT_EQ (bubble (17, 45.0), juce::String ("45.0") + juce::String::charToString (0x00B0));
    // 4.53 at one decimal gives 4.5, and below 15.26 gives 15.3, each followed by a space and its
    // sign.
    EXPECT_EQ (bubble (2, 4.53), juce::String ("4.5 ") + juce::String::charToString (0x00FC));
    EXPECT_EQ (bubble (9, 15.26), juce::String ("15.3 ") + juce::String::charToString (0x0394));
    EXPECT_EQ (bubble (15, 0.0), juce::String ("0.0 ") + juce::String::charToString (0x2264));
    EXPECT_EQ (bubble (4, -38.0), "-38.0 dB");
    // The quality enable readout has an empty suffix, so only the number is left.
    EXPECT_EQ (bubble (1, 1.0), "1.0");
}

TEST (SigflowFiles, EachReadoutHasItsDiagramAndSharedStagesShareOne)
{
    // Lists the embedded resource expected in each slot. Equal names in consecutive slots mark the
    // stages that share a diagram.
    const std::pair<const char*, int> expected[NUM_SIGFLOW_FILES] {
        { BinaryData::temp_binary_data_25, BinaryData::temp_binary_data_25Size },
        { BinaryData::temp_binary_data_25, BinaryData::temp_binary_data_25Size },
        { BinaryData::temp_binary_data_24, BinaryData::temp_binary_data_24Size },
        { BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size },
        { BinaryData::temp_binary_data_21, BinaryData::temp_binary_data_21Size },
        { BinaryData::temp_binary_data_14, BinaryData::temp_binary_data_14Size },
        { BinaryData::temp_binary_data_15, BinaryData::temp_binary_data_15Size },
        { BinaryData::temp_binary_data_13, BinaryData::temp_binary_data_13Size },
        { BinaryData::temp_binary_data_27, BinaryData::temp_binary_data_27Size },
        { BinaryData::temp_binary_data_26, BinaryData::temp_binary_data_26Size },
        { BinaryData::temp_binary_data_19, BinaryData::temp_binary_data_19Size },
        { BinaryData::temp_binary_data_19, BinaryData::temp_binary_data_19Size },
        { BinaryData::temp_binary_data_18, BinaryData::temp_binary_data_18Size },
        { BinaryData::temp_binary_data_17, BinaryData::temp_binary_data_17Size },
        { BinaryData::temp_binary_data_17, BinaryData::temp_binary_data_17Size },
        { BinaryData::temp_binary_data_16, BinaryData::temp_binary_data_16Size },
        { BinaryData::temp_binary_data_23, BinaryData::temp_binary_data_23Size },
        { BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size },
        { BinaryData::temp_binary_data_22, BinaryData::temp_binary_data_22Size },
    };
    for (int i = 0; i < NUM_SIGFLOW_FILES; ++i)
    {
        // Filled during static initialisation: a null here would mean the table was built
        // before the resource pointers were.
        ASSERT_NE (sigflow_files[i].first, nullptr) << i;
        // Compares pointer and size together. Pointer equality means the very same embedded
        // resource, not just equal bytes.
        EXPECT_EQ (sigflow_files[i], expected[i]) << i;
        // Each entry must also parse as a drawable, so a wrong size or a resource that is not an
        // image fails.
        EXPECT_NE (juce::Drawable::createFromImageData (sigflow_files[i].first, (size_t) sigflow_files[i].second), nullptr) << i;
    }

    // Exactly the slot pairs 0/1, 10/11 and 13/14 share a resource. The pairwise loop requires
    // equal pointers for these and distinct pointers for every other pair.
    const std::set<std::pair<int, int>> shared { { 0, 1 }, { 10, 11 }, { 13, 14 } };
    for (int i = 0; i < NUM_SIGFLOW_FILES; ++i)
        for (int j = i + 1; j < NUM_SIGFLOW_FILES; ++j)
            EXPECT_EQ (sigflow_files[i].first == sigflow_files[j].first, shared.count ({ i, j }) == 1) << i << ", " << j;
}

TEST (DigitFiles, SixteenDistinctWheelsOfSixteenGlyphs)
{
    const char* const expected[4][4] {
        { BinaryData::temp_binary_data_47, BinaryData::temp_binary_data_48, BinaryData::temp_binary_data_46, BinaryData::temp_binary_data_49 },
        { BinaryData::temp_binary_data_51, BinaryData::temp_binary_data_52, BinaryData::temp_binary_data_50, BinaryData::temp_binary_data_53 },
        { BinaryData::temp_binary_data_43, BinaryData::temp_binary_data_44, BinaryData::temp_binary_data_42, BinaryData::temp_binary_data_45 },
        { BinaryData::temp_binary_data_55, BinaryData::temp_binary_data_56, BinaryData::temp_binary_data_54, BinaryData::temp_binary_data_57 },
    };
    // Rejects any strip used twice across the 4x4 table of sixteen pointers.
    std::set<const char*> seen;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
        {
            auto& f = digit_files[r][k];
            EXPECT_EQ (f.first, expected[r][k]) << r << "," << k;
            EXPECT_TRUE (seen.insert (f.first).second) << r << "," << k;
            // Each strip must decode to 9 px wide and 256 px tall: sixteen glyphs of 16 px stacked
            // vertically.
            auto img = juce::ImageCache::getFromMemory (f.first, f.second);
            ASSERT_TRUE (img.isValid()) << r << "," << k;
            EXPECT_EQ (img.getWidth(), 9);
            EXPECT_EQ (img.getHeight(), 16 * 16);
        }
}

TEST (LinkConstants, AreWellFormedAddresses)
{
    // Each link must parse as a well-formed address with the https scheme; a failure prints the
    // address.
    for (auto* url : { &STEAL_URL, &MERCH_URL, &HACK_FONT_URL, &JUCE_URL, &IPP_URL, &STEIN_URL })
    {
        EXPECT_TRUE (url->isWellFormed()) << url->toString (false);
        EXPECT_TRUE (url->getScheme() == "https") << url->toString (false);
    }
    // The maker's own pages do not exist, so they stay on a reserved example domain.
    EXPECT_TRUE (MERCH_URL.getDomain().endsWith ("example.com"));
    EXPECT_TRUE (STEAL_URL.getDomain().endsWith ("example.com"));
}
