/*
 * Supplies seeds from the system random device, falling back to the clock and a counter, and turns
 * Mersenne Twister draws into uniform, normal and pink noise. SystemRandomSeed reads the device
 * under one mutex, so instances built on different threads can seed at the same time. NoiseGen
 * maps raw engine words to floats, and normal draws are made in pairs with the second cached.
 * PinkNoiseGen keeps a set of random rows, updates at most one per sample and adds a fresh normal
 * draw.
 */
#include "Noise.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
    // One device for the whole process, opened on first use. Instances may be created on
    // several host threads at once, hence the lock around each read.
    std::mutex seedMutex;

    std::random_device* seedDevice()
    {
        // The lambda runs once; if the device cannot be opened, the null result is kept and every
        // later call uses the clock fallback.
        static const std::unique_ptr<std::random_device> rd = []() -> std::unique_ptr<std::random_device>
        {
            try
            {
                return std::make_unique<std::random_device> ("/dev/urandom");
            }
            catch (...)
            {
                return nullptr;
            }
        }();
        return rd.get();
    }
}

std::uint32_t SystemRandomSeed() noexcept
{
    const std::lock_guard<std::mutex> lock (seedMutex);
    if (auto* rd = seedDevice())
    {
        try
        {
            return static_cast<std::uint32_t> ((*rd)());
        }
        catch (...)
        {
        }
    }

    // Without the system source, hiss and randomise values only need to differ between
    // instances and runs: the clock and a per-call counter give that.
    static std::uint32_t calls = 0;
    const auto ticks = static_cast<std::uint64_t> (std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // XOR-ing the high half of the tick count into the low half keeps its changing bits, and the
    // counter term makes two calls within one tick give different seeds.
    return static_cast<std::uint32_t> (ticks ^ (ticks >> 32)) ^ (0x9e3779b9u * ++calls);
}

WhiteNoise::WhiteNoise()
    : engine (SystemRandomSeed())
{
}

NoiseGen::NoiseGen (unsigned seed)
    : engine (seed)
{
}

void NoiseGen::Generate (unsigned n, float* dst) noexcept
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = GenerateSingle();
}

float NoiseGen::getUniformRandom() noexcept
{
    return UniformFromDraw (engine(), uniformLow, uniformHigh);
}

float NoiseGen::getNormalRandom() noexcept
{
    if (savedNormalPending)
    {
        savedNormalPending = false;
        return normalMean + normalDeviation * savedNormal;
    }

    float x, y, s;
    do
    {
        x = 2.0f * UnitFromDraw (engine()) - 1.0f;
        y = 2.0f * UnitFromDraw (engine()) - 1.0f;
        s = x * x + y * y;
    } while (s > 1.0f || s == 0.0f);

    // One accepted point gives two independent normals: x * f is returned now and y * f on the
    // next call.
    const float f = std::sqrt (-2.0f * std::log (s) / s);
    savedNormal = y * f;
    savedNormalPending = true;
    return normalMean + normalDeviation * (x * f);
}

PinkNoiseGen::PinkNoiseGen (unsigned seed)
    : NoiseGen (seed), rows (16, 0.0f)
{
    PinkNoiseGen::Reset();
}

void PinkNoiseGen::Reset() noexcept
{
    sum = 0.0f;
    counter = 0;
    for (auto& r : rows)
        r = 0.0f;
}

float PinkNoiseGen::GenerateSingle() noexcept
{
    // ctz of 0 is undefined, so on the step where counter wraps to 0 the row update is skipped and
    // the output is silence.
    counter = (counter + 1) % period;
    if (counter == 0)
        return 0.0f;

    // The count of trailing zero bits picks the row: counter 12 (binary 1100) updates row 2, and
    // every odd count updates row 0.
    const auto k = static_cast<unsigned> (__builtin_ctz (counter));
    const float u = getUniformRandom();
    // sum holds the total of all rows, so replacing one row costs a subtraction and an addition
    // instead of adding up all 16.
    sum = (u - rows[k]) + sum;
    rows[k] = u;

    const float w = getNormalRandom();
    // 17 is the number of terms: the 16 row values plus the one normal draw.
    return (w + sum) / 17.0f;
}
