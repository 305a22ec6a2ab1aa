#pragma once

#include "HSectAllPass.h"

#include <cstdint>
#include <vector>

/** Turns a real signal into a quadrature pair (re, im) with two chains of four allpass sections.

    An IIR pair is cheap (eight sections per sample) and adds only one sample of delay, but its
    90 degrees hold only across the audio band and its phase is not linear: fine for a frequency
    shifter or an envelope, not for anything that must reconstruct the input.
*/
class HilbertTransform
{
public:
    static constexpr int numSections = 4;

    /** Builds both chains with silent state. */
    HilbertTransform();

    /** Takes one input sample and gives the quadrature pair; im leads re by 90 degrees. */
    void ProcessSingleComplex (float x, float& re, float& im) noexcept
    {
        HSectAllPass* a = chainA.data();
        float yA = x;
        for (int i = 0; i < numSections; ++i)
            yA = a[i].ProcessSingle (yA);

        // Chain A reaches re one sample late; that delay is part of the pair's 90 degrees.
        re = delayedA;
        delayedA = yA;

        HSectAllPass* b = chainB.data();
        float yB = x;
        for (int i = 0; i < numSections; ++i)
            yB = b[i].ProcessSingle (yB);
        im = yB;
    }

    /** Gives the pairs of n samples, exactly as n calls of ProcessSingleComplex would (with the
        processor flushing subnormals, the same values but perhaps for the sign of a zero); re
        or im may be the input array itself, but not each other. */
    void ProcessBlock (const float* x, float* re, float* im, int n) noexcept;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef std::int32_t Int4 __attribute__ ((vector_size (16)));

    /** Runs n samples through the pair, as ProcessBlock does, and hands each
        result on as it leaves: mostly four at a time to quad (index of the first sample, then
        re and im as vectors), otherwise one at a time to single (index, re, im), always in
        sample order. A result leaves six or more samples after its input was read, so the
        handlers may write over x up to the samples they are given. */
    template <typename Quad, typename Single>
    void Run (const float* x, int n, Quad&& quad, Single&& single) noexcept;

    std::vector<HSectAllPass> chainA;
    std::vector<HSectAllPass> chainB;
    /** Chain A's output of the previous sample. */
    float delayedA = 0.0f;

    /** Whether the processor flushes subnormal results and operands to zero (FTZ and DAZ on
        x86), in which case the sections' own flush changes no value. */
    static bool SubnormalsFlushed() noexcept
    {
#if defined(__SSE__) && (defined(__GNUC__) || defined(__clang__))
        return (__builtin_ia32_stmxcsr() & 0x8040u) == 0x8040u;
#else
        return false;
#endif
    }

private:
    template <bool flush, typename Quad, typename Single>
    void RunFlushing (const float* x, int n, Quad& quad, Single& single) noexcept;

    /** One chain of four sections laid out as a wavefront for a block.

        A section only looks two samples back, so the even and the odd samples of a block pass
        through it independently; and section k can take sample pair p while section k + 1 takes
        pair p - 1. One step therefore moves all eight (section, parity) lanes at once with no
        dependency inside the step: lanes 2k and 2k + 1 are section k's even and odd samples,
        half[0] holding sections 0 and 1, half[1] sections 2 and 3. Each lane does its section's
        own arithmetic, so the results are those of the sample-by-sample chain.
    */
    struct Wavefront
    {
        Float4 coef[2];
        Float4 y[2]; ///< flushed output two samples back, per lane
        Float4 x[2]; ///< input two samples back, per lane
        Float4 out[2]; ///< the last step's outputs

        /** Takes a chain's state; the block's first sample is even. */
        explicit Wavefront (const std::vector<HSectAllPass>& s) noexcept
        {
            for (int h = 0; h < 2; ++h)
            {
                const HSectAllPass& p = s[(size_t) (2 * h)];
                const HSectAllPass& q = s[(size_t) (2 * h + 1)];
                coef[h] = Float4 { p.coef, p.coef, q.coef, q.coef };
                y[h] = Float4 { p.y2, p.y1, q.y2, q.y1 };
                x[h] = Float4 { p.x2, p.x1, q.x2, q.x1 };
                out[h] = Float4 {};
            }
        }

        /** Hands the state back to the chain after a block of n samples. */
        void store (std::vector<HSectAllPass>& s, int n) const noexcept
        {
            // The lane of the block's last sample becomes the sections' one-sample-back state.
            const int last = (n - 1) & 1;
            for (int k = 0; k < numSections; ++k)
            {
                const int lane = 2 * (k % 2);
                HSectAllPass& section = s[(size_t) k];
                section.y1 = y[k / 2][lane + last];
                section.x1 = x[k / 2][lane + last];
                section.y2 = y[k / 2][lane + 1 - last];
                section.x2 = x[k / 2][lane + 1 - last];
            }
        }

        /** The section's flush of a fed-back value: magnitudes below the smallest normal become 0. */
        static Float4 flushTiny (Float4 v) noexcept
        {
            const Int4 bits = (Int4) v;
            const Int4 tiny = (bits & 0x7fffffff) < 0x00800000;
            return (Float4) (bits & ~tiny);
        }

        /** One step; section 0's input pair is in0's first two lanes, the others come from the
            sections before them. Without flush the fed-back values are kept as they are, which
            gives the same values when the processor already flushes subnormals itself. */
        template <bool flush>
        void step (Float4 in0) noexcept
        {
            const Float4 in1 = __builtin_shufflevector (out[0], out[1], 2, 3, 4, 5);
            const Float4 y0 = coef[0] * (in0 + y[0]) - x[0];
            const Float4 y1 = coef[1] * (in1 + y[1]) - x[1];
            x[0] = in0;
            x[1] = in1;
            y[0] = flush ? flushTiny (y0) : y0;
            y[1] = flush ? flushTiny (y1) : y1;
            out[0] = y0;
            out[1] = y1;
        }

        /** A step where only the lanes set in active advance (the ends of a block). */
        void step (Float4 in0, const Int4 active[2]) noexcept
        {
            const Float4 in1 = __builtin_shufflevector (out[0], out[1], 2, 3, 4, 5);
            const Float4 y0 = coef[0] * (in0 + y[0]) - x[0];
            const Float4 y1 = coef[1] * (in1 + y[1]) - x[1];
            x[0] = active[0] ? in0 : x[0];
            x[1] = active[1] ? in1 : x[1];
            y[0] = active[0] ? flushTiny (y0) : y[0];
            y[1] = active[1] ? flushTiny (y1) : y[1];
            out[0] = y0;
            out[1] = y1;
        }
    };
};

template <typename Quad, typename Single>
void HilbertTransform::Run (const float* in, int n, Quad&& quad, Single&& single) noexcept
{
    // The fed-back values of the main loop skip the flush where the processor flushes anyway.
    if (SubnormalsFlushed())
        RunFlushing<false> (in, n, quad, single);
    else
        RunFlushing<true> (in, n, quad, single);
}

template <bool flush, typename Quad, typename Single>
void HilbertTransform::RunFlushing (const float* in, int n, Quad& quad, Single& single) noexcept
{
    if (n <= 0)
        return;

    Wavefront a (chainA), b (chainB);
    const int fullPairs = n / 2;
    const int steps = (n + 1) / 2 + numSections - 1;
    // Lane 3 holds chain A's latest output, which is re of the sample after it.
    Float4 lastA { 0.0f, 0.0f, 0.0f, delayedA };

    // At step t section k takes pair t - k, and pair t - 3 leaves the chain: its samples that
    // are in the block go to leave.
    const auto leavePair = [&] (int t, auto&& leave) noexcept
    {
        const int q = t - (numSections - 1);
        for (int lane = 0; lane < 2 && q >= 0 && 2 * q + lane < n; ++lane)
        {
            leave (2 * q + lane, lastA[3], b.out[1][2 + lane]);
            lastA[3] = a.out[1][2 + lane];
        }
    };
    // A step in which only the lanes set in active advance; section 0 takes the first two
    // lanes of input.
    const auto maskedStep = [&] (int t, const Int4 active[2], Float4 input, auto&& leave) noexcept
    {
        a.step (__builtin_shufflevector (input, a.out[0], 0, 1, 4, 5), active);
        b.step (__builtin_shufflevector (input, b.out[0], 0, 1, 4, 5), active);
        leavePair (t, leave);
    };
    // Any step at the ends of any block.
    const auto edgeStep = [&] (int t, auto&& leave) noexcept
    {
        // Lane (k, parity) takes sample 2 (t - k) + parity, if there is one.
        const Int4 lo = Int4 { 0, 1, -2, -1 } + 2 * t;
        const Int4 hi = Int4 { -4, -3, -6, -5 } + 2 * t;
        const Int4 active[2] { (lo >= 0) & (lo < n), (hi >= 0) & (hi < n) };
        const Float4 input { 2 * t < n ? in[2 * t] : 0.0f, 2 * t + 1 < n ? in[2 * t + 1] : 0.0f, 0.0f, 0.0f };
        maskedStep (t, active, input, leave);
    };

    // In a block of an even length that fills the chains, which lanes take part at the ends is
    // known in advance: the chains fill over the first three steps and drain over the last three.
    const bool even = n % 2 == 0 && n >= 2 * (numSections - 1);
    static constexpr Int4 none {}, both { -1, -1, -1, -1 }, first { -1, -1, 0, 0 }, second { 0, 0, -1, -1 };
    static constexpr Int4 fillLanes[numSections - 1][2] { { first, none }, { both, none }, { both, first } };
    static constexpr Int4 drainLanes[numSections - 1][2] { { second, both }, { none, both }, { none, second } };

    int t = 0;
    for (; t < numSections - 1; ++t)
    {
        if (even)
            maskedStep (t, fillLanes[t], Float4 { in[2 * t], in[2 * t + 1], 0.0f, 0.0f }, single);
        else
            edgeStep (t, single);
    }

    // Two steps take four input samples and give four results, pairs t - 3 and t - 2.
    for (; t + 1 < fullPairs; t += 2)
    {
        Float4 input;
        __builtin_memcpy (&input, in + 2 * t, sizeof (input));
        a.template step<flush> (__builtin_shufflevector (input, a.out[0], 0, 1, 4, 5));
        b.template step<flush> (__builtin_shufflevector (input, b.out[0], 0, 1, 4, 5));
        const Float4 a0 = a.out[1], b0 = b.out[1];
        a.template step<flush> (__builtin_shufflevector (input, a.out[0], 2, 3, 4, 5));
        b.template step<flush> (__builtin_shufflevector (input, b.out[0], 2, 3, 4, 5));

        const Float4 outA = __builtin_shufflevector (a0, a.out[1], 2, 3, 6, 7);
        quad (2 * (t - (numSections - 1)), __builtin_shufflevector (lastA, outA, 3, 4, 5, 6),
              __builtin_shufflevector (b0, b.out[1], 2, 3, 6, 7));
        lastA = outA;
    }

    // The chains drain the block's last pairs; their results are gathered, so that they leave
    // mostly four at a time too, which matters for short blocks.
    constexpr int maxTail = 2 * (numSections + 1);
    float tailRe[maxTail], tailIm[maxTail];
    int tailStart = -1, tailCount = 0;
    const auto gather = [&] (int i, float sampleRe, float sampleIm) noexcept
    {
        if (tailCount == 0)
            tailStart = i;
        tailRe[tailCount] = sampleRe;
        tailIm[tailCount] = sampleIm;
        ++tailCount;
    };
    if (even)
    {
        // A pair may be left for section 0, with every lane taking part.
        for (; t < fullPairs; ++t)
        {
            const Float4 input { in[2 * t], in[2 * t + 1], 0.0f, 0.0f };
            a.template step<flush> (__builtin_shufflevector (input, a.out[0], 0, 1, 4, 5));
            b.template step<flush> (__builtin_shufflevector (input, b.out[0], 0, 1, 4, 5));
            leavePair (t, gather);
        }
        for (int j = 0; j < numSections - 1; ++j, ++t)
            maskedStep (t, drainLanes[j], Float4 {}, gather);
    }
    else
    {
        for (; t < steps; ++t)
            edgeStep (t, gather);
    }
    int k = 0;
    for (; k + 4 <= tailCount; k += 4)
    {
        Float4 quadRe, quadIm;
        __builtin_memcpy (&quadRe, tailRe + k, sizeof (quadRe));
        __builtin_memcpy (&quadIm, tailIm + k, sizeof (quadIm));
        quad (tailStart + k, quadRe, quadIm);
    }
    for (; k < tailCount; ++k)
        single (tailStart + k, tailRe[k], tailIm[k]);

    delayedA = lastA[3];
    a.store (chainA, n);
    b.store (chainB, n);
}
#pragma GCC diagnostic pop
