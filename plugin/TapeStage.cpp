#include "TapeStage.h"
#include "WiderVectors.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "Arctangent.h"
#include "DryWetMix.h"
#include "FIRDesign.h"
#include "IPP/IPPWrapper.h"
#include "Noise.h"
#include "ShapedNoiseStreams.h"
#include "ResponseTables.h"
#include "StageDelay.h"

namespace
{
constexpr float wornPeakDb = 6.0f;
constexpr float goodPeakDb = 2.0f;
constexpr float noisePeakDb = 0.0f;
constexpr double qualitySwitchSeconds = 0.33;

// The alignment line only has to hold the group delay; an even length one short of the
// kernel is enough for it.
constexpr unsigned dryLineLength = (TapeStage::kernelLength - 1) & ~1u;
static_assert (TapeStage::latency < (int) dryLineLength, "the dry line must hold the filter's delay");

float dbToGain (double dB) noexcept
{
    return (float) std::pow (10.0, dB * 0.05);
}
} // namespace

void TapeStage::prepare (double sampleRate, int blockSize)
{
    preparedBlockSize = std::max (blockSize, 1);
    const auto n = (size_t) preparedBlockSize;
    blockNoise.assign (n, 0.0f);
    for (auto* scratch : { &channelNoises, &tapeDryBuffers })
        for (auto& buffer : *scratch)
            buffer.assign (n, 0.0f);
    saturationBuffer.assign (n, 0.0f);

    for (auto& ramp : qualityEnableRamps)
    {
        ramp = SmoothFloat {};
        ramp.SetTimeInSamples ((int) (qualitySwitchSeconds * sampleRate));
    }

    // The response points are in Hz, so every rate gets its own designs.
    const auto rate = (unsigned) sampleRate;
    const auto worn = CreateFIRTapsFromFreqResponsePoints (kernelLength, rate, TAPE_RESP, wornPeakDb);
    const auto good = CreateFIRTapsFromFreqResponsePoints (kernelLength, rate, HIGH_END_TAPE_RESP, goodPeakDb);

    tapeFirTable.resize (numKernels);
    for (unsigned j = 0; j < numKernels; ++j)
    {
        const float w = (float) j / (float) numKernels;
        auto& entry = tapeFirTable[j];
        entry.resize (worn.size());
        for (size_t i = 0; i < worn.size(); ++i)
            entry[i] = worn[i] * (1.0f - w) + good[i] * w;
    }

    // The filters morph between the two designs themselves, so a Quality move blends two
    // stored kernel spectra instead of transforming a table entry; their taps are the
    // table's entries (the same float expression), the spectra equal up to rounding.
    for (size_t k = 0; k < tapeFilters.size(); ++k)
    {
        tapeFilters[k] = std::make_shared<IPP::FIRFilter> ((unsigned) preparedBlockSize, (unsigned) worn.size());
        tapeFilters[k]->SetMorphKernels ((unsigned) worn.size(), worn.data(), good.data());
        loadedKernels[k] = 0;
    }

    const auto noiseKernel = CreateFIRTapsFromFreqResponsePoints (kernelLength, rate, NOISE_RESP, noisePeakDb);
    noiseStreams = std::make_shared<ShapedNoiseStreams> (1 + (unsigned) channelNoises.size(), (unsigned) preparedBlockSize, noiseKernel);

    tapeDryDelays = makeAlignmentDelays (dryLineLength, latency);
}

unsigned TapeStage::kernelIndexForQuality (float quality) noexcept
{
    const float last = (float) (numKernels - 1);
    const float position = (quality / 100.0f) * last;
    if (! (position > 0.0f)) // also NaN
        return 0;
    if (position >= last)
        return numKernels - 1;
    return (unsigned) position;
}

void TapeStage::beginBlock (const Settings& settings) noexcept
{
    // The levels seldom move, and a power per gain is a fair share of a short block's set-up.
    if (settings.noiseDb != gainsNoiseDb)
    {
        gainsNoiseDb = settings.noiseDb;
        noiseA = dbToGain ((double) settings.noiseDb);
        noiseB = dbToGain ((double) (settings.noiseDb - 6.0f));
    }
    if (settings.distortionDb != gainsDistortionDb)
    {
        gainsDistortionDb = settings.distortionDb;
        drive = dbToGain ((double) (settings.distortionDb + 6.0f));
    }
    qualityEnableIndex = settings.qualityEnableIndex;

    // Loading the taps a filter already holds would change nothing, so only a new choice
    // pays for the blend; the channels' filters hold the same kernels, so one blend serves
    // both. Entry j of the table is the morph at j / numKernels.
    const unsigned index = kernelIndexForQuality (settings.quality);
    std::array<IPP::FIRFilter*, std::tuple_size<decltype (tapeFilters)>::value> moving {};
    unsigned count = 0;
    for (size_t k = 0; k < tapeFilters.size(); ++k)
    {
        if (loadedKernels[k] == index)
            continue;
        moving[count++] = tapeFilters[k].get();
        loadedKernels[k] = index;
    }
    IPP::FIRFilter::SetMorphShared (moving.data(), count, (float) index / (float) numKernels);
}

void TapeStage::beginPiece (WhiteNoise& noise, int channels, int n) noexcept
{
    jassert (n <= preparedBlockSize && channels <= (int) channelNoises.size());
    std::array<float*, 1 + std::tuple_size<decltype (channelNoises)>::value> streams { blockNoise.data() };
    for (size_t k = 0; k < (size_t) channels; ++k)
    {
        qualityEnableRamps[k].SetTarget (qualityTarget());
        streams[k + 1] = channelNoises[k].data();
    }
    noiseStreams->Next (noise, (unsigned) channels + 1, (unsigned) n, streams.data());
}

void TapeStage::processChannels (float* const* x, int channels, int n) noexcept
{
    jassert (n <= preparedBlockSize && channels <= (int) tapeFilters.size());
    std::array<IPP::FIRFilter*, std::tuple_size<decltype (tapeFilters)>::value> filters {};
    for (size_t k = 0; k < (size_t) channels; ++k)
    {
        saturate (k, x[k], n);
        filters[k] = tapeFilters[k].get();
    }
    IPP::FIRFilter::ProcessBank (filters.data(), (unsigned) channels, 1, (unsigned) n, x, x);
    for (size_t k = 0; k < (size_t) channels; ++k)
        mixFiltered (k, x[k], n);
}

TALLOWMERE_WIDER_VECTORS
void TapeStage::saturate (size_t k, float* x, int n) noexcept
{
    // Part of the hiss is multiplied by the driven signal, so it breathes with the programme.
    const float* own = channelNoises[k].data();
    float* saturated = saturationBuffer.data();
    for (int i = 0; i < n; ++i)
        x[i] *= drive;
    Arctangent (n, x, saturated);
    for (int i = 0; i < n; ++i)
        x[i] = blockNoise[(size_t) i] * noiseA + (x[i] * own[i]) * noiseB + saturated[i] * saturationGain;

    tapeDryDelays[k]->Process (n, x, tapeDryBuffers[k].data());
}

TALLOWMERE_WIDER_VECTORS
void TapeStage::mixFiltered (size_t k, float* x, int n) noexcept
{
    mixWithDry (qualityEnableRamps[k], tapeDryBuffers[k].data(), x, n);
}
