#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "SmoothFloat.h"

/** The help page of help mode: backdrop, the control's help path as title, its help text
    wrapped into the text box, and its signal-flow diagram. The two Self-Care readouts
    also fade a second diagram in over the default page's diagram.

    The fade is one ramp step per paint, not per tick: it costs nothing while the panel
    sits still and its timer only repaints while a fade runs, at the price of a fade whose
    speed follows the paint rate. The timer lands a fade within a tenth of its end on it.
*/
class HelpPanel : public juce::Component, public juce::Timer
{
public:
    HelpPanel();
    ~HelpPanel() override;

    void paint (juce::Graphics& g) override;
    /** Advances a running fade: repaints it, or snaps it to its end once it is nearly there. */
    void timerCallback() override;

    /** Shows readout t (0..17) or the default page (18); the Self-Care readouts start the
        overlay's fade-in with their own diagram. */
    void setTopic (int t);

    juce::Font font;
    int topic = 0;
    juce::String helpText;
    std::unique_ptr<juce::Drawable> background;
    /** One signal-flow diagram per readout, the default page's last. */
    std::vector<std::unique_ptr<juce::Drawable>> diagrams;

    /** The overlay's opacity, stepped once per paint toward 0 or 1. */
    SmoothFloat overlay;
    // Help mode addresses the fade by these names.
    float& overlayAlpha = overlay.current;
    float& overlayRate = overlay.coef;
    float& overlayTarget = overlay.target;
    /** Set by the timer's snap, cleared by every paint: a topic change in between cuts the
        overlay at once instead of fading it out. */
    bool& overlaySettled = overlay.snapNext;

    /** Help text per readout index, 18 for the default page; filled by the layout loader. */
    std::unordered_map<int, std::string> helpTexts;
    /** Never shown: the layout places them and the paint reads their bounds. */
    juce::Component textBox, nameBox;
    /** Which diagram the overlay shows: 16 or 17. */
    int overlayIndex = 16;

private:
    void drawDiagram (juce::Graphics& g, int index, float opacity, float x, float y) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
