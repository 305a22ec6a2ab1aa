#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "MersenneTwister.h"

/** One 32-bit seed from "/dev/urandom", or from the clock where that source cannot be opened. */
std::uint32_t SystemRandomSeed() noexcept;

/** A 32-bit draw as a float in [0, 1]: (float) u * 2^-32, rounded to nearest. */
inline float UnitFromDraw (std::uint32_t u) noexcept
{
    return static_cast<float> (u) * (1.0f / 4294967296.0f);
}

/** A 32-bit draw as a uniform sample in [low, high], the way every generator here maps it. */
inline float UniformFromDraw (std::uint32_t u, float low, float high) noexcept
{
    return low + (high - low) * UnitFromDraw (u);
}

/** Uniform white noise in [-1, 1], seeded from the operating system's random source.

    One Mersenne Twister draw and three float operations per sample, drawn a block at a time.
    The mapping from a 32-bit draw to a float is spelled out rather than left to
    std::uniform_real_distribution, whose conversion differs between standard libraries.
*/
class WhiteNoise
{
public:
    /** Seeds the engine with one value from the process-wide random device. */
    WhiteNoise();

    /** Writes n samples to dst, as n calls of ProcessSingle would. */
    void Process (unsigned n, float* dst) noexcept
    {
        const float low = a, high = b;
        engine.Fill (n, dst, [low, high] (std::uint32_t u) { return UniformFromDraw (u, low, high); });
    }

    /** Returns one sample. */
    float ProcessSingle() noexcept
    {
        return UniformFromDraw (engine(), a, b);
    }

private:
    /** The standard MT19937 (std::mt19937's sequence). */
    MersenneTwister engine;
    float a = -1.0f;
    float b = 1.0f;
};

/** Gaussian white noise (mean 0, deviation 0.2) from a fixed seed; repeatable.

    Polymorphic so that Generate() fills whatever colour a subclass makes; the virtual call
    per sample is the trade-off for that, acceptable because nothing real-time uses it.
*/
class NoiseGen
{
public:
    /** Seeds the engine; the same seed gives the same sequence. */
    explicit NoiseGen (unsigned seed);
    virtual ~NoiseGen() = default;

    /** One sample of this generator's noise. */
    virtual float GenerateSingle() noexcept { return getNormalRandom(); }

    /** Restarts whatever state a subclass keeps (nothing here). */
    virtual void Reset() noexcept {}

    /** Fills n samples through the virtual GenerateSingle(). */
    void Generate (unsigned n, float* dst) noexcept;

    /** One normal sample by Marsaglia's polar method, mean 0, deviation 0.2. */
    float getNormalRandom() noexcept;

    /** One uniform sample in [-1, 1], drawn like WhiteNoise. */
    float getUniformRandom() noexcept;

protected:
    std::mt19937 engine;

private:
    float uniformLow = -1.0f;
    float uniformHigh = 1.0f;
    float normalMean = 0.0f;
    float normalDeviation = 0.2f;
    float savedNormal = 0.0f;
    bool savedNormalPending = false;
};

/** Voss-McCartney pink noise from 16 rows of uniform noise plus a Gaussian part.

    Row k is redrawn every 2^(k+1) samples, so each sample costs two draws instead of
    sixteen; the sequence repeats its row pattern every 65536 samples, where it returns 0.
*/
class PinkNoiseGen : public NoiseGen
{
public:
    /** Seeds the engine and clears the rows. */
    explicit PinkNoiseGen (unsigned seed);

    /** One pink sample. */
    float GenerateSingle() noexcept override;

    /** Clears the rows, the running sum and the counter (not the engine). */
    void Reset() noexcept override;

    std::vector<float> rows;
    float sum = 0.0f;
    unsigned counter = 0;
    unsigned period = 65536;
};
