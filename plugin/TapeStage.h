#pragma once

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "BasicDelay.h"
#include "SmoothFloat.h"

namespace IPP
{
class FIRFilter;
}
class ShapedNoiseStreams;
class WhiteNoise;

/** The tape stage: arctangent saturation with shaped hiss, the tape-response filter chosen
    by the quality control, and the quality switch's crossfade against the saturated signal
    delayed by the filter's group delay.

    Trade-off: the response morphs between the worn and the good tape in 500 steps, so a
    Quality move costs at most one blend of two stored kernel spectra per block and filter
    instead of a design, at the price of a response that only changes at block boundaries
    (and of the 2 MB table of the 500 kernels, kept for inspection).
*/
class TapeStage
{
public:
    /** Taps of every kernel: the tape filter and the noise shaping. */
    static constexpr unsigned kernelLength = 1024;
    /** Group delay of the linear-phase tape filter. */
    static constexpr int latency = (int) (kernelLength - 1) / 2;
    /** Steps of the morph from the worn (entry 0) toward the good tape response. */
    static constexpr unsigned numKernels = 500;
    /** -5 dB after the arctangent: a hard drive saturates toward +-0.883, under full scale. */
    static constexpr float saturationGain = 0.56234133f;

    /** The block's tape values, as the parameters give them. */
    struct Settings
    {
        float noiseDb = -38.0f;
        float distortionDb = 4.53f;
        float quality = 75.0f;
        /** Quality Enable: 0 = "On" (filtered), anything else = "Off". */
        int qualityEnableIndex = 0;
    };

    /** Designs the kernel table for the rate and builds filters, noise buffers and ramps. */
    void prepare (double sampleRate, int blockSize);

    /** Takes the block's settings: noise gains, drive and the tape kernel. */
    void beginBlock (const Settings& settings) noexcept;

    /** Sets the quality target of channels 0 .. channels - 1 and draws and shapes the noise
        of n samples: the stream shared by the channels, then each channel's own, n draws each. */
    void beginPiece (WhiteNoise& noise, int channels, int n) noexcept;

    /** Saturates, filters and crossfades channels 0 .. channels - 1 in place, x[k] being
        channel k; their tape filters run as one bank, which reads the kernel once for all. */
    void processChannels (float* const* x, int channels, int n) noexcept;

    /** The table entry a Quality value (0 .. 100) selects; truncates, so only 100 reaches the last. */
    static unsigned kernelIndexForQuality (float quality) noexcept;

    /** The morph table of the last preparation. */
    const std::vector<std::vector<float>>& getKernelTable() const noexcept { return tapeFirTable; }

private:
    /** The quality switch's target for the block: 1 while filtered. */
    float qualityTarget() const noexcept { return qualityEnableIndex == 0 ? 1.0f : 0.0f; }

    /** Drives, saturates and adds the hiss to a channel in place, keeping its dry copy. */
    void saturate (size_t channel, float* x, int n) noexcept;

    /** Crossfades a channel's filtered block against its dry copy. */
    void mixFiltered (size_t channel, float* x, int n) noexcept;

    std::vector<std::vector<float>> tapeFirTable;
    std::array<std::shared_ptr<IPP::FIRFilter>, 2> tapeFilters;
    /** The table entry each tape filter holds, so an unchanged choice costs no load. */
    std::array<unsigned, 2> loadedKernels {};
    /** The shared hiss stream, then each channel's. */
    std::shared_ptr<ShapedNoiseStreams> noiseStreams;

    std::vector<float> blockNoise;
    /** Each channel's noise and dry copy, kept until every channel has been filtered. */
    std::array<std::vector<float>, 2> channelNoises;
    std::array<std::vector<float>, 2> tapeDryBuffers;
    std::vector<float> saturationBuffer;
    std::array<SmoothFloat, 2> qualityEnableRamps;
    std::array<std::shared_ptr<BasicDelay>, 2> tapeDryDelays;

    int preparedBlockSize = 0;
    float noiseA = 0.0f;
    float noiseB = 0.0f;
    float drive = 1.0f;
    /** The levels in dB the gains above were last formed from; NaN before the first block. */
    float gainsNoiseDb = std::numeric_limits<float>::quiet_NaN();
    float gainsDistortionDb = std::numeric_limits<float>::quiet_NaN();
    int qualityEnableIndex = 0;
};
