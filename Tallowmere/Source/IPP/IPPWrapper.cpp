#include "IPPWrapper.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
//==============================================================================
// Aligned memory: 64 bytes covers every SIMD width FFTW or the compiler may use.
constexpr std::size_t memoryAlignment = 64;
constexpr std::size_t floatsPerLine = memoryAlignment / sizeof (float);

std::size_t roundUpToLine (std::size_t floats) { return (floats + floatsPerLine - 1) / floatsPerLine * floatsPerLine; }

struct AlignedDeleter
{
    void operator() (float* p) const noexcept { ::operator delete[] (p, std::align_val_t { memoryAlignment }); }
};
using AlignedFloats = std::unique_ptr<float[], AlignedDeleter>;

/** Zeroed, aligned floats; the size is rounded up to whole cache lines. */
AlignedFloats allocateFloats (std::size_t n)
{
    const auto size = roundUpToLine (std::max<std::size_t> (n, 1));
    auto* p = static_cast<float*> (::operator new[] (size * sizeof (float), std::align_val_t { memoryAlignment }));
    std::fill (p, p + size, 0.0f);
    return AlignedFloats (p);
}

//==============================================================================
// FFTW's planner (and plan destruction) is not thread-safe; executing a plan is.
// Planning happens at preparation time only, so one process-wide lock is enough.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

// FFTW_MEASURE would make the 1024- and 2048-point transforms about 30 % faster, but
// planning them takes 0.25 to 0.6 s per size (split-array plans are not even found
// again in the wisdom), far too long for a preparation that builds dozens of
// transforms. FFTW_ESTIMATE plans in well under a millisecond.
constexpr unsigned plannerFlags = FFTW_ESTIMATE;

void destroyPlan (fftwf_plan plan)
{
    if (plan == nullptr)
        return;
    std::lock_guard<std::mutex> guard (plannerLock());
    fftwf_destroy_plan (plan);
}

bool overlaps (const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) noexcept
{
    const auto a0 = reinterpret_cast<std::uintptr_t> (a);
    const auto b0 = reinterpret_cast<std::uintptr_t> (b);
    return a0 < b0 + bBytes && b0 < a0 + aBytes;
}

// The two inner loops of FIRFilter are compiled twice on x86-64, for the baseline and
// for AVX2 with FMA, and the loader picks the one the CPU runs.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && defined(__linux__)
  #define TALLOWMERE_SIMD_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
  #define TALLOWMERE_SIMD_CLONES
#endif

// Eight floats as one value: two SSE registers on the baseline, one AVX register in the
// x86-64-v3 clone. Loads and stores go through memcpy, so any alignment is fine. The
// helpers are internal and always inlined, so the ABI note about passing them is moot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Vec8 __attribute__ ((vector_size (32)));

inline Vec8 load8 (const float* p) noexcept
{
    Vec8 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store8 (float* p, const Vec8& v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** 8 * V consecutive outputs: every tap is broadcast and multiplied into V vectors of input. */
template <unsigned V>
inline void directOutputs (const float* __restrict h, unsigned count, const float* __restrict x,
                           const float* __restrict tail, float* __restrict out) noexcept
{
    Vec8 acc[V];
    for (unsigned v = 0; v < V; ++v)
        acc[v] = Vec8 {};
    for (unsigned j = 0; j < count; ++j)
    {
        const float tap = h[j];
        for (unsigned v = 0; v < V; ++v)
            acc[v] += tap * load8 (x + j + 8 * v);
    }
    for (unsigned v = 0; v < V; ++v)
        store8 (out + 8 * v, load8 (tail + 8 * v) + acc[v]);
}

/** out[i] = tail[i] + sum over j < count of h[j] * x[i + j], for i < n. */
TALLOWMERE_SIMD_CLONES
void directBlock (const float* __restrict h, unsigned count, const float* __restrict x,
                  const float* __restrict tail, float* __restrict out, unsigned n) noexcept
{
    unsigned i = 0;
    // Four independent accumulators hide the latency of the multiply-add chain.
    for (; i + 32 <= n; i += 32)
        directOutputs<4> (h, count, x + i, tail + i, out + i);
    for (; i + 8 <= n; i += 8)
        directOutputs<1> (h, count, x + i, tail + i, out + i);
    // The last few outputs (and every output of tiny blocks): one inner product each.
    for (; i < n; ++i)
    {
        const float* xi = x + i;
        Vec8 acc0 {}, acc1 {};
        unsigned j = 0;
        for (; j + 16 <= count; j += 16)
        {
            acc0 += load8 (h + j) * load8 (xi + j);
            acc1 += load8 (h + j + 8) * load8 (xi + j + 8);
        }
        for (; j + 8 <= count; j += 8)
            acc0 += load8 (h + j) * load8 (xi + j);
        acc0 += acc1;
        float sum = ((acc0[0] + acc0[4]) + (acc0[1] + acc0[5])) + ((acc0[2] + acc0[6]) + (acc0[3] + acc0[7]));
        for (; j < count; ++j)
            sum += h[j] * xi[j];
        out[i] = tail[i] + sum;
    }
}

#pragma GCC diagnostic pop

/** (re, im) += (xr, xi) * (hr, hi), complex, over n split values. */
TALLOWMERE_SIMD_CLONES
void complexMultiplyAdd (float* __restrict re, float* __restrict im,
                         const float* __restrict xr, const float* __restrict xi,
                         const float* __restrict hr, const float* __restrict hi, unsigned n) noexcept
{
    for (unsigned b = 0; b < n; ++b)
    {
        re[b] += xr[b] * hr[b] - xi[b] * hi[b];
        im[b] += xr[b] * hi[b] + xi[b] * hr[b];
    }
}

/** Modified Bessel function of the first kind, order 0 (power series, double). */
double besselI0 (double x) noexcept
{
    const double q = x * x * 0.25;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 200 && term > sum * 1.0e-17; ++k)
    {
        term *= q / (double (k) * double (k));
        sum += term;
    }
    return sum;
}

} // namespace

namespace IPP
{
//==============================================================================
void Zero (int n, float* dst) noexcept
{
    if (n > 0)
        std::memset (dst, 0, std::size_t (n) * sizeof (float));
}

void Copy (int n, const float* src, float* dst) noexcept
{
    if (n > 0)
        std::memcpy (dst, src, std::size_t (n) * sizeof (float));
}

void Move (int n, const float* src, float* dst) noexcept
{
    if (n > 0)
        std::memmove (dst, src, std::size_t (n) * sizeof (float));
}

void AddInPlace (int n, const float* src, float* srcDst) noexcept
{
    for (int i = 0; i < n; ++i)
        srcDst[i] += src[i];
}

void MulInPlace (int n, const float* src, float* srcDst) noexcept
{
    for (int i = 0; i < n; ++i)
        srcDst[i] *= src[i];
}

void RectToPolar (int n, const float* complexIn, float* magnitude, float* phase) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float re = complexIn[2 * i], im = complexIn[2 * i + 1];
        magnitude[i] = std::sqrt (re * re + im * im);
        phase[i] = std::atan2 (im, re);
    }
}

void PolarToRect (int n, const float* magnitude, const float* phase, float* complexOut) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float m = magnitude[i], p = phase[i];
        complexOut[2 * i] = m * std::cos (p);
        complexOut[2 * i + 1] = m * std::sin (p);
    }
}

void Mul (int n, const float* a, const float* b, float* dst) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] * b[i];
}

void MulComplex (int n, const float* a, const float* b, float* dst) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        dst[2 * i] = ar * br - ai * bi;
        dst[2 * i + 1] = ar * bi + ai * br;
    }
}

void MulComplexInPlace (int n, const float* src, float* srcDst) noexcept
{
    MulComplex (n, src, srcDst, srcDst);
}

void MulConstant (int n, const float* src, float c, float* dst) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] * c;
}

void MulConstantInPlace (int n, float* data, float c) noexcept
{
    MulConstant (n, data, c, data);
}

void Sub (int n, const float* a, const float* b, float* dst) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = b[i] - a[i];
}

float Sum (int n, const float* src) noexcept
{
    float acc[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            acc[k] += src[i + k];
    float rest = 0.0f;
    for (; i < n; ++i)
        rest += src[i];
    return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7])) + rest;
}

void Squares (int n, float* data) noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] *= data[i];
}

//==============================================================================
struct FFTSpec_R_32f
{
    int size = 0;
    fftwf_plan forward = nullptr; // planned from the work buffer's time half to its spectrum half
    fftwf_plan inverse = nullptr; // planned from the spectrum half to the time half
};

namespace
{
    // The work buffer holds two aligned scratch arrays of N + 2 floats: a time half and a
    // spectrum half. Plans are made on them; callers' buffers are used directly when
    // their alignment matches, otherwise the data goes through the scratch.
    std::size_t scratchStride (int size) { return roundUpToLine (std::size_t (size) + 2); }
    float* timeScratch (unsigned char* work) { return reinterpret_cast<float*> (work); }
    float* spectrumScratch (unsigned char* work, int size) { return timeScratch (work) + scratchStride (size); }
} // namespace

namespace FFT
{
    void Init (FFTSpec_R_32f** spec, int order, unsigned char** work)
    {
        *spec = nullptr;
        *work = nullptr;
        if (order < 1 || order > 24)
            return;

        const int size = 1 << order;
        auto* scratch = static_cast<unsigned char*> (::operator new[] (2 * scratchStride (size) * sizeof (float),
                                                                       std::align_val_t { memoryAlignment }));
        std::memset (scratch, 0, 2 * scratchStride (size) * sizeof (float));
        auto* timeHalf = timeScratch (scratch);
        auto* spectrumHalf = reinterpret_cast<fftwf_complex*> (spectrumScratch (scratch, size));

        auto* s = new FFTSpec_R_32f();
        s->size = size;
        {
            std::lock_guard<std::mutex> guard (plannerLock());
            s->forward = fftwf_plan_dft_r2c_1d (size, timeHalf, spectrumHalf, plannerFlags);
            s->inverse = fftwf_plan_dft_c2r_1d (size, spectrumHalf, timeHalf, plannerFlags);
        }
        if (s->forward == nullptr || s->inverse == nullptr)
        {
            Destroy (s, scratch);
            return;
        }
        *spec = s;
        *work = scratch;
    }

    void Destroy (FFTSpec_R_32f* spec, unsigned char* work)
    {
        if (work != nullptr)
            ::operator delete[] (work, std::align_val_t { memoryAlignment });
        if (spec != nullptr)
        {
            destroyPlan (spec->forward);
            destroyPlan (spec->inverse);
            delete spec;
        }
    }

    void Forward (const float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* work) noexcept
    {
        if (spec == nullptr || work == nullptr)
            return;

        const int size = spec->size;
        auto* timeHalf = timeScratch (work);
        auto* spectrumHalf = spectrumScratch (work, size);
        const bool direct = ! overlaps (src, std::size_t (size) * sizeof (float), dst, std::size_t (size + 2) * sizeof (float))
                            && fftwf_alignment_of (const_cast<float*> (src)) == fftwf_alignment_of (timeHalf)
                            && fftwf_alignment_of (dst) == fftwf_alignment_of (spectrumHalf);

        // An out-of-place real-to-complex plan leaves its input untouched.
        if (direct)
        {
            fftwf_execute_dft_r2c (spec->forward, const_cast<float*> (src), reinterpret_cast<fftwf_complex*> (dst));
            return;
        }

        std::memcpy (timeHalf, src, std::size_t (size) * sizeof (float));
        fftwf_execute_dft_r2c (spec->forward, timeHalf, reinterpret_cast<fftwf_complex*> (spectrumHalf));
        std::memcpy (dst, spectrumHalf, std::size_t (size + 2) * sizeof (float));
    }

    void Inverse (const float* src, float* dst, FFTSpec_R_32f* spec, unsigned char* work) noexcept
    {
        if (spec == nullptr || work == nullptr)
            return;

        const int size = spec->size;
        auto* timeHalf = timeScratch (work);
        auto* spectrumHalf = spectrumScratch (work, size);

        // The complex-to-real transform destroys its input, so the spectrum is always
        // copied; the 1/N scaling rides along with that copy.
        const float scale = 1.0f / float (size);
        for (int i = 0; i < size + 2; ++i)
            spectrumHalf[i] = src[i] * scale;

        auto* spectrum = reinterpret_cast<fftwf_complex*> (spectrumHalf);
        if (fftwf_alignment_of (dst) == fftwf_alignment_of (timeHalf))
        {
            fftwf_execute_dft_c2r (spec->inverse, spectrum, dst);
            return;
        }

        fftwf_execute_dft_c2r (spec->inverse, spectrum, timeHalf);
        std::memcpy (dst, timeHalf, std::size_t (size) * sizeof (float));
    }
} // namespace FFT

//==============================================================================
// FIRFilter
//
// The taps are cut into partitions of B samples. Partition 0 (the head) runs in direct
// form on every sample, which gives zero latency. Partitions 1.. (the tail) only need
// input that is at least B samples old: every time B input samples have been
// gathered, the spectrum of the last 2B inputs enters a frequency-domain delay line,
// and one inverse FFT of the sum over the partitions of (input spectrum x partition
// spectrum) gives the tail's contribution to each of the next B outputs
// (overlap-save). Spectra are kept in split real/imaginary arrays so the complex
// multiply-accumulate vectorises.
struct FIRFilter::Impl
{
    explicit Impl (unsigned maxTapsIn)
        : maxTaps (std::max (maxTapsIn, 1u))
    {
        partitionSize = choosePartitionSize (maxTaps);
        spectrumStride = unsigned (roundUpToLine (partitionSize + 1));
        maxTail = (maxTaps + partitionSize - 1) / partitionSize - 1;

        taps = allocateFloats ((maxTail + 1) * partitionSize);
        headReversed = allocateFloats (partitionSize);
        history = allocateFloats (2 * partitionSize);
        tailOut = allocateFloats (partitionSize);

        if (maxTail > 0)
        {
            const std::size_t spectra = std::size_t (maxTail) * spectrumStride;
            tapRe = allocateFloats (spectra);
            tapIm = allocateFloats (spectra);
            lineRe = allocateFloats (spectra);
            lineIm = allocateFloats (spectra);
            accRe = allocateFloats (spectrumStride);
            accIm = allocateFloats (spectrumStride);
            fftBuffer = allocateFloats (2 * partitionSize);

            fftwf_iodim dim { int (2 * partitionSize), 1, 1 };
            std::lock_guard<std::mutex> guard (plannerLock());
            forward = fftwf_plan_guru_split_dft_r2c (1, &dim, 0, nullptr, fftBuffer.get(), accRe.get(), accIm.get(), plannerFlags);
            inverse = fftwf_plan_guru_split_dft_c2r (1, &dim, 0, nullptr, accRe.get(), accIm.get(), fftBuffer.get(), plannerFlags);
            std::fill (fftBuffer.get(), fftBuffer.get() + 2 * partitionSize, 0.0f);
            std::fill (accRe.get(), accRe.get() + spectrumStride, 0.0f);
            std::fill (accIm.get(), accIm.get() + spectrumStride, 0.0f);
        }
    }

    ~Impl()
    {
        destroyPlan (forward);
        destroyPlan (inverse);
    }

    /** Partition size: the head costs B multiply-adds per sample, the tail about N / B
        complex multiply-adds per sample plus two 2B-point FFTs per B samples, so B
        grows with sqrt(N). Measured at 1024 taps: B = 128 slightly ahead of 64, both
        well ahead of 32 and 256. Tap counts up to B need no FFT at all. */
    static unsigned choosePartitionSize (unsigned taps)
    {
        unsigned size = 16;
        while (size * size < 16 * taps && size < 256)
            size *= 2;
        return size;
    }

    /** Returns the number of taps in use after the update. */
    unsigned setTaps (unsigned count, const float* newTaps) noexcept
    {
        count = std::min (count, maxTaps);
        const unsigned B = partitionSize;
        const unsigned oldCount = tapCount;
        const unsigned partitions = (std::max (count, oldCount) + B - 1) / B;

        bool headChanged = count != oldCount;
        bool tailChanged = false;
        for (unsigned k = 0; k < partitions; ++k)
        {
            float* region = taps.get() + std::size_t (k) * B;
            // Taps this partition is given; the rest of it is zero.
            const unsigned given = std::min (B, count > k * B ? count - k * B : 0u);
            const float* source = given > 0 ? newTaps + std::size_t (k) * B : nullptr;
            const bool changed = (given > 0 && std::memcmp (region, source, given * sizeof (float)) != 0)
                                 || std::any_of (region + given, region + B, [] (float t) { return t != 0.0f; });
            if (! changed)
                continue;

            if (given > 0)
                std::memcpy (region, source, given * sizeof (float));
            std::fill (region + given, region + B, 0.0f);
            if (k == 0)
                headChanged = true;
            else
            {
                transformPartition (k);
                tailChanged = true;
            }
        }

        tapCount = count;
        headCount = std::min (count, B);
        tailCount = count > B ? (count + B - 1) / B - 1 : 0;

        if (headChanged)
            for (unsigned i = 0; i < headCount; ++i)
                headReversed[i] = taps[headCount - 1 - i];

        // The tail of the partition being filled was computed with the old taps; redo it
        // so the new taps act on the whole history from the next sample on.
        if (tailChanged)
            computeTail();

        return tapCount;
    }

    void transformPartition (unsigned k) noexcept
    {
        const unsigned B = partitionSize;
        // The 1/(2B) of the inverse transform is folded into the partition spectra.
        const float scale = 1.0f / float (2 * B);
        for (unsigned j = 0; j < B; ++j)
            fftBuffer[j] = taps[std::size_t (k) * B + j] * scale;
        std::fill (fftBuffer.get() + B, fftBuffer.get() + 2 * B, 0.0f);
        const std::size_t offset = std::size_t (k - 1) * spectrumStride;
        fftwf_execute_split_dft_r2c (forward, fftBuffer.get(), tapRe.get() + offset, tapIm.get() + offset);
    }

    /** Tail contribution to the B outputs of the partition being filled. */
    void computeTail() noexcept
    {
        const unsigned B = partitionSize;
        if (tailCount == 0)
        {
            std::fill (tailOut.get(), tailOut.get() + B, 0.0f);
            return;
        }

        const unsigned stride = spectrumStride;
        float* re = accRe.get();
        float* im = accIm.get();
        std::fill (re, re + stride, 0.0f);
        std::fill (im, im + stride, 0.0f);

        // Partition k pairs with the input spectrum k - 1 windows older than the newest.
        for (unsigned k = 1; k <= tailCount; ++k)
        {
            const unsigned slot = (newest + maxTail - (k - 1)) % maxTail;
            complexMultiplyAdd (re, im,
                                lineRe.get() + std::size_t (slot) * stride, lineIm.get() + std::size_t (slot) * stride,
                                tapRe.get() + std::size_t (k - 1) * stride, tapIm.get() + std::size_t (k - 1) * stride,
                                stride);
        }

        fftwf_execute_split_dft_c2r (inverse, re, im, fftBuffer.get());
        std::memcpy (tailOut.get(), fftBuffer.get() + B, B * sizeof (float));
    }

    /** A partition of input is complete: push its window's spectrum, compute the next tail. */
    void advancePartition() noexcept
    {
        const unsigned B = partitionSize;
        if (maxTail > 0)
        {
            newest = (newest + 1) % maxTail;
            const std::size_t offset = std::size_t (newest) * spectrumStride;
            fftwf_execute_split_dft_r2c (forward, history.get(), lineRe.get() + offset, lineIm.get() + offset);
            computeTail();
        }
        std::memcpy (history.get(), history.get() + B, B * sizeof (float));
        fill = 0;
    }

    void process (unsigned n, const float* in, float* out) noexcept
    {
        const unsigned B = partitionSize;
        while (n > 0)
        {
            const unsigned chunk = std::min (n, B - fill);
            // Copy first: out may be in.
            std::memcpy (history.get() + B + fill, in, chunk * sizeof (float));

            directBlock (headReversed.get(), headCount, history.get() + B + fill + 1 - headCount,
                         tailOut.get() + fill, out, chunk);

            fill += chunk;
            in += chunk;
            out += chunk;
            n -= chunk;
            if (fill == B)
                advancePartition();
        }
    }

    unsigned maxTaps;
    unsigned partitionSize = 64;
    unsigned spectrumStride = 80;
    unsigned maxTail = 0;   // tail partitions the filter has room for
    unsigned tapCount = 0;  // taps in use; taps past it are 0
    unsigned headCount = 0; // min (tapCount, partitionSize)
    unsigned tailCount = 0; // tail partitions in use
    unsigned fill = 0;      // samples gathered in the partition being filled
    unsigned newest = 0;    // delay-line slot of the newest input spectrum

    AlignedFloats taps;          // (maxTail + 1) * B, zero past tapCount
    AlignedFloats headReversed;  // the head's taps, last first
    AlignedFloats history;       // previous partition of input, then the one being filled
    AlignedFloats tailOut;       // tail contribution to the partition being filled
    AlignedFloats tapRe, tapIm;  // spectra of tail partitions 1 .. maxTail (scaled by 1/(2B))
    AlignedFloats lineRe, lineIm; // frequency-domain delay line: spectra of the last maxTail windows
    AlignedFloats accRe, accIm;  // spectral accumulator
    AlignedFloats fftBuffer;     // 2B real samples
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

// Blocks of any size are filtered in partition-sized pieces, so nothing is sized by maxBlock.
FIRFilter::FIRFilter (unsigned /*maxBlock*/, unsigned maxTaps)
    : impl (std::make_unique<Impl> (maxTaps))
{
}

FIRFilter::~FIRFilter() = default;

void FIRFilter::SetTaps (unsigned count, const float* taps) noexcept
{
    tapCount = impl->setTaps (count, taps);
}

void FIRFilter::Process (unsigned n, const float* in, float* out) noexcept
{
    impl->process (n, in, out);
}

//==============================================================================
// Resample
struct Resample::Impl
{
    static constexpr double rollOff = 0.95;
    static constexpr double kaiserAlpha = 9.0;

    Impl (Quality quality, int inputRate, int outputRate, int maxBlockIn)
    {
        struct Preset { int window; int steps; };
        static constexpr Preset presets[] = { { 24, 64 }, { 16, 16 }, { 64, 80 } };
        const auto preset = presets[std::clamp (int (quality), 0, 2)];
        steps = preset.steps;

        factor = (inputRate > 0 && outputRate > 0) ? double (outputRate) / double (inputRate) : 1.0;
        const double stretch = std::max (1.0 / factor, 1.0);
        history = int (stretch * preset.window * 0.5) + 1;
        radius = stretch * preset.window * 0.5;

        // Cut-off in cycles per input sample: below the lower of the two Nyquist limits.
        cutoff = 0.5 * rollOff * std::min (factor, 1.0);

        const int points = int (std::ceil (radius * steps)) + 2;
        kernel.resize (std::size_t (points));
        const double windowNorm = 1.0 / besselI0 (kaiserAlpha);
        for (int j = 0; j < points; ++j)
        {
            const double x = double (j) / steps;
            const double u = x / radius;
            const double window = u < 1.0 ? besselI0 (kaiserAlpha * std::sqrt (1.0 - u * u)) * windowNorm : 0.0;
            const double arg = 2.0 * cutoff * x;
            const double sinc = j == 0 ? 1.0 : std::sin (M_PI * arg) / (M_PI * arg);
            kernel[std::size_t (j)] = float (2.0 * cutoff * sinc * window);
        }

        const int maxBlock = std::max (maxBlockIn, 1);
        const int c = maxBlock + history;
        std::size_t inSize, outSize;
        if (factor > 1.0)
        {
            inSize = std::size_t (2 * c);
            outSize = std::size_t (2 * std::ceil (factor * c));
        }
        else if (factor < 1.0)
        {
            inSize = std::size_t (2 * std::ceil (c / factor));
            outSize = std::size_t (2 * c);
        }
        else
        {
            inSize = outSize = std::size_t (2 * c);
        }
        input.assign (inSize, 0.0f);
        output.assign (outSize, 0.0f);

        // The buffer starts with `history` samples of silence before the first input.
        held = history;
        time = history;
    }

    float kernelAt (double x) const noexcept
    {
        const double position = std::abs (x) * steps;
        const auto index = std::size_t (position);
        if (index + 1 >= kernel.size())
            return 0.0f;
        const float frac = float (position - double (index));
        return kernel[index] + (kernel[index + 1] - kernel[index]) * frac;
    }

    int process (unsigned n, const float* in, float* out) noexcept
    {
        // 1. Append the block (what does not fit is dropped: the caller exceeded maxBlock).
        const std::size_t room = input.size() - std::size_t (held);
        const std::size_t count = std::min<std::size_t> (n, room);
        std::copy (in, in + count, input.begin() + held);
        held += int (count);

        // 2. Input positions that have `history` samples on both sides.
        const int len = held - history - int (time);
        if (len <= 0)
            return 0;

        // 3. One output per 1 / factor input samples.
        const double end = double (int (time) + len);
        const double step = 1.0 / factor;
        int produced = 0;
        while (time < end && std::size_t (produced) < output.size())
        {
            const int first = std::max (0, int (std::ceil (time - radius)));
            const int last = std::min (held - 1, int (std::floor (time + radius)));
            float sum = 0.0f;
            for (int i = first; i <= last; ++i)
                sum += input[std::size_t (i)] * kernelAt (time - i);
            output[std::size_t (produced++)] = sum;
            time += step;
        }

        // 4. Keep `history` samples before the read position for the next call.
        const int k = int (std::lround (time));
        const int from = std::max (0, k - history);
        std::copy (input.begin() + from, input.begin() + held, input.begin());
        held -= from;
        time -= from;

        // 5.
        std::copy (output.begin(), output.begin() + produced, out);
        return produced;
    }

    double factor = 1.0;
    double radius = 0.0; // half-length of the kernel in input samples
    double cutoff = 0.0; // cycles per input sample
    int steps = 1;
    int history = 1;
    std::vector<float> kernel; // one half of the symmetric kernel, `steps` points per input sample
    std::vector<float> input;
    std::vector<float> output;
    int held = 0;
    double time = 0.0;
};

Resample::Resample (Quality quality, int inputRate, int outputRate, int maxBlock)
    : impl (std::make_unique<Impl> (quality, inputRate, outputRate, maxBlock))
{
}

Resample::~Resample() = default;

int Resample::Process (unsigned n, const float* in, float* out) noexcept
{
    return impl->process (n, in, out);
}

//==============================================================================
// FixedLowPassFilter
struct FixedLowPassFilter::Impl
{
    static constexpr double rippleDb = 0.5;

    /** One section in transposed direct form II; b and a normalised by a0. */
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;

        double process (double x) noexcept
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    Impl (double sampleRate, double cutoffHz, unsigned order)
    {
        if (order == 0 || ! (sampleRate > 0.0) || ! (cutoffHz > 0.0) || ! (cutoffHz < sampleRate * 0.5))
            return;

        // Analogue prototype with its passband edge at 1 rad/s, scaled by the pre-warped
        // edge, then the bilinear transform s = (1 - 1/z) / (1 + 1/z) section by section.
        const double epsilon = std::sqrt (std::pow (10.0, rippleDb / 10.0) - 1.0);
        const double mu = std::asinh (1.0 / epsilon) / double (order);
        const double warped = std::tan (M_PI * cutoffHz / sampleRate);

        for (unsigned k = 0; k < order / 2; ++k)
        {
            const double theta = M_PI * double (2 * k + 1) / double (2 * order);
            const std::complex<double> pole (-std::sinh (mu) * std::sin (theta), std::cosh (mu) * std::cos (theta));
            const auto q = pole * warped;
            const double sum = 2.0 * q.real(), product = std::norm (q);
            // H(s) = |q|^2 / (s^2 - 2 Re(q) s + |q|^2): unity gain at DC.
            const double a0 = 1.0 - sum + product;
            Section s;
            s.b0 = product / a0;
            s.b1 = 2.0 * product / a0;
            s.b2 = product / a0;
            s.a1 = (2.0 * product - 2.0) / a0;
            s.a2 = (1.0 + sum + product) / a0;
            sections.push_back (s);
        }

        if (order % 2 == 1)
        {
            // The real pole: H(s) = -q / (s - q).
            const double q = -std::sinh (mu) * warped;
            const double a0 = 1.0 - q;
            Section s;
            s.b0 = -q / a0;
            s.b1 = -q / a0;
            s.a1 = (-1.0 - q) / a0;
            sections.push_back (s);
        }

        // An even order starts its ripple at the bottom: DC sits at -ripple.
        gain = order % 2 == 0 ? 1.0 / std::sqrt (1.0 + epsilon * epsilon) : 1.0;
    }

    void process (unsigned n, float* data) noexcept
    {
        if (sections.empty())
            return;
        for (unsigned i = 0; i < n; ++i)
        {
            double y = double (data[i]) * gain;
            for (auto& s : sections)
                y = s.process (y);
            data[i] = float (y);
        }
    }

    std::vector<Section> sections; // empty: the design was refused and audio passes unchanged
    double gain = 1.0;
};

FixedLowPassFilter::FixedLowPassFilter (double sampleRate, double cutoff, unsigned order)
    : impl (std::make_unique<Impl> (sampleRate, cutoff, order))
{
}

FixedLowPassFilter::~FixedLowPassFilter() = default;

void FixedLowPassFilter::Process (unsigned n, float* data) noexcept
{
    impl->process (n, data);
}

//==============================================================================
// Convolver
Convolver::Convolver (unsigned maxBlockIn, unsigned maxTapsIn)
    : maxBlock (std::max (maxBlockIn, 1u)),
      maxTaps (std::max (maxTapsIn, 1u)),
      taps (maxTaps, 0.0f),
      inBlock (maxBlock, 0.0f),
      outBlock (maxBlock + maxTaps - 1, 0.0f)
{
}

Convolver::~Convolver() = default;

void Convolver::SetTaps (unsigned count, const float* newTaps) noexcept
{
    tapCount = std::min (count, maxTaps);
    std::copy (newTaps, newTaps + tapCount, taps.begin());
}

void Convolver::Process (unsigned n, const float* in, float* out) noexcept
{
    n = std::min (n, maxBlock);
    std::copy (in, in + n, inBlock.begin());
    const unsigned full = tapCount > 0 && n > 0 ? n + tapCount - 1 : 0;
    std::fill (outBlock.begin(), outBlock.begin() + full, 0.0f);
    for (unsigned j = 0; j < tapCount; ++j)
    {
        const float t = taps[j];
        for (unsigned i = 0; i < n; ++i)
            outBlock[i + j] += t * inBlock[i];
    }
    if (full == 0)
        std::fill (out, out + n, 0.0f);
    else
        std::copy (outBlock.begin(), outBlock.begin() + n, out);
}

} // namespace IPP
