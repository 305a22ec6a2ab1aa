/*
 * Builds the host parameters from the spec table, prepares the stages and runs each host block
 * through them. Per host block it serves pending reset and randomise requests, reads the
 * parameters and transport once, guards the input, then cuts the audio into pieces no longer than
 * the prepared size or the maskers' limit. Each piece goes through glitch and decode/short channel
 * by channel, then desync and tape as banks over all channels, and ends in a crossfade with a
 * delayed dry copy that the bypass ramp weights. prepareToPlay must run before audio, since it
 * sizes the dry buffers and sets the piece limit.
 */
#include "PluginProcessor.h"

#include "InputGuard.h"
#include "LayoutFileRecord.h"
#include "PluginEditor.h"
#include "StageDelay.h"

#include "IPP/IPPWrapper.h"

#include <cmath>

namespace
{
    // A choice's index is its position here, so a reset, which writes index 0, lands on the first
    // name of each pair.
    const char* const GLITCH_STRINGS[] = { "No", "Maybe" };
    const char* const FILTER_BYPASS_STRS[] = { "On", "Off" };
    const char* const SELF_CARE_DIR[] = { "Nap", "Die" };
}

const juce::StringArray GLITCH_ENABLE_STRINGS (GLITCH_STRINGS, 2);
const juce::StringArray FILTER_BYPASS_STRINGS (FILTER_BYPASS_STRS, 2);
const juce::StringArray SELF_CARE_DIR_STRINGS (SELF_CARE_DIR, 2);

// Host order is the index; the state blob and presets refer to the same rows by attribute
// and display name.
const std::array<ParameterSpec, numParameters> PARAMETER_SPECS { {
    { "Quality Enable",    "Quality Enable",           0.0f,  1.0f,      0.0f,    &FILTER_BYPASS_STRINGS, "tape_filter_bypass" },
    { "Tape Quality",      "Quality",                  0.0f,  100.0f,    75.0f,   nullptr,                "tape_quality" },
    { "Tape Distortion",   "Distortion",               0.0f,  12.0f,     4.53f,   nullptr,                "tape_dist" },
    { "SHORT",             "Short",                    0.0f,  100.0f,    1.0f,    nullptr,                "short" },
    { "Noise",             "Noise",                    -90.0f, -6.0f,    -38.0f,  nullptr,                "noise" },
    { "Motor",             "Desync Rate",              0.05f, 4.8541f,   0.2f,    nullptr,                "wow_speed" },
    { "DLTA",              "Desync Delta",             0.0f,  48.88f,    15.26f,  nullptr,                "desync_amount" },
    { "desync phase low",  "Desync Low",               0.0f,  180.0f,    0.0f,    nullptr,                "desync_phase_low" },
    { "desync phase mid",  "Desync Mid",               0.0f,  180.0f,    0.0f,    nullptr,                "desync_phase_mid" },
    { "desync phase high", "Desync High",              0.0f,  180.0f,    0.0f,    nullptr,                "desync_phase_high" },
    { "Self-Care Style",   "Self-Care Style",          0.0f,  1.0f,      0.0f,    &SELF_CARE_DIR_STRINGS, "self_care_direction" },
    { "Self Care",         "Self-Care",                0.0f,  100.0f,    100.0f,  nullptr,                "sanity" },
    { "Decode",            "Decode",                   0.0f,  100.0f,    0.0f,    nullptr,                "decode" },
    { "Glitch Enable",     "Glitch Enable",            0.0f,  1.0f,      0.0f,    &GLITCH_ENABLE_STRINGS, "glitch_enable" },
    { "Glitch Length",     "Glitch Length",            10.0f, 300.0f,    185.0f,  nullptr,                "glitch_length" },
    { "Glitch Reset Prob", "Glitch Reset Probability", 0.0f,  100.0f,    10.0f,   nullptr,                "glitch_reset_prob" },
    { "Glitch Center",     "Glitch Center",            50.0f, 10000.0f,  1200.0f, nullptr,                "glitch_center" },
    { "Glitch Width",      "Glitch Width",             5.0f,  20000.0f,  3000.0f, nullptr,                "glitch_width" },
} };

namespace
{
    // The reset request walks the float parameters in host order with Glitch Enable in its
    // place, then the two remaining switches.
    constexpr std::array<int, numParameters> resetOrder { 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 0, 10 };

    // Write from the audio thread: the framework turns the notification into a host message.
    void writeNotifying (juce::RangedAudioParameter& p, float value)
    {
        // The value is normalised once and the same number goes to setValue and to the listeners,
        // so both see one value.
        const float normalised = p.convertTo0to1 (value);
        p.setValue (normalised);
        p.sendValueChangedMessageToListeners (normalised);
    }

    /** A float parameter's range: its 0.01 grid from the minimum, as JUCE builds it, except that
        a NaN from the host lands on the minimum instead of passing through to the chain (the
        framework's own clamps let it through, and every format's wrapper hands it on). */
    juce::NormalisableRange<float> floatParameterRange (float minimum, float maximum)
    {
        // This range is used only for its start and its 0.01 snapping: on 0 to 12, a value of
        // 4.537 snaps to 4.54.
        const juce::NormalisableRange<float> grid (minimum, maximum, 0.01f);
        juce::NormalisableRange<float> range (minimum, maximum, nullptr, nullptr,
                                              [grid] (float, float, float v) { return std::isnan (v) ? grid.start : grid.snapToLegalValue (v); });
        // The step is copied onto the range that the parameter keeps, so the range still reports
        // the 0.01 grid while its snapping runs through the lambda.
        range.interval = grid.interval;
        return range;
    }

    // Matches the two-element ramp, delay and dry-buffer arrays; channels past the second never
    // enter the chain.
    constexpr int maxChannels = 2;
    // The band maskers keep their exact latency only for blocks below their FFT size.
    constexpr int maxPieceSamples = 2047;

    // Shared by prepareToPlay and every block, so the stage starts from the same settings it later
    // receives.
    DesyncStage::Settings readDesyncSettings (const SpooletAudioProcessor& p)
    {
        DesyncStage::Settings s;
        s.rateHz = p.wowSpeedParam->get();
        s.phaseDegrees = { p.desyncPhaseLowParam->get(), p.desyncPhaseMidParam->get(), p.desyncPhaseHighParam->get() };
        s.deltaMs = p.desyncAmountParam->get();
        s.selfCare = p.sanityParam->get();
        s.selfCareStyle = p.selfCareDirectionParam->getIndex();
        return s;
    }
}

//==============================================================================
SpooletAudioProcessor::SpooletAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      randomiseEngine (SystemRandomSeed())
{
    // The index into the spec table becomes the host index, so the pointer fields below rely on
    // the table's order.
    for (size_t i = 0; i < PARAMETER_SPECS.size(); ++i)
    {
        const auto& row = PARAMETER_SPECS[i];
        std::unique_ptr<juce::RangedAudioParameter> p;
        // Switches start at index 0, whatever their row's default field says; floats start at
        // their row default.
        if (row.choices != nullptr)
            p = std::make_unique<juce::AudioParameterChoice> (row.identifier, row.displayName, *row.choices, 0);
        else
            p = std::make_unique<juce::AudioParameterFloat> (row.identifier, row.displayName, floatParameterRange (row.minimum, row.maximum), row.defaultValue);
        // The raw pointer is taken before release, because after addParameter the base class owns
        // the object.
        parameters[i] = p.get();
        addParameter (p.release());
    }

    // The cast gives null if a row's kind does not match what its field expects, so index and kind
    // must stay in step with the table.
    auto asChoice = [this] (int i) { return dynamic_cast<juce::AudioParameterChoice*> (parameters[(size_t) i]); };
    auto asFloat = [this] (int i) { return dynamic_cast<juce::AudioParameterFloat*> (parameters[(size_t) i]); };
    tapeFilterBypassParam = asChoice (0);
    tapeQualityParam = asFloat (1);
    tapeDistParam = asFloat (2);
    shortParam = asFloat (3);
    noiseParam = asFloat (4);
    wowSpeedParam = asFloat (5);
    desyncAmountParam = asFloat (6);
    desyncPhaseLowParam = asFloat (7);
    desyncPhaseMidParam = asFloat (8);
    desyncPhaseHighParam = asFloat (9);
    selfCareDirectionParam = asChoice (10);
    sanityParam = asFloat (11);
    decodeParam = asFloat (12);
    glitchEnableParam = asChoice (13);
    glitchLengthParam = asFloat (14);
    glitchResetProbParam = asFloat (15);
    glitchCenterParam = asFloat (16);
    glitchWidthParam = asFloat (17);

    // The preset reader fills existing slots and never resizes, so an index of 20 or more in a
    // description fails the load.
    presets.resize (20);
    loadBuiltInPresets();
}

SpooletAudioProcessor::~SpooletAudioProcessor() = default;

const juce::String SpooletAudioProcessor::getName() const { return "TORVEK"; }
void SpooletAudioProcessor::releaseResources() {}
double SpooletAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SpooletAudioProcessor::acceptsMidi() const { return false; }
bool SpooletAudioProcessor::producesMidi() const { return false; }
juce::AudioProcessorEditor* SpooletAudioProcessor::createEditor() { return new SpooletAudioProcessorEditor (*this); }
bool SpooletAudioProcessor::hasEditor() const { return true; }
int SpooletAudioProcessor::getNumPrograms() { return 1; }
int SpooletAudioProcessor::getCurrentProgram() { return 0; }
void SpooletAudioProcessor::setCurrentProgram (int) {}
const juce::String SpooletAudioProcessor::getProgramName (int) { return {}; }
void SpooletAudioProcessor::changeProgramName (int, const juce::String&) {}

bool SpooletAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only mono or stereo is accepted, and the input must match the output, so no channel is
    // processed without an input.
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void SpooletAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host that reports zero or a negative block size still gets buffers of one sample.
    const int maxBlock = juce::jmax (1, samplesPerBlock);
    preparedBlockSize = maxBlock;

    desync.prepare (sampleRate, maxBlock, readDesyncSettings (*this));
    tape.prepare (sampleRate, maxBlock);
    glitch.prepare (sampleRate, maxBlock);
    decodeShort.prepare (sampleRate, maxBlock);

    // Every piece is at most the prepared size, so the dry copy of a piece always fits.
    for (auto& dry : bypassDryBuffers)
        dry.assign ((size_t) maxBlock, 0.0f);

    for (auto& ramp : bypassRamps)
    {
        // Ten milliseconds of ramp: 480 samples at 48 kHz.
        ramp.SetTimeInSamples ((int) (0.01 * sampleRate));
        ramp.Reset();
    }
    // One dry delay per channel, built from the chain latency, so the dry signal lines up with the
    // processed one in the crossfade.
    bypassDryDelays = makeAlignmentDelays (2 * latencySamples, latencySamples);

    // Cleared so that the first block seen playing after preparation counts as a start and
    // restarts the wows.
    wasPlaying = false;
    setLatencySamples (latencySamples);
}

void SpooletAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A state of 1 sets the ramp target to 0, which passes only the processed signal.
    processBlockInternal (buffer, midi, 1);
}

void SpooletAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A state of 0 moves the ramp to 1, which passes only the delayed dry signal.
    processBlockInternal (buffer, midi, 0);
}

void SpooletAudioProcessor::serveResetRequest()
{
    for (int index : resetOrder)
    {
        auto& p = *parameters[(size_t) index];
        const auto& row = PARAMETER_SPECS[(size_t) index];
        if (row.choices != nullptr)
        {
            // The stored value is normalised, so it is mapped back and rounded to get the choice
            // index, and the write happens only when that index is not 0.
            if (juce::roundToInt (p.convertFrom0to1 (p.getValue())) != 0)
                writeNotifying (p, 0.0f);
        }
        else
        {
            const float present = static_cast<juce::AudioParameterFloat&> (p).get();
            // Written only on change, to avoid needless host messages; a NaN compares unequal and
            // so is always replaced.
            if (! (present == row.defaultValue))
                writeNotifying (p, row.defaultValue);
        }
    }
}

void SpooletAudioProcessor::serveRandomiseRequest()
{
    // Switches are skipped, so randomising never turns a stage on or off.
    for (size_t index = 0; index < PARAMETER_SPECS.size(); ++index)
    {
        if (PARAMETER_SPECS[index].choices != nullptr)
            continue;
        auto& p = static_cast<juce::AudioParameterFloat&> (*parameters[index]);
        const auto& range = p.getNormalisableRange();
        std::uniform_real_distribution<double> draw ((double) range.start, (double) range.end);
        const auto v = static_cast<float> (draw (randomiseEngine));
        // An unchanged value sends no host message.
        if (! (v == p.get()))
            writeNotifying (p, v);
    }
}

void SpooletAudioProcessor::processBlockInternal (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&, BypassState bypassState)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int nIn = getTotalNumInputChannels();
    const int nOut = getTotalNumOutputChannels();

    // The band maskers keep their latency only below their FFT size, and nothing may outgrow
    // the prepared buffers, so longer host blocks go through the chain in pieces. What happens
    // once per block (requests, parameter values, the ramps that step per block, transport and
    // tempo) still happens once per host block.
    const int pieceLimit = juce::jmin (preparedBlockSize, maxPieceSamples);
    // Before prepareToPlay the prepared size is 0, so the block is cleared and nothing reaches the
    // unsized stages.
    if (pieceLimit < 1)
    {
        buffer.clear();
        return;
    }

    // exchange reads and clears the flag in one step, so a request set from another thread is
    // served once, on the audio thread.
    if (resetRequested.exchange (false))
        serveResetRequest();
    if (randomiseRequested.exchange (false))
        serveRandomiseRequest();

    TapeStage::Settings tapeSettings;
    tapeSettings.noiseDb = noiseParam->get();
    tapeSettings.distortionDb = tapeDistParam->get();
    tapeSettings.quality = tapeQualityParam->get();
    tapeSettings.qualityEnableIndex = tapeFilterBypassParam->getIndex();

    const auto desyncSettings = readDesyncSettings (*this);

    // These calls run once per host block, before any piece, so the ramps that step per block
    // advance once however the block is cut.
    tape.beginBlock (tapeSettings);
    desync.beginBlock (desyncSettings);
    const bool glitchOn = glitchEnableParam->getIndex() != 0;
    decodeShort.beginBlock (decodeParam->get(), shortParam->get());

    double bpm = 0.0;
    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            // Only a stopped-to-playing change restarts the wows; staying in play does not.
            const bool isPlaying = position->getIsPlaying();
            if (isPlaying && ! wasPlaying)
                desync.restartWows();
            wasPlaying = isPlaying;
            // With no play head, no position or no tempo, bpm stays 0 for the tempo coefficient.
            bpm = position->getBpm().orFallback (0.0);
        }
    }

    if (nOut > 0)
    {
        const float c = DesyncStage::tempoCoefficient (getSampleRate(), bpm);
        for (int ch = 0; ch < juce::jmin (nOut, maxChannels); ++ch)
            desync.setTempoCoefficient (ch, c);
    }

    // Output channels with no input are cleared, so they carry silence and not leftover buffer
    // contents.
    for (int ch = nIn; ch < nOut; ++ch)
        buffer.clear (ch, 0, n);

    // Before anything keeps a sample, the dry path of the bypass included: one bad sample from
    // the host must not silence the chain for good.
    const int channels = juce::jmin (nIn, maxChannels, buffer.getNumChannels());
    for (int k = 0; k < channels; ++k)
        InputGuard::apply (buffer.getWritePointer (k), n);

    // A 5000-sample block with a limit of 2047 runs as pieces of 2047, 2047 and 906.
    for (int start = 0; start < n; start += pieceLimit)
        processPiece (buffer, start, juce::jmin (pieceLimit, n - start), channels, glitchOn, bypassState);
}

void SpooletAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int n, int channels, bool glitchOn, BypassState bypassState)
{
    // The desync crossovers and the tape filters run all channels as banks that read each kernel
    // once for every channel, so the chain goes stage by stage from the desync on. Each stage
    // keeps the channel order, no stage touches another's state, and the hiss engine serves the
    // tape stage alone, so every channel gets the samples it got channel by channel.
    std::array<float*, maxChannels> x {};
    // The noise source is set up for the whole piece before the per-channel loop, since only the
    // tape stage reads it.
    tape.beginPiece (whiteNoise, channels, n);

    for (int k = 0; k < channels; ++k)
    {
        x[(size_t) k] = buffer.getWritePointer (k, start);
        // The ramp target follows the call type: 1 (all dry) for the bypassed call, 0 otherwise.
        bypassRamps[(size_t) k].SetTarget (bypassState == 0 ? 1.0f : 0.0f);
        // The dry copy is taken before glitch and the later stages overwrite the samples in place.
        bypassDryDelays[(size_t) k]->Process (n, x[(size_t) k], bypassDryBuffers[(size_t) k].data());

        GlitchStage::Settings glitchSettings;
        glitchSettings.enabled = glitchOn;
        glitchSettings.lengthMs = glitchLengthParam->get();
        glitchSettings.resetProbability = glitchResetProbParam->get();
        glitchSettings.centerHz = glitchCenterParam->get();
        glitchSettings.widthHz = glitchWidthParam->get();
        // Glitch and decode/short run per channel in turn, before desync and tape see any channel.
        glitch.process (k, x[(size_t) k], n, glitchSettings);

        decodeShort.process (k, x[(size_t) k], n);
    }

    // Desync must run before tape, and both run across all channels after every channel has been
    // through the per-channel stages.
    desync.processChannels (x.data(), channels, n);
    tape.processChannels (x.data(), channels, n);

    for (int k = 0; k < channels; ++k)
    {
        float* out = x[(size_t) k];
        const float* dry = bypassDryBuffers[(size_t) k].data();
        auto& bypass = bypassRamps[(size_t) k];
        // b is the dry weight: at 1 the output is all dry, at 0 all processed; an empty piece
        // takes the per-sample path and steps nothing.
        if (bypass.current == bypass.target && n > 0)
        {
            // A settled ramp gives the same value every step: one vectorisable pass.
            bypass.snapNext = false;
            const float b = bypass.current;
            for (int i = 0; i < n; ++i)
                out[i] = (1.0f - b) * out[i] + b * dry[i];
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                // While moving, the ramp gives a new weight every sample, so the crossfade is
                // spread over its ten milliseconds.
                const float b = bypass.ProcessSingle();
                out[i] = (1.0f - b) * out[i] + b * dry[i];
            }
        }
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host owns the returned processor.
    return new SpooletAudioProcessor();
}
