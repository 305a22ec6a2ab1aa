#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <random>
#include <vector>

#include "BasicDelay.h"
#include "DecodeShortStage.h"
#include "DesyncStage.h"
#include "GlitchStage.h"
#include "Noise.h"
#include "Presets.h"
#include "SmoothFloat.h"
#include "TapeStage.h"

struct LayoutFileRecord;

/** Which process call a block came from: only whether it is 0 (the bypassed call) matters. */
using BypassState = int;

extern const juce::StringArray GLITCH_ENABLE_STRINGS;
extern const juce::StringArray FILTER_BYPASS_STRINGS;
extern const juce::StringArray SELF_CARE_DIR_STRINGS;

/** One row of the parameter set: how the host, the state blob and the presets know it. */
struct ParameterSpec
{
    const char* identifier;
    const char* displayName;
    float minimum;
    float maximum;
    float defaultValue;
    /** The choice names for a switch; null for a float parameter. */
    const juce::StringArray* choices;
    const char* stateAttribute;
};

constexpr int numParameters = 18;

/** The 18 parameters in host order. */
extern const std::array<ParameterSpec, numParameters> PARAMETER_SPECS;

/** TORVEK's processor: parameters, preparation and the per-block frame around the stages.

    The chain runs block-wise, one stage over the whole block before the next, one channel
    at a time. Each stage lives in its own class with its own latency-aligned dry path;
    the frame adds the bypass path, whose delay equals the sum of the stages' latencies.
*/
class SpooletAudioProcessor : public juce::AudioProcessor
{
public:
    SpooletAudioProcessor();
    ~SpooletAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** One host block in place, of any length: the per-block step once, the audio in pieces. */
    void processBlockInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, BypassState bypassState);

    /** Parses a preset description into the preset table (the built-in one at construction). */
    void update_json_presets (std::string text);

    /** Total latency of the chain in samples; the same at every sample rate. */
    static constexpr int latencySamples = DesyncStage::latency + GlitchStage::latency + TapeStage::latency;

    bool helpVisible = false;

    /** The parameters in host order, owned by the base class. */
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};

    juce::AudioParameterChoice* tapeFilterBypassParam = nullptr;
    juce::AudioParameterFloat* tapeQualityParam = nullptr;
    juce::AudioParameterFloat* tapeDistParam = nullptr;
    juce::AudioParameterFloat* shortParam = nullptr;
    juce::AudioParameterFloat* noiseParam = nullptr;
    juce::AudioParameterFloat* wowSpeedParam = nullptr;
    juce::AudioParameterFloat* desyncAmountParam = nullptr;
    juce::AudioParameterFloat* desyncPhaseLowParam = nullptr;
    juce::AudioParameterFloat* desyncPhaseMidParam = nullptr;
    juce::AudioParameterFloat* desyncPhaseHighParam = nullptr;
    juce::AudioParameterChoice* selfCareDirectionParam = nullptr;
    juce::AudioParameterFloat* sanityParam = nullptr;
    juce::AudioParameterFloat* decodeParam = nullptr;
    juce::AudioParameterChoice* glitchEnableParam = nullptr;
    juce::AudioParameterFloat* glitchLengthParam = nullptr;
    juce::AudioParameterFloat* glitchResetProbParam = nullptr;
    juce::AudioParameterFloat* glitchCenterParam = nullptr;
    juce::AudioParameterFloat* glitchWidthParam = nullptr;

    std::atomic<bool> resetRequested { false };
    std::atomic<bool> randomiseRequested { false };

    std::vector<GRIPreset> presets;
    std::unique_ptr<LayoutFileRecord> layoutFile;

    // Signal chain, in the order a channel passes through it.
    WhiteNoise whiteNoise;
    GlitchStage glitch;
    DecodeShortStage decodeShort;
    DesyncStage desync;
    TapeStage tape;

    bool wasPlaying = false;
    std::array<SmoothFloat, 2> bypassRamps;
    std::array<std::shared_ptr<BasicDelay>, 2> bypassDryDelays;
    /** Each channel's dry input, kept while the stages run over all channels. */
    std::array<std::vector<float>, 2> bypassDryBuffers;

    std::mt19937 randomiseEngine;

private:
    /** Serves a pending reset request: every parameter back to its default. */
    void serveResetRequest();
    /** Serves a pending randomise request: the float parameters to uniform random values. */
    void serveRandomiseRequest();
    /** Runs n samples of the block from start through the chain. */
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int n, int channels, bool glitchOn, BypassState bypassState);

    /** Copies the embedded preset description and hands it to update_json_presets. */
    void loadBuiltInPresets();

    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpooletAudioProcessor)
};
