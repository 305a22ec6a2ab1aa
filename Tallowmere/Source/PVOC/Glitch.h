#pragma once

#include "CircularBuffer.h"
#include "IPP/IPPWrapper.h"

#include <vector>

namespace PVOC
{
/** Short-time Fourier band masker: keeps one frequency band of a stream, or everything but it.

    Frames of 2048 samples, Hann-windowed on the way in and out, hop 512, are masked bin by bin
    with a 0/1 mask and overlap-added back. The trade-off: brick-wall band edges and a fixed
    latency of 4096 samples, and the overlap-add is not renormalised, so where the mask passes
    everything the output is the input delayed by 4096 samples times about 1.4992.
*/
class Glitch
{
public:
    /** Frame and FFT length. */
    static constexpr unsigned fftSize = 2048;
    /** Delay from input to output, in samples, whatever the block sizes. */
    static constexpr unsigned latency = 4096;

    /** Builds a masker for sampleRate with an empty band (nothing passes mask 0); the second argument is ignored. */
    Glitch (unsigned sampleRate, unsigned);
    ~Glitch();

    Glitch (const Glitch&) = delete;
    Glitch& operator= (const Glitch&) = delete;

    /** Rebuilds both masks for the band centre +/- width / 2 (Hz, both edges inclusive); the
        band of the previous call costs nothing. */
    void SetBand (float centre, float width) noexcept;

    /** Replaces n samples of data with the masked output: the band when maskSelect is false,
        everything outside it when true. */
    void Process (unsigned n, float* data, bool maskSelect) noexcept;

    /** Two maskers at once: bandData becomes band's Process (n, bandData, false) plus rest's
        Process (n, restData, true), up to rounding. Each masker takes its own stream into its
        own input; the two masked spectra of a frame are summed before a single inverse FFT
        and overlap-added in band's output, so a frame costs three FFTs instead of four, and
        two when both maskers are set to the same band, whose masks then add up to 1. Once
        paired this way, the two maskers must stay paired (rest's output is left unused). */
    static void ProcessSum (unsigned n, Glitch& band, float* bandData, Glitch& rest, const float* restData) noexcept;

    /** The mask applied for maskSelect, one value per bin from 0 Hz to Nyquist. */
    const float* GetMask (bool maskSelect) const noexcept { return maskSelect ? restMask.data() : bandMask.data(); }

    /** Number of bins in each mask (fftSize / 2 + 1). */
    static constexpr unsigned numBins = fftSize / 2 + 1;

private:
    void ProcessBlock (unsigned n, float* data, const float* mask) noexcept;
    void ProcessFrame (const float* mask) noexcept;
    static void ProcessSumBlock (unsigned n, Glitch& band, float* bandData, Glitch& rest, const float* restData) noexcept;
    /** One frame of ProcessSum for maskers built for the same band, whose masks add up to 1. */
    static void SumComplementaryFrame (Glitch& band, Glitch& rest) noexcept;
    /** Reads the next frame from the input ring, windows it and transforms it into spectrum. */
    void AnalyseFrame() noexcept;

    static constexpr int fftOrder = 11;
    static constexpr unsigned hop = fftSize / 4;

    unsigned sampleRate;
    FFTSpec_R_32f* fftSpec = nullptr;
    unsigned char* fftWork = nullptr;

    CircularBuffer<float> input { 4 * fftSize };
    CircularBuffer<float> output { latency };

    std::vector<float> frame;
    std::vector<float> window;
    std::vector<float> spectrum;
    std::vector<float> bandMask;
    std::vector<float> restMask;
    std::vector<float> logFrequencies;
    float bandCentre = 0.0f; // the band the masks were last built for
    float bandWidth = 0.0f;
    bool masksBuilt = false;
};
} // namespace PVOC
