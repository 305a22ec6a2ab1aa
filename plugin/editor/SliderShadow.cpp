/*
 * Moves a shadow image with a slider: followSlider stores the slider's value as an inverted
 * proportion, and paint turns it into a vertical offset.
 */
#include "SliderShadow.h"

SliderShadow::SliderShadow (juce::Image shadowImage)
    : shadow (std::move (shadowImage))
{
}

int SliderShadow::getShadowY() const noexcept
{
    // Example: position 0.25, height 200 and a 40 px image give y 40.
    return (int) (position * (float) (getHeight() - shadow.getHeight()));
}

void SliderShadow::paint (juce::Graphics& g)
{
    g.drawImageAt (shadow, 0, getShadowY());
}

void SliderShadow::followSlider (const juce::Slider& slider)
{
    const double start = slider.getMinimum(), end = slider.getMaximum();
    position = (float) (1.0 - (slider.getValue() - start) / (end - start));
    repaint();
}
