// The inner-voice text: phrases, reveal and noise replayed from a seeded engine, and where the
// text lands on screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "BinaryData.h"
#include "EditorTables.h"
#include "SpriteChecks.h"
#include "editor/SanityText.h"

using namespace spritecheck;

namespace
{
juce::Font displayFont()
{
    static auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_71,
                                                                (size_t) BinaryData::temp_binary_data_71Size);
    return juce::Font (face).withHeight (10.0f);
}

constexpr wchar_t plainGlyphs = 0;

/** The glyph set of a character (0 or 0xE100) and the printable character it stands for. */
wchar_t glyphSetOf (wchar_t c) { return (wchar_t) (c & 0xFF00); }
wchar_t plainOf (wchar_t c) { return (wchar_t) (c & 0xFF); }

std::wstring plainOf (const std::wstring& s)
{
    std::wstring out;
    for (auto c : s)
        out += plainOf (c);
    return out;
}

/** A sanity text built from a known engine state, ticked only by hand, with the built-in text box. */
struct SeededText
{
    explicit SeededText (std::uint32_t seed) : text ((gen.seed (seed), displayFont()))
    {
        text.stopTimer();
        text.setSize (141, 39);
        text.getTextBox().setBounds (6, 4, 140, 30);
    }

    SanityText text;
};

/** Checks what a paint would show against the phrase and the reveal count. */
void expectRevealedThenNoise (SanityText& t)
{
    const auto& phrase = t.getPhrase();
    const auto shown = std::min<size_t> (t.getRevealed(), phrase.size());
    const auto visible = t.visibleText();

    ASSERT_EQ (visible.size(), phrase.size());
    EXPECT_EQ (visible.substr (0, shown), phrase.substr (0, shown));

    // The rest is one window of the noise text, in the phrase's glyph set.
    const auto tail = visible.substr (shown);
    for (auto c : tail)
        ASSERT_EQ (glyphSetOf (c), glyphSetOf (phrase[0]));
    EXPECT_NE (random_string.find (plainOf (tail)), std::wstring::npos);
}
} // namespace

TEST (SanityText, BuildsItsTextBoxFontAndTimer)
{
    SanityText text (displayFont().withHeight (23.0f));
    EXPECT_TRUE (text.isTimerRunning());
    EXPECT_EQ (text.getTimerInterval(), 16);
    EXPECT_EQ (text.getRevealed(), 0u);

    // Whatever height the editor's font has, the text is set at 10 px in that typeface.
    EXPECT_EQ (text.getFont().getHeight(), 10.0f);
    EXPECT_EQ (text.getFont().getTypefaceName(), displayFont().getTypefaceName());

    auto& box = text.getTextBox();
    EXPECT_EQ (box.getComponentID(), "sanity text box");
    EXPECT_EQ (box.getParentComponent(), &text);
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (text.findChildWithID ("sanity text box"), &box);

    // The first phrase is one of the list's, plain or in the alternate glyphs.
    const auto plain = plainOf (text.getPhrase());
    EXPECT_NE (std::find (sanity_words.begin(), sanity_words.end(), plain), sanity_words.end());
}

TEST (SanityText, PhrasesComeFromTheSharedEngineEvery320Ticks)
{
    SeededText s (31337u);
    auto& t = s.text;

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        // The next choice, replayed on a copy of the engine.
        auto replay = gen;
        auto words = word_dis;
        auto dice = dice_roll;
        auto expected = sanity_words[(size_t) words (replay)];
        if (dice (replay) < 0.3)
            for (auto& c : expected)
                c |= 0xE100;

        t.timerCallback();
        EXPECT_EQ (t.getPhrase(), expected) << "cycle " << cycle;
        EXPECT_EQ (t.getRevealed(), 0u);

        for (juce::uint32 i = 1; i < SanityText::phrasePeriod; ++i)
            t.timerCallback();
        EXPECT_EQ (t.getPhrase(), expected) << "cycle " << cycle;
    }
}

TEST (SanityText, RevealsOneCharacterPerStepBehindFlickeringNoise)
{
    SeededText s (4242u);
    auto& t = s.text;

    for (juce::uint32 tick = 0; tick < 4 * SanityText::phrasePeriod; ++tick)
    {
        const auto revealedBefore = t.getRevealed();
        t.timerCallback();

        const auto m = tick % SanityText::phrasePeriod;
        ASSERT_EQ (t.getRevealed(), m / SanityText::revealPeriod) << "tick " << tick;
        if (m != 0)
        {
            ASSERT_EQ (t.getRevealed() - revealedBefore, m % SanityText::revealPeriod == 0 ? 1u : 0u);
        }

        expectRevealedThenNoise (t);
    }
}

TEST (SanityText, NoiseIsDrawnAfreshForEveryPaintAndEndsWithTheReveal)
{
    SeededText s (8u);
    auto& t = s.text;
    t.timerCallback();
    ASSERT_EQ (t.getRevealed(), 0u);

    std::set<std::wstring> noises;
    for (int i = 0; i < 10; ++i)
        noises.insert (t.visibleText());
    EXPECT_GT (noises.size(), 5u);
    for (auto& n : noises)
        EXPECT_EQ (n.size(), t.getPhrase().size());

    // Once every character is out, the whole phrase shows and nothing flickers.
    while (t.getRevealed() < t.getPhrase().size())
        t.timerCallback();
    EXPECT_EQ (t.visibleText(), t.getPhrase());
    EXPECT_EQ (t.visibleText(), t.getPhrase());
}

TEST (SanityText, NoiseTakesThePhrasesGlyphSet)
{
    SeededText s (2718u);
    auto& t = s.text;

    bool sawPlain = false, sawAlternate = false;
    for (int cycle = 0; cycle < 60 && ! (sawPlain && sawAlternate); ++cycle)
    {
        t.timerCallback();   // a new phrase
        const auto& phrase = t.getPhrase();
        const auto set = glyphSetOf (phrase[0]);
        ASSERT_TRUE (set == plainGlyphs || set == SanityText::altGlyphs);
        for (auto c : phrase)
            ASSERT_EQ (glyphSetOf (c), set) << "a phrase is either all plain or all alternate";
        EXPECT_NE (std::find (sanity_words.begin(), sanity_words.end(), plainOf (phrase)), sanity_words.end());

        // Half revealed: prefix from the phrase, tail from the noise, both in the phrase's set.
        for (juce::uint32 i = 1; i < SanityText::revealPeriod * 3; ++i)
            t.timerCallback();
        expectRevealedThenNoise (t);

        (set == plainGlyphs ? sawPlain : sawAlternate) = true;
        for (juce::uint32 i = SanityText::revealPeriod * 3; i < SanityText::phrasePeriod; ++i)
            t.timerCallback();
    }
    EXPECT_TRUE (sawPlain);
    EXPECT_TRUE (sawAlternate);
}

TEST (SanityText, TextHangsFromTheTopLeftOfItsBoxUnderTheOverlay)
{
    const auto overlay = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_35, BinaryData::temp_binary_data_35Size);

    // Plain and alternate glyphs alike leave ink, at the top of the box.
    bool sawPlain = false, sawAlternate = false;
    SeededText s (555u);
    auto& t = s.text;
    for (int cycle = 0; cycle < 60 && ! (sawPlain && sawAlternate); ++cycle)
    {
        for (juce::uint32 i = 0; i < SanityText::phrasePeriod; ++i)
            t.timerCallback();
        const bool alternate = glyphSetOf (t.getPhrase()[0]) != plainGlyphs;
        if ((alternate ? sawAlternate : sawPlain) || t.getRevealed() < t.getPhrase().size())
            continue;
        (alternate ? sawAlternate : sawPlain) = true;

        const auto withText = snapshot (t);
        t.getTextBox().setBounds ({});
        const auto withoutText = snapshot (t);
        t.getTextBox().setBounds (6, 4, 140, 30);

        // Without a text box only the overlay is drawn.
        EXPECT_TRUE (showsAt (withoutText, overlay, 0, 0));

        // A 10-px line starting at the box's top (plus the shadow's 1-px drop); a vertically
        // centred line would start 10 px lower.
        const auto ink = changedArea (withText, withoutText);
        ASSERT_FALSE (ink.isEmpty()) << (alternate ? "alternate" : "plain");
        EXPECT_GE (ink.getY(), 4);
        EXPECT_LE (ink.getY(), 7);
        EXPECT_LE (ink.getBottom(), 4 + 1 + 11);
        EXPECT_GE (ink.getX(), 6);
        EXPECT_LE (ink.getX(), 9);
    }
    EXPECT_TRUE (sawPlain);
    EXPECT_TRUE (sawAlternate);
}
