#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class SpooletAudioProcessor;

/** TORVEK's window. */
class SpooletAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit SpooletAudioProcessorEditor (SpooletAudioProcessor& p);
    ~SpooletAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    SpooletAudioProcessor& processorRef;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpooletAudioProcessorEditor)
};
