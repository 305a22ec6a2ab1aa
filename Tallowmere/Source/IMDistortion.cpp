// The block passes below vectorise only when sqrt need not set errno (the toolkit is built
// with -fno-math-errno: an optimize pragma cannot take errno off a library call) and no
// floating-point trap has to be kept in order, so that selections need not become branches;
// neither changes a computed value.
#if defined(__GNUC__) && ! defined(__clang__)
  #pragma GCC optimize ("no-math-errno", "no-trapping-math")
#endif

#include "IMDistortion.h"
#include "WiderVectors.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The least float above 1e-10: for a float v, v < tiny is exactly (double) v < 1e-10, and
    v >= tiny is (double) v > 1e-10, so the thresholds need no conversions to double, which
    cost the vectorised pass below a good part of its time. */
constexpr float tiny = 0x1.b7cdfep-34f;
static_assert ((double) tiny > 1e-10 && (double) 0x1.b7cdfcp-34f < 1e-10, "tiny must be the float just above 1e-10");

/** The envelope E that scales the output and the gain target g for sample x of pair (re, im). */
inline void envelopeAndTarget (float x, float re, float im, float& E, float& g) noexcept
{
    const float m = std::sqrt (re * re + im * im);
    const float e = std::sqrt (m * m + x * x);

    // Negative samples (and those that vanish against the envelope) keep their own value,
    // so their gain target comes out as 1.
    E = x / std::fabs (e) < tiny ? x : e;

    // Selections rather than branches, so that a stretch of samples vectorises; the quotient
    // is only used where the branch would have formed it.
    const float ratio = x / E;
    const float unclamped = std::fabs (E) >= tiny ? ratio : 1.0f;
    const float floored = unclamped < tiny ? 0.0f : unclamped;
    g = unclamped > 3.0f ? 3.0f : floored;
}
} // namespace

IMDistortion::IMDistortion (double sampleRate)
{
    gain.SetTimeInSamples ((int) (sampleRate * 5.0 / 1000.0));
}

float IMDistortion::ProcessSingle (float x) noexcept
{
    float re, im;
    hilbert.ProcessSingleComplex (x, re, im);

    float E, g;
    envelopeAndTarget (x, re, im, E, g);
    gain.SetTarget (g);
    return E * gain.ProcessSingle();
}

TALLOWMERE_WIDER_VECTORS
void IMDistortion::ProcessBlock (int n, float* data) noexcept
{
    constexpr int chunk = 64;
    float re[chunk], im[chunk], envelope[chunk], target[chunk];
    const bool flushed = HilbertTransform::SubnormalsFlushed();

    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        float* x = data + start;

        hilbert.ProcessBlock (x, re, im, m);
        for (int i = 0; i < m; ++i)
            envelopeAndTarget (x[i], re[i], im[i], envelope[i], target[i]);

        // The gain ramp on a local copy, which the stores to x cannot alias. Its targets are
        // never below 0, so where the processor flushes subnormals the ramp needs no flush of
        // its own.
        SmoothFloat ramp = gain;
        if (flushed)
            for (int i = 0; i < m; ++i)
                x[i] = envelope[i] * ramp.StepToward<false> (target[i]);
        else
            for (int i = 0; i < m; ++i)
                x[i] = envelope[i] * ramp.StepToward (target[i]);
        gain = ramp;
    }
}
