#include "ToolTip.h"

ToolTip::ToolTip (juce::Font f) : font (std::move (f))
{
    setInterceptsMouseClicks (false, false);
}

ToolTip::~ToolTip() = default;

void ToolTip::paint (juce::Graphics& g)
{
    static const juce::Colour tooltip_bg_color (0xff1b1b21);
    static const juce::Colour outlineColour (0xfff6b145);
    constexpr float corner = 3.0f;

    const int w = getWidth();
    const int h = getHeight();

    g.setColour (tooltip_bg_color);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), corner, 1.5f);

    // The display font carries the unit signs of every bubble (degree, delta, less-or-equal
    // and the rest) as pixel glyphs made for height 10; the framework's default font would
    // depend on the fonts the machine has installed.
    g.setFont (font);
    // The text stays in the outline's colour; its box leaves 3 px above and 4 below.
    g.drawText (text, 0, 3, w, h - 7, juce::Justification::centred, false);
}
