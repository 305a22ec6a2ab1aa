#pragma once

#include "HilbertTransform.h"
#include "SmoothFloat.h"

#include <cmath>

/** Envelope gain distortion: positive samples are rebuilt as the Hilbert envelope times a
    smoothed ratio of sample to envelope, negative samples pass through a gain whose target is 1.

    On a signal that changes sign the 5 ms gain ramp lags between its two targets, and that lag
    is the distortion; on a signal of one sign it settles and the input comes back. Two square
    roots and a division per sample; ProcessBlock takes those for a stretch of samples in one
    vectorisable pass and leaves only the gain ramp to the sample-by-sample pass.
*/
class IMDistortion
{
public:
    /** Builds the distortion for the given rate: silent Hilbert pair, gain 0 with a 5 ms ramp
        whose first target is taken at once. */
    explicit IMDistortion (double sampleRate);

    /** Distorts one sample. */
    float ProcessSingle (float x) noexcept;

    /** Distorts n samples in place, exactly as n calls of ProcessSingle would. */
    void ProcessBlock (int n, float* data) noexcept;

    HilbertTransform hilbert;
    SmoothFloat gain;
};
