#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class HelpPanel;
class ToolTip;

/** Help mode's step of the editor tick: finds the control under the pointer, writes its value
    into the control's bubble, shows that bubble (or the ring for the quality knob) and points
    the help panel at the control's text; with nothing under the pointer the panel shows its
    default page.

    The step works on references to the editor's children and maps, not on the editor, so a
    table of pointer positions and control states can drive it. It keeps no state of its own:
    the hovered readout lives in the editor, which also owns everything the step shows.
*/
namespace HelpMode
{
    /** Words a toggle's bubble shows for each of its states. */
    struct btwords
    {
        std::string whenOff;
        std::string whenOn;
    };

    /** Words of the three toggles by component ID; built on first use and then only read. */
    const std::unordered_map<std::string, btwords>& button_words();

    /** What the step reads and writes, all owned by the editor. */
    struct Parts
    {
        /** The editor, whose direct children are the controls. */
        juce::Component& editor;
        /** Hover rectangle by component ID, in the editor's coordinates. */
        const std::unordered_map<std::string, juce::Rectangle<int>>& hoverAreas;
        /** One bubble per help readout. */
        const std::vector<std::unique_ptr<ToolTip>>& bubbles;
        /** Shown in place of bubble 0. */
        juce::Component& ring;
        HelpPanel& panel;
    };

    /** The help readout whose hover rectangle holds point, first in table order; -1 for none. */
    int findHovered (const std::unordered_map<std::string, juce::Rectangle<int>>& hoverAreas, juce::Point<int> point);

    /** Text of readout h's bubble for control: a slider's value with the readout's decimals and
        unit, a toggle's word for its state, empty for anything else or no control. */
    juce::String bubbleText (int h, const juce::Component* control);

    /** One help step. pointer is the mouse in the editor's coordinates; while buttonDown the
        hovered readout is kept from the last step, so a dragged control keeps its bubble.
        glitchEnabled hides the glitch controls' bubbles and pages while it is false. */
    void step (const Parts& parts, int& hoveredReadout, juce::Point<int> pointer, bool buttonDown, bool glitchEnabled);
} // namespace HelpMode
