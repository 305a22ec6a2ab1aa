#include "PluginEditor.h"

#include "PluginProcessor.h"

SpooletAudioProcessorEditor::SpooletAudioProcessorEditor (SpooletAudioProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    setSize (608, 773);
}

SpooletAudioProcessorEditor::~SpooletAudioProcessorEditor() = default;

void SpooletAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d1b19));
    g.setColour (juce::Colours::antiquewhite);
    g.setFont (28.0f);
    g.drawFittedText ("TORVEK", getLocalBounds(), juce::Justification::centred, 1);
}
