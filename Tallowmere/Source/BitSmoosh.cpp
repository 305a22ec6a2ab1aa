#include "BitSmoosh.h"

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
