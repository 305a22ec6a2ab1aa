#pragma once

// Thin layer over the vector and transform primitives the toolkit uses. Everything
// outside this file sees plain float arrays; the FFT is FFTW (single precision)
// behind an opaque handle, the filters are our own code.
//
// Real-time rule for every function and class here: constructors, FFT::Init and
// FFT::Destroy may allocate (and plan FFTs under a process-wide lock); the vector
// functions, FFT::Forward/Inverse and every Process/SetTaps never allocate or lock.

#include <cstddef>
#include <memory>
#include <vector>

namespace IPP
{

//==============================================================================
// Vector functions. The count comes first and counts floats (complex values for
// the complex functions; a complex array is interleaved re, im, re, im ...).

/** dst[i] = 0. */
void Zero (int n, float* dst) noexcept;
/** dst[i] = src[i]; the arrays must not overlap. */
void Copy (int n, const float* src, float* dst) noexcept;
/** dst[i] = src[i]; the arrays may overlap. */
void Move (int n, const float* src, float* dst) noexcept;
/** srcDst[i] += src[i]. */
void AddInPlace (int n, const float* src, float* srcDst) noexcept;
/** srcDst[i] *= src[i]. */
void MulInPlace (int n, const float* src, float* srcDst) noexcept;
/** Magnitude and phase (radians, -pi..pi) of n interleaved complex values. */
void RectToPolar (int n, const float* complexIn, float* magnitude, float* phase) noexcept;
/** n interleaved complex values from magnitude and phase (radians). */
void PolarToRect (int n, const float* magnitude, const float* phase, float* complexOut) noexcept;
/** dst[i] = a[i] * b[i]. */
void Mul (int n, const float* a, const float* b, float* dst) noexcept;
/** dst = a * b for n interleaved complex values. */
void MulComplex (int n, const float* a, const float* b, float* dst) noexcept;
/** srcDst = srcDst * src for n interleaved complex values. */
void MulComplexInPlace (int n, const float* src, float* srcDst) noexcept;
/** dst[i] = src[i] * c. */
void MulConstant (int n, const float* src, float c, float* dst) noexcept;
/** data[i] *= c. */
void MulConstantInPlace (int n, float* data, float c) noexcept;
/** dst[i] = b[i] - a[i]: the SECOND operand minus the first. */
void Sub (int n, const float* a, const float* b, float* dst) noexcept;
/** Sum of n floats (partial sums in float: fast, not compensated). */
float Sum (int n, const float* src) noexcept;
/** data[i] = data[i] * data[i]. */
void Squares (int n, float* data) noexcept;

//==============================================================================
// Real FFT of N = 2^order points.
//
// Spectrum layout ("CCS"): N/2 + 1 interleaved complex values from 0 Hz to Nyquist,
// N + 2 floats in all; the imaginary parts of the first and last values are 0.
// Forward is not scaled, Inverse is scaled by 1/N, so Inverse(Forward(x)) == x.

/** Opaque real-FFT set-up made by FFT::Init. */
struct FFTSpec_R_32f;

namespace FFT
{
    using IPP::FFTSpec_R_32f;

    /** Prepares a real FFT of 2^order points (order 1..24) and its scratch; sets *plan and *work. */
    void Init (FFTSpec_R_32f** plan, int order, unsigned char** work);
    /** Frees the scratch, then the set-up (either may be null). */
    void Destroy (FFTSpec_R_32f* plan, unsigned char* work);
    /** N real samples to the CCS spectrum (N + 2 floats), unscaled. src and dst may alias. */
    void Forward (const float* src, float* dst, FFTSpec_R_32f* plan, unsigned char* work) noexcept;
    /** CCS spectrum (N + 2 floats, src untouched) to N real samples, scaled by 1/N. src and dst may alias. */
    void Inverse (const float* src, float* dst, FFTSpec_R_32f* plan, unsigned char* work) noexcept;
} // namespace FFT

//==============================================================================
/** Block FIR filter with zero latency over one continuous stream.

    Successive Process calls filter one stream whatever their block sizes; SetTaps
    may be called at any time and the new taps act on the existing history.

    Trade-off: uniformly partitioned FFT convolution (frequency-domain delay line) with
    partitions no longer than maxBlock. Whole partitions handed over at once cost two
    small FFTs and one spectral product per partition; pieces of partitions (blocks
    shorter than a partition or off its grid) run the first partition in direct form at
    its per-sample cost instead. Results equal the direct form up to single-precision
    rounding.
*/
class FIRFilter
{
public:
    /** Sizes and allocates everything; the filter outputs silence until SetTaps.
        maxBlock is the caller's usual block (it sets the partition size); any block size is handled. */
    FIRFilter (unsigned maxBlock, unsigned maxTaps);
    ~FIRFilter();

    FIRFilter (const FIRFilter&) = delete;
    FIRFilter& operator= (const FIRFilter&) = delete;

    /** Uses the first count (<= maxTaps) values of taps from now on; keeps the history.
        Cheap when the taps are unchanged; re-transforms only the partitions that changed. */
    void SetTaps (unsigned count, const float* taps) noexcept;

    /** Stores two kernels of count (<= maxTaps) taps to morph between and takes the first
        (SetMorph (0)). Allocates: call it while preparing, not from the audio thread. */
    void SetMorphKernels (unsigned count, const float* a, const float* b);

    /** Uses the taps a[i] * (1 - w) + b[i] * w of the morph kernels from now on (as SetTaps
        would with those values); keeps the history. Blends the kernels' stored spectra instead
        of transforming the new taps, so a move costs a small fraction of a SetTaps with new taps.
        Does nothing before SetMorphKernels. */
    void SetMorph (float w) noexcept;

    /** SetMorph (w) on count filters at once. Filters built with the same maxBlock and maxTaps
        and given the same morph kernels share the blend of filters[0]: the others read its
        spectra until their own next SetTaps or SetMorph or its next change of taps, so it must
        outlive that. The others' shares cost about a tenth of a blend each. */
    static void SetMorphShared (FIRFilter* const* filters, unsigned count, float w) noexcept;

    /** Filters n (<= maxBlock) samples; in and out may be the same array. */
    void Process (unsigned n, const float* in, float* out) noexcept;

    /** Filters n samples of one input through count filters at once, filter k into outs[k]
        (any of which may be in): filters[0] keeps the input and transforms it once for all of
        them. Filters that are always run together this way and built with the same maxBlock
        and maxTaps share it; the others keep no input of their own meanwhile, so they must
        not be run alone. Filters built otherwise are each run on their own. */
    static void ProcessShared (FIRFilter* const* filters, unsigned count, unsigned n, const float* in, float* const* outs) noexcept;

    /** Filters streams inputs through one bank of kernels filters each: filters[s * kernels + j]
        takes ins[s] into outs[s * kernels + j] (which may be ins[s]), and each stream's kernels
        share its input as ProcessShared does. Stream 0's filters lend their spectra to every
        stream, which reads each kernel once per frame for all streams: every stream's filter j
        must hold the same taps (channels of one design do), and a bank must always be run
        together this way. */
    static void ProcessBank (FIRFilter* const* filters, unsigned streams, unsigned kernels, unsigned n,
                             const float* const* ins, float* const* outs) noexcept;

    /** Forgets the input so far (the filter continues as after silence); keeps the taps. */
    void Reset() noexcept;

    /** Number of taps in use (the last SetTaps count, limited to maxTaps). */
    unsigned GetTapCount() const noexcept { return tapCount; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    unsigned tapCount = 0;
};

//==============================================================================
/** Streaming polyphase resampler (Kaiser-windowed sinc, alpha 9, roll-off 0.95).

    Trade-off: one table of `steps` phases per input sample with linear
    interpolation between phases, evaluated directly per output sample; no latency
    compensation (the output lags by `history` input samples).
*/
class Resample
{
public:
    /** Presets: filter window in input samples and phases per input sample. */
    enum class Quality
    {
        Normal = 0, // window 24, 64 steps
        Fast = 1,   // window 16, 16 steps
        High = 2    // window 64, 80 steps
    };

    /** Designs the filter and allocates the buffers for blocks of up to maxBlock input samples. */
    Resample (Quality quality, int inputRate, int outputRate, int maxBlock);
    ~Resample();

    Resample (const Resample&) = delete;
    Resample& operator= (const Resample&) = delete;

    /** Consumes n (<= maxBlock) input samples, writes the output samples that became
        available to out and returns their count (at most about n * factor + 2). */
    int Process (unsigned n, const float* in, float* out) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

//==============================================================================
/** Fixed Chebyshev type I low-pass (0.5 dB ripple) of a given order.

    Trade-off: bilinear transform of the analogue prototype as cascaded second-order
    sections in double precision; stable and accurate, at a few more operations per
    sample than one direct form. The cutoff is the passband edge (-0.5 dB).
*/
class FixedLowPassFilter
{
public:
    /** Designs the filter; with order 0 or a cutoff outside (0, sampleRate / 2) it passes audio unchanged. */
    FixedLowPassFilter (double sampleRate, double cutoff, unsigned order);
    ~FixedLowPassFilter();

    FixedLowPassFilter (const FixedLowPassFilter&) = delete;
    FixedLowPassFilter& operator= (const FixedLowPassFilter&) = delete;

    /** Filters n samples in place, carrying the state across calls. */
    void Process (unsigned n, float* data) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

//==============================================================================
/** Block convolver without memory: each block is convolved on its own with the taps
    and the first n samples of the full result are returned (no tail is carried).

    Trade-off: direct convolution into a scratch of maxBlock + maxTaps - 1 values.
*/
class Convolver
{
public:
    /** Allocates the taps and the scratch; no taps (silence) until SetTaps. */
    Convolver (unsigned maxBlock, unsigned maxTaps);
    ~Convolver();

    Convolver (const Convolver&) = delete;
    Convolver& operator= (const Convolver&) = delete;

    /** Stores the first count (<= maxTaps) taps. */
    void SetTaps (unsigned count, const float* taps) noexcept;

    /** Convolves n (<= maxBlock) samples with the taps; out gets the first n. in and out may alias. */
    void Process (unsigned n, const float* in, float* out) noexcept;

private:
    unsigned maxBlock;
    unsigned maxTaps;
    unsigned tapCount = 0;
    std::vector<float> taps;
    std::vector<float> inBlock;
    std::vector<float> outBlock; // maxBlock + maxTaps - 1: the whole convolution
};

} // namespace IPP

/** The FFT handle is named unqualified at its call sites too. */
using IPP::FFTSpec_R_32f;
