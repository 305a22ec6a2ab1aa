#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Keeps host input inside the range the chain computes in, so that no sample can lodge a NaN
    or an infinity in a filter, follower or delay line, where it would stay for good.

    NaN and infinities count as silence; finite samples beyond the limit are held at it. The
    limit, 2^20 (about +120 dBFS), lies far above anything real audio reaches and below the
    first place where the chain's arithmetic leaves float: the decode stage's soft clipper takes
    the driven sample to its fifth power, which overflows above 2^25.6 (the clip then returns
    silence, and from 2^32 NaN, which its hold would pass on). In front of it stand the
    reducer's drive of 1.1 and the glitch, whose overlap-add lifts the level by 1.5 and whose
    band masks ring over: about three times the input at most in practice, and at most 21
    times by the sum of the masks' kernels, so the clipper sees below 2^20 * 1.1 * 21 < 2^25.
    The other stages' limits lie far higher (the envelope distortion's squares near 2^63, the
    transforms' sums near 2^117).

    Clean input costs one read-only pass of integer compares on the bit patterns, which
    vectorise whatever the floating-point flags; only a block that fails it is rewritten.
*/
namespace InputGuard
{
    /** Largest magnitude a sample keeps. */
    constexpr float limit = 1048576.0f; // 2^20

    namespace detail
    {
        /** The sign-less bit pattern: ordered like the magnitudes, with the infinities and then
            NaN above every finite value. */
        inline std::int32_t magnitudeBits (float v) noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            return (std::int32_t) (bits & 0x7fffffffu);
        }

        constexpr std::int32_t limitBits = (127 + 20) << 23;
        constexpr std::int32_t infinityBits = 0xff << 23;
    }

    /** Whether every sample is a number of magnitude at most the limit. */
    inline bool isClean (const float* x, int n) noexcept
    {
        std::int32_t outside = 0;
        for (int i = 0; i < n; ++i)
            outside |= (std::int32_t) (detail::magnitudeBits (x[i]) > detail::limitBits);
        return outside == 0;
    }

    /** Makes n samples safe in place: NaN and infinities become 0, larger magnitudes the limit. */
    inline void apply (float* x, int n) noexcept
    {
        if (isClean (x, n))
            return;
        for (int i = 0; i < n; ++i)
        {
            const auto m = detail::magnitudeBits (x[i]);
            if (m >= detail::infinityBits)
                x[i] = 0.0f;
            else if (m > detail::limitBits)
                x[i] = std::copysign (limit, x[i]);
        }
    }
}
