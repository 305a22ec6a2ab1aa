#pragma once

#include <cmath>
#include <limits>

/** One second-order allpass section (c - z^-2) / (1 - c z^-2), the building block of the
    Hilbert pair.

    Only even powers of z appear, so the section costs one multiply and two adds per sample; the
    price is that a single coefficient shapes it, which is why a quadrature pair needs a chain of
    four per branch to hold its 90 degrees across the audio band.
*/
struct HSectAllPass
{
    /** Square of the design constant, formed in double and stored as float. */
    float coef;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float x1 = 0.0f;
    float x2 = 0.0f;

    /** Builds a section from its design constant a (coefficient a squared) with silent state. */
    explicit HSectAllPass (double a) noexcept : coef ((float) (a * a)) {}

    /** Filters one sample; a subnormal result is fed back as 0. */
    float ProcessSingle (float x) noexcept
    {
        const float y = coef * (x + y2) - x2;
        y2 = y1;
        x2 = x1;
        // With poles this close to the unit circle a decaying tail settles into a rounding limit
        // cycle of subnormal values that never reaches 0 and makes every later step of silence
        // many times slower. Flushing only the fed-back copy ends the tail without touching the
        // value returned.
        y1 = std::fabs (y) < std::numeric_limits<float>::min() ? 0.0f : y;
        x1 = x;
        return y;
    }
};
