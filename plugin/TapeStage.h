#pragma once

#include <array>
#include <memory>

#include "BasicDelay.h"

class WhiteNoise;

/** The tape stage: arctangent saturation with shaped hiss, the tape-response filter chosen
    by the quality control, and the quality switch's crossfade against the saturated signal
    delayed by the filter's group delay. */
class TapeStage
{
public:
    /** Group delay of the 1024-tap linear-phase tape filter. */
    static constexpr int latency = 511;

    /** The block's tape values. */
    struct Settings
    {
        float noiseDb = -38.0f;
        float distortionDb = 4.53f;
        float quality = 75.0f;
        int qualityEnableIndex = 0;
    };

    /** Builds the kernel table, filters, noise buffers and ramps. */
    void prepare (double sampleRate, int blockSize);

    /** Takes the block's settings (noise gains, drive, kernel choice). */
    void beginBlock (const Settings& settings) noexcept;

    /** Draws and shapes the noise shared by both channels for n samples. */
    void drawBlockNoise (WhiteNoise& noise, int n) noexcept;

    /** Sets the channel's quality target and draws its own noise for n samples. */
    void beginChannel (int channel, WhiteNoise& noise, int n) noexcept;

    /** Processes one channel's block in place. */
    void process (int channel, float* x, int n) noexcept;

private:
    std::array<std::shared_ptr<BasicDelay>, 2> tapeDryDelays;
};
