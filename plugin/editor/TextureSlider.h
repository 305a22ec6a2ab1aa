#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's one continuous control: a slider bound to a float parameter and drawn from a
    sprite strip by LookAndFeel_Grellmoor.

    It writes its parameter itself, and only while a mouse button is held on it, so host
    automation and the editor's own synchronisation are never echoed back to the host. It
    follows the parameter by polling every 62 ms instead of listening. The linear styles are
    grabbed by their thumb alone and dragged so that the value follows the thumb under the
    mouse. Trade-off: polling costs fifteen timers and up to 62 ms of lag after automation,
    but keeps every parameter write on the message thread and needs no listener bookkeeping.
*/
class TextureSlider : public juce::Slider,
                      public juce::Timer
{
public:
    /** Binds the slider to `parameter` (not owned) with the parameter's range and `interval`. */
    TextureSlider (juce::AudioParameterFloat* parameter, float doubleClickDefault, float interval, SliderStyle style);
    ~TextureSlider() override;

    /** Takes a vertical strip of `frames` frames; a linear slider's thumb becomes one frame. */
    void setTexture (juce::Image image, int frames);

    /** The thumb of a linear style in local coordinates, where the value puts it. */
    juce::Rectangle<int> getThumbBounds();
    /** Index of the strip frame that shows the current value; only the maximum reaches the last. */
    int getFrameIndex();
    /** Source rectangle of frame `k` in the strip. */
    juce::Rectangle<int> getFrameArea (int k) const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void resized() override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    void timerCallback() override;

    /** For rotary and horizontal styles the sprite strip; for the vertical style the thumb image. */
    juce::Image strip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    /** Size of a linear style's draggable thumb; the editor may narrow `thumbWidth`. */
    int thumbWidth = 0;
    int thumbHeight = 0;
    /** Where the drag track begins and how long it is, along the slider's axis. */
    int trackStart = 0;
    int trackLength = 0;
    /** Along the track, from the thumb's leading edge to where the mouse grabbed it. */
    int grabOffset = 0;
    /** Where a knob's frame sits inside a component enlarged to its layout hit box. */
    juce::Point<int> drawOffset;
    juce::AudioParameterFloat* parameter;
    // Hides the framework's own hook on purpose: that one runs later, from the slider's
    // asynchronous update, while this one runs at once and once per change, so a shadow never
    // lags behind its slider. Code that holds a TextureSlider reaches this one.
#if defined(__clang__)
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wshadow-field"
#endif
    /** Called after every value change, whoever caused it; never empty. */
    std::function<void()> onValueChange;
#if defined(__clang__)
 #pragma clang diagnostic pop
#endif
    /** The layout's hit box in the editor's coordinates, kept for the editor. */
    juce::Rectangle<int> hitbox;

private:
    bool isLinear() const noexcept;
    /** True while a mouse button pressed on this slider (not a child) is still down. */
    bool isHeldByMouse() const;
    /** Sets the parameter to `value` (in its own units) and tells the host, without a gesture. */
    void writeParameter (float value);

    /** Whether the framework's drag, and with it the host gesture, is open. */
    bool dragOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextureSlider)
};
