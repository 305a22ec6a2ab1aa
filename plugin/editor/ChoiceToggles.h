#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class GrellmoorImageButton;
class SpooletAudioProcessor;
class SpooletAudioProcessorEditor;

/** The editor's three two-way toggles and the choice parameter each stands for.

    A toggle is on exactly while its parameter holds `indexWhenOn`; the tick sets the toggle
    from the parameter and a click writes the parameter from the toggle, both through this one
    table, so the two directions cannot disagree.
*/
struct ChoiceToggle
{
    const char* componentId;
    GrellmoorImageButton SpooletAudioProcessorEditor::*button;
    juce::AudioParameterChoice* SpooletAudioProcessor::*parameter;
    int indexWhenOn;

    /** The index a click writes for the toggle's new state. */
    int indexFor (bool on) const noexcept { return on ? indexWhenOn : 1 - indexWhenOn; }
    /** The toggle state that shows index. */
    bool isOnFor (int index) const noexcept { return index == indexWhenOn; }
};

/** "Glitch Maybe Button", "Self Care Style" and "Qualty Enable", in that order. */
extern const std::array<ChoiceToggle, 3> CHOICE_TOGGLES;

/** The row of the toggle with this component ID, or null. */
const ChoiceToggle* findChoiceToggle (const juce::String& componentId);

/** Writes index to param inside one change gesture, as a click does: the gesture is begun and
    ended even when param already holds index and nothing is written. */
void writeChoiceInGesture (juce::AudioParameterChoice& param, int index);
