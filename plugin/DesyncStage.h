#pragma once

#include <array>
#include <memory>

#include "BasicDelay.h"

/** The desync stage: three linear-phase bands, each frequency-shifted by the self-care
    controls and delayed by its own wow, summed back together. */
class DesyncStage
{
public:
    /** Group delay of the crossover. */
    static constexpr int latency = 511;

    /** The block's desync values. */
    struct Settings
    {
        float rateHz = 0.2f;
        float deltaMs = 15.26f;
        std::array<float, 3> phaseDegrees { 0.0f, 0.0f, 0.0f };
        float selfCare = 100.0f;
        int selfCareStyle = 0;
    };

    /** Builds crossovers, shifters, wow delays and ramps. */
    void prepare (double sampleRate, int blockSize);

    /** Takes the block's settings (phase ramps step once here). */
    void beginBlock (const Settings& settings) noexcept;

    /** A transport start: every wow delay restarts at its phase offset. */
    void restartWows() noexcept;

    /** Gives a channel's self-care shift ramps the tempo coefficient and the style's targets. */
    void setTempoCoefficient (int channel, float coefficient) noexcept;

    /** Processes one channel's block in place. */
    void process (int channel, float* x, int n) noexcept;

private:
    std::array<std::shared_ptr<BasicDelay>, 2> stubDelays;
};
