#pragma once

#include <array>
#include <memory>
#include <vector>

#include "BasicDelay.h"

/** The glitch stage: captured one-shots replayed inside a frequency band, crossfaded in and
    out against the input delayed by the band maskers' latency. */
class GlitchStage
{
public:
    /** Latency of the band maskers, the same at every rate. */
    static constexpr int latency = 4096;

    /** The four glitch parameters plus the switch, read afresh for each channel. */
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

    /** Processes one channel's block in place. */
    void process (int channel, float* x, int n, const Settings& settings) noexcept;

private:
    std::array<std::shared_ptr<BasicDelay>, 2> glitchDryDelays;
};
