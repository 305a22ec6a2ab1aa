/*
 * Maps a normalised value to one frame of a vertical sprite strip and repaints only when that
 * value changes.
 */
#include "QualtyReadout.h"

#include <cmath>

#include "BinaryData.h"

QualtyReadout::QualtyReadout()
    : strip (juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_73, BinaryData::temp_binary_data_73Size))
{
}

int QualtyReadout::getFrame() const noexcept
{
    // Example: value 0.5 gives floor(0.5 × 363) = 181, and value 1 gives 363, the last frame.
    return (int) std::floor (value * (float) (frames - 1));
}

void QualtyReadout::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Frame n starts n component heights down the strip.
    g.drawImage (strip, 0, 0, w, h, 0, getFrame() * h, w, h);
}

void QualtyReadout::feed (float newValue)
{
    if (newValue == value)
        return;

    value = newValue;
    repaint();
}
