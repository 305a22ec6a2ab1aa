#include "IPPWrapper.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <atomic>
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

// FFTW_ESTIMATE plans in well under a millisecond. FFTW_MEASURE takes up to a large part
// of a second per size, far too long for a preparation that builds dozens of transforms,
// and its plans vary from run to run. Every transform here is a complex one (the real
// transforms are built on complex ones, see RealTransform), and for those the estimated
// plans run within a few percent of the measured ones.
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

// The inner loops of the FFT and FIRFilter, and the busiest element-wise functions, are
// compiled twice on x86-64, for the baseline and for AVX2 with FMA, and the loader picks the
// one the CPU runs.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && defined(__linux__)
  #define TALLOWMERE_SIMD_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
  #define TALLOWMERE_SIMD_CLONES
#endif

// Eight floats as one value: two SSE registers on the baseline, one AVX register in the
// x86-64-v3 clone. Loads and stores go through memcpy, so any alignment is fine. The
// helpers are internal and always inlined, so the ABI note about passing them is moot.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Vec8 __attribute__ ((vector_size (32)));

inline Vec8 load8 (const float* p) noexcept
{
    Vec8 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store8 (float* p, const Vec8& v) noexcept { std::memcpy (p, &v, sizeof (v)); }

// Shuffles of four interleaved complex values: into reverse order (value 3 first), and
// each value's real and imaginary parts swapped.
typedef int Vec8i __attribute__ ((vector_size (32)));
// __builtin_shufflevector takes constant lanes and is understood by both GCC and clang.
// These helpers are only ever inlined into the AVX2 kernels, so the warning about passing
// 32-byte vectors outside AVX code (reported at the end of the file) concerns a call that
// never happens.
#pragma GCC diagnostic ignored "-Wpsabi"
inline Vec8 reverseComplex (Vec8 v) noexcept { return __builtin_shufflevector (v, v, 6, 7, 4, 5, 2, 3, 0, 1); }
inline Vec8 swapParts (Vec8 v) noexcept { return __builtin_shufflevector (v, v, 1, 0, 3, 2, 5, 4, 7, 6); }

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

// Spectra in planes: the real parts of the values, then their imaginary parts, each plane in
// groups of 8 values. Within a group the values are in the order 0, 1, 4, 5, 2, 3, 6, 7: the
// order in which shuffles within 128-bit lanes (one instruction each) take them out of and
// put them back into the interleaved layout. Products and sums are per value, so the order
// only has to agree between the planes.

/** Slot in its group of 8 of value j of the group. */
constexpr unsigned planeSlot (unsigned j) noexcept { return (j & 1) | ((j & 2) << 1) | ((j & 4) >> 1); }

/** a * v + b * w: the one expression of every blend of two kernels' spectra, whether stored or
    formed on the way into a sum, so that both round alike (the compiler is free to fuse either
    product with the sum, and does so the same way for the same code). */
[[gnu::always_inline]] inline Vec8 blend8 (Vec8 a, Vec8 b, float v, float w) noexcept
{
    return a * v + b * w;
}

/** Groups u < U of S lines' sums against K kernels at once: acc[s * K + j] gets over the rows
    k line s's spectrum k x kernel j's partition k, each a spectrum in planes of `plane` floats,
    stored interleaved, 16 floats per group. Each row of a kernel, and of a line, is loaded once
    for every pair that uses it. The first group also
    sums the products of the last values, packed as the first values' imaginary parts, in the
    first lane of one more vector: the chain of operations spectralSum's own loop runs for them. */
template <unsigned S, unsigned K, unsigned U, bool Morph, bool First = false>
[[gnu::always_inline]] inline void spectralGridVectors (float* const* __restrict acc, unsigned at, const float* const* __restrict lines,
                                 const unsigned* const* __restrict lineOffsets, const float* const* __restrict h,
                                 const float* const* __restrict hb, float v, float w,
                                 unsigned stride, unsigned plane, unsigned rows) noexcept
{
    Vec8 re[S * K][U], im[S * K][U], last[S * K];
    for (unsigned p = 0; p < S * K; ++p)
    {
        last[p] = Vec8 {};
        for (unsigned u = 0; u < U; ++u)
            re[p][u] = im[p][u] = Vec8 {};
    }
    for (unsigned k = 0; k < rows; ++k)
    {
        Vec8 hr[K][U], hi[K][U];
        for (unsigned j = 0; j < K; ++j)
        {
            const float* t = h[j] + std::size_t (k) * stride + at;
            for (unsigned u = 0; u < U; ++u)
            {
                if constexpr (Morph)
                {
                    // The very expression blendSpectra stores, so the sums match a stored blend's.
                    const float* tb = hb[j] + std::size_t (k) * stride + at;
                    hr[j][u] = blend8 (load8 (t + 8 * u), load8 (tb + 8 * u), v, w);
                    hi[j][u] = blend8 (load8 (t + plane + 8 * u), load8 (tb + plane + 8 * u), v, w);
                }
                else
                {
                    hr[j][u] = load8 (t + 8 * u);
                    hi[j][u] = load8 (t + plane + 8 * u);
                }
            }
        }
        for (unsigned s = 0; s < S; ++s)
        {
            const float* x = lines[s] + lineOffsets[s][k] + at;
            for (unsigned u = 0; u < U; ++u)
            {
                const Vec8 xr = load8 (x + 8 * u), xi = load8 (x + plane + 8 * u);
                for (unsigned j = 0; j < K; ++j)
                {
                    Vec8& r = re[s * K + j][u];
                    Vec8& i = im[s * K + j][u];
                    r += xr * hr[j][u];
                    r -= xi * hi[j][u];
                    i += xr * hi[j][u];
                    i += xi * hr[j][u];
                    if (First && u == 0)
                        last[s * K + j] += xi * hi[j][0];
                }
            }
        }
    }
    for (unsigned p = 0; p < S * K; ++p)
        for (unsigned u = 0; u < U; ++u)
        {
            float* a = acc[p] + 2 * at + 16 * u;
            store8 (a, __builtin_shufflevector (re[p][u], im[p][u], 0, 8, 1, 9, 4, 12, 5, 13));
            store8 (a + 8, __builtin_shufflevector (re[p][u], im[p][u], 2, 10, 3, 11, 6, 14, 7, 15));
        }
    if constexpr (First)
        for (unsigned p = 0; p < S * K; ++p)
            acc[p][2 * plane] = last[p][0];
}

/** spectralSum for S lines against K kernels, into acc[s * K + j]; every pair's products are
    summed in the same order as spectralSum's, which is this with one line and one kernel. U
    groups per step keep the sums in registers. Both templates are always inlined: compiled on
    their own they would lose the caller's target, and with it the fused multiply-adds. */
template <unsigned S, unsigned K, unsigned U, bool Morph = false>
[[gnu::always_inline]] inline void spectralGrid (float* const* __restrict acc, const float* const* __restrict lines,
                          const unsigned* const* __restrict lineOffsets, const float* const* __restrict h,
                          unsigned stride, unsigned plane, unsigned rows,
                          const float* const* __restrict hb = nullptr, float v = 1.0f, float w = 0.0f) noexcept
{
    const unsigned vectors = plane / 8;
    unsigned g = vectors >= U ? U : 1;
    if (g == U)
        spectralGridVectors<S, K, U, Morph, true> (acc, 0, lines, lineOffsets, h, hb, v, w, stride, plane, rows);
    else
        spectralGridVectors<S, K, 1, Morph, true> (acc, 0, lines, lineOffsets, h, hb, v, w, stride, plane, rows);
    for (; g + U <= vectors; g += U)
        spectralGridVectors<S, K, U, Morph> (acc, 8 * g, lines, lineOffsets, h, hb, v, w, stride, plane, rows);
    for (; g < vectors; ++g)
        spectralGridVectors<S, K, 1, Morph> (acc, 8 * g, lines, lineOffsets, h, hb, v, w, stride, plane, rows);

    // The complex product of the packed first values gives x0 h0 - xN hN as its real part;
    // the sum of xN hN on its own restores x0 h0 and is the last value.
    for (unsigned p = 0; p < S * K; ++p)
    {
        float* a = acc[p];
        const float last = a[2 * plane];
        a[0] += last;
        a[1] = 0.0f;
        a[2 * plane + 1] = 0.0f;
    }
}

/** acc (interleaved, 2 * plane + 2 floats) = sum over rows k of line[lineOffsets[k] ..] x
    h[k * stride ..], spectra of `plane` + 1 values (a multiple of 8, plus one) kept in planes
    of real and imaginary parts: the values 0 and `plane` of a real sequence's spectrum are
    real, so the last one is kept as the imaginary part of the first. */
TALLOWMERE_SIMD_CLONES
void spectralSum (float* acc, const float* line, const unsigned* lineOffsets, const float* h, unsigned stride,
                  unsigned plane, unsigned rows) noexcept
{
    spectralGrid<1, 1, 4> (&acc, &line, &lineOffsets, &h, stride, plane, rows);
}

// One clone pair per shape the filters are banked in: two channels or three streams through
// one kernel, one input or two channels through two kernels. target_clones takes functions,
// not templates, so each shape is a named function around the template.
using SpectralGridFunction = void (*) (float* const*, const float* const*, const unsigned* const*, const float* const*,
                                       unsigned, unsigned, unsigned) noexcept;
#define TALLOWMERE_SPECTRAL_GRID(name, S, K, U)                                                                         \
    TALLOWMERE_SIMD_CLONES void name (float* const* acc, const float* const* lines, const unsigned* const* offsets,    \
                                      const float* const* h, unsigned stride, unsigned plane, unsigned rows) noexcept \
    {                                                                                                                  \
        spectralGrid<S, K, U> (acc, lines, offsets, h, stride, plane, rows);                                           \
    }
TALLOWMERE_SPECTRAL_GRID (spectralGrid2x1, 2, 1, 2)
TALLOWMERE_SPECTRAL_GRID (spectralGrid3x1, 3, 1, 1)
TALLOWMERE_SPECTRAL_GRID (spectralGrid1x2, 1, 2, 2)
TALLOWMERE_SPECTRAL_GRID (spectralGrid2x2, 2, 2, 1)
#undef TALLOWMERE_SPECTRAL_GRID

// A kernel whose morph moved is summed from its two stored kernels, blended on the way in,
// rather than blended into its spectra first and read back: one stream, or two channels.
#define TALLOWMERE_SPECTRAL_MORPH(name, S)                                                                              \
    TALLOWMERE_SIMD_CLONES void name (float* const* acc, const float* const* lines, const unsigned* const* offsets,    \
                                      const float* const* a, const float* const* b, float v, float w, unsigned stride, \
                                      unsigned plane, unsigned rows) noexcept                                          \
    {                                                                                                                  \
        spectralGrid<S, 1, 2, true> (acc, lines, offsets, a, stride, plane, rows, b, v, w);                            \
    }
TALLOWMERE_SPECTRAL_MORPH (spectralMorph1, 1)
TALLOWMERE_SPECTRAL_MORPH (spectralMorph2, 2)
#undef TALLOWMERE_SPECTRAL_MORPH

/** The bank shapes with a fused sum, by streams then kernels; others are cut into these. */
struct SpectralGridShape
{
    unsigned streams, kernels;
    SpectralGridFunction sum;
};
constexpr SpectralGridShape spectralGridShapes[] = {
    { 2, 2, spectralGrid2x2 },
    { 3, 1, spectralGrid3x1 },
    { 2, 1, spectralGrid2x1 },
    { 1, 2, spectralGrid1x2 },
};

/** Splits n interleaved complex values into planes: real parts at re, imaginary parts at im
    (in the order of planeSlot). Slots of the last group past n are left as they are. */
TALLOWMERE_SIMD_CLONES
void splitPlanes (unsigned n, const float* __restrict complexIn, float* __restrict re, float* __restrict im) noexcept
{
    unsigned b = 0;
    for (; b + 8 <= n; b += 8)
    {
        const Vec8 lo = load8 (complexIn + 2 * b), hi = load8 (complexIn + 2 * b + 8);
        store8 (re + b, __builtin_shufflevector (lo, hi, 0, 2, 8, 10, 4, 6, 12, 14));
        store8 (im + b, __builtin_shufflevector (lo, hi, 1, 3, 9, 11, 5, 7, 13, 15));
    }
    for (; b < n; ++b)
    {
        const unsigned slot = b - (b & 7) + planeSlot (b & 7);
        re[slot] = complexIn[2 * b];
        im[slot] = complexIn[2 * b + 1];
    }
}

// A real sequence of N points, read as N/2 complex values z[n] = x[2n] + i x[2n+1], has
// the transform Z; the spectrum X of x follows from the pairs Z[k], Z[N/2 - k]:
//     E = (Z[k] + conj Z[N/2-k]) / 2,  O = (Z[k] - conj Z[N/2-k]) / 2,  T = i w^k O,
//     X[k] = E - T,  X[N/2 - k] = conj (E + T),  with w = exp (-2 pi i / N),
// and the inverse runs the same butterfly backwards. Each pair is read before it is
// written, so both passes may work in place. The twiddles are stored as
// twiddleRe = (cos, cos) and twiddleIm = (sin, -sin) per k, 0 <= k <= N/4.

/** Turns the N/2-point complex transform in spectrum[0 .. N) into the real transform's N/2 + 1 values (N + 2 floats). */
TALLOWMERE_SIMD_CLONES
void splitForward (float* spectrum, const float* __restrict twiddleRe, const float* __restrict twiddleIm, int size) noexcept
{
    const int half = size / 2;
    const float r0 = spectrum[0], i0 = spectrum[1];
    spectrum[0] = r0 + i0;
    spectrum[1] = 0.0f;
    spectrum[size] = r0 - i0;
    spectrum[size + 1] = 0.0f;

    const Vec8 conjugate { 1, -1, 1, -1, 1, -1, 1, -1 };
    const Vec8 timesI { -1, 1, -1, 1, -1, 1, -1, 1 };
    int k = 1, j = half - 1;
    // Four pairs at a time while the two groups of four do not meet.
    for (; k + 3 < j - 3; k += 4, j -= 4)
    {
        const Vec8 a = load8 (spectrum + 2 * k);
        const Vec8 b = reverseComplex (load8 (spectrum + 2 * (j - 3))) * conjugate;
        const Vec8 e = 0.5f * (a + b), o = 0.5f * (a - b);
        const Vec8 p = load8 (twiddleRe + 2 * k) * o + load8 (twiddleIm + 2 * k) * swapParts (o);
        const Vec8 t = swapParts (p) * timesI;
        store8 (spectrum + 2 * k, e - t);
        store8 (spectrum + 2 * (j - 3), reverseComplex ((e + t) * conjugate));
    }
    for (; k <= j; ++k, --j)
    {
        const float ar = spectrum[2 * k], ai = spectrum[2 * k + 1];
        const float br = spectrum[2 * j], bi = -spectrum[2 * j + 1];
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
        const float orr = 0.5f * (ar - br), oi = 0.5f * (ai - bi);
        const float pr = twiddleRe[2 * k] * orr + twiddleIm[2 * k] * oi;
        const float pi = twiddleRe[2 * k + 1] * oi + twiddleIm[2 * k + 1] * orr;
        // T = i P.
        spectrum[2 * k] = er + pi;
        spectrum[2 * k + 1] = ei - pr;
        spectrum[2 * j] = er - pi;
        spectrum[2 * j + 1] = -(ei + pr);
    }
}

/** The N/2 complex values whose inverse transform interleaves the real sequence of the
    spectrum (N/2 + 1 values), times scale; z may be the spectrum itself. The imaginary parts
    of the first and last values are ignored. */
TALLOWMERE_SIMD_CLONES
void splitInverse (const float* spectrum, float* z, const float* __restrict twiddleRe, const float* __restrict twiddleIm,
                   int size, float scale) noexcept
{
    const int half = size / 2;
    const float x0 = spectrum[0], xh = spectrum[size];
    z[0] = scale * (x0 + xh);
    z[1] = scale * (x0 - xh);

    const Vec8 conjugate { 1, -1, 1, -1, 1, -1, 1, -1 };
    const Vec8 timesI { -1, 1, -1, 1, -1, 1, -1, 1 };
    int k = 1, j = half - 1;
    for (; k + 3 < j - 3; k += 4, j -= 4)
    {
        const Vec8 a = load8 (spectrum + 2 * k);
        const Vec8 b = reverseComplex (load8 (spectrum + 2 * (j - 3))) * conjugate;
        const Vec8 e = a + b, d = a - b;
        // F = D conj (w^k), S = i F.
        const Vec8 f = load8 (twiddleRe + 2 * k) * d - load8 (twiddleIm + 2 * k) * swapParts (d);
        const Vec8 t = swapParts (f) * timesI;
        store8 (z + 2 * k, scale * (e + t));
        store8 (z + 2 * (j - 3), reverseComplex (scale * ((e - t) * conjugate)));
    }
    for (; k <= j; ++k, --j)
    {
        const float ar = spectrum[2 * k], ai = spectrum[2 * k + 1];
        const float br = spectrum[2 * j], bi = -spectrum[2 * j + 1];
        const float er = ar + br, ei = ai + bi, dr = ar - br, di = ai - bi;
        const float fr = twiddleRe[2 * k] * dr - twiddleIm[2 * k] * di;
        const float fi = twiddleRe[2 * k + 1] * di - twiddleIm[2 * k + 1] * dr;
        z[2 * k] = scale * (er - fi);
        z[2 * k + 1] = scale * (ei + fr);
        z[2 * j] = scale * (er + fi);
        z[2 * j + 1] = scale * (-(ei - fr));
    }
}


/** Real FFT of N = 2^order points (N >= 2): FFTW's complex transform of N/2 points, out of
    place, and the split passes above. FFTW's own real transforms planned with FFTW_ESTIMATE
    spend most of their time in a radix-2 split of their own and take about twice as long at
    the sizes used here; planned by measurement they come near this, but the planning takes a
    large part of a second per size and picks different plans from run to run. */
class RealTransform
{
public:
    explicit RealTransform (int size)
        : transformSize (size),
          twiddleRe (allocateFloats (std::size_t (size / 2 + 2))),
          twiddleIm (allocateFloats (std::size_t (size / 2 + 2)))
    {
        for (int k = 0; k <= size / 4; ++k)
        {
            const double phase = 2.0 * 3.14159265358979323846 * double (k) / double (size);
            const auto c = float (std::cos (phase)), s = float (std::sin (phase));
            twiddleRe[std::size_t (2 * k)] = twiddleRe[std::size_t (2 * k + 1)] = c;
            twiddleIm[std::size_t (2 * k)] = s;
            twiddleIm[std::size_t (2 * k + 1)] = -s;
        }

        // Planned on aligned arrays of our own; FFTW_ESTIMATE leaves them untouched.
        auto a = allocateFloats (std::size_t (size) + 2);
        auto b = allocateFloats (std::size_t (size) + 2);
        auto* ca = reinterpret_cast<fftwf_complex*> (a.get());
        auto* cb = reinterpret_cast<fftwf_complex*> (b.get());
        std::lock_guard<std::mutex> guard (plannerLock());
        forwardPlan = fftwf_plan_dft_1d (size / 2, ca, cb, FFTW_FORWARD, plannerFlags);
        backwardPlan = fftwf_plan_dft_1d (size / 2, ca, cb, FFTW_BACKWARD, plannerFlags);
    }

    ~RealTransform()
    {
        destroyPlan (forwardPlan);
        destroyPlan (backwardPlan);
    }

    RealTransform (const RealTransform&) = delete;
    RealTransform& operator= (const RealTransform&) = delete;

    /** Number of real points. */
    int size() const noexcept { return transformSize; }

    /** False when FFTW could not plan; then neither transform may be called. */
    bool isValid() const noexcept { return forwardPlan != nullptr && backwardPlan != nullptr; }

    /** True when p has the alignment the plans were made for (FFTW's SIMD alignment). */
    static bool isAligned (const float* p) noexcept { return fftwf_alignment_of (const_cast<float*> (p)) == 0; }

    /** N real samples (untouched) to the unscaled spectrum, N + 2 floats. Both arrays aligned
        and apart. */
    void forward (const float* in, float* out) const noexcept
    {
        fftwf_execute_dft (forwardPlan, reinterpret_cast<fftwf_complex*> (const_cast<float*> (in)),
                           reinterpret_cast<fftwf_complex*> (out));
        splitForward (out, twiddleRe.get(), twiddleIm.get(), transformSize);
    }

    /** Spectrum (N + 2 floats) to N real samples times scale, through z (N floats of scratch,
        which may be the spectrum itself). z and out aligned and apart; out may be the spectrum. */
    void inverse (const float* spectrum, float* z, float* out, float scale) const noexcept
    {
        splitInverse (spectrum, z, twiddleRe.get(), twiddleIm.get(), transformSize, scale);
        fftwf_execute_dft (backwardPlan, reinterpret_cast<fftwf_complex*> (z), reinterpret_cast<fftwf_complex*> (out));
    }

private:
    int transformSize;
    AlignedFloats twiddleRe; // (cos, cos) of 2 pi k / N per k, 0 <= k <= N / 4
    AlignedFloats twiddleIm; // (sin, -sin)
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan backwardPlan = nullptr;
};

/** out[i] = a[i] * v + b[i] * w for n (a multiple of 8) values, with blend8. */
TALLOWMERE_SIMD_CLONES
void blendSpectra (std::size_t n, const float* __restrict a, const float* __restrict b, float v, float w, float* __restrict out) noexcept
{
    for (std::size_t i = 0; i < n; i += 8)
        store8 (out + i, blend8 (load8 (a + i), load8 (b + i), v, w));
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

// The element-wise functions below round each result once, as a single operation does, so
// their wider clones give the very same values.
TALLOWMERE_SIMD_CLONES
void AddInPlace (int n, const float* src, float* srcDst) noexcept
{
    for (int i = 0; i < n; ++i)
        srcDst[i] += src[i];
}

TALLOWMERE_SIMD_CLONES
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

TALLOWMERE_SIMD_CLONES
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

TALLOWMERE_SIMD_CLONES
void MulConstant (int n, const float* src, float c, float* dst) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] * c;
}

void MulConstantInPlace (int n, float* data, float c) noexcept
{
    MulConstant (n, data, c, data);
}

TALLOWMERE_SIMD_CLONES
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
    explicit FFTSpec_R_32f (int size) : transform (size) {}
    RealTransform transform;
};

namespace
{
    // The work buffer holds two aligned scratch arrays of N + 2 floats: a time half and a
    // spectrum half. Callers' buffers are used directly when their alignment matches the
    // plans', otherwise the data goes through the scratch.
    std::size_t scratchStride (int size) { return roundUpToLine (std::size_t (size) + 2); }
    float* timeScratch (unsigned char* work) { return reinterpret_cast<float*> (work); }
    float* spectrumScratch (unsigned char* work, int size) { return timeScratch (work) + scratchStride (size); }
} // namespace

namespace FFT
{
    void Init (FFTSpec_R_32f** plan, int order, unsigned char** work)
    {
        *plan = nullptr;
        *work = nullptr;
        if (order < 1 || order > 24)
            return;

        const int size = 1 << order;
        auto* scratch = static_cast<unsigned char*> (::operator new[] (2 * scratchStride (size) * sizeof (float),
                                                                       std::align_val_t { memoryAlignment }));
        std::memset (scratch, 0, 2 * scratchStride (size) * sizeof (float));

        auto* s = new FFTSpec_R_32f (size);
        if (! s->transform.isValid())
        {
            Destroy (s, scratch);
            return;
        }
        *plan = s;
        *work = scratch;
    }

    void Destroy (FFTSpec_R_32f* plan, unsigned char* work)
    {
        if (work != nullptr)
            ::operator delete[] (work, std::align_val_t { memoryAlignment });
        delete plan;
    }

    void Forward (const float* src, float* dst, FFTSpec_R_32f* plan, unsigned char* work) noexcept
    {
        if (plan == nullptr || work == nullptr)
            return;

        const int size = plan->transform.size();
        const bool srcUsable = RealTransform::isAligned (src)
                               && ! overlaps (src, std::size_t (size) * sizeof (float), dst, std::size_t (size + 2) * sizeof (float));
        const float* in = src;
        if (! srcUsable)
        {
            std::memcpy (timeScratch (work), src, std::size_t (size) * sizeof (float));
            in = timeScratch (work);
        }

        float* out = RealTransform::isAligned (dst) ? dst : spectrumScratch (work, size);
        plan->transform.forward (in, out);
        if (out != dst)
            std::memcpy (dst, out, std::size_t (size + 2) * sizeof (float));
    }

    void Inverse (const float* src, float* dst, FFTSpec_R_32f* plan, unsigned char* work) noexcept
    {
        if (plan == nullptr || work == nullptr)
            return;

        // The split pass reads the spectrum into the scratch, so src is left as it was (and
        // dst may be src); the 1/N scaling rides along with that pass.
        const int size = plan->transform.size();
        float* out = RealTransform::isAligned (dst) ? dst : timeScratch (work);
        plan->transform.inverse (src, spectrumScratch (work, size), out, 1.0f / float (size));
        if (out != dst)
            std::memcpy (dst, out, std::size_t (size) * sizeof (float));
    }
} // namespace FFT

//==============================================================================
// FIRFilter
//
// The taps are cut into partitions of B samples and the input into frames of B samples.
// Every time a frame of input is complete, the spectrum of the last 2B inputs (the
// previous frame and this one) enters a frequency-domain delay line, and a frame's
// output is the last B samples of the inverse FFT of the sum over the partitions of
// (input spectrum x partition spectrum), partition k paired with the spectrum k frames
// older (uniformly partitioned overlap-save).
//
// A call that brings a whole frame, aligned to the frame grid, gets that frame's output
// this way at once: two FFTs and one spectral product per partition for B outputs. A
// piece of a frame cannot wait for the rest of it, so there partition 0 (the head) runs in
// direct form on every sample, and partitions 1.. (the tail), which only need input at
// least B samples old, are summed in the spectral domain and inverse-transformed once per
// frame, when its first piece arrives. B follows the caller's block size, so a host that
// calls with its prepared block size takes the spectral path on every frame. Spectra are
// kept as a plane of real parts followed by a plane of imaginary parts, so that the complex
// multiply-accumulate runs on whole vectors without shuffles and a morph blends each value
// once; only the transforms see them interleaved.
struct FIRFilter::Impl
{
    Impl (unsigned maxBlock, unsigned maxTapsIn)
        : maxTaps (std::max (maxTapsIn, 1u))
    {
        partitionSize = choosePartitionSize (maxTaps, maxBlock);
        const unsigned B = partitionSize;
        spectrumPlane = B; // a power of two, at least 16
        spectrumStride = unsigned (roundUpToLine (2 * spectrumPlane));
        maxPartitions = (maxTaps + B - 1) / B;

        taps = allocateFloats (std::size_t (maxPartitions) * B);
        headReversed = allocateFloats (B);
        history = allocateFloats (2 * B);
        tailOut = allocateFloats (B);

        if (maxPartitions > 1)
        {
            const std::size_t spectra = std::size_t (maxPartitions) * spectrumStride;
            tapSpectra = allocateFloats (spectra);
            line = allocateFloats (spectra);
            acc = allocateFloats (2 * B + 2);
            fftBuffer = allocateFloats (2 * B);
            lineOffsets.reset (new unsigned[maxPartitions]());
            transform = std::make_unique<RealTransform> (int (2 * B));
        }
    }

    /** Partition size. The spectral path costs two 2B-point FFTs per B samples, a little
        more per sample as B grows, plus about N / B complex multiply-adds per sample; the
        direct head of a piece costs B multiply-adds per sample. So B grows with sqrt(N)
        (256 at 1024 taps: measured there, a fifth fewer instructions per sample than 128
        and within a tenth of 512, whose head would cost pieces twice as much), but stays
        within the caller's block so that blocks of that size are whole frames; below 64 the
        small FFTs' overheads cost more than the direct head saves. Tap counts up to B need
        no FFT at all. */
    static unsigned choosePartitionSize (unsigned taps, unsigned maxBlock)
    {
        unsigned size = 16;
        while (size * size < 64 * taps && size < 256)
            size *= 2;
        unsigned blockLimit = 64;
        while (blockLimit * 2 <= maxBlock)
            blockLimit *= 2;
        return std::min (size, blockLimit);
    }

    static unsigned partitionsFor (unsigned count, unsigned B) noexcept { return (count + B - 1) / B; }

    /** Writes the head's time-domain taps, and their reversed copy for the direct form, that
        the last morph left out. */
    void writeMorphedHead() noexcept
    {
        if (! headPending)
            return;
        headPending = false;
        const unsigned B = partitionSize;
        const float* a = morphKernels[0].taps.get();
        const float* b = morphKernels[1].taps.get();
        // The same expression, in the same precision, as a table of morphed kernels would use.
        const float w = pendingMorph, v = 1.0f - w;
        const unsigned head = std::min (morphCount, B);
        for (unsigned i = 0; i < head; ++i)
            taps[i] = a[i] * v + b[i] * w;
        std::fill (taps.get() + head, taps.get() + B, 0.0f);
        for (unsigned i = 0; i < headCount; ++i)
            headReversed[i] = taps[headCount - 1 - i];
    }

    /** Writes the time-domain taps past the head that the last morph left out. */
    void writeMorphedTail() noexcept
    {
        if (! tailPending)
            return;
        tailPending = false;
        const unsigned B = partitionSize;
        const float* a = morphKernels[0].taps.get();
        const float* b = morphKernels[1].taps.get();
        const float w = pendingMorph, v = 1.0f - w;
        for (unsigned i = B; i < morphCount; ++i)
            taps[i] = a[i] * v + b[i] * w;
        std::fill (taps.get() + std::max (morphCount, B), taps.get() + std::size_t (maxPartitions) * B, 0.0f);
    }

    /** Returns the number of taps in use after the update. */
    unsigned setTaps (unsigned count, const float* newTaps) noexcept
    {
        ownSpectra();
        // Partitions whose taps stay keep their spectra, which must hold the blend.
        settleBlend();
        writeMorphedHead();
        writeMorphedTail();
        count = std::min (count, maxTaps);
        const unsigned B = partitionSize;
        const unsigned oldCount = tapCount;
        const unsigned partitions = partitionsFor (std::max (count, oldCount), B);

        bool headChanged = count != oldCount;
        bool tailChanged = partitionsFor (count, B) != partitionsFor (oldCount, B);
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
            transformPartition (k);
            if (k == 0)
                headChanged = true;
            else
                tailChanged = true;
        }

        useTaps (count, headChanged, tailChanged);
        return tapCount;
    }

    /** Allocates the morph kernels and their partition spectra, then takes the first kernel. */
    unsigned setMorphKernels (unsigned count, const float* a, const float* b)
    {
        count = std::min (count, maxTaps);
        const std::size_t length = std::size_t (maxPartitions) * partitionSize;
        for (auto& kernel : morphKernels)
        {
            if (kernel.taps == nullptr)
            {
                kernel.taps = allocateFloats (length);
                if (maxPartitions > 1)
                    kernel.spectra = allocateFloats (std::size_t (maxPartitions) * spectrumStride);
            }
            std::fill (kernel.taps.get(), kernel.taps.get() + length, 0.0f);
        }
        std::copy (a, a + count, morphKernels[0].taps.get());
        std::copy (b, b + count, morphKernels[1].taps.get());
        for (auto& kernel : morphKernels)
            if (maxPartitions > 1)
                for (unsigned k = 0; k < partitionsFor (count, partitionSize); ++k)
                    transformTaps (kernel.taps.get() + std::size_t (k) * partitionSize, kernel.spectra.get() + std::size_t (k) * spectrumStride);
        morphCount = count;
        kernelsId = nextKernelsId();
        matchedKernelsId = 0;
        return setMorph (0.0f);
    }

    /** Taps a * (1 - w) + b * w; the partition spectra are blended the same way. */
    unsigned setMorph (float w) noexcept
    {
        if (morphKernels[0].taps == nullptr)
            return tapCount;
        ownSpectra();
        const unsigned oldCount = tapCount;
        morphTimeDomain (w);
        if (maxPartitions > 1)
            deferBlend (w, oldCount);
        useTaps (morphCount, false, true);
        return tapCount;
    }

    /** As setMorph, with the partition spectra read from leader's, which has the same morph
        kernels and has just been set to the same w; no blend of its own. */
    unsigned followMorph (Impl& leader, float w) noexcept
    {
        if (morphKernels[0].taps == nullptr)
            return tapCount;
        morphTimeDomain (w);
        spectraSource = &leader;
        followedVersion = leader.spectraVersion;
        useTaps (morphCount, false, true);
        return tapCount;
    }

    /** Whether this filter's morph kernels equal filter's, in a filter of the same shape.
        Compares the kernels once per pair of SetMorphKernels calls. */
    bool hasMorphKernelsOf (const Impl& filter) noexcept
    {
        if (filter.kernelsId == 0 || ! sharesShapeWith (filter))
            return false;
        if (filter.kernelsId == matchedKernelsId)
            return true;
        const std::size_t bytes = std::size_t (morphCount) * sizeof (float);
        const bool same = kernelsId != 0 && morphCount == filter.morphCount
                          && std::memcmp (morphKernels[0].taps.get(), filter.morphKernels[0].taps.get(), bytes) == 0
                          && std::memcmp (morphKernels[1].taps.get(), filter.morphKernels[1].taps.get(), bytes) == 0;
        if (same)
            matchedKernelsId = filter.kernelsId;
        return same;
    }

    /** A number no other SetMorphKernels call in the process was given. */
    static std::uint64_t nextKernelsId() noexcept
    {
        static std::atomic<std::uint64_t> last { 0 };
        return ++last;
    }

    /** The filter whose partition spectra this one's sums read: the leader while its spectra
        are still the ones followed, else this one (rebuilt from its kernels if it followed until now). */
    Impl& spectraHolder() noexcept
    {
        if (spectraSource != nullptr && spectraSource->spectraVersion == followedVersion)
            return *spectraSource;
        ownSpectra();
        return *this;
    }

    /** The partition spectra in use, blended if a morph left them pending. */
    const float* spectraInUse() noexcept
    {
        Impl& holder = spectraHolder();
        holder.settleBlend();
        return holder.tapSpectra.get();
    }

    /** Stops following a leader's spectra: blends this filter's own for its morph position. */
    void ownSpectra() noexcept
    {
        if (spectraSource == nullptr)
            return;
        spectraSource = nullptr;
        // Whatever the own spectra held before, all of them past the morph's are cleared.
        blendOwnSpectra (pendingMorph, maxTaps);
    }

    /** Takes the morph at w for the time-domain taps, to be written when they are read. */
    void morphTimeDomain (float w) noexcept
    {
        // Only the direct form and a later SetTaps read the time-domain taps: they are written
        // when one of those needs them, so a move costs little more than the blend of the spectra.
        pendingMorph = w;
        headPending = true;
        tailPending = maxPartitions > 1;
    }

    /** Own partition spectra of the morph at w; those of partitions that held taps of the
        oldCount before and hold none now are cleared. */
    void blendOwnSpectra (float w, unsigned oldCount) noexcept
    {
        deferBlend (w, oldCount);
        settleBlend();
    }

    /** Takes the morph at w for the partition spectra, blended only when they are read: while
        a morph keeps moving, the banked sums blend the kernels' spectra on their way in instead
        (see bankSums), and the blend is never stored. */
    void deferBlend (float w, unsigned oldCount) noexcept
    {
        const unsigned B = partitionSize;
        const std::size_t inUse = std::size_t (partitionsFor (morphCount, B)) * spectrumStride;
        const std::size_t wasInUse = std::size_t (partitionsFor (std::min (oldCount, maxTaps), B)) * spectrumStride;
        if (wasInUse > inUse)
            std::fill (tapSpectra.get() + inUse, tapSpectra.get() + wasInUse, 0.0f);
        blendPending = true;
        blendWeight = w;
        framesBlendedOnTheWay = 0;
        ++spectraVersion;
    }

    /** Stores the pending blend in the partition spectra. */
    void settleBlend() noexcept
    {
        if (! blendPending)
            return;
        blendPending = false;
        const std::size_t inUse = std::size_t (partitionsFor (morphCount, partitionSize)) * spectrumStride;
        blendSpectra (inUse, morphKernels[0].spectra.get(), morphKernels[1].spectra.get(), 1.0f - blendWeight, blendWeight, tapSpectra.get());
    }

    /** Takes count taps into use after their time-domain copy and spectra were updated. */
    void useTaps (unsigned count, bool headChanged, bool tailChanged) noexcept
    {
        const unsigned B = partitionSize;
        tapCount = count;
        headCount = std::min (count, B);
        usedPartitions = partitionsFor (count, B);

        if (headChanged)
            for (unsigned i = 0; i < headCount; ++i)
                headReversed[i] = taps[headCount - 1 - i];

        // The tail of the frame being filled was computed with the old taps; it is redone
        // before the next sample, so the new taps act on the whole history from then on.
        if (tailChanged)
            tailReady = false;
    }

    /** Spectrum of B taps, zero-padded to 2B and scaled by the inverse transform's 1/(2B),
        stored in planes for spectralSum. */
    void transformTaps (const float* source, float* spectrumOut) noexcept
    {
        const unsigned B = partitionSize;
        const float scale = 1.0f / float (2 * B);
        for (unsigned j = 0; j < B; ++j)
            fftBuffer[j] = source[j] * scale;
        std::fill (fftBuffer.get() + B, fftBuffer.get() + 2 * B, 0.0f);
        // The accumulator is free here: it is refilled before every inverse transform.
        float* spectrum = acc.get();
        transform->forward (fftBuffer.get(), spectrum);
        packSpectrum (spectrum, spectrumOut);
    }

    /** The real transform's B + 1 interleaved values into planes, the last one as the first's
        imaginary part (see spectralSum). */
    void packSpectrum (const float* spectrum, float* planes) const noexcept
    {
        const unsigned B = partitionSize;
        splitPlanes (B, spectrum, planes, planes + spectrumPlane);
        planes[spectrumPlane] = spectrum[2 * B];
    }

    void transformPartition (unsigned k) noexcept
    {
        if (maxPartitions > 1)
            transformTaps (taps.get() + std::size_t (k) * partitionSize, tapSpectra.get() + std::size_t (k) * spectrumStride);
        ++spectraVersion;
    }

    /** acc = sum over partitions k >= first of (spectrum k - first frames older than the
        newest of source's input, this filter's own or the one it shares) x (partition k),
        then its inverse transform: the output frame is the second half of fftBuffer. */
    void inverseOfSum (const Impl& source, unsigned first) noexcept
    {
        const unsigned rows = usedPartitions - first;
        for (unsigned r = 0, slot = source.newest; r < rows; ++r, slot = (slot == 0 ? maxPartitions : slot) - 1)
            lineOffsets[r] = slot * spectrumStride;
        spectralSum (acc.get(), source.line.get(), lineOffsets.get(), spectraInUse() + std::size_t (first) * spectrumStride,
                     spectrumStride, spectrumPlane, rows);
        // The accumulator is refilled before every use, so the split pass may overwrite it.
        transform->inverse (acc.get(), acc.get(), fftBuffer.get(), 1.0f);
    }

    /** Tail contribution to the B outputs of the frame being filled. */
    void computeTail (const Impl& source) noexcept
    {
        const unsigned B = partitionSize;
        tailReady = true;
        if (usedPartitions <= 1)
        {
            std::fill (tailOut.get(), tailOut.get() + B, 0.0f);
            return;
        }
        inverseOfSum (source, 1);
        std::memcpy (tailOut.get(), fftBuffer.get() + B, B * sizeof (float));
    }

    /** A frame of input is complete: its window's spectrum enters the delay line. */
    void endFrame() noexcept
    {
        const unsigned B = partitionSize;
        if (maxPartitions > 1)
        {
            newest = (newest + 1) % maxPartitions;
            // The accumulator is refilled before every inverse transform, so it may hold the
            // interleaved spectrum on its way into the line.
            transform->forward (history.get(), acc.get());
            float* slot = line.get() + std::size_t (newest) * spectrumStride;
            packSpectrum (acc.get(), slot);
        }
        std::memcpy (history.get(), history.get() + B, B * sizeof (float));
        fill = 0;
        tailReady = false;
    }

    /** Whether filter can take its input from this one's: the same partitions and line. */
    bool sharesShapeWith (const Impl& filter) const noexcept
    {
        return filter.partitionSize == partitionSize && filter.maxPartitions == maxPartitions;
    }

    /** This filter's head in direct form over chunk samples of source's input, newest the last
        of them and fill their place in the frame, plus the tail from the spectra; a filter with
        no more than one partition of taps runs every frame this way. */
    void runDirect (const Impl& source, unsigned fill, const float* newest, float* out, unsigned chunk) noexcept
    {
        if (! tailReady)
            computeTail (source);
        writeMorphedHead();
        directBlock (headReversed.get(), headCount, newest + 1 - headCount, tailOut.get() + fill, out, chunk);
    }

    /** A piece of chunk samples (no more than the frame being filled still takes) of in through
        count filters into outs[k]; filters[0] keeps the input for all of them. The head runs in
        direct form, the tail from the spectra once per frame. */
    static void processPiece (Impl* const* filters, unsigned count, unsigned chunk, const float* in, float* const* outs) noexcept
    {
        Impl& source = *filters[0];
        const unsigned B = source.partitionSize;
        const unsigned fill = source.fill;
        float* newest = source.history.get() + B + fill;
        std::memcpy (newest, in, chunk * sizeof (float));
        for (unsigned k = 0; k < count; ++k)
            filters[k]->runDirect (source, fill, newest, outs[k], chunk);

        source.fill += chunk;
        if (source.fill == B)
        {
            source.endFrame();
            for (unsigned k = 0; k < count; ++k)
                filters[k]->tailReady = false;
        }
    }

    /** Clears the input kept so far: history, delay line and the frame being filled. */
    void reset() noexcept
    {
        const unsigned B = partitionSize;
        std::fill (history.get(), history.get() + 2 * B, 0.0f);
        std::fill (tailOut.get(), tailOut.get() + B, 0.0f);
        if (maxPartitions > 1)
            std::fill (line.get(), line.get() + std::size_t (maxPartitions) * spectrumStride, 0.0f);
        fill = 0;
        newest = 0;
        tailReady = false;
    }

    /** Whether filters[s * kernels + j] can run as one bank: one shape, the streams' frames in
        step, and every stream's filter j with as many partitions in use as stream 0's. */
    static bool formsBank (Impl* const* filters, unsigned streams, unsigned kernels) noexcept
    {
        const Impl& lead = *filters[0];
        for (unsigned s = 0; s < streams; ++s)
        {
            if (filters[s * kernels]->fill != lead.fill)
                return false;
            for (unsigned j = 0; j < kernels; ++j)
            {
                const Impl& f = *filters[s * kernels + j];
                if (! lead.sharesShapeWith (f) || f.usedPartitions != filters[j]->usedPartitions)
                    return false;
            }
        }
        return true;
    }

    /** The spectral sums of a whole frame for a bank: kernel j's spectra, read from stream 0's
        filter j, against every stream's newest spectra; fused where the shape allows. */
    static void bankSums (Impl* const* filters, unsigned streams, unsigned kernels) noexcept
    {
        const Impl& lead = *filters[0];
        const unsigned stride = lead.spectrumStride, plane = lead.spectrumPlane;
        unsigned rows = 0;
        for (unsigned j = 0; j < kernels; ++j)
            rows = std::max (rows, filters[j]->usedPartitions);
        for (unsigned s = 0; s < streams; ++s)
        {
            Impl& source = *filters[s * kernels];
            for (unsigned r = 0, slot = source.newest; r < rows; ++r, slot = (slot == 0 ? source.maxPartitions : slot) - 1)
                source.lineOffsets[r] = slot * stride;
        }

        constexpr unsigned most = 4;
        float* accs[most];
        const float* lines[most];
        const unsigned* offsets[most];
        const float* spectra[most];
        // The lines and accumulators of streams s .. s + count - 1 for kernels j .. j + pairs - 1.
        const auto gather = [&] (unsigned s, unsigned count, unsigned j, unsigned pairs) noexcept
        {
            for (unsigned t = 0; t < count; ++t)
            {
                const Impl& source = *filters[(s + t) * kernels];
                lines[t] = source.line.get();
                offsets[t] = source.lineOffsets.get();
                for (unsigned q = 0; q < pairs; ++q)
                    accs[t * pairs + q] = filters[(s + t) * kernels + j + q]->acc.get();
            }
        };
        for (unsigned j = 0; j < kernels;)
        {
            const unsigned used = filters[j]->usedPartitions;
            // A pair of kernels is fused only when both sum the same number of partitions.
            const unsigned kernelsHere = (j + 1 < kernels && filters[j + 1]->usedPartitions == used) ? 2 : 1;
            if (used <= 1)
            {
                ++j;
                continue;
            }
            // A morph that moved is blended on the way into the sums of a frame or two; a
            // morph that stays is then stored, so that later frames read one kernel, not two.
            Impl& holder = filters[j]->spectraHolder();
            if (kernelsHere == 1 && holder.blendPending && holder.framesBlendedOnTheWay < 2)
            {
                ++holder.framesBlendedOnTheWay;
                const float* a = holder.morphKernels[0].spectra.get();
                const float* b = holder.morphKernels[1].spectra.get();
                const float w = holder.blendWeight, v = 1.0f - w;
                for (unsigned s = 0; s < streams;)
                {
                    const unsigned streamsHere = std::min (streams - s, 2u);
                    gather (s, streamsHere, j, 1);
                    (streamsHere == 2 ? spectralMorph2 : spectralMorph1) (accs, lines, offsets, &a, &b, v, w, stride, plane, used);
                    s += streamsHere;
                }
                ++j;
                continue;
            }
            for (unsigned q = 0; q < kernelsHere; ++q)
                spectra[q] = filters[j + q]->spectraInUse();
            for (unsigned s = 0; s < streams;)
            {
                const SpectralGridShape* shape = nullptr;
                for (const auto& candidate : spectralGridShapes)
                    if (candidate.kernels == kernelsHere && candidate.streams <= streams - s)
                    {
                        shape = &candidate;
                        break;
                    }
                const unsigned streamsHere = shape != nullptr ? shape->streams : 1;
                gather (s, streamsHere, j, kernelsHere);
                if (shape != nullptr)
                    shape->sum (accs, lines, offsets, spectra, stride, plane, used);
                else
                    for (unsigned q = 0; q < kernelsHere; ++q)
                        spectralSum (accs[q], lines[0], offsets[0], spectra[q], stride, plane, used);
                s += streamsHere;
            }
            j += kernelsHere;
        }
    }

    /** Filters n samples of streams inputs through a bank of kernels filters each (see
        FIRFilter::ProcessBank); whole frames take the banked sums, pieces run per stream. A
        single filter, or a stream's filters sharing its input, is a bank of one stream. */
    static void processBank (Impl* const* filters, unsigned streams, unsigned kernels, unsigned n,
                             const float* const* ins, float* const* outs) noexcept
    {
        constexpr unsigned most = 16;
        Impl& lead = *filters[0];
        const unsigned B = lead.partitionSize;
        float* shifted[most];
        for (unsigned done = 0; done < n;)
        {
            if (lead.fill == 0 && n - done >= B && lead.maxPartitions > 1)
            {
                // Every stream's input is copied before any output is written: an out may be an in.
                for (unsigned s = 0; s < streams; ++s)
                    std::memcpy (filters[s * kernels]->history.get() + B, ins[s] + done, B * sizeof (float));
                for (unsigned s = 0; s < streams; ++s)
                {
                    Impl& source = *filters[s * kernels];
                    for (unsigned j = 0; j < kernels; ++j)
                        if (filters[s * kernels + j]->usedPartitions <= 1)
                            filters[s * kernels + j]->runDirect (source, 0, source.history.get() + B, outs[s * kernels + j] + done, B);
                    source.endFrame();
                }
                bankSums (filters, streams, kernels);
                for (unsigned p = 0; p < streams * kernels; ++p)
                {
                    Impl& f = *filters[p];
                    f.tailReady = false;
                    if (f.usedPartitions <= 1)
                        continue;
                    f.transform->inverse (f.acc.get(), f.acc.get(), f.fftBuffer.get(), 1.0f);
                    std::memcpy (outs[p] + done, f.fftBuffer.get() + B, B * sizeof (float));
                }
                done += B;
                continue;
            }

            // A piece of a frame, the same length for every stream, so they stay in step.
            const unsigned chunk = std::min (n - done, B - lead.fill);
            for (unsigned s = 0; s < streams; ++s)
            {
                for (unsigned j = 0; j < kernels; ++j)
                    shifted[j] = outs[s * kernels + j] + done;
                processPiece (filters + s * kernels, kernels, chunk, ins[s] + done, shifted);
            }
            done += chunk;
        }
    }

    struct MorphKernel
    {
        AlignedFloats taps;   // maxPartitions * B, zero past morphCount
        AlignedFloats spectra; // partition spectra, scaled and laid out like tapSpectra
    };

    unsigned maxTaps;
    unsigned partitionSize = 64;
    unsigned spectrumPlane = 64;   // floats per plane of a spectrum: B values, the last one packed into the first
    unsigned spectrumStride = 144; // floats per spectrum: its two planes, padded
    unsigned maxPartitions = 1; // partitions the filter has room for
    unsigned tapCount = 0;      // taps in use; taps past it are 0
    unsigned headCount = 0;     // min (tapCount, partitionSize)
    unsigned usedPartitions = 0; // partitions holding the taps in use
    unsigned fill = 0;          // samples gathered in the frame being filled
    unsigned newest = 0;        // delay-line slot of the newest input spectrum
    bool tailReady = false;     // tailOut holds the tail of the frame being filled
    unsigned morphCount = 0;
    float pendingMorph = 0.0f;  // the morph position of the time-domain taps, while they are pending
    bool tailPending = false;   // the taps past the head still await writeMorphedTail
    bool headPending = false;   // the head's taps still await writeMorphedHead
    std::uint64_t spectraVersion = 0; // counts the changes of tapSpectra
    Impl* spectraSource = nullptr; // the leader whose spectra a followed morph reads
    bool blendPending = false;      // tapSpectra still await the blend at blendWeight
    float blendWeight = 0.0f;
    unsigned framesBlendedOnTheWay = 0; // frames summed from the kernels since the pending blend was taken
    std::uint64_t followedVersion = 0; // the leader's spectraVersion when it was followed
    std::uint64_t kernelsId = 0;       // names the morph kernels, unique in the process; 0 before any
    std::uint64_t matchedKernelsId = 0; // the id of other kernels found equal to these

    AlignedFloats taps;          // maxPartitions * B, zero past tapCount
    AlignedFloats headReversed;  // the head's taps, last first
    AlignedFloats history;       // previous frame of input, then the one being filled
    AlignedFloats tailOut;       // tail contribution to the frame being filled
    AlignedFloats tapSpectra;    // partition spectra (scaled by 1/(2B)), real parts then imaginary parts
    AlignedFloats line;          // frequency-domain delay line: spectra of the last maxPartitions windows
    AlignedFloats acc;           // spectral accumulator (interleaved), the inverse transform's input
    AlignedFloats fftBuffer;     // 2B real samples
    std::unique_ptr<unsigned[]> lineOffsets; // per row of a spectral sum, the offset of its spectrum in line
    std::array<MorphKernel, 2> morphKernels;
    std::unique_ptr<RealTransform> transform; // 2B points, with more than one partition
};

// Nothing is sized by maxBlock: blocks of any size are filtered frame by frame; it only
// guides the partition size.
FIRFilter::FIRFilter (unsigned maxBlock, unsigned maxTaps)
    : impl (std::make_unique<Impl> (maxBlock, maxTaps))
{
}

FIRFilter::~FIRFilter() = default;

void FIRFilter::SetTaps (unsigned count, const float* taps) noexcept
{
    tapCount = impl->setTaps (count, taps);
}

void FIRFilter::SetMorphKernels (unsigned count, const float* a, const float* b)
{
    tapCount = impl->setMorphKernels (count, a, b);
}

void FIRFilter::SetMorph (float w) noexcept
{
    tapCount = impl->setMorph (w);
}

void FIRFilter::SetMorphShared (FIRFilter* const* filters, unsigned count, float w) noexcept
{
    if (count == 0)
        return;
    Impl& leader = *filters[0]->impl;
    filters[0]->tapCount = leader.setMorph (w);
    for (unsigned k = 1; k < count; ++k)
    {
        Impl& f = *filters[k]->impl;
        const bool follows = &f != &leader && leader.maxPartitions > 1 && f.hasMorphKernelsOf (leader);
        filters[k]->tapCount = follows ? f.followMorph (leader, w) : f.setMorph (w);
    }
}

void FIRFilter::Reset() noexcept
{
    impl->reset();
}

void FIRFilter::Process (unsigned n, const float* in, float* out) noexcept
{
    Impl* self = impl.get();
    Impl::processBank (&self, 1, 1, n, &in, &out);
}

void FIRFilter::ProcessShared (FIRFilter* const* filters, unsigned count, unsigned n, const float* in, float* const* outs) noexcept
{
    ProcessBank (filters, 1, count, n, &in, outs);
}

void FIRFilter::ProcessBank (FIRFilter* const* filters, unsigned streams, unsigned kernels, unsigned n,
                             const float* const* ins, float* const* outs) noexcept
{
    constexpr unsigned most = 16;
    const unsigned count = streams * kernels;
    if (count == 0)
        return;
    Impl* impls[most];
    if (count <= most)
    {
        for (unsigned k = 0; k < count; ++k)
            impls[k] = filters[k]->impl.get();
        if (Impl::formsBank (impls, streams, kernels))
        {
            Impl::processBank (impls, streams, kernels, n, ins, outs);
            return;
        }
    }
    // Filters that do not form a bank: each stream with its own spectra, and filters built
    // unlike its first each with an input of its own.
    for (unsigned s = 0; s < streams; ++s)
    {
        FIRFilter* const* group = filters + std::size_t (s) * kernels;
        float* const* groupOuts = outs + std::size_t (s) * kernels;
        bool alike = kernels <= most;
        for (unsigned j = 0; j < kernels && alike; ++j)
        {
            impls[j] = group[j]->impl.get();
            alike = impls[0]->sharesShapeWith (*impls[j]);
        }
        if (alike)
            Impl::processBank (impls, 1, kernels, n, ins + s, groupOuts);
        else
            for (unsigned j = 0; j < kernels; ++j)
                group[j]->Process (n, ins[s], groupOuts[j]);
    }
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
