#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A glitch control's value as four hexadecimal digits, each cell drawn from its own digit strip.

    The integer part is formatted only when the value changes, and painting is four image
    draws. Values past four digits show their four most significant ones; the glitch ranges
    never get there.
*/
class GlitchNumber : public juce::Component
{
public:
    /** Loads the digit strips of readout `readout` (0 length, 1 reset probability, 2 centre, 3 width). */
    explicit GlitchNumber (unsigned readout);

    /** Shows a new value; the same value again changes and repaints nothing. */
    void SetValue (float v);

    /** Draws the four digits, most significant on the left. */
    void paint (juce::Graphics& g) override;

    /** The last value given to `SetValue`. */
    float getValue() const noexcept { return value; }
    /** Digit values 0..15, most significant first. */
    const std::array<int, 4>& getDigits() const noexcept { return digits; }

private:
    float value = 0.0f;
    std::array<int, 4> digits {};
    std::array<juce::Image, 4> digitStrips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchNumber)
};
