#pragma once

// What tests and benchmarks need to drive a processor as a host would: parameter writes in
// the parameter's own units, a play head under the test's control and channel layouts.
#include "PluginProcessor.h"

/** Writes v (in the parameter's units) through the normalised interface, as a host does. */
inline void setParameter (juce::RangedAudioParameter* param, float v)
{
    param->setValueNotifyingHost (param->convertTo0to1 (v));
}

/** Every stage of the chain doing audible work. */
inline void setAllStagesActive (SpooletAudioProcessor& p)
{
    setParameter (p.glitchEnableParam, 1.0f);
    setParameter (p.decodeParam, 50.0f);
    setParameter (p.shortParam, 50.0f);
    setParameter (p.sanityParam, 40.0f);
    setParameter (p.selfCareDirectionParam, 1.0f);
    setParameter (p.desyncAmountParam, 20.0f);
    setParameter (p.tapeFilterBypassParam, 0.0f);
    setParameter (p.noiseParam, -30.0f);
}

/** A play head whose answers the test sets: whether the query succeeds, transport and tempo. */
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! answers)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        return info;
    }

    bool answers = true;
    bool playing = false;
    double bpm = 120.0;
};

/** Gives the processor equal mono or stereo buses; false where the layout is refused. */
inline bool useChannels (SpooletAudioProcessor& p, int channels)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return p.setBusesLayout (layout);
}
