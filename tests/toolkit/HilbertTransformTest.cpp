/*
 * Checks a HilbertTransform built from two chains of four second-order allpass sections. The tests
 * cover the stored section coefficients, one section's impulse response, and the timing of the two
 * outputs: ProcessSingleComplex gives chain B's output at once as im and chain A's output one call
 * late as re. Helpers turn an impulse response into a frequency response at any frequency, so
 * tests can check unit magnitude and a 90-degree phase difference from 50 Hz to 20 kHz. The last
 * tests require decaying state to reach exact zeros, and ProcessBlock to match per-sample calls to
 * the bit in every in-place and flushing mode.
 */
#include "HilbertTransform.h"

#include "../support/ProcessorFlushing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Both outputs of one transform for a unit impulse, held in double so the DFT sums below add no
// float rounding of their own.
struct ImpulseResponses
{
    std::vector<double> re, im;
};

// Long enough for the slowest section (pole radius 0.99875) to decay far below float resolution.
ImpulseResponses impulseResponses (int length)
{
    HilbertTransform h;
    // Both vectors are sized up front, so the loop writes by index and no push_back is needed.
    ImpulseResponses r { std::vector<double> ((size_t) length), std::vector<double> ((size_t) length) };
    for (int n = 0; n < length; ++n)
    {
        float re, im;
        // A fresh transform gets 1 on its first call and 0 after, so index n of each response is
        // the output n samples after the impulse.
        h.ProcessSingleComplex (n == 0 ? 1.0f : 0.0f, re, im);
        r.re[(size_t) n] = re;
        r.im[(size_t) n] = im;
    }
    return r;
}

// Evaluates the transform of x at one arbitrary frequency rather than on an FFT bin grid. A phasor
// is advanced by one complex multiply per sample instead of one polar call per sample.
std::complex<double> dft (const std::vector<double>& x, double frequency, double sampleRate)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> step = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    std::complex<double> rotor = 1.0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        sum += x[n] * rotor;
        rotor *= step;
        // Repeated multiplication lets the rotor's magnitude drift through rounding, so every 1024
        // samples it is scaled back to exactly 1; over 65536 samples the drift would otherwise
        // bias the magnitudes tested to 1e-4.
        if ((n & 1023) == 1023)
            rotor /= std::abs (rotor);
    }
    return sum;
}

// Geometric steps of 1.17 from 50 Hz give 39 points up to about 19.5 kHz; 1000 Hz and exactly 20
// kHz are appended, so the top edge of the band is always tested.
std::vector<double> bandFrequencies()
{
    std::vector<double> f;
    for (double v = 50.0; v <= 20000.0; v *= 1.17)
        f.push_back (v);
    f.push_back (1000.0);
    f.push_back (20000.0);
    return f;
}
} // namespace

TEST (HSectAllPass, StoresSquaredDesignConstantAsFloat)
{
    struct Case
    {
        double a;
        float coef;
    };
    // Each case pairs a design constant a with the float that a * a rounds to, for example
    // 0.6923878 squared is 0.47940087.
    const Case chainA[] { { 0.6923878, 0.47940087f }, { 0.9360654322959, 0.8762185f }, { 0.988229522686, 0.9765976f }, { 0.9987488452737, 0.99749923f } };
    const Case chainB[] { { 0.4021921162426, 0.1617585f }, { 0.856171088242, 0.73302895f }, { 0.9722909545651, 0.9453497f }, { 0.9952884791278, 0.99059916f } };

    const HilbertTransform h;
    // Sizes are asserted first so the indexing in the loop below stays in range.
    ASSERT_EQ (h.chainA.size(), 4u);
    ASSERT_EQ (h.chainB.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (HSectAllPass (chainA[i].a).coef, chainA[i].coef);
        EXPECT_FLOAT_EQ (HSectAllPass (chainB[i].a).coef, chainB[i].coef);
        // Exact equality with a section built from the same constant shows the transform uses
        // these constants, in this order, in each chain.
        EXPECT_EQ (h.chainA[i].coef, HSectAllPass (chainA[i].a).coef) << "chain A section " << i;
        EXPECT_EQ (h.chainB[i].coef, HSectAllPass (chainB[i].a).coef) << "chain B section " << i;
    }
}

TEST (HSectAllPass, IsTheSecondOrderAllpassOfItsCoefficient)
{
    // (c - z^-2) / (1 - c z^-2): impulse response c, 0, c^2 - 1, 0, c (c^2 - 1), ...
    HSectAllPass s (0.6923878);
    // c is read back from the stored float, so the expected values use the same rounded
    // coefficient the section multiplies by.
    const double c = s.coef;
    const double expected[] { c, 0.0, c * c - 1.0, 0.0, c * (c * c - 1.0), 0.0, c * c * (c * c - 1.0) };
    for (size_t n = 0; n < std::size (expected); ++n)
        EXPECT_NEAR (s.ProcessSingle (n == 0 ? 1.0f : 0.0f), expected[n], 1e-6) << "sample " << n;
}

TEST (HilbertTransform, ImpulseGivesChainBNowAndChainAOneSampleLate)
{
    // Independent chains built from the same constants serve as a reference for what each chain
    // should produce.
    std::vector<HSectAllPass> a, b;
    for (double k : { 0.6923878, 0.9360654322959, 0.988229522686, 0.9987488452737 })
        a.emplace_back (k);
    for (double k : { 0.4021921162426, 0.856171088242, 0.9722909545651, 0.9952884791278 })
        b.emplace_back (k);

    HilbertTransform h;
    float previousA = 0.0f;
    for (int n = 0; n < 4096; ++n)
    {
        const float x = n == 0 ? 1.0f : 0.0f;
        float yA = x, yB = x;
        for (auto& s : a)
            yA = s.ProcessSingle (yA);
        for (auto& s : b)
            yB = s.ProcessSingle (yB);

        float re, im;
        h.ProcessSingleComplex (x, re, im);
        // re must equal chain A's output from the previous call; previousA starts at 0, so the
        // first re is 0.
        ASSERT_EQ (re, previousA) << "call " << n;
        ASSERT_EQ (im, yB) << "call " << n;
        // Updated only after the comparison, which carries chain A's output forward by exactly one
        // call.
        previousA = yA;
    }
    float re, im;
    HilbertTransform fresh;
    // Even a nonzero first input gives re = 0, because the delayed A value starts at zero.
    fresh.ProcessSingleComplex (1.0f, re, im);
    EXPECT_EQ (re, 0.0f);
}

TEST (HilbertTransform, ImpulseResponsesAreInQuadratureAcrossTheBand)
{
    const double rate = 48000.0;
    const auto h = impulseResponses (1 << 16);
    for (double f : bandFrequencies())
    {
        const auto R = dft (h.re, f, rate);
        const auto I = dft (h.im, f, rate);
        // Both branches are allpass; im leads re by 90 degrees within the design's ripple.
        EXPECT_NEAR (std::abs (R), 1.0, 1e-4) << f << " Hz";
        EXPECT_NEAR (std::abs (I), 1.0, 1e-4) << f << " Hz";
        // arg(I / R) is the phase of im relative to re, in degrees; the 0.75-degree bound is the
        // design's ripple with a little margin.
        EXPECT_NEAR (std::arg (I / R) * 180.0 / pi, 90.0, 0.75) << f << " Hz";
    }
}

TEST (HilbertTransform, UnitSineGivesUnitEnvelopeOnceSettled)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        for (double f : bandFrequencies())
        {
            HilbertTransform h;
            // Half a second lets the slowest section's start-up transient die away; the next tenth
            // of a second is measured.
            const int settle = (int) rate / 2;
            double lo = 10.0, hi = 0.0;
            for (int n = 0; n < settle + (int) rate / 10; ++n)
            {
                float re, im;
                h.ProcessSingleComplex ((float) std::sin (2.0 * pi * f * n / rate), re, im);
                if (n >= settle)
                {
                    // Squared envelope; the bounds 0.98 and 1.02 on it are about 1 percent either
                    // way on the magnitude itself.
                    const double m = (double) re * re + (double) im * im;
                    lo = std::min (lo, m);
                    hi = std::max (hi, m);
                }
            }
            EXPECT_GE (lo, 0.98) << f << " Hz at " << rate;
            EXPECT_LE (hi, 1.02) << f << " Hz at " << rate;
        }
    }
}

TEST (HilbertTransform, DecayingTailEndsInExactSilence)
{
    // A tail that lingered in subnormal values would make every later sample of silence slow.
    HilbertTransform h;
    for (int n = 0; n < 200000; ++n)
    {
        float re, im;
        h.ProcessSingleComplex (n == 0 ? 1.0f : 0.0f, re, im);
    }
    // Every section's input and output history, and the delayed A sample, must be exactly zero,
    // not merely tiny.
    for (const auto* chain : { &h.chainA, &h.chainB })
        for (const auto& s : *chain)
        {
            EXPECT_EQ (s.y1, 0.0f);
            EXPECT_EQ (s.y2, 0.0f);
            EXPECT_EQ (s.x1, 0.0f);
            EXPECT_EQ (s.x2, 0.0f);
        }
    EXPECT_EQ (h.delayedA, 0.0f);
}

TEST (HilbertTransform, BlocksGiveExactlyTheSampleBySamplePairs)
{
    // Block sizes of both parities, below and above the wavefront's depth, run back to back so
    // every state hand-over between blocks is crossed; a faint stretch and then silence take the
    // tail down through the subnormal range to exact zeros, across the flush.
    std::vector<float> x (100000);
    // A fixed-seed linear congruential generator: the top 24 bits of state, times 2^-23, minus 1,
    // give values in [-1, 1).
    unsigned state = 99u;
    for (size_t n = 0; n < x.size(); ++n)
    {
        state = state * 1664525u + 1013904223u;
        const float noise = (float) (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
        // Full-scale noise, then the same noise scaled to 1e-37, near the smallest normal float,
        // so the tail passes through subnormals, then silence.
        x[n] = n < 2000 ? noise : n < 4000 ? noise * 1e-37f : 0.0f;
    }

    // Also with the processor flushing subnormals itself, where the blocks skip their own flush.
    for (int mode = 0; mode < 6; ++mode)
    {
        // inPlace 0 writes to separate buffers, 1 writes re over the input and 2 writes im over
        // it; modes 3 to 5 repeat these with the processor flushing.
        const int inPlace = mode % 3;
        const bool processorFlushes = mode >= 3;
#if defined(__SSE__)
        const ProcessorFlushing flushing (processorFlushes);
        // The guard must be in effect before the check, so SubnormalsFlushed reports exactly the
        // mode this pass asked for.
        ASSERT_EQ (HilbertTransform::SubnormalsFlushed(), processorFlushes);
#else
        if (processorFlushes)
            continue;
#endif

        HilbertTransform single, block;
        size_t pos = 0;
        // One cycle of these sizes covers 931 samples, so the 100000 samples pass through each
        // size about 107 times.
        const int sizes[] { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 64, 255, 512, 1 };
        for (size_t k = 0; pos < x.size(); ++k)
        {
            const int n = std::min ((int) (x.size() - pos), sizes[k % std::size (sizes)]);
            // io holds this block's input and may also receive one of the outputs.
            std::vector<float> re ((size_t) n), im ((size_t) n), io (x.begin() + (long) pos, x.begin() + (long) pos + n);
            float* reOut = inPlace == 1 ? io.data() : re.data();
            float* imOut = inPlace == 2 ? io.data() : im.data();
            block.ProcessBlock (io.data(), reOut, imOut, n);
            for (int i = 0; i < n; ++i)
            {
                float r, m;
                single.ProcessSingleComplex (x[pos + (size_t) i], r, m);
                ASSERT_EQ (reOut[i], r) << "sample " << pos + (size_t) i << ", block of " << n;
                ASSERT_EQ (imOut[i], m) << "sample " << pos + (size_t) i << ", block of " << n;
            }
            pos += (size_t) n;
        }
        // Both transforms must finish in identical state, and the block one with every y1 at zero.
        for (size_t k = 0; k < HilbertTransform::numSections; ++k)
            for (auto chains : { &HilbertTransform::chainA, &HilbertTransform::chainB })
            {
                const HSectAllPass& s = (single.*chains)[k];
                const HSectAllPass& b = (block.*chains)[k];
                EXPECT_EQ (s.y1, b.y1);
                EXPECT_EQ (s.y2, b.y2);
                EXPECT_EQ (s.x1, b.x1);
                EXPECT_EQ (s.x2, b.x2);
                EXPECT_EQ (b.y1, 0.0f) << "the tail has not ended";
            }
        EXPECT_EQ (single.delayedA, block.delayedA);
    }
}
