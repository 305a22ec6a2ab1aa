#pragma once

#include <cmath>
#include <limits>

/** One-pole ramp toward a target, used for every value that may change while audio runs.

    A plain record held by value: one multiply-add per step and no memory of its own. The
    price of the exponential approach is that it never lands on its own, so a step that no
    longer changes the value finishes the ramp exactly on the target, and values in the
    subnormal range are flushed to zero so a long decay toward 0 never turns slow.
*/
template <typename T>
struct SmoothRamp
{
    T current = T (0);
    /** Fraction of the remaining distance covered per step; 1 jumps at once. */
    T coef = T (1);
    T target = T (0);
    /** While set, the next target is taken at once; cleared by every step. */
    bool snapNext = true;

    /** Moves the target; while a snap is pending the value jumps there too. */
    void SetTarget (T v) noexcept
    {
        target = v;
        if (snapNext)
            current = v;
    }

    /** Takes the present target at once and lets the next target jump as well. */
    void Reset() noexcept
    {
        snapNext = true;
        current = target;
    }

    /** Advances the ramp by one step and returns the new value. */
    T ProcessSingle() noexcept
    {
        snapNext = false;
        if (current == target)
            return current;

        const T previous = current;
        current = previous + (target - previous) * coef;

        if (current != T (0) && std::fabs (current) < std::numeric_limits<T>::min())
            current = T (0);

        if (current == previous)
            current = target;

        return current;
    }

    /** SetTarget (v) followed by ProcessSingle(), for a ramp whose target moves every step:
        the same value, with the step's rare turns (landing, a subnormal flush) as selections
        instead of branches on the chain that the next step waits on. Without flushTiny the
        flush is left to a processor that flushes subnormal results itself (FTZ), which gives
        the same values for a ramp that never goes below 0, one selection sooner. */
    template <bool flushTiny = true>
    T StepToward (T v) noexcept
    {
        if (snapNext)
        {
            SetTarget (v);
            return ProcessSingle();
        }
        target = v;
        const T previous = current;
        T next = previous + (v - previous) * coef;
        if constexpr (flushTiny)
            next = next != T (0) && std::fabs (next) < std::numeric_limits<T>::min() ? T (0) : next;
        current = previous == v ? previous : next == previous ? v : next;
        return current;
    }

    /** Sets the coefficient for a time constant of n steps (n < 1 jumps). */
    void SetTimeInSamples (int n) noexcept
    {
        if (n < 1)
        {
            coef = T (1);
            return;
        }
        const float steps = static_cast<float> (n);
        coef = static_cast<T> (1.0 - std::exp (-1.0 / static_cast<double> (steps)));
    }
};

/** The ramp of the signal chain. */
using SmoothFloat = SmoothRamp<float>;

/** The same ramp in double precision, for values such as a playback speed that accumulate. */
using SmoothDouble = SmoothRamp<double>;
