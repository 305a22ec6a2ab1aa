#pragma once

#include "HilbertTransform.h"

#include <cmath>

/** Single-sideband frequency shifter: moves every component of its input by a fixed number of
    hertz, up for a positive shift and down for a negative one.

    The oscillator is a phase accumulator in double, kept in [0, 2 pi) in both directions, so it
    stays accurate over hours of audio at the cost of one sin/cos pair per sample. The image
    rejection is only as good as the Hilbert pair's quadrature, best in the middle of the band.
*/
class FrequencyShift
{
public:
    /** Builds a shifter for the given rate, silent state, phase 0, set for a 100 Hz shift. */
    explicit FrequencyShift (double sampleRate);

    /** Sets the shift in Hz; negative values shift downwards. |hz| must stay below the sample rate. */
    void SetShift (float hz) noexcept
    {
        increment = (double) hz / (double) sampleRate * twoPi;
    }

    /** Shifts one sample. */
    float ProcessSingle (float x) noexcept
    {
        float re, im;
        hilbert.ProcessSingleComplex (x, re, im);

        const double s = std::sin (phase);
        const double c = std::cos (phase);

        // Wrapping at both ends keeps the argument small for a downward shift too, where a
        // phase left to run away would lose the precision of sin and cos over long sessions.
        phase += increment;
        if (phase >= twoPi)
            phase -= twoPi;
        else if (phase < 0.0)
            phase += twoPi;

        return (float) ((double) im * c - (double) re * s);
    }

    static constexpr double twoPi = 6.283185307179586476925286766559;

    HilbertTransform hilbert;
    float sampleRate;
    /** Oscillator phase in radians, in [0, 2 pi). */
    double phase = 0.0;
    /** Phase step per sample in radians. */
    double increment;
};
