#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/** The Self-Care inner voice: a random short phrase spelled out one character a step, the
    unrevealed rest filled with noise characters that change on every paint; now and then the
    whole phrase, noise included, comes in the display font's alternate glyphs.

    It runs on its own 16 ms timer and draws from the editor's shared engine and phrase list,
    so a seeded engine replays the same phrases. The text area is the bounds of a hidden
    child, "sanity text box", which the layout places like any other child; the trade-off is a
    child component that exists only to carry a rectangle.
*/
class SanityText : public juce::Component,
                   public juce::Timer
{
public:
    /** Ticks from one phrase to the next. */
    static constexpr juce::uint32 phrasePeriod = 320;
    /** Ticks between two revealed characters. */
    static constexpr juce::uint32 revealPeriod = 16;
    /** Added (by OR) to a printable character to reach its alternate glyph in the display font. */
    static constexpr wchar_t altGlyphs = 0xE100;
    /** Share of phrases shown in the alternate glyphs. */
    static constexpr double altGlyphChance = 0.3;

    /** Copies the font (at height 10), picks a first phrase, loads the overlay and starts the timer. */
    explicit SanityText (juce::Font font);

    /** Draws the text with its shadow into the text box, then the overlay. */
    void paint (juce::Graphics& g) override;

    /** Picks a new phrase every 320 ticks and reveals one more character every 16; repaints
        unless the whole phrase already stood revealed and still does. */
    void timerCallback() override;

    /** The text the next paint would show: the revealed part of the phrase followed by a
        fresh window of noise characters in the phrase's glyph set. Every call draws a new window. */
    std::wstring visibleText();

    /** The phrase being spelled out, in the glyph set it is shown in. */
    const std::wstring& getPhrase() const noexcept { return phrase; }
    /** Characters revealed so far (may run past the phrase's length). */
    juce::uint32 getRevealed() const noexcept { return revealed; }
    /** Ticks run since construction. */
    juce::uint32 getTick() const noexcept { return tick; }
    /** The font the text is drawn in. */
    const juce::Font& getFont() const noexcept { return font; }
    /** The hidden child whose bounds are the text area. */
    juce::Component& getTextBox() noexcept { return textBox; }

private:
    static std::wstring choosePhrase();

    std::wstring phrase;
    juce::Font font;
    juce::uint32 revealed = 0;
    juce::uint32 tick = 0;
    juce::Image overlay;
    juce::Component textBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SanityText)
};
