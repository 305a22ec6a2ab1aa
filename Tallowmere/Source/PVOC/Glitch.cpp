#include "PVOC/Glitch.h"
#include "WiderVectors.h"

#include <algorithm>
#include <cmath>

namespace PVOC
{
Glitch::Glitch (unsigned rate, unsigned)
    : sampleRate (rate),
      frame (fftSize),
      window (fftSize),
      spectrum (fftSize + 2),
      bandMask (numBins),
      restMask (numBins),
      logFrequencies (numBins)
{
    IPP::FFT::Init (&fftSpec, fftOrder, &fftWork);
    output.SetZeroOnRead (true);

    // Symmetric Hann of period N - 1: zero at both ends of the frame.
    const float step = (1.0f / static_cast<float> (fftSize - 1)) * 6.2831855f;
    for (unsigned i = 0; i < fftSize; ++i)
        window[i] = 0.5f - 0.5f * std::cos (static_cast<float> (i) * step);

    // The DC bin gets a finite stand-in for log(0) so that only a band reaching down to 0 Hz covers it.
    logFrequencies[0] = -10.0f;
    for (unsigned j = 1; j < numBins; ++j)
        logFrequencies[j] = std::log (static_cast<float> (sampleRate) * static_cast<float> (j) / static_cast<float> (fftSize));

    SetBand (0.0f, 0.0f); // a defined start: the empty band
}

Glitch::~Glitch()
{
    IPP::FFT::Destroy (fftSpec, fftWork);
}

void Glitch::SetBand (float centre, float width) noexcept
{
    // The owner sets the band before every block; mostly it has not moved.
    if (masksBuilt && centre == bandCentre && width == bandWidth)
        return;
    masksBuilt = true;
    bandCentre = centre;
    bandWidth = width;

    const float lo = std::log (std::max (centre - width * 0.5f, 0.0f));
    const float hi = std::log (width * 0.5f + centre);

    for (unsigned j = 0; j < numBins; ++j)
    {
        const bool outside = logFrequencies[j] < lo || logFrequencies[j] > hi;
        bandMask[j] = outside ? 0.0f : 1.0f;
        restMask[j] = outside ? 1.0f : 0.0f;
    }
}

void Glitch::Process (unsigned n, float* data, bool maskSelect) noexcept
{
    const float* mask = GetMask (maskSelect);

    // A block of a whole frame or more would make its first frame before the frames around it
    // are due, losing the fixed latency; in pieces shorter than a frame the alignment holds.
    constexpr unsigned longestBlock = fftSize - 1;
    while (n > longestBlock)
    {
        ProcessBlock (longestBlock, data, mask);
        data += longestBlock;
        n -= longestBlock;
    }
    ProcessBlock (n, data, mask);
}

void Glitch::ProcessBlock (unsigned n, float* data, const float* mask) noexcept
{
    input.Write (data, n, n);

    // Frames are made only as the output runs short: the reader has to come round the output
    // ring once before the first frame, which is what sets the latency to the ring's length.
    while (input.Available() >= fftSize && output.Available() < n)
        ProcessFrame (mask);

    output.Read (data, n, n);
}

void Glitch::AnalyseFrame() noexcept
{
    input.Read (frame.data(), fftSize, hop);
    IPP::MulInPlace ((int) fftSize, window.data(), frame.data());
    IPP::FFT::Forward (frame.data(), spectrum.data(), fftSpec, fftWork);
}

void Glitch::ProcessFrame (const float* mask) noexcept
{
    AnalyseFrame();

    // A real, non-negative mask scales the magnitudes and leaves the phases alone, so scaling
    // each complex bin gives the result of a polar round trip without its cost and rounding.
    for (unsigned j = 0; j < numBins; ++j)
    {
        spectrum[2 * j] *= mask[j];
        spectrum[2 * j + 1] *= mask[j];
    }

    IPP::FFT::Inverse (spectrum.data(), frame.data(), fftSpec, fftWork);
    IPP::MulInPlace ((int) fftSize, window.data(), frame.data());
    output.Add (frame.data(), fftSize, hop);
}

void Glitch::ProcessSum (unsigned n, Glitch& band, float* bandData, Glitch& rest, const float* restData) noexcept
{
    // In pieces shorter than a frame, as Process does.
    constexpr unsigned longestBlock = fftSize - 1;
    while (n > longestBlock)
    {
        ProcessSumBlock (longestBlock, band, bandData, rest, restData);
        bandData += longestBlock;
        restData += longestBlock;
        n -= longestBlock;
    }
    ProcessSumBlock (n, band, bandData, rest, restData);
}

void Glitch::ProcessSumBlock (unsigned n, Glitch& band, float* bandData, Glitch& rest, const float* restData) noexcept
{
    band.input.Write (bandData, n, n);
    rest.input.Write (restData, n, n);

    // The inverse transform is linear, so one transform of the summed masked spectra and one
    // overlap-add give the sum of the two maskers' outputs.
    const float* bandMask = band.GetMask (false);
    const float* restMask = rest.GetMask (true);
    float* sum = band.spectrum.data();
    const float* other = rest.spectrum.data();
    // Built for one band, the rest's mask is 1 less the band's: the sum is then the rest's
    // windowed frame, which needs no round trip, plus the band of the difference of the two.
    const bool complementary = band.sampleRate == rest.sampleRate && band.bandCentre == rest.bandCentre
                               && band.bandWidth == rest.bandWidth;
    while (band.input.Available() >= fftSize && band.output.Available() < n)
    {
        if (complementary)
        {
            SumComplementaryFrame (band, rest);
            continue;
        }
        band.AnalyseFrame();
        rest.AnalyseFrame();
        for (unsigned j = 0; j < numBins; ++j)
        {
            sum[2 * j] = sum[2 * j] * bandMask[j] + other[2 * j] * restMask[j];
            sum[2 * j + 1] = sum[2 * j + 1] * bandMask[j] + other[2 * j + 1] * restMask[j];
        }
        IPP::FFT::Inverse (sum, band.frame.data(), band.fftSpec, band.fftWork);
        IPP::MulInPlace ((int) fftSize, band.window.data(), band.frame.data());
        band.output.Add (band.frame.data(), fftSize, hop);
    }

    band.output.Read (bandData, n, n);
}

TALLOWMERE_WIDER_VECTORS
void Glitch::SumComplementaryFrame (Glitch& band, Glitch& rest) noexcept
{
    float* difference = band.frame.data();
    float* windowedRest = rest.frame.data();
    const float* w = band.window.data();
    band.input.Read (difference, fftSize, hop);
    rest.input.Read (windowedRest, fftSize, hop);
    for (unsigned i = 0; i < fftSize; ++i)
    {
        const float r = w[i] * windowedRest[i];
        difference[i] = w[i] * difference[i] - r;
        windowedRest[i] = r;
    }

    float* spectrum = band.spectrum.data();
    IPP::FFT::Forward (difference, spectrum, band.fftSpec, band.fftWork);
    const float* mask = band.bandMask.data();
    for (unsigned j = 0; j < numBins; ++j)
    {
        spectrum[2 * j] *= mask[j];
        spectrum[2 * j + 1] *= mask[j];
    }
    IPP::FFT::Inverse (spectrum, difference, band.fftSpec, band.fftWork);
    for (unsigned i = 0; i < fftSize; ++i)
        difference[i] = w[i] * (difference[i] + windowedRest[i]);
    band.output.Add (difference, fftSize, hop);
}
} // namespace PVOC
