/*
 * Checks a crossover that splits a signal into one more band than it has edge frequencies,
 * filtering each band with a 1024-tap linear-phase kernel built from a per-bin mask by the FIR
 * design functions. The masks sum to 1, so the band kernels sum to an impulse at tap 511 and the
 * bands add back to the input delayed by 511 samples. Tests feed impulses and noise through
 * Process in irregular block sizes, probe each kernel's gain inside and outside its band, and
 * compare the top band with a standalone FIR built from its mask. They also require
 * ProcessChannels over several crossovers to match per-channel Process bit for bit.
 */
#include "FixedBandCrossover.h"

#include "FIRDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int numTaps = 1024;
constexpr unsigned numBins = numTaps / 2 + 1;
// The latency of a kernel symmetric about tap 511.
constexpr unsigned delay = 511;
constexpr double pi = 3.14159265358979323846;
const std::vector<float> bandEdges = { 400.0f, 2000.0f };

std::vector<std::vector<float>> Masks (unsigned sampleRate, const std::vector<float>& edges = bandEdges)
{
    // One 513-bin mask per band; the tests expect band b to cover the range between edges b - 1
    // and b, with the lowest and highest bands open-ended.
    std::vector<std::vector<float>> masks (edges.size() + 1, std::vector<float> (numBins));
    for (size_t b = 0; b < masks.size(); ++b)
        FixedBandCrossover::ComputeBandMask (edges, (float) sampleRate, numTaps, 0.1f, b, masks[b].data());
    return masks;
}

/** Runs `input` through the crossover in blocks of the given sizes (cycled) and returns each band's output. */
std::vector<std::vector<float>> Split (FixedBandCrossover& xover, const std::vector<float>& input, const std::vector<unsigned>& blockSizes)
{
    std::vector<std::vector<float>> bands (xover.GetNumBands(), std::vector<float> (input.size()));
    std::vector<float*> outs (bands.size());
    size_t pos = 0;
    for (size_t k = 0; pos < input.size(); ++k)
    {
        // Block sizes cycle, and the last block is cut to whatever input remains.
        const unsigned n = (unsigned) std::min<size_t> (blockSizes[k % blockSizes.size()], input.size() - pos);
        for (size_t b = 0; b < bands.size(); ++b)
            outs[b] = bands[b].data() + pos;
        xover.Process (n, input.data() + pos, outs.data());
        pos += n;
    }
    return bands;
}

/** Magnitude response of a kernel symmetric about tap 511, at frequency f. */
double Gain (const std::vector<float>& kernel, double f, double sampleRate)
{
    double sum = 0.0;
    for (size_t n = 0; n < kernel.size(); ++n)
        sum += kernel[n] * std::cos (2.0 * pi * f / sampleRate * ((double) n - delay));
    return std::abs (sum);
}
} // namespace

TEST (FixedBandCrossover, TransitionsFallOnTheExpectedBins)
{
    struct Case
    {
        unsigned sampleRate;
        unsigned lowFirst, lowLast;   // bins of the 400 Hz transition
        unsigned highFirst, highLast; // bins of the 2000 Hz transition
    };
    // At 44.1 kHz, 400 Hz falls at bin 400 * 1024 / 44100 ≈ 9.3 and 2000 Hz at ≈ 46.4; at 96 kHz
    // they fall at ≈ 4.3 and ≈ 21.3, each inside its listed range.
    for (const Case c : { Case { 44100, 9, 9, 43, 50 }, Case { 96000, 4, 4, 20, 23 } })
    {
        const auto masks = Masks (c.sampleRate);
        ASSERT_EQ (masks.size(), 3u);

        for (unsigned i = 0; i < numBins; ++i)
        {
            const bool inLow = i >= c.lowFirst && i <= c.lowLast;
            const bool inHigh = i >= c.highFirst && i <= c.highLast;
            SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, bin " << i);

            // Each band is exactly 0 or 1 outside its transitions, and strictly between inside them.
            const float expected[3] = { i < c.lowFirst ? 1.0f : 0.0f,
                                        i > c.lowLast && i < c.highFirst ? 1.0f : 0.0f,
                                        i > c.highLast ? 1.0f : 0.0f };
            // The middle band rises through the low transition and falls through the high one, so
            // it is partial in both.
            const bool inTransition[3] = { inLow, inLow || inHigh, inHigh };
            for (int b = 0; b < 3; ++b)
            {
                if (inTransition[b])
                {
                    ASSERT_GT (masks[(size_t) b][i], 0.0f) << "band " << b;
                    ASSERT_LT (masks[(size_t) b][i], 1.0f) << "band " << b;
                }
                else
                {
                    ASSERT_EQ (masks[(size_t) b][i], expected[b]) << "band " << b;
                }
            }
            // The masks sum to 1 in every bin, which is what lets the band kernels add up to a
            // delayed impulse.
            ASSERT_NEAR (masks[0][i] + masks[1][i] + masks[2][i], 1.0f, 1e-6);
        }

        // Across a transition the lower band falls as the upper one rises.
        for (unsigned i = c.highFirst; i < c.highLast; ++i)
            ASSERT_GT (masks[2][i + 1], masks[2][i]) << c.sampleRate << " bin " << i;
    }
}

TEST (FixedBandCrossover, BandKernelsAreSymmetricAndSumToADelayedImpulse)
{
    for (unsigned sampleRate : { 44100u, 96000u })
    {
        FixedBandCrossover xover (bandEdges, 256, sampleRate, numTaps);
        ASSERT_EQ (xover.GetNumBands(), 3u);

        std::vector<float> impulse (2048, 0.0f);
        // An impulse makes each band's output equal to its kernel; reading 2048 samples shows
        // anything past tap 1023.
        impulse[0] = 1.0f;
        const auto bands = Split (xover, impulse, { 256 });

        for (size_t b = 0; b < bands.size(); ++b)
        {
            for (unsigned m = 1; m <= delay; ++m)
                ASSERT_NEAR (bands[b][delay - m], bands[b][delay + m], 1e-6) << sampleRate << " band " << b << " m " << m;
            // The kernel's last tap is zero, and nothing may follow the kernel's length.
            EXPECT_NEAR (bands[b][numTaps - 1], 0.0f, 1e-6);
            for (size_t n = numTaps; n < bands[b].size(); ++n)
                ASSERT_NEAR (bands[b][n], 0.0f, 1e-6) << n;
        }

        for (size_t n = 0; n < impulse.size(); ++n)
            ASSERT_NEAR (bands[0][n] + bands[1][n] + bands[2][n], n == delay ? 1.0f : 0.0f, 1e-5) << sampleRate << " sample " << n;
    }
}

TEST (FixedBandCrossover, EachBandPassesItsOwnRangeAndStopsTheOthers)
{
    FixedBandCrossover xover (bandEdges, 1024, 44100, numTaps);
    std::vector<float> impulse (numTaps, 0.0f);
    impulse[0] = 1.0f;
    const auto kernels = Split (xover, impulse, { 1024 });

    // 100 Hz lies in the low band, 900 Hz between the edges and 8000 Hz in the top band, each away
    // from a transition.
    const double probes[3] = { 100.0, 900.0, 8000.0 };
    for (size_t b = 0; b < 3; ++b)
        for (size_t p = 0; p < 3; ++p)
        {
            const double gain = Gain (kernels[b], probes[p], 44100.0);
            if (p == b)
            {
                EXPECT_NEAR (gain, 1.0, 1e-3) << "band " << b << " at " << probes[p] << " Hz";
            }
            else
            {
                EXPECT_LT (gain, 1e-3) << "band " << b << " at " << probes[p] << " Hz";
            }
        }
}

TEST (FixedBandCrossover, BandsAddBackToTheDelayedInputAcrossIrregularBlocks)
{
    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    std::vector<float> input (6000);
    for (auto& x : input)
        x = noise (rng);

    FixedBandCrossover xover (bandEdges, 300, 48000, numTaps);
    // Blocks of 1, 13 and 97 among larger ones exercise partial blocks; 300, the largest, equals
    // the size given at construction.
    const auto bands = Split (xover, input, { 300, 1, 97, 256, 13 });

    for (size_t n = 0; n < input.size(); ++n)
    {
        // For the first 511 samples the sum must be 0, because no input has yet reached the
        // kernels' centre tap.
        const float expected = n >= delay ? input[n - delay] : 0.0f;
        ASSERT_NEAR (bands[0][n] + bands[1][n] + bands[2][n], expected, 1e-5) << n;
    }
}

TEST (FixedBandCrossover, WithoutCrossoverFrequenciesOneBandDelaysTheInput)
{
    // With no edges there is a single band, and its output must be the input delayed by 511
    // samples.
    FixedBandCrossover xover ({}, 64, 44100, numTaps);
    ASSERT_EQ (xover.GetNumBands(), 1u);

    std::vector<float> input (1024);
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = std::sin (0.05f * (float) n);

    std::vector<std::vector<float>> out (1, std::vector<float> (64));
    for (size_t pos = 0; pos < input.size(); pos += 64)
    {
        // Each call overwrites the same 64-sample output vector, so the output is checked before
        // the next call.
        xover.Process (64, input.data() + pos, out);
        for (size_t i = 0; i < 64; ++i)
            ASSERT_NEAR (out[0][i], pos + i >= delay ? input[pos + i - delay] : 0.0f, 1e-6) << pos + i;
    }
}

TEST (FixedBandCrossover, TopBandIsWhatItsOwnKernelGives)
{
    // The top band is formed from the others; its own kernel, designed like theirs, must agree
    // to float rounding, at each rate and across irregular blocks.
    for (unsigned sampleRate : { 44100u, 96000u })
    {
        std::mt19937 rng (3);
        std::normal_distribution<float> noise (0.0f, 0.3f);
        std::vector<float> input (8000);
        for (auto& x : input)
            x = noise (rng);

        FixedBandCrossover xover (bandEdges, 512, sampleRate, numTaps);
        const auto bands = Split (xover, input, { 512, 7, 300, 1, 129 });

        const auto masks = Masks (sampleRate);
        std::vector<float> kernel (numTaps);
        AmplitudesToLinearPhaseKernel (numTaps, masks[2].data(), kernel.data());
        // The window spans taps 0 to 1022, so this kernel is built from the top band's mask the
        // same way the band kernels are.
        FilterKaiserWindow (numTaps - 1, kernel.data(), 10.0);
        IPP::FIRFilter own ((unsigned) input.size(), numTaps);
        own.SetTaps (numTaps, kernel.data());
        std::vector<float> reference (input.size());
        // The reference filters all 8000 samples in one call, so any difference comes from the
        // crossover's block handling or from how it forms the top band.
        own.Process ((unsigned) input.size(), input.data(), reference.data());

        double worst = 0.0;
        for (size_t n = 0; n < input.size(); ++n)
            worst = std::max (worst, (double) std::fabs (bands[2][n] - reference[n]));
        // A worst difference below 1e-6, for noise with standard deviation 0.3, counts as
        // agreement to float rounding.
        EXPECT_LT (worst, 1e-6) << sampleRate;
    }
}

TEST (FixedBandCrossover, AllChannelsAtOnceSplitAsSeparateCrossoversDo)
{
    // The channels' band filters run as one bank whose first channel lends its kernels to the
    // others; every channel must still come out as a crossover of its own gives it, to the bit,
    // across pieces that are not whole partitions and longer than the prepared block, with the
    // input in the top band's buffer, and with no band filter at all.
    struct Design
    {
        std::vector<float> edges;
        bool inPlace;
        const char* name;
    };
    const Design designs[] = { { bandEdges, false, "three bands" },
                               { bandEdges, true, "three bands, input in the top band" },
                               { { 300.0f, 900.0f, 2500.0f, 7000.0f }, true, "five bands" },
                               { {}, true, "one band" } };
    // Pieces of 200 exceed this prepared block size, and 37, 1 and 63 are not multiples of it.
    constexpr int prepared = 64;
    const unsigned pieces[] = { 64, 37, 64, 200, 1, 63 };

    for (const auto& design : designs)
    {
        for (unsigned channels : { 1u, 2u, 3u })
        {
            SCOPED_TRACE (testing::Message() << design.name << ", " << channels << " channels");
            std::vector<std::unique_ptr<FixedBandCrossover>> together, alone;
            // Raw pointers to the banked crossovers, the form ProcessChannels takes.
            std::vector<FixedBandCrossover*> splitters;
            for (unsigned c = 0; c < channels; ++c)
            {
                // Each channel gets two identical crossovers: one processed through the bank and
                // one on its own.
                together.push_back (std::make_unique<FixedBandCrossover> (design.edges, prepared, 48000u, numTaps));
                alone.push_back (std::make_unique<FixedBandCrossover> (design.edges, prepared, 48000u, numTaps));
                splitters.push_back (together.back().get());
            }
            const size_t numBands = together[0]->GetNumBands();

            std::mt19937 rng (11);
            std::normal_distribution<float> noise (0.0f, 0.3f);
            using Bands = std::vector<std::vector<float>>;
            // Each band buffer holds 256 samples, enough for the largest piece of 200; every block
            // writes from the start again.
            std::vector<Bands> bankOut (channels, Bands (numBands, std::vector<float> (256))), ownOut = bankOut;
            std::vector<std::vector<float*>> bankPointers (channels), ownPointers (channels);
            for (unsigned c = 0; c < channels; ++c)
                for (size_t b = 0; b < numBands; ++b)
                {
                    bankPointers[c].push_back (bankOut[c][b].data());
                    ownPointers[c].push_back (ownOut[c][b].data());
                }
            // One pointer per channel, each to that channel's array of band pointers.
            std::vector<float* const*> bankBands;
            for (auto& p : bankPointers)
                bankBands.push_back (p.data());

            double energy = 0.0;
            for (int block = 0; block < 24; ++block)
            {
                // 24 blocks cycle through the six pieces four times, 1716 samples per channel,
                // well past the 511-sample delay.
                const unsigned n = pieces[(size_t) block % std::size (pieces)];
                std::vector<std::vector<float>> inputs (channels, std::vector<float> (n));
                std::vector<const float*> ins;
                for (unsigned c = 0; c < channels; ++c)
                {
                    for (auto& x : inputs[c])
                        x = noise (rng);
                    if (design.inPlace)
                    {
                        // In-place designs put the input in the top band's output buffer, so for
                        // that band the bank reads and writes the same memory.
                        std::copy (inputs[c].begin(), inputs[c].end(), bankOut[c][numBands - 1].begin());
                        ins.push_back (bankOut[c][numBands - 1].data());
                    }
                    else
                    {
                        ins.push_back (inputs[c].data());
                    }
                    // The separate crossover always reads its own copy of the input, so its output
                    // serves as the reference for both layouts.
                    alone[c]->Process (n, inputs[c].data(), ownPointers[c].data());
                }
                // All channels go through the bank in one call on the same piece.
                FixedBandCrossover::ProcessChannels (splitters.data(), channels, n, ins.data(), bankBands.data());

                for (unsigned c = 0; c < channels; ++c)
                    for (size_t b = 0; b < numBands; ++b)
                        for (unsigned i = 0; i < n; ++i)
                        {
                            ASSERT_EQ (bankOut[c][b][i], ownOut[c][b][i]) << "block " << block << ", channel " << c << ", band " << b << ", sample " << i;
                            // Energy is summed from the reference outputs over every channel, band
                            // and sample.
                            energy += (double) ownOut[c][b][i] * ownOut[c][b][i];
                        }
            }

            // Past the kernels' delay every band carries signal, so the comparison is of something.
            EXPECT_GT (energy, 1.0);
        }
    }
}
