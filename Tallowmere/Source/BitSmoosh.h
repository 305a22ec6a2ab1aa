#pragma once

#include "SmoothFloat.h"

#include <cmath>

/** Rate and bit reducer: drives the signal, truncates it to a number of levels, soft-clips it
    with a fixed rational curve and holds the result for a fractional number of samples.

    The hold carries its fractional remainder from one period to the next, so a period of 3.675
    samples holds for 3 or 4 samples in the right proportion instead of rounding to 4; the cost is
    a hold that jitters by one sample. Every setting glides through its own ramp, so nothing clicks.
    Only the samples the hold takes are quantised and clipped (one in every hold period), and
    the two envelope followers, which feed nothing, are left standing.
*/
class BitSmoosh
{
public:
    /** Builds a reducer for the given rate with every ramp at 0; set all three settings before
        the first sample, because with 0 levels the quantiser divides by zero. */
    explicit BitSmoosh (unsigned sampleRate);

    /** Sets the rate reduction, 0 (a hold of sampleRate / 12000 samples) to 1 (the longest). */
    void SetRateReduction (float amount) noexcept;

    /** Sets the quantiser to 2^(bits - 1) levels per unit of amplitude. */
    void SetBitDepth (float bits) noexcept { levels.SetTarget (std::exp2 (bits) * 0.5f); }

    /** Sets the gain applied before quantising. */
    void SetDrive (float gain) noexcept { drive.SetTarget (gain); }

    /** Processes one sample and returns the held output. */
    float ProcessSingle (float x) noexcept
    {
        const float L = levels.ProcessSingle();
        const float G = drive.ProcessSingle();
        const float c = holdCounter;
        const float P = holdPeriod.ProcessSingle();

        // Only a sample that is taken into the hold reaches the output, so only such a sample
        // is quantised and clipped.
        if (c > P)
        {
            heldOutput = Reduce (x, L, G);
            holdCounter = c - P;
        }
        holdCounter += 1.0f;
        return heldOutput;
    }

    /** Drives x by G, truncates it toward zero to L levels per unit and soft-clips it. */
    static float Reduce (float x, float L, float G) noexcept
    {
        // Truncation toward zero (floor above 0, ceil below), so small signals fall silent
        // instead of sticking at -1 level. Every float of magnitude 2^23 or more is whole
        // already, and below that the conversion to int truncates, with no library call; only
        // the sign of a zero may differ, which the clipper ignores.
        const float v = L * (G * x);
        const float t = std::fabs (v) < 8388608.0f ? (float) (int) v : v;
        return SoftClip (t / L);
    }

    /** Processes n samples in place, exactly as n calls of ProcessSingle would. */
    void ProcessBlock (int n, float* data) noexcept;

    /** The reducer's odd-symmetric rational soft clipper: nearly transparent up to about 0.75,
        levelling out near 1.048 with no pole for any input. */
    static float SoftClip (float x) noexcept
    {
        const double s = x >= 0.0f ? 1.0 : -1.0;
        const float a = std::fabs (x);
        const float a2 = a * a;
        const float a3 = a2 * a;
        const float a4 = a3 * a;
        const float a5 = a4 * a;

        const double n = 1.001983296502199 - 1.3833119578177586 * (double) a + 1.1618347886407245 * (double) a2
                         - 1.3261159232251056 * (double) a3 + 0.9168845964064644 * (double) a4;
        const double dn = 1.0 - 1.2971652673587155 * (double) a + 0.5095674435237996 * (double) a2
                          + 0.4824763100199537 * (double) a3 - 1.1884567077852513 * (double) a4
                          + 0.8746582703646579 * (double) a5;
        return (float) (s * (double) a * n / dn);
    }

    /** Quantiser levels per unit of amplitude. */
    SmoothFloat levels;
    /** Gain before quantising. */
    SmoothFloat drive;
    /** Would follow the input sample; no output depends on it, so it is not stepped. */
    SmoothFloat inputFollower;
    /** Would follow the clipped magnitude; no output depends on it, so it is not stepped. */
    SmoothFloat levelFollower;
    /** Sample-and-hold period in samples, fractional. */
    SmoothFloat holdPeriod;
    /** Samples counted since the held value last changed. */
    float holdCounter = 0.0f;
    float heldOutput = 0.0f;
    /** 2^amount - 1 from the last SetRateReduction. */
    float rateAmount = 0.0f;
    unsigned rateDivisor;
    int sampleRate;
};
