#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A value bubble of help mode: a dark rounded box with an orange outline and the value
    centred in it. Help mode writes the text; the bubble only draws it.

    Clicks pass through it to whatever lies beneath, so a bubble over its control never
    takes the control's drag.
*/
class ToolTip : public juce::Component
{
public:
    /** The bubble draws its text in font (the editor's display font). */
    explicit ToolTip (juce::Font font);
    ~ToolTip() override;

    void paint (juce::Graphics& g) override;

    juce::Font font;
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolTip)
};
