#pragma once

#include <cstdint>

/** Sine and cosine of a phase in radians to float accuracy, by polynomial after an exact
    quadrant reduction, four phases at a time.

    The phase stays in double up to the reduction, so an oscillator that keeps its phase in
    double loses nothing there; what is left within +-pi/4 goes through two short float
    polynomials. The price is float accuracy (absolute error below 1.2e-7, where libm gives a
    correctly rounded double) and a phase range of [0, 2^20) radians, which covers every
    wrapped oscillator; in return there is no table, no branch and no call, and four pairs
    cost about what one libm sincos does.
*/
struct SinCos
{
    /** s[i] = sin (x[i]) and c[i] = cos (x[i]) for i < n; every x[i] in [0, 2^20). */
    static void Block (const double* x, float* s, float* c, int n) noexcept;

    /** sin (x) and cos (x) of one phase, the same values Block gives. */
    static void Single (double x, float& s, float& c) noexcept;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
    // Halves of two doubles rather than one vector of four: on the baseline instruction set a
    // 32-byte vector would be built and taken apart in memory.
    typedef double Double2 __attribute__ ((vector_size (16)));
    typedef float Float2 __attribute__ ((vector_size (8)));
    typedef float Float4 __attribute__ ((vector_size (16)));
    typedef std::int32_t Int2 __attribute__ ((vector_size (8)));
    typedef std::int32_t Int4 __attribute__ ((vector_size (16)));
    typedef std::uint32_t UInt4 __attribute__ ((vector_size (16)));

    /** The four pairs of the phases lo[0], lo[1], hi[0], hi[1], each in [0, 2^20). */
    static inline void Evaluate (Double2 lo, Double2 hi, Float4& s, Float4& c) noexcept __attribute__ ((always_inline))
    {
        Float2 rLo, rHi;
        Int2 qLo, qHi;
        Reduce (lo, rLo, qLo);
        Reduce (hi, rHi, qHi);
        const Float4 r = __builtin_shufflevector (rLo, rHi, 0, 1, 2, 3);
        const Int4 quadrant = __builtin_shufflevector (qLo, qHi, 0, 1, 2, 3);

        // Minimax polynomials on [-pi/4, pi/4].
        const Float4 z = r * r;
        const Float4 sinR = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
        const Float4 cosR = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z
                            - 0.5f * z + 1.0f;

        // Odd quadrants swap the two; quadrants 2 and 3 negate the sine, 1 and 2 the cosine.
        const Int4 swap = (quadrant & 1) != 0;
        const Float4 sinQ = swap ? cosR : sinR;
        const Float4 cosQ = swap ? sinR : cosR;
        const UInt4 q = (UInt4) quadrant;
        s = (Float4) ((UInt4) sinQ ^ ((q & 2u) << 30));
        c = (Float4) ((UInt4) cosQ ^ (((q + 1u) & 2u) << 30));
    }

private:
    /** Splits phases into the nearest multiple q of pi / 2 and what is left, x - q pi / 2. */
    static inline void Reduce (Double2 x, Float2& r, Int2& q) noexcept __attribute__ ((always_inline))
    {
        // For a phase that is not negative, truncation after adding a half rounds to nearest;
        // below 2^20 radians, q times pi / 2 in double is off by less than 2e-10.
        constexpr double twoOverPi = 0.636619772367581343076;
        constexpr double halfPi = 1.57079632679489661923;
        q = __builtin_convertvector (x * twoOverPi + 0.5, Int2);
        r = __builtin_convertvector (x - __builtin_convertvector (q, Double2) * halfPi, Float2);
    }
#pragma GCC diagnostic pop
};

inline void SinCos::Block (const double* x, float* s, float* c, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Double2 lo, hi;
        __builtin_memcpy (&lo, x + i, sizeof (lo));
        __builtin_memcpy (&hi, x + i + 2, sizeof (hi));
        Float4 vs, vc;
        Evaluate (lo, hi, vs, vc);
        __builtin_memcpy (s + i, &vs, sizeof (vs));
        __builtin_memcpy (c + i, &vc, sizeof (vc));
    }
    for (; i < n; ++i)
        Single (x[i], s[i], c[i]);
}

inline void SinCos::Single (double x, float& s, float& c) noexcept
{
    Float4 vs, vc;
    Evaluate (Double2 { x, x }, Double2 { x, x }, vs, vc);
    s = vs[0];
    c = vc[0];
}
