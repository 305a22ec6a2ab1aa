#pragma once

#include "HilbertTransform.h"
#include "SmoothFloat.h"

#include <cmath>

/** Envelope gain distortion: positive samples are rebuilt as the Hilbert envelope times a
    smoothed ratio of sample to envelope, negative samples pass through a gain whose target is 1.

    On a signal that changes sign the 5 ms gain ramp lags between its two targets, and that lag
    is the distortion; on a signal of one sign it settles and the input comes back. Two square
    roots and a division per sample.
*/
class IMDistortion
{
public:
    /** Builds the distortion for the given rate: silent Hilbert pair, gain 0 with a 5 ms ramp
        whose first target is taken at once. */
    explicit IMDistortion (double sampleRate);

    /** Distorts one sample. */
    float ProcessSingle (float x) noexcept
    {
        float re, im;
        hilbert.ProcessSingleComplex (x, re, im);

        const float m = std::sqrt (re * re + im * im);
        const float e = std::sqrt (m * m + x * x);

        // Negative samples (and those that vanish against the envelope) keep their own value,
        // so their gain target comes out as 1.
        const float E = (double) (x / std::fabs (e)) < 1e-10 ? x : e;

        float g = 1.0f;
        if ((double) std::fabs (E) > 1e-10)
            g = x / E;

        if (g > 3.0f)
            g = 3.0f;
        else if ((double) g < 1e-10)
            g = 0.0f;

        gain.SetTarget (g);
        return E * gain.ProcessSingle();
    }

    HilbertTransform hilbert;
    SmoothFloat gain;
};
