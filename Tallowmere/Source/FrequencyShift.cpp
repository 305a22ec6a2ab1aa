/*
 * Shifts a signal by splitting each sample into the Hilbert pair's re and im and returning im
 * times the oscillator's cosine less re times its sine. The gliding paths share the templated Run,
 * a zero block shift uses one fixed rotation, and the rotated path replays a recording.
 */
#include "FrequencyShift.h"
#include "WiderVectors.h"

FrequencyShift::FrequencyShift (double rate)
    : sampleRate ((float) rate),
      radiansPerHz (twoPi / (double) sampleRate),
      increment (100.0 * radiansPerHz)
{
}

float FrequencyShift::ProcessSingle (float x) noexcept
{
    float re, im;
    hilbert.ProcessSingleComplex (x, re, im);

    float s, c;
    SinCos::Single (phase, s, c);
    // The sine and cosine are taken before the advance, so the first sample after construction is
    // rotated by phase 0.
    phase = Advance (phase, increment);
    return im * c - re * s;
}

void FrequencyShift::ProcessBlock (float* x, const float* shiftsHz, int n) noexcept
{
    ProcessBlock (x, n, [shiftsHz] (int i) noexcept { return shiftsHz[i]; });
}

TALLOWMERE_WIDER_VECTORS
void FrequencyShift::ProcessBlock (float* x, float hz, int n) noexcept
{
    if (hz != 0.0f)
    {
        ProcessBlock (x, n, [hz] (int) noexcept { return hz; });
        return;
    }

    // The phase stands still: every sample sees the same rotation.
    if (n <= 0)
        return;
    // hz is 0 here, so increment becomes 0 and later ProcessSingle calls also hold the phase
    // still.
    increment = (double) hz * radiansPerHz;
    float s, c;
    SinCos::Single (phase, s, c);
    // Adding a scalar to a zero vector broadcasts it into all four lanes.
    const HilbertTransform::Float4 s4 = HilbertTransform::Float4 {} + s, c4 = HilbertTransform::Float4 {} + c;
    hilbert.Run (
        x, n,
        [x, s4, c4] (int i, HilbertTransform::Float4 re, HilbertTransform::Float4 im) noexcept
        {
            const HilbertTransform::Float4 y = im * c4 - re * s4;
            __builtin_memcpy (x + i, &y, sizeof (y));
        },
        [x, s, c] (int i, float re, float im) noexcept { x[i] = im * c - re * s; });
}

TALLOWMERE_WIDER_VECTORS
void FrequencyShift::ProcessBlockRotated (float* x, const float* sines, const float* cosines, int n) noexcept
{
    hilbert.Run (
        x, n,
        [x, sines, cosines] (int i, HilbertTransform::Float4 re, HilbertTransform::Float4 im) noexcept
        {
            HilbertTransform::Float4 s, c;
            __builtin_memcpy (&s, sines + i, sizeof (s));
            __builtin_memcpy (&c, cosines + i, sizeof (c));
            const HilbertTransform::Float4 y = im * c - re * s;
            __builtin_memcpy (x + i, &y, sizeof (y));
        },
        [x, sines, cosines] (int i, float re, float im) noexcept { x[i] = im * cosines[i] - re * sines[i]; });
}
