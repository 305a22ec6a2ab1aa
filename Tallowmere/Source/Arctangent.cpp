// The loop below vectorises only when no floating-point trap has to be kept in order, so
// that its selections need not become branches; that changes no computed value.
#if defined(__GNUC__) && ! defined(__clang__)
  #pragma GCC optimize ("no-math-errno", "no-trapping-math")
#endif

#include "Arctangent.h"
#include "WiderVectors.h"

#include <cmath>

TALLOWMERE_WIDER_VECTORS
void Arctangent (int n, const float* in, float* out) noexcept
{
    // pi/2 as a float and the part of it that the float misses.
    constexpr float halfPi = 1.57079637f;
    constexpr float halfPiLow = -4.37113883e-08f;

    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float a = std::fabs (x);
        const bool folded = a >= 1.0f;
        const float t = folded ? 1.0f / a : a;
        const float z = t * t;

        float u = -1.793628121e-03f;
        u = u * z + 1.091463491e-02f;
        u = u * z - 3.117790114e-02f;
        u = u * z + 5.795765009e-02f;
        u = u * z - 8.403453691e-02f;
        u = u * z + 1.095218695e-01f;
        u = u * z - 1.426424191e-01f;
        u = u * z + 1.999854831e-01f;
        u = u * z - 3.333329909e-01f;
        const float w = t * (z * u);

        // Folded, pi/2 - t is exact for t from pi/4 to 1, and the small terms are summed first.
        const float r = folded ? (halfPi - t) + (halfPiLow - w) : t + w;
        out[i] = std::copysign (r, x);
    }
}
