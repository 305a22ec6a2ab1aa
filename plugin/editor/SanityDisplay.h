#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The Self-Care screen: one frame of a 91-frame strip chosen by the Self-Care level, wobbled
    by a sine, frozen now and then for a random number of ticks, and every 666 ticks replaced
    for a while by a short alternate strip.

    It animates on its own 16 ms timer from construction to destruction and draws its random
    decisions from the editor's shared engine, so a seeded engine replays the same animation.
    The trade-off is a timer tick every 16 ms whether or not the level moves; it repaints only
    when the frame shown changes.
*/
class SanityDisplay : public juce::Component,
                      public juce::Timer
{
public:
    /** Size of one frame of either strip. */
    static constexpr int frameWidth = 95;
    static constexpr int frameHeight = 123;
    /** Frames of the main and of the alternate strip. */
    static constexpr juce::uint32 mainFrames = 91;
    static constexpr juce::uint32 altFrames = 14;
    /** Ticks between two appearances of the alternate strip. */
    static constexpr juce::uint32 altPeriod = 666;
    /** Ticks the alternate strip holds the phase when it appears. */
    static constexpr juce::int32 altHold = 32;

    /** Loads both strips and starts the 16 ms animation. */
    SanityDisplay();

    /** Draws the current frame of the strip in use, scaled to the component. */
    void paint (juce::Graphics& g) override;

    /** Advances the animation by one tick; repaints when the frame shown changed. */
    void timerCallback() override;

    /** The Self-Care slider's normalised value in [0, 1], written by the editor's tick.
        Before the first write the screen rests on the first frame. */
    float level = 0.0f;

    /** Source y of the frame drawn next (a multiple of the frame height). */
    float getSourceY() const noexcept { return sourceY; }
    /** Frame index drawn next within the strip in use. */
    int getFrame() const noexcept { return (int) sourceY / frameHeight; }
    /** Ticks left during which the wobble stays frozen. */
    juce::int32 getHold() const noexcept { return hold; }
    /** Ticks run since construction. */
    juce::uint32 getTick() const noexcept { return tick; }
    /** Whether the alternate strip is shown. */
    bool isShowingAlt() const noexcept { return showingAlt; }
    /** Frames of the strip in use. */
    juce::uint32 getFrameCount() const noexcept { return frameCount; }

private:
    juce::Image strip;
    juce::Image altStrip;
    float sourceY = 0.0f;
    float phase = 0.0f;
    juce::int32 hold = 0;
    juce::uint32 tick = 0;
    bool showingAlt = false;
    juce::uint32 frameCount = mainFrames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SanityDisplay)
};
