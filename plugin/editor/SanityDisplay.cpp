#include "SanityDisplay.h"

#include <cmath>

#include "BinaryData.h"
#include "EditorTables.h"

SanityDisplay::SanityDisplay()
    : strip (juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_74, BinaryData::temp_binary_data_74Size)),
      altStrip (juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_28, BinaryData::temp_binary_data_28Size))
{
    // Every frame of both strips is opaque and fills the screen, so nothing behind it is painted.
    setOpaque (true);
    startTimer (16);
}

void SanityDisplay::paint (juce::Graphics& g)
{
    g.drawImage (showingAlt ? altStrip : strip,
                 0, 0, getWidth(), getHeight(),
                 0, (int) sourceY, frameWidth, frameHeight);
}

void SanityDisplay::timerCallback()
{
    // The precision of every step is part of the animation: the sine and the wrap run in
    // single precision, the phase step and the level offset in double.
    const float s = std::sin (phase);

    if (hold != 0)
    {
        --hold;
    }
    else
    {
        phase = (float) ((double) phase + juce::MathConstants<double>::pi / 8.0);
        showingAlt = false;
        frameCount = mainFrames;
    }

    if (phase > 4.0 * juce::MathConstants<double>::pi)
        phase = std::fmod (phase, juce::MathConstants<float>::pi);

    // About one tick in twenty freezes the wobble for 0 to 32 ticks.
    if (dice_roll (gen) > 0.95f)
        hold = frame_del_rng (gen);

    if (tick % altPeriod == 0)
    {
        showingAlt = true;
        frameCount = altFrames;
        hold = altHold;
    }

    const auto a = juce::jlimit (0.0f, 1.0f, (float) ((double) level + 2.0 * s / frameCount));
    const auto shownY = sourceY;
    const bool shownAlt = showingAlt;
    sourceY = std::floor ((float) (frameCount - 1) * a) * (float) frameHeight;

    ++tick;
    // A frozen wobble shows the same frame tick after tick; painting it again is wasted.
    if (sourceY != shownY || showingAlt != shownAlt)
        repaint();
}
