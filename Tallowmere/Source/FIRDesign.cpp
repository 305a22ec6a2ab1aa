#include "FIRDesign.h"

#include "IPP/IPPWrapper.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Modified Bessel function of the first kind, order 0, as a rational approximation that matches the
    power series to double precision for arguments up to 15 (the windows here only need 0 .. 10). */
double BesselI0 (double x)
{
    if (x == 0.0)
        return 1.0;

    static constexpr double p[] = { 2.10580722890567e-23, 3.80715242345326e-20, 4.794402575483e-17,
                                    4.35125971262668e-14, 3.0093112711296e-11,  1.60224679395361e-8,
                                    6.54858370096785e-6,  0.00202591084143397,  0.463076284721,
                                    75.4337328948189,     8307.92541809429,     571661.130563785,
                                    21641557.2361227,     356644482.244025,     1440482982.27235 };

    const double y = x * x;
    double num = 0.0;
    for (double coefficient : p)
        num = num * y + coefficient;

    const double den = ((y - 3076.46912682801) * y + 3476263.32405882) * y - 1440482982.27235;
    return -num / den;
}

bool IsPowerOfTwo (unsigned n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

int Log2 (unsigned powerOfTwo)
{
    int order = 0;
    while ((1u << order) < powerOfTwo)
        ++order;
    return order;
}

float DbToGain (float dB)
{
    return (float) std::pow (10.0, (double) dB * 0.05);
}

/** Log-frequency of bin j of an N-point FFT; DC sits far below every table point. */
float BinLogFrequency (unsigned j, unsigned sampleRate, unsigned numTaps)
{
    if (j == 0)
        return -10.0f;
    return logf ((float) (j * sampleRate) * (1.0f / (float) numTaps));
}
} // namespace

void FilterKaiserWindow (unsigned length, float* data, double beta)
{
    const unsigned half = (length + 1) / 2;

    // A one-tap window is its own centre, and the centre of a Kaiser window is 1.
    if (half == 0 || length == 1)
        return;

    const double norm = 1.0 / BesselI0 (beta);
    const double k = (length - 1) * 0.5;

    for (unsigned i = 0; i < half; ++i)
    {
        const double r = ((double) i - k) / k;
        const float g = (float) (BesselI0 (beta * std::sqrt (1.0 - r * r)) * norm);
        data[i] *= g;
        if (i < length / 2)
            data[length - 1 - i] *= g;
    }
}

std::vector<float> InterpolateResponsePoints (unsigned numTaps, unsigned sampleRate, const std::vector<FreqMagPhase>& points)
{
    const unsigned numBins = numTaps / 2 + 1;
    std::vector<float> amp (numBins, 0.0f);

    for (size_t i = 0; i < points.size(); ++i)
    {
        // A point at or below 0 Hz has no place on a log axis: it covers no bin.
        if (! (points[i].freq > 0.0f))
            continue;

        const float lt = logf (points[i].freq);
        const float at = DbToGain (points[i].mag);

        // The first segment, and one after a point at or below 0 Hz, starts from silence at 1 Hz.
        float lp = 0.0f, ap = 0.0f;
        if (i > 0 && points[i - 1].freq > 0.0f)
        {
            lp = logf (points[i - 1].freq);
            ap = DbToGain (points[i - 1].mag);
        }

        for (unsigned j = 0; j < numBins; ++j)
        {
            const float v = BinLogFrequency (j, sampleRate, numTaps);
            if (v < lp)
                continue;
            if (v > lt)
                break;
            // Two points at the same frequency leave no width to interpolate over: the bin on them takes the later one.
            amp[j] = lt > lp ? (v - lp) / (lt - lp) * (at - ap) + ap : at;
        }
    }

    return amp;
}

bool NormaliseToPeakGain (std::vector<float>& amplitudes, float peakGainDb)
{
    if (amplitudes.empty())
        return false;

    const float largest = *std::max_element (amplitudes.begin(), amplitudes.end());
    if (! (largest > 0.0f))
        return false;

    const float scale = DbToGain (peakGainDb) / largest;
    for (auto& a : amplitudes)
        a *= scale;
    return true;
}

void AmplitudesToLinearPhaseKernel (unsigned numTaps, const float* amplitudes, float* kernel)
{
    std::fill (kernel, kernel + numTaps, 0.0f);
    if (numTaps < 2 || ! IsPowerOfTwo (numTaps))
        return;

    const unsigned numBins = numTaps / 2 + 1;

    // Packed spectrum with no imaginary parts: the inverse FFT gives a zero-phase (circularly even) kernel.
    std::vector<float> spectrum (2 * numBins, 0.0f);
    for (unsigned j = 0; j < numBins; ++j)
        spectrum[2 * j] = amplitudes[j];

    std::vector<float> h (numTaps, 0.0f);
    IPP::FFTSpec_R_32f* plan = nullptr;
    unsigned char* work = nullptr;
    IPP::FFT::Init (&plan, Log2 (numTaps), &work);
    IPP::FFT::Inverse (spectrum.data(), h.data(), plan, work);
    IPP::FFT::Destroy (plan, work);

    // Unwrap the zero-phase kernel around the centre tap; h[N/2] has no partner and is dropped so that
    // the kernel is odd-length symmetric with a zero last tap.
    const unsigned c = numTaps / 2 - 1;
    kernel[c] = h[0];
    for (unsigned j = 0; j < c; ++j)
        kernel[c + 1 + j] = kernel[c - 1 - j] = (h[j + 1] + h[numTaps - 1 - j]) * 0.5f;
    kernel[numTaps - 1] = 0.0f;
}

std::vector<float> CreateFIRTapsFromFreqResponsePoints (unsigned numTaps,
                                                        unsigned sampleRate,
                                                        std::vector<FreqMagPhase> points,
                                                        float peakGainDb,
                                                        float /*unused*/)
{
    std::vector<float> taps (numTaps, 0.0f);
    if (numTaps < 2 || ! IsPowerOfTwo (numTaps))
        return taps;

    auto amplitudes = InterpolateResponsePoints (numTaps, sampleRate, points);

    // A table that gives no bin any gain (empty, or entirely silent) has no peak to scale to: it designs silence.
    if (! NormaliseToPeakGain (amplitudes, peakGainDb))
        return taps;

    AmplitudesToLinearPhaseKernel (numTaps, amplitudes.data(), taps.data());
    FilterKaiserWindow (numTaps - 1, taps.data(), 10.0);
    return taps;
}
