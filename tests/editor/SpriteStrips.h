#pragma once

// Synthetic sprite strips whose every pixel tells which frame and which row of that frame it
// came from, so a rendered slider shows exactly what the look-and-feel copied where.
#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical strip of `frames` opaque frames of w x h: red = frame index, green = row in the frame. */
inline juce::Image makeStrip (int frames, int w, int h)
{
    juce::Image strip (juce::Image::ARGB, w, frames * h, true);
    for (int k = 0; k < frames; ++k)
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                strip.setPixelAt (x, k * h + row, juce::Colour ((juce::uint8) k, (juce::uint8) row, (juce::uint8) 0x80));
    return strip;
}

/** Frame and row a rendered pixel came from; (-1, -1) where nothing opaque was drawn. */
struct Texel
{
    int frame;
    int row;
    bool operator== (const Texel& o) const { return frame == o.frame && row == o.row; }
};

inline Texel texelAt (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    if (c.getAlpha() != 0xff || c.getBlue() != 0x80)
        return { -1, -1 };
    return { c.getRed(), c.getGreen() };
}

inline std::ostream& operator<< (std::ostream& os, const Texel& t)
{
    return os << "(frame " << t.frame << ", row " << t.row << ")";
}
