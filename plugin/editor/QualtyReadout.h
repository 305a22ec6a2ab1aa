#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The quality meter: the quality knob's normalised value shown as one of 364 frames of a
    sprite strip.

    It has no timer; it changes only when the editor's tick feeds it a new value, so a still
    knob costs nothing. Frames are cut at the component's own size, which the layout makes
    exactly one frame.
*/
class QualtyReadout : public juce::Component
{
public:
    /** Frames of the strip; value 1 shows the last. */
    static constexpr int frames = 364;

    /** Loads the strip; the meter starts at frame 0. */
    QualtyReadout();

    /** Draws the frame of the current value. */
    void paint (juce::Graphics& g) override;

    /** Takes a new value from the editor's tick and repaints only if it differs (NaN always differs). */
    void feed (float newValue);

    /** Frame shown for the current value. */
    int getFrame() const noexcept;

    /** The quality knob's normalised value in [0, 1]. */
    float value = 0.0f;

private:
    juce::Image strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QualtyReadout)
};
