#include "BitSmoosh.h"
#include "WiderVectors.h"

#include <algorithm>
#include <cmath>

namespace
{
struct RampTime
{
    SmoothFloat BitSmoosh::*ramp;
    float ms;
};

constexpr RampTime rampTimes[] {
    { &BitSmoosh::levels, 1.5f },
    { &BitSmoosh::drive, 25.0f },
    { &BitSmoosh::inputFollower, 55.0f },
    { &BitSmoosh::levelFollower, 55.0f },
    { &BitSmoosh::holdPeriod, 55.5f },
};
} // namespace

BitSmoosh::BitSmoosh (unsigned rate)
    : rateDivisor (rate / 480u),
      sampleRate ((int) rate)
{
    const float r = (float) rate;
    for (const auto& entry : rampTimes)
        (this->*entry.ramp).SetTimeInSamples ((int) (entry.ms * r / 1000.0f));
}

void BitSmoosh::SetRateReduction (float amount) noexcept
{
    // 2^amount - 1, spreading the control so its lower half stays near the shortest hold.
    const float z = (float) (std::exp ((double) amount * 0.69314718055995) - 1.0);
    rateAmount = z;

    const float r = (float) sampleRate;
    const float h = r / 12000.0f;
    holdPeriod.SetTarget ((64.0f - h) * z * r / 48000.0f + h);
}

namespace
{
/** Stretch of samples whose ramp values are kept on the stack. */
constexpr int chunk = 64;

/** The ramp's values for the next n steps, as n calls of ProcessSingle give them; a ramp on its
    target returns that target without per-step work. Returns false (and leaves values alone)
    in that case, with `value` set to the constant. */
bool stepRamp (SmoothFloat& ramp, int n, float* values, float& value) noexcept
{
    if (ramp.current == ramp.target)
    {
        ramp.snapNext = false;
        value = ramp.current;
        return false;
    }
    for (int i = 0; i < n; ++i)
        values[i] = ramp.ProcessSingle();
    return true;
}
} // namespace

TALLOWMERE_WIDER_VECTORS
void BitSmoosh::ProcessBlock (int n, float* data) noexcept
{
    float levelValues[chunk], driveValues[chunk], periodValues[chunk];

    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        float* x = data + start;

        float L = 0.0f, G = 0.0f, P = 0.0f;
        const bool levelsMove = stepRamp (levels, m, levelValues, L);
        const bool driveMoves = stepRamp (drive, m, driveValues, G);
        const bool periodMoves = stepRamp (holdPeriod, m, periodValues, P);

        // The hold, sample by sample on locals the stores to x cannot alias; a sample is
        // reduced only when the hold takes it.
        float counter = holdCounter, held = heldOutput;
        for (int i = 0; i < m; ++i)
        {
            const float c = counter;
            const float period = periodMoves ? periodValues[i] : P;
            if (c > period)
            {
                held = Reduce (x[i], levelsMove ? levelValues[i] : L, driveMoves ? driveValues[i] : G);
                counter = c - period;
            }
            counter += 1.0f;
            x[i] = held;
        }
        holdCounter = counter;
        heldOutput = held;
    }
}
