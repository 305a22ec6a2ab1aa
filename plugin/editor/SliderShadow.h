#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The shadow under a vertical slider's thumb, moved with the thumb: at the top of the
    component for the slider's maximum, at the bottom for its minimum.

    It follows through the slider's value-change hook rather than a listener, so the slider
    pushes each move and the shadow holds nothing but its position.
*/
class SliderShadow : public juce::Component
{
public:
    /** Takes the shadow image; the shadow starts at the top. */
    explicit SliderShadow (juce::Image shadowImage);

    /** Draws the shadow at its position; a null image draws nothing. */
    void paint (juce::Graphics& g) override;

    /** Moves the shadow to the slider's present value and repaints; the slider's hook calls this. */
    void followSlider (const juce::Slider& slider);

    /** Offset of the shadow's top edge for the present size and position. */
    int getShadowY() const noexcept;

    /** 0 = shadow at the top, 1 = at the bottom. */
    float position = 0.0f;

private:
    juce::Image shadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderShadow)
};
