#pragma once

#include "HilbertTransform.h"
#include "SinCos.h"

/** Single-sideband frequency shifter: moves every component of its input by a fixed number of
    hertz, up for a positive shift and down for a negative one.

    The oscillator is a phase accumulator in double, kept in [0, 2 pi) in both directions, so it
    stays accurate over hours of audio; its sine and cosine come from float polynomials, so the
    output is good to float rounding rather than to double. The image rejection is only as good
    as the Hilbert pair's quadrature, best in the middle of the band.
*/
class FrequencyShift
{
public:
    /** Builds a shifter for the given rate, silent state, phase 0, set for a 100 Hz shift. */
    explicit FrequencyShift (double sampleRate);

    /** Sets the shift in Hz; negative values shift downwards. |hz| must stay below the sample rate. */
    void SetShift (float hz) noexcept { increment = (double) hz * radiansPerHz; }

    /** Shifts one sample. */
    float ProcessSingle (float x) noexcept;

    /** Shifts n samples in place, sample i by shiftsHz[i], as SetShift and ProcessSingle per
        sample would; the last shift stays set. */
    void ProcessBlock (float* x, const float* shiftsHz, int n) noexcept;

    /** Shifts n samples in place by one shift in Hz for the whole block, as SetShift (hz) and
        ProcessSingle per sample would. A shift of 0 holds the oscillator still, so its sine and
        cosine are taken once for the block. */
    void ProcessBlock (float* x, float hz, int n) noexcept;

    /** The same with sample i's shift in Hz given by shiftOf (i), called once per sample in
        sample order, so a smoother can glide the shift with no buffer in between. */
    template <typename ShiftOf>
    void ProcessBlock (float* x, int n, ShiftOf&& shiftOf) noexcept
    {
        Run<false> (x, n, shiftOf, nullptr, nullptr);
    }

    /** The same, also writing the oscillator's sine and cosine of every sample to sines and
        cosines (n each), so that a shifter whose oscillator turns in step can replay them. */
    template <typename ShiftOf>
    void ProcessBlock (float* x, int n, ShiftOf&& shiftOf, float* sines, float* cosines) noexcept
    {
        Run<true> (x, n, shiftOf, sines, cosines);
    }

    /** Shifts n samples in place by the oscillator's sine and cosine of each sample as given,
        recorded by a shifter in step with this one; phase and increment stay as they are,
        for the caller to set to where the recording's oscillator ended. */
    void ProcessBlockRotated (float* x, const float* sines, const float* cosines, int n) noexcept;

    static constexpr double twoPi = 6.283185307179586476925286766559;

    HilbertTransform hilbert;
    float sampleRate;
    /** Phase step per sample in radians for a shift of 1 Hz. */
    double radiansPerHz;
    /** Oscillator phase in radians, in [0, 2 pi). */
    double phase = 0.0;
    /** Phase step per sample in radians. */
    double increment;

private:
    /** The oscillator and the pair over a block, recording the oscillator's values if asked. */
    template <bool record, typename ShiftOf>
    void Run (float* x, int n, ShiftOf& shiftOf, float* sines, float* cosines) noexcept;

    /** A phase moved on by a step, wrapped into [0, 2 pi). */
    static double Advance (double p, double step) noexcept
    {
        // Wrapping at both ends keeps the argument small for a downward shift too, where a
        // phase left to run away would lose precision over long sessions.
        p += step;
        if (p >= twoPi)
            p -= twoPi;
        else if (p < 0.0)
            p += twoPi;
        return p;
    }
};

template <bool record, typename ShiftOf>
void FrequencyShift::Run (float* x, int n, ShiftOf& shiftOf, float* sines, float* cosines) noexcept
{
    // The oscillator keeps pace with the Hilbert pair's results, so its work fills the time the
    // pair's chains spend waiting on each other; in locals it stays in registers.
    double p = phase, step = increment;
    hilbert.Run (
        x, n,
        [&] (int i, HilbertTransform::Float4 re, HilbertTransform::Float4 im) noexcept
        {
            // Four scalars, not an array: built in memory a lane at a time, a vector could not
            // be read until the separate stores had gone through.
            const double p0 = p;
            const double p1 = Advance (p0, (double) shiftOf (i) * radiansPerHz);
            const double p2 = Advance (p1, (double) shiftOf (i + 1) * radiansPerHz);
            const double p3 = Advance (p2, (double) shiftOf (i + 2) * radiansPerHz);
            step = (double) shiftOf (i + 3) * radiansPerHz;
            p = Advance (p3, step);
            SinCos::Float4 s, c;
            SinCos::Evaluate (SinCos::Double2 { p0, p1 }, SinCos::Double2 { p2, p3 }, s, c);
            if constexpr (record)
            {
                __builtin_memcpy (sines + i, &s, sizeof (s));
                __builtin_memcpy (cosines + i, &c, sizeof (c));
            }
            const SinCos::Float4 y = im * c - re * s;
            __builtin_memcpy (x + i, &y, sizeof (y));
        },
        [&] (int i, float re, float im) noexcept
        {
            float s, c;
            SinCos::Single (p, s, c);
            if constexpr (record)
            {
                sines[i] = s;
                cosines[i] = c;
            }
            step = (double) shiftOf (i) * radiansPerHz;
            p = Advance (p, step);
            x[i] = im * c - re * s;
        });
    phase = p;
    increment = step;
}
