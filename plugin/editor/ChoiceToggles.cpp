/*
 * Ties each editor toggle to its button member and its choice parameter member, then offers a
 * lookup of a row by component ID and a write of one choice wrapped in a host change gesture.
 */
#include "ChoiceToggles.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"

// Self-Care's toggle is on for its first choice ("Nap"); the other two for their second.
const std::array<ChoiceToggle, 3> CHOICE_TOGGLES { {
    { "Glitch Maybe Button", &SpooletAudioProcessorEditor::glitchMaybeButton, &SpooletAudioProcessor::glitchEnableParam, 1 },
    { "Self Care Style", &SpooletAudioProcessorEditor::selfCareStyleButton, &SpooletAudioProcessor::selfCareDirectionParam, 0 },
    { "Qualty Enable", &SpooletAudioProcessorEditor::qualtyEnableButton, &SpooletAudioProcessor::tapeFilterBypassParam, 1 },
} };

const ChoiceToggle* findChoiceToggle (const juce::String& componentId)
{
    // A linear scan of the three rows; the first row whose ID matches exactly is returned.
    for (const auto& toggle : CHOICE_TOGGLES)
        if (componentId == toggle.componentId)
            return &toggle;
    return nullptr;
}

void writeChoiceInGesture (juce::AudioParameterChoice& param, int index)
{
    param.beginChangeGesture();
    // The index goes to the host as its normalised value, and is sent only when it differs.
    if (param.getIndex() != index)
        param.setValueNotifyingHost (param.convertTo0to1 ((float) index));
    param.endChangeGesture();
}
