#include "FixedBandCrossover.h"
#include "WiderVectors.h"

#include "FIRDesign.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
constexpr float belowEveryBin = -10.0f;
constexpr float aboveEveryBin = 10.0f;
constexpr double pi = 3.14159265358979323846;

/** Log-frequency centre of band b; the bands beyond either end sit outside the audible range. */
float BandCentre (const std::vector<float>& f, float sampleRate, long b)
{
    const long K = (long) f.size();
    if (b < 0)
        return belowEveryBin;
    if (b > K)
        return aboveEveryBin;
    if (b == 0)
        return logf (f[0] * 0.5f);
    if (b == K)
        return (logf (f[(size_t) K - 1]) + logf (sampleRate * 0.5f)) * 0.5f;
    return (logf (f[(size_t) b - 1]) + logf (f[(size_t) b])) * 0.5f;
}

/** Phase of a half-cosine transition of width 2 * halfWidth, at distance offset from its start. */
float TransitionAngle (float offset, float halfWidth)
{
    return (float) ((double) offset * pi / (double) (halfWidth + halfWidth));
}
} // namespace

void FixedBandCrossover::ComputeBandMask (const std::vector<float>& f,
                                          float sampleRate,
                                          unsigned numTaps,
                                          float transitionFactor,
                                          size_t band,
                                          float* mask)
{
    const unsigned numBins = numTaps / 2 + 1;

    // Without crossover frequencies the single band passes everything.
    if (f.empty())
    {
        std::fill (mask, mask + numBins, 1.0f);
        return;
    }

    const long b = (long) band;
    const size_t K = f.size();

    float lo1 = belowEveryBin, lo2 = belowEveryBin, d = 0.0f;
    if (band >= 1)
    {
        const float e = logf (f[band - 1]);
        d = std::min (BandCentre (f, sampleRate, b) - e, e - BandCentre (f, sampleRate, b - 1)) * transitionFactor;
        lo1 = e - d;
        lo2 = e + d;
    }

    // The top band's upper edge sits at the sample rate itself, above every bin, so it stays open to Nyquist.
    const float u = band < K ? logf (f[band]) : logf (sampleRate);
    const float dUp = std::min (BandCentre (f, sampleRate, b + 1) - u, u - BandCentre (f, sampleRate, b)) * transitionFactor;
    const float hi1 = u - dUp;
    const float hi2 = u + dUp;

    for (unsigned i = 0; i < numBins; ++i)
    {
        const float x = i == 0 ? belowEveryBin : logf (((float) i * sampleRate) / (float) numTaps);

        if (lo2 <= x && x <= hi1)
            mask[i] = 1.0f;
        else if (x <= lo1 || x >= hi2)
            mask[i] = 0.0f;
        else if (lo1 < x && x <= lo2)
            mask[i] = 0.5f - 0.5f * cosf (TransitionAngle (x - lo1, d));
        else
            mask[i] = 0.5f + 0.5f * cosf (TransitionAngle (x - hi1, dUp));
    }
}

FixedBandCrossover::FixedBandCrossover (std::vector<float> crossoverFrequencies, int blockSize, unsigned sampleRateHz, int numTapsIn)
    : sampleRate ((float) sampleRateHz),
      numTaps ((unsigned) std::max (numTapsIn, 0)),
      magnitudes (numTaps / 2 + 1, 0.0f),
      kernel (numTaps, 0.0f),
      scratch ((size_t) std::max (blockSize, 0), 0.0f)
{
    const size_t numBands = crossoverFrequencies.size() + 1;
    const auto maxBlock = (unsigned) std::max (blockSize, 0);

    // Valid kernels sum to an impulse at their common centre, so the top band needs no filter.
    topBandByDifference = numTaps >= 2 && (numTaps & (numTaps - 1)) == 0;
    if (topBandByDifference)
    {
        centreTap = numTaps / 2 - 1;
        lineChunk = std::max (maxBlock, 1u);
        // Slack behind the chunk lets the kept samples move back to the front only now and then.
        inputLine.assign (centreTap + lineChunk + 4 * (centreTap + 1), 0.0f);
        lineStart = 0;
    }

    outputPointers.assign (numBands, nullptr);
    bandOutputs.assign (numBands, nullptr);
    filters.reserve (numBands);
    for (size_t b = 0; b < numBands; ++b)
    {
        filters.push_back (std::make_shared<IPP::FIRFilter> (maxBlock, numTaps));
        filterPointers.push_back (filters.back().get());
    }

    for (size_t b = 0; b < numBands; ++b)
    {
        ComputeBandMask (crossoverFrequencies, sampleRate, numTaps, transitionFactor, b, magnitudes.data());
        AmplitudesToLinearPhaseKernel (numTaps, magnitudes.data(), kernel.data());
        if (numTaps > 0)
            FilterKaiserWindow (numTaps - 1, kernel.data(), (double) kaiserBeta);
        filters[b]->SetTaps (numTaps, kernel.data());
    }
}

const float* FixedBandCrossover::takeInput (const float* x, unsigned m) noexcept
{
    if (lineStart + centreTap + m > (unsigned) inputLine.size())
    {
        std::copy (inputLine.begin() + lineStart, inputLine.begin() + lineStart + centreTap, inputLine.begin());
        lineStart = 0;
    }
    float* line = inputLine.data() + lineStart;
    std::copy (x, x + m, line + centreTap);
    return line;
}

TALLOWMERE_WIDER_VECTORS
void FixedBandCrossover::formTopBand (const float* line, float* const* outputs, unsigned done, unsigned m) noexcept
{
    const size_t top = filters.size() - 1;
    float* y = outputs[top] + done;
    std::copy (line, line + m, y);
    for (size_t b = 0; b < top; ++b)
    {
        const float* band = outputs[b] + done;
        for (unsigned i = 0; i < m; ++i)
            y[i] -= band[i];
    }
    lineStart += m;
}

void FixedBandCrossover::Process (unsigned n, const float* in, float* const* outputs) noexcept
{
    if (! topBandByDifference)
    {
        for (size_t b = 0; b < filters.size(); ++b)
            filters[b]->Process (n, in, outputs[b]);
        return;
    }

    const size_t top = filters.size() - 1;
    for (unsigned done = 0; done < n;)
    {
        const unsigned m = std::min (lineChunk, n - done);
        const float* x = in + done;

        // The input goes into the line before anything is written, since it may be the top band.
        // The band filters share one transform of the input.
        const float* line = takeInput (x, m);
        for (size_t b = 0; b < top; ++b)
            bandOutputs[b] = outputs[b] + done;
        IPP::FIRFilter::ProcessShared (filterPointers.data(), (unsigned) top, m, x, bandOutputs.data());

        formTopBand (line, outputs, done, m);
        done += m;
    }
}

void FixedBandCrossover::ProcessChannels (FixedBandCrossover* const* crossovers, unsigned channels, unsigned n,
                                          const float* const* ins, float* const* const* outputs) noexcept
{
    if (channels == 0)
        return;

    // Without the difference band every filter runs on its own anyway, and band counts beyond
    // a bank's room are not worth a heap for their pointers: such channels split one by one.
    const FixedBandCrossover& design = *crossovers[0];
    const auto top = (unsigned) design.filters.size() - 1;
    if (! design.topBandByDifference || top > bankFilters)
    {
        for (unsigned c = 0; c < channels; ++c)
            crossovers[c]->Process (n, ins[c], outputs[c]);
        return;
    }

    const unsigned perBank = top == 0 ? bankFilters : bankFilters / top;
    for (unsigned first = 0; first < channels; first += perBank)
        splitBank (crossovers + first, std::min (perBank, channels - first), n, ins + first, outputs + first);
}

void FixedBandCrossover::splitBank (FixedBandCrossover* const* crossovers, unsigned channels, unsigned n,
                                    const float* const* ins, float* const* const* outputs) noexcept
{
    const FixedBandCrossover& design = *crossovers[0];
    const auto top = (unsigned) design.filters.size() - 1;
    assert (channels <= bankFilters && channels * top <= bankFilters);

    IPP::FIRFilter* filters[bankFilters];
    float* bands[bankFilters];
    const float* inputs[bankFilters];
    const float* lines[bankFilters];
    for (unsigned c = 0; c < channels; ++c)
    {
        // One design: the same bands, taps and chunking, so each bank kernel serves every channel.
        assert (crossovers[c]->filters.size() == design.filters.size() && crossovers[c]->numTaps == design.numTaps
                 && crossovers[c]->lineChunk == design.lineChunk);
        for (unsigned b = 0; b < top; ++b)
            filters[c * top + b] = crossovers[c]->filters[b].get();
    }

    for (unsigned done = 0; done < n;)
    {
        const unsigned m = std::min (design.lineChunk, n - done);

        // Every input goes into its line before anything is written, since it may be its
        // channel's top band.
        for (unsigned c = 0; c < channels; ++c)
        {
            inputs[c] = ins[c] + done;
            lines[c] = crossovers[c]->takeInput (inputs[c], m);
            for (unsigned b = 0; b < top; ++b)
                bands[c * top + b] = outputs[c][b] + done;
        }
        IPP::FIRFilter::ProcessBank (filters, channels, top, m, inputs, bands);

        for (unsigned c = 0; c < channels; ++c)
            crossovers[c]->formTopBand (lines[c], outputs[c], done, m);
        done += m;
    }
}

void FixedBandCrossover::Process (unsigned n, const float* in, std::vector<std::vector<float>>& outputs) noexcept
{
    for (size_t b = 0; b < outputPointers.size(); ++b)
        outputPointers[b] = outputs[b].data();
    Process (n, in, outputPointers.data());
}
