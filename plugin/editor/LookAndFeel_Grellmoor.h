#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look-and-feel: draws every TextureSlider as one frame of its sprite strip
    instead of the framework's vector knobs and tracks; everything else, pop-up menus
    included, stays the V3 look.

    Sliders of any other class are left undrawn. The value picks the frame, not the position
    or angle the framework passes, so a knob shows exactly the frame its value truncates to.
*/
class LookAndFeel_Grellmoor : public juce::LookAndFeel_V3
{
public:
    ~LookAndFeel_Grellmoor() override;

    /** The embedded display typeface, for any font. The framework only asks the default
        look-and-feel, which this never is, so the editor builds its fonts from it itself. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** A horizontal slider's frame stretched over the slider, or a vertical slider's thumb. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** A knob's frame at its natural size, at the slider's draw offset. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    /** 0: the track spans the whole slider. */
    int getSliderThumbRadius (juce::Slider&) override;
};
