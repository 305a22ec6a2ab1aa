#include "WowDelay.h"

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double feedbackCutoffHz = 600.0;
} // namespace

HighPassSVF::HighPassSVF (float rate, double cutoffHz) noexcept
    : sampleRate (rate),
      piOverSampleRate ((float) (pi / (double) rate)),
      g (TanApprox ((double) piOverSampleRate * cutoffHz))
{
}

double HighPassSVF::TanApprox (double w) noexcept
{
    constexpr double a1 = -1.570761257796212;
    constexpr double a2 = 0.26028726871465285;
    constexpr double a3 = 0.06984410699721913;
    constexpr double b0 = -1.5707963267948966;
    constexpr double b1 = 0.26140984646484844;
    constexpr double b2 = 0.5874359341671258;
    constexpr double b3 = -0.07463401635898298;

    const double w2 = w * w;
    const double w3 = w * w2;
    const double numerator = a3 * w3 + (a2 * w2 + a1 * w);
    const double denominator = b3 * w3 + (b2 * w2 + (b1 * w + b0));
    return numerator / denominator;
}

WowDelay::WowDelay (int rate, int maxDelay)
    : sampleRate (rate),
      length (2 * maxDelay),
      buffer ((size_t) length, 0.0f),
      feedbackFilter ((float) rate, feedbackCutoffHz)
{
    delaySmoother.SetTimeInSamples ((int) ((float) sampleRate * 0.003f));
}

void WowDelay::SetDelay (float seconds) noexcept
{
    const int d = (int) (seconds * (float) sampleRate);
    if (d >= 0 && d < length)
        baseDelay = d;
}

void WowDelay::SetPhaseOffset (float cycles) noexcept
{
    double p = phase + (double) cycles - (double) phaseOffset;
    phaseOffset = cycles;
    if (p >= 1.0)
        p -= 1.0;
    if (p < 0.0)
        p += 1.0;
    phase = p;
}

void WowDelay::Reset() noexcept
{
    phase = (double) phaseOffset;
    delaySmoother.Reset();
}
