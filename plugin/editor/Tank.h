#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The desync scene: five sprite groups, each moved or posed by one desync control, under a
    framing overlay.

    The middle and back pieces pick a pose by value; the bats, the trio and the row step
    through their frames as their control changes, driven by a change counter per control
    rather than by the value, so they animate while a control moves and rest when it stops.
    The whole scene is a fixed list of 28 sprites computed from the inputs, which keeps the
    placement testable apart from the drawing.
*/
class Tank : public juce::Component
{
public:
    /** The sprite groups, in the order of their strips and of their drawing (back to front). */
    enum Group { bats, middle, trio, back, row, numGroups };

    /** Frames of each group's strip. */
    static constexpr std::array<int, numGroups> groupFrames { 4, 55, 3, 71, 4 };

    /** One sprite of the scene: a frame of a group's strip with its top-left corner. */
    struct Sprite
    {
        Group group;
        int frame;
        int x;
        int y;
    };

    /** 15 bats, the middle piece, 3 of the trio, the back piece and 8 of the row. */
    static constexpr int numSprites = 28;
    using Scene = std::array<Sprite, numSprites>;

    /** Tank inputs, in the order of `tankValues` and `changeCounters`. */
    enum Slot { desyncMid, delta, desyncHigh, rate, desyncLow, numSlots };

    /** Loads the strips and the overlay; every input and counter starts at 0. */
    Tank();

    /** Draws the scene, clipped 2 px inside each edge. */
    void paint (juce::Graphics& g) override;

    /** Draws the overlay over the scene. */
    void paintOverChildren (juce::Graphics& g) override;

    /** Takes the five inputs from the editor's tick: each input that differs (NaN always
        differs) is stored and advances its change counter, modulo 16. Repaints once if any
        changed and tells whether any did. */
    bool feed (const std::array<float, numSlots>& values);

    /** Where each sprite of the scene goes for the present inputs, in drawing order. */
    Scene scene() const noexcept;

    /** Normalised values of Desync Mid, delta, Desync High, rate and Desync Low. */
    float tankValues[numSlots] {};
    /** One counter per input, advanced modulo 16 whenever that input changes. */
    juce::int32 changeCounters[numSlots] {};

private:
    std::array<juce::Image, numGroups> strips;
    juce::Image overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tank)
};
