#pragma once

#include <cmath>

/** One-pole ramp with separate rates for rising (attack) and falling (release).

    The target is passed to every step rather than stored, which suits a caller that
    computes it per sample. Unlike SmoothFloat it has no snap, no end-of-ramp rule and no
    subnormal flush: it is only used on values that keep moving.
*/
struct SmoothFloatAR
{
    float sampleRate;
    /** Divisor of both coefficient formulas. */
    float halfRate;
    float attack;
    float release;
    float current = 0.0f;

    /** Both rates start at 100 (about halfRate / 100 samples to cover 63 % of a jump). */
    explicit SmoothFloatAR (float sr) noexcept
        : sampleRate (sr),
          halfRate (0.5f * sr),
          attack (1.0f - std::exp (-100.0f / halfRate)),
          release (attack)
    {
    }

    /** Sets the rising and falling rates. */
    void SetAttackRelease (float a, float r) noexcept
    {
        attack = 1.0f - std::exp (-a / halfRate);
        release = 1.0f - std::exp (-r / halfRate);
    }

    /** One step toward target; returns the new value. */
    float ProcessSingle (float target) noexcept
    {
        const float k = target > current ? attack : release;
        current = current + (target - current) * k;
        return current;
    }
};
