#pragma once

#include <array>
#include <cstdint>

/** The standard 32-bit Mersenne Twister (MT19937): for a seed, the very sequence std::mt19937
    gives, from 32-bit state words.

    std::mt19937 keeps its words in unsigned long on LP64 platforms and regenerates them one at
    a time; here the regeneration runs as three plain loops over 32-bit words that the compiler
    vectorises, and Fill tempers a run of words in one pass. The trade-off is a second
    implementation of a standard engine, held to it by tests.
*/
class MersenneTwister
{
public:
    static constexpr std::uint32_t defaultSeed = 5489u;

    /** Seeds as std::mt19937 (seed) does. */
    explicit MersenneTwister (std::uint32_t seed = defaultSeed) noexcept
    {
        words[0] = seed;
        for (unsigned i = 1; i < n; ++i)
            words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
        index = n;
    }

    /** The next 32-bit value. */
    std::uint32_t operator()() noexcept
    {
        if (index >= n)
            regenerate();
        return temper (words[index++]);
    }

    /** The next count values, as count calls of operator() give them, mapped by f. */
    template <typename Map>
    void Fill (unsigned count, float* out, Map&& f) noexcept
    {
        while (count > 0)
        {
            if (index >= n)
                regenerate();
            const unsigned run = count < n - index ? count : n - index;
            const std::uint32_t* w = words.data() + index;
            for (unsigned j = 0; j < run; ++j)
                out[j] = f (temper (w[j]));
            index += run;
            out += run;
            count -= run;
        }
    }

private:
    static constexpr unsigned n = 624;
    static constexpr unsigned m = 397;

    static std::uint32_t temper (std::uint32_t y) noexcept
    {
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

    static std::uint32_t twist (std::uint32_t current, std::uint32_t next, std::uint32_t far) noexcept
    {
        const std::uint32_t y = (current & 0x80000000u) | (next & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    }

    /** The next 624 words. Word i takes word i + 397 (wrapped), which is still old for the first
        227 words and already new after them; each loop only reads words it does not write. */
    void regenerate() noexcept
    {
        std::uint32_t* w = words.data();
        for (unsigned i = 0; i < n - m; ++i)
            w[i] = twist (w[i], w[i + 1], w[i + m]);
        for (unsigned i = n - m; i < n - 1; ++i)
            w[i] = twist (w[i], w[i + 1], w[i + m - n]);
        w[n - 1] = twist (w[n - 1], w[0], w[m - 1]);
        index = 0;
    }

    std::array<std::uint32_t, n> words {};
    unsigned index = n;
};
