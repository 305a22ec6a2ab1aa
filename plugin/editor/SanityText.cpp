#include "SanityText.h"

#include <algorithm>

#include "BinaryData.h"
#include "EditorTables.h"

namespace
{
constexpr float fontHeight = 10.0f;
const juce::Colour shadowColour (0x733d3e3d);
const juce::Colour textColour (0xff3d3e3d);

// The text hangs from the top of its box. JUCE centres a line vertically unless a vertical
// flag is given, so plain `left` would drop it to the middle: the top flag is spelled out.
const juce::Justification textJustification = juce::Justification::topLeft;
} // namespace

SanityText::SanityText (juce::Font f)
    : phrase (choosePhrase()),
      font (std::move (f)),
      overlay (juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_35, BinaryData::temp_binary_data_35Size))
{
    if (font.getHeight() != fontHeight)
        font.setHeight (fontHeight);

    textBox.setComponentID ("sanity text box");
    addChildComponent (textBox);
    startTimer (16);
}

std::wstring SanityText::choosePhrase()
{
    auto chosen = sanity_words[(size_t) word_dis (gen)];
    if (dice_roll (gen) < altGlyphChance)
        for (auto& c : chosen)
            c |= altGlyphs;
    return chosen;
}

void SanityText::timerCallback()
{
    const auto m = tick % phrasePeriod;
    const bool wasWhole = revealed >= phrase.size();
    if (m == 0)
    {
        phrase = choosePhrase();
        revealed = 0;
    }
    else if (m % revealPeriod == 0)
    {
        ++revealed;
    }

    ++tick;
    // The unrevealed tail flickers with every paint; a whole phrase stands still, and
    // painting it again is wasted.
    if (! (wasWhole && revealed >= phrase.size() && m != 0))
        repaint();
}

std::wstring SanityText::visibleText()
{
    const auto n = phrase.size();
    const auto shown = std::min ((size_t) revealed, n);
    const auto tail = n - shown;

    // The window is drawn even when nothing of it is shown, one draw per paint.
    const auto start = (size_t) garble_text_position (gen);
    // Phrases are shorter than a window, so the noise always fits; the limit only guards the table.
    const auto noise = std::min (tail, random_string.size() - start);
    const auto glyphSet = (wchar_t) (phrase.empty() ? 0 : phrase[0] & 0xFF00);

    auto text = phrase.substr (0, shown);
    for (size_t i = 0; i < noise; ++i)
        text += (wchar_t) (random_string[start + i] | glyphSet);
    return text;
}

void SanityText::paint (juce::Graphics& g)
{
    g.setFont (font);

    const juce::String text (visibleText().c_str());
    const auto box = textBox.getBounds();

    g.setColour (shadowColour);
    g.drawText (text, box.translated (2, 1), textJustification, false);
    g.setColour (textColour);
    g.drawText (text, box, textJustification, false);

    g.drawImageAt (overlay, 0, 0);
}
