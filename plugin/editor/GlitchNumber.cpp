#include "GlitchNumber.h"

#include <cstdint>
#include <cstdio>

#include "EditorTables.h"

GlitchNumber::GlitchNumber (unsigned readout)
{
    jassert (readout < 4);
    for (size_t k = 0; k < digitStrips.size(); ++k)
    {
        const auto& [data, size] = digit_files[readout][k];
        digitStrips[k] = juce::ImageCache::getFromMemory (data, size);
    }
}

void GlitchNumber::SetValue (float v)
{
    if (v == value)
        return;
    value = v;

    // Through a 64-bit integer, so a negative value shows its 32-bit two's complement.
    const auto u = (std::uint32_t) (std::int64_t) v;
    char text[16];
    std::snprintf (text, sizeof (text), "%04X", (unsigned) u);

    for (size_t i = 0; i < digits.size(); ++i)
        digits[i] = juce::jmax (0, juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[i]));

    repaint();
}

void GlitchNumber::paint (juce::Graphics& g)
{
    // Strip k belongs to the k-th cell from the right.
    const int q = getWidth() / 4, h = getHeight();
    for (int k = 0; k < 4; ++k)
    {
        const int d = digits[(size_t) (3 - k)];
        g.drawImage (digitStrips[(size_t) k], (3 - k) * q, 0, q, h, 0, d * h, q, h);
    }
}
