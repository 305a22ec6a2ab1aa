#pragma once

#include "SmoothFloat.h"

/** Crossfades for the stages: out = (1 - m) * dry + m * wet along a ramp m, the wet product m * x in
    float and the dry term and the sum in double, one rounding per sample, so that a mix of 0
    returns the dry sample bit for bit.

    A ramp that sits on its target for the whole block (the usual case) takes a loop without the
    ramp's per-sample tests, which the compiler vectorises; its results are those of stepping the
    ramp sample by sample.
*/
inline void mixWithDry (SmoothFloat& mix, const float* dry, const float* wet, float* out, int n) noexcept
{
    if (n <= 0)
        return;

    if (mix.current == mix.target)
    {
        // What n steps of a settled ramp do: clear the pending snap, keep the value.
        mix.snapNext = false;
        const float m = mix.current;
        const double keep = 1.0 - (double) m;
        for (int i = 0; i < n; ++i)
            out[i] = (float) (keep * (double) dry[i] + (double) (m * wet[i]));
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float m = mix.ProcessSingle();
        const float product = m * wet[i];
        out[i] = (float) ((1.0 - (double) m) * (double) dry[i] + (double) product);
    }
}

/** The crossfade in place: x = (1 - m) * dry + m * x. */
inline void mixWithDry (SmoothFloat& mix, const float* dry, float* x, int n) noexcept
{
    mixWithDry (mix, dry, x, x, n);
}
