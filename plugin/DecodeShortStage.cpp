/*
 * Processes one channel at a time, in place, in two steps. First it copies the input to the dry
 * buffer, runs the rate and bit reducer, and crossfades against that copy along the decode ramp.
 * Then it copies the result again, runs the distortion, and mixes along the short ramp. prepare
 * must run first, to build the reducers, distortions and ramps for the sample rate and to size the
 * dry buffer. beginBlock then sets the targets and reducer settings once per block. The dry buffer
 * holds one channel's input at a time.
 */
#include "DecodeShortStage.h"
#include "WiderVectors.h"

#include "DryWetMix.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
    constexpr double decodeMixSeconds = 0.3;
    constexpr double shortMixSeconds = 0.1;
    constexpr float reducerDrive = 1.1f;
    // Below the bit-reduction range the quantiser has 2^31 levels, which leaves audio as it is.
    constexpr float fullBitDepth = 32.0f;

    /** A ramp at 0 whose first target is taken at once. */
    SmoothFloat silentRamp (double seconds, double sampleRate) noexcept
    {
        SmoothFloat ramp;
        // The ramp time is truncated to whole samples, so 0.3 s at 48 kHz gives 14400 samples.
        ramp.SetTimeInSamples ((int) (seconds * sampleRate));
        return ramp;
    }
}

void DecodeShortStage::prepare (double sampleRate, int blockSize)
{
    for (auto& ramp : shortMixRamps)
        ramp = silentRamp (shortMixSeconds, sampleRate);
    for (auto& ramp : decodeMixRamps)
        ramp = silentRamp (decodeMixSeconds, sampleRate);

    for (auto& reducer : bitSmooshers)
        reducer = std::make_shared<BitSmoosh> ((unsigned) sampleRate);

    for (auto& distortion : shortDistortions)
        distortion = std::make_shared<IMDistortion> (sampleRate);

    // The buffer keeps at least one element, so a block size of 0 or less still leaves it usable.
    stageDryBuffer.assign ((size_t) std::max (blockSize, 1), 0.0f);
}

float DecodeShortStage::bitDepthFor (float decode) noexcept
{
    if (decode < bitReductionStart)
        return fullBitDepth;
    // 12 bits where the range starts, 6 at its top.
    return (decode - bitReductionStart) / -30.0f * 6.0f + 12.0f;
}

void DecodeShortStage::beginBlock (float decode, float shortAmount) noexcept
{
    // Compared in float: Decode 0.25 lands exactly on the threshold and must count as in.
    const float d = decode / 100.0f;
    for (auto& ramp : decodeMixRamps)
        ramp.SetTarget (d < decodeThreshold ? 0.0f : 1.0f);

    for (auto& ramp : shortMixRamps)
        ramp.SetTarget (shortAmount / 100.0f);

    for (auto& reducer : bitSmooshers)
        reducer->SetRateReduction (d);

    const float bits = bitDepthFor (decode);
    for (auto& reducer : bitSmooshers)
        reducer->SetBitDepth (bits);

    for (auto& reducer : bitSmooshers)
        reducer->SetDrive (reducerDrive);
}

TALLOWMERE_WIDER_VECTORS
void DecodeShortStage::process (int channel, float* x, int n) noexcept
{
    // This is only checked in debug builds; a longer n would write past the dry buffer.
    jassert (n <= (int) stageDryBuffer.size());
    const auto k = (size_t) channel;
    float* dry = stageDryBuffer.data();

    std::copy (x, x + n, dry);
    bitSmooshers[k]->ProcessBlock (n, x);
    mixWithDry (decodeMixRamps[k], dry, x, n);

    // The second copy overwrites the first, so the short mix blends against the decode stage's
    // output.
    std::copy (x, x + n, dry);
    shortDistortions[k]->ProcessBlock (n, x);
    mixWithDry (shortMixRamps[k], dry, x, n);
}
