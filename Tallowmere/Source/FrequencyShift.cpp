#include "FrequencyShift.h"

FrequencyShift::FrequencyShift (double rate)
    : sampleRate ((float) rate),
      radiansPerHz (twoPi / (double) sampleRate),
      increment (100.0 * radiansPerHz)
{
}

float FrequencyShift::ProcessSingle (float x) noexcept
{
    float re, im;
    hilbert.ProcessSingleComplex (x, re, im);

    float s, c;
    SinCos::Single (phase, s, c);
    phase = Advance (phase, increment);
    return im * c - re * s;
}

void FrequencyShift::ProcessBlock (float* x, const float* shiftsHz, int n) noexcept
{
    ProcessBlock (x, n, [shiftsHz] (int i) noexcept { return shiftsHz[i]; });
}
