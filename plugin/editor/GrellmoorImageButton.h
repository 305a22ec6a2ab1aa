#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's toggle and push buttons: an image button whose clicks the layout can limit
    to a separate hit box.

    A hit box only narrows the clickable area to where it overlaps the button, since the
    framework offers a button only points inside its bounds. Without one the whole bounds
    answer, transparent pixels included, unlike a plain image button's alpha test.
*/
class GrellmoorImageButton : public juce::ImageButton
{
public:
    GrellmoorImageButton() = default;
    ~GrellmoorImageButton() override;

    /** Inside the hit box when it has a width, otherwise anywhere inside the bounds. */
    bool hitTest (int x, int y) override;

    /** The layout's hit box in the parent's coordinates; a width of 0 or less means none. */
    juce::Rectangle<int> hitbox;
};
