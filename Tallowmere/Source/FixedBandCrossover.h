#pragma once

#include "IPP/IPPWrapper.h"

#include <cstddef>
#include <memory>
#include <vector>

/**
    Splits a signal into K + 1 bands with linear-phase FIR filters designed from K crossover frequencies.

    Trade-off: the band masks are complementary half-cosine transitions on a log-frequency axis, so the
    bands sum back to the input delayed by (numTaps - 1) / 2 samples (511 for 1024 taps) with no phase
    smear, at the cost of that latency and of K full-length FIR filters per block, which share one
    transform of the input: the top band is the delayed input less the others, which is what its own
    kernel would give up to float rounding. All design work and allocation happens in the constructor.
*/
class FixedBandCrossover
{
public:
    /** Designs every band kernel for ascending crossover frequencies in Hz; numTaps must be a power of two.
        An empty list gives one band that only delays the input. */
    FixedBandCrossover (std::vector<float> crossoverFrequencies, int blockSize, unsigned sampleRate, int numTaps);

    /** Filters n <= blockSize samples of in into outputs[b] for every band b, lowest band first;
        in may be the top band's output. */
    void Process (unsigned n, const float* in, float* const* outputs) noexcept;

    /** Filters n <= blockSize samples of in into outputs[b].data() for every band b; outputs holds one buffer per band. */
    void Process (unsigned n, const float* in, std::vector<std::vector<float>>& outputs) noexcept;

    /** Splits n <= blockSize samples of several channels at once, ins[c] into outputs[c][b] for every
        band b, lowest band first; ins[c] may be channel c's top band output. The crossovers must be
        of one design (frequencies, block size, rate and taps), as the channels of one stage are:
        their band filters run as one bank that reads each kernel once for every channel, so
        crossovers split this way must always be split together, never through Process. */
    static void ProcessChannels (FixedBandCrossover* const* crossovers, unsigned channels, unsigned n,
                                 const float* const* ins, float* const* const* outputs) noexcept;

    /** Returns the number of bands: the number of crossover frequencies plus one. */
    size_t GetNumBands() const noexcept { return filters.size(); }

    /** Writes the zero-phase mask of one band over the numTaps / 2 + 1 bins of a numTaps-point FFT. */
    static void ComputeBandMask (const std::vector<float>& crossoverFrequencies,
                                 float sampleRate,
                                 unsigned numTaps,
                                 float transitionFactor,
                                 size_t band,
                                 float* mask);

private:
    float sampleRate;
    unsigned numTaps;
    float kaiserBeta = 10.0f;
    /** Fraction of the distance from an edge to its nearer band centre that each half-transition spans. */
    float transitionFactor = 0.1f;
    std::vector<float> magnitudes;
    std::vector<float> kernel;
    std::vector<std::shared_ptr<IPP::FIRFilter>> filters;
    /** Whether the top band is formed as the delayed input less the others (the kernels are
        valid and sum to a delayed impulse); otherwise it runs its own filter. */
    bool topBandByDifference = false;
    /** Group delay of every kernel, numTaps / 2 - 1. */
    unsigned centreTap = 0;
    /** The delayed input: from lineStart, the last centreTap input samples, then room for a
        chunk of up to lineChunk samples and some slack. */
    std::vector<float> inputLine;
    unsigned lineStart = 0;
    unsigned lineChunk = 1;
    /** The band pointers of the vector overload of Process. */
    std::vector<float*> outputPointers;
    /** The filters, and the band outputs of the piece in hand, as the shared run takes them. */
    std::vector<IPP::FIRFilter*> filterPointers;
    std::vector<float*> bandOutputs;
    /** A zeroed block of blockSize samples; Process does not use it. */
    std::vector<float> scratch;

    /** Band filters one bank may hold; the channels beyond it go to further banks. */
    static constexpr unsigned bankFilters = 32;

    /** Splits channels whose top band is formed by difference, at most what one bank holds. */
    static void splitBank (FixedBandCrossover* const* crossovers, unsigned channels, unsigned n,
                           const float* const* ins, float* const* const* outputs) noexcept;

    /** Appends m samples of x to the delayed input and returns where the line now starts. */
    const float* takeInput (const float* x, unsigned m) noexcept;

    /** Writes the top band of the m samples from done on as the delayed input less the other
        bands, then moves the line on past them. */
    void formTopBand (const float* line, float* const* outputs, unsigned done, unsigned m) noexcept;
};
