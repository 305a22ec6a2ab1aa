#pragma once

#include <array>
#include <memory>
#include <vector>

#include "BasicDelay.h"
#include "PVOC/Glitch.h"
#include "SmoothFloat.h"
#include "SmoothOneShot.h"

/** The glitch stage: captured one-shots replayed inside a frequency band, crossfaded in and
    out against the input delayed by the band maskers' latency.

    Each channel records into its one-shot player all the time; the rising edge of the
    switch captures the newest stretch, which then loops (and is recaptured at random at its
    ends). One masker keeps the replay's in-band content, a second keeps the live input's
    out-of-band content, and their sum is the glitched signal (the pair shares one inverse
    transform per frame). Player and maskers run in every block whether the glitch is heard
    or not, so switching costs nothing but the crossfade and never shifts the timing. The
    trade-off: two STFT analyses per channel all the time, and the maskers' overlap-add is
    not renormalised, so while the glitch is in the level rises by about 1.4992.
*/
class GlitchStage
{
public:
    /** Latency of the band maskers, the same at every rate. */
    static constexpr int latency = (int) PVOC::Glitch::latency;

    /** Retrigger seeds of the two channels' players; fixed so that a preparation replays the same decisions. */
    static constexpr int playerSeeds[2] { 420, 69 };

    /** The switch (read once per block) and the four glitch values (read for each channel). */
    struct Settings
    {
        bool enabled = false;
        float lengthMs = 185.0f;
        float resetProbability = 10.0f;
        float centerHz = 1200.0f;
        float widthHz = 3000.0f;
    };

    /** Builds players, maskers, buffers and ramps for a rate and maximum block size. */
    void prepare (double sampleRate, int blockSize);

    /** Processes one channel's block in place; n must not exceed the prepared block size. */
    void process (int channel, float* x, int n, const Settings& settings) noexcept;

private:
    double sampleRate = 44100.0;

    std::array<std::shared_ptr<SmoothOneShot>, 2> glitchShots;
    std::array<std::shared_ptr<PVOC::Glitch>, 2> glitchBandMaskers;
    std::array<std::shared_ptr<PVOC::Glitch>, 2> glitchRestMaskers;
    /** The one-shot output, then the glitched signal of the channel in hand. */
    std::vector<float> glitchShotBuffer;
    std::vector<float> glitchDryBuffer;
    std::array<SmoothFloat, 2> glitchMixRamps;
    std::array<bool, 2> glitchWasEnabled { false, false };
    std::array<std::shared_ptr<BasicDelay>, 2> glitchDryDelays;
};
