#include "GlitchStage.h"
#include "WiderVectors.h"

#include "DryWetMix.h"
#include "StageDelay.h"

namespace
{
    constexpr double crossfadeSeconds = 0.01;
    constexpr double fadeSeconds = 0.003;
}

void GlitchStage::prepare (double rate, int blockSize)
{
    sampleRate = rate;

    for (auto& ramp : glitchMixRamps)
    {
        ramp.target = 0.0f;
        ramp.current = 0.0f;
        ramp.snapNext = true;
        ramp.SetTimeInSamples ((int) (crossfadeSeconds * rate));
    }

    // A third of a second holds the longest glitch (300 ms) at every rate.
    const int shotSize = (int) (rate / 3.0);
    for (size_t k = 0; k < glitchShots.size(); ++k)
    {
        auto shot = std::make_shared<SmoothOneShot> (shotSize, playerSeeds[k]);
        shot->loop = true;
        shot->keepSpeedOnLoop = true;
        shot->fadeLength = (int) (rate * fadeSeconds);
        shot->fadeEnabled = true;
        glitchShots[k] = std::move (shot);
    }

    glitchShotBuffer.assign ((size_t) blockSize, 0.0f);

    const auto integerRate = (unsigned) rate;
    for (auto& masker : glitchBandMaskers)
        masker = std::make_shared<PVOC::Glitch> (integerRate, 0u);
    for (auto& masker : glitchRestMaskers)
        masker = std::make_shared<PVOC::Glitch> (integerRate, 0u);

    glitchWasEnabled = { false, false };
    glitchDryBuffer.assign ((size_t) blockSize, 0.0f);
    glitchDryDelays = makeAlignmentDelays (2 * latency, latency);
}

TALLOWMERE_WIDER_VECTORS
void GlitchStage::process (int channel, float* x, int n, const Settings& settings) noexcept
{
    const auto k = (size_t) channel;
    auto& shot = *glitchShots[k];
    auto& mix = glitchMixRamps[k];

    // The length goes to the next capture and, through the playback speed, to the segment
    // already playing: a new length is heard as a pitch change, not a cut.
    const auto lengthSamples = (float) ((double) (settings.lengthMs / 1000.0f) * sampleRate);
    shot.captureLength = (int) lengthSamples;
    shot.AppendToInternalFill (n, x);
    shot.SetLength (lengthSamples);
    shot.SetRetriggerProbability ((double) settings.resetProbability / 100.0);

    // The capture on the rising edge includes this block, so the segment ends with the
    // newest input.
    if (settings.enabled && ! glitchWasEnabled[k])
    {
        mix.SetTarget (1.0f);
        shot.SetupOneShotFromInternalFill();
    }
    else if (! settings.enabled)
    {
        mix.SetTarget (0.0f);
    }

    float* dry = glitchDryBuffer.data();
    float* glitched = glitchShotBuffer.data();

    glitchDryDelays[k]->Process (n, x, dry);

    shot.ProcessBlock (n, glitched);

    // The band masker keeps the replay's in-band content, the rest masker the input's
    // out-of-band content; run as a pair they sum the two in one inverse transform per frame.
    glitchBandMaskers[k]->SetBand (settings.centerHz, settings.widthHz);
    glitchRestMaskers[k]->SetBand (settings.centerHz, settings.widthHz);
    PVOC::Glitch::ProcessSum ((unsigned) n, *glitchBandMaskers[k], glitched, *glitchRestMaskers[k], x);

    mixWithDry (mix, dry, glitched, x, n);

    glitchWasEnabled[k] = settings.enabled;
}
