#include "PluginProcessor.h"

void SpooletAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void SpooletAudioProcessor::setStateInformation (const void*, int) {}
