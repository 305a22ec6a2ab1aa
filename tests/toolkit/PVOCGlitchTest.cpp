#include "PVOC/Glitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr unsigned rate = 44100;
constexpr unsigned N = PVOC::Glitch::fftSize;
constexpr unsigned hop = N / 4;
const double twoPi = 6.283185307179586;

/** Window of the masker, in double: symmetric Hann of period N - 1. */
double HannValue (unsigned i)
{
    return 0.5 - 0.5 * std::cos (twoPi * i / (N - 1));
}

std::vector<float> Noise (size_t n, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = dist (gen);
    return x;
}

/** Runs the whole signal through the masker in blocks of the given sizes (cycled). */
std::vector<float> RunBlocks (PVOC::Glitch& masker, std::vector<float> x, const std::vector<unsigned>& blocks, bool maskSelect)
{
    size_t pos = 0;
    for (size_t b = 0; pos < x.size(); ++b)
    {
        const auto n = static_cast<unsigned> (std::min<size_t> (blocks[b % blocks.size()], x.size() - pos));
        masker.Process (n, x.data() + pos, maskSelect);
        pos += n;
    }
    return x;
}

void SetAllPass (PVOC::Glitch& masker)
{
    masker.SetBand (0.0f, 1.0e9f); // from 0 Hz far beyond Nyquist: every bin in the band
}
} // namespace

TEST (PVOCGlitch, ImpulseComesOutAsOneScaledSampleExactly4096Later)
{
    // Below a frame the block size must not matter; from a frame up the masker splits the block.
    const std::vector<std::vector<unsigned>> blockSizes {
        { 1 }, { 64 }, { 441 }, { 512 }, { 1000 }, { 2047 }, { 2048 }, { 4096 }, { 5000 }, { 7, 1999, 300, 2047, 1 }
    };

    // Four frames cover sample 3000 (those starting at 1024, 1536, 2048 and 2560).
    double gain = 0.0;
    for (unsigned start = 1024; start <= 2560; start += hop)
        gain += HannValue (3000 - start) * HannValue (3000 - start);
    ASSERT_NEAR (gain, 1.4992, 1.0e-4);

    for (const auto& blocks : blockSizes)
    {
        SCOPED_TRACE (::testing::Message() << "first block size " << blocks.front());
        PVOC::Glitch masker (rate, 512);
        SetAllPass (masker);

        std::vector<float> x (12000, 0.0f);
        x[3000] = 1.0f;
        const auto y = RunBlocks (masker, x, blocks, false);

        EXPECT_NEAR (y[7096], gain, 2.0e-6);
        float strayPeak = 0.0f;
        for (size_t t = 0; t < y.size(); ++t)
            if (t != 7096)
                strayPeak = std::max (strayPeak, std::fabs (y[t]));
        EXPECT_LT (strayPeak, 1.0e-5f);
    }
}

TEST (PVOCGlitch, First4096SamplesAreSilentAndNinthBlockIsFirstFrameOnly)
{
    PVOC::Glitch masker (rate, 0);
    SetAllPass (masker);
    const auto x = Noise (5 * 1024, 1);
    const auto y = RunBlocks (masker, x, { 512 }, false);

    for (size_t t = 0; t < 4096; ++t)
        ASSERT_EQ (y[t], 0.0f) << "at " << t;

    // Output 4096 .. 4607 is covered by the first frame alone: windowed on the way in and out.
    for (unsigned i = 0; i < hop; ++i)
    {
        const double w = HannValue (i);
        ASSERT_NEAR (y[4096 + i], x[i] * w * w, 2.0e-6) << "at " << i;
    }
}

TEST (PVOCGlitch, BandMasksFollowLogFrequencyEdgesInclusively)
{
    struct Case
    {
        float centre, width;
        int firstIn, lastIn; // bins whose band mask is 1; none when firstIn > lastIn
    };
    // Bin j lies at 44100 j / 2048 Hz.
    const Case cases[] {
        { 10000.0f, 20000.0f, 0, 928 },     // reaches 0 Hz: DC included, up to 20 kHz
        { 1200.0f, 3000.0f, 0, 125 },       // up to 2700 Hz
        { 5000.0f, 2000.0f, 186, 278 },     // 4000 .. 6000 Hz
        { 3153.3203125f, 2000.0f, 100, 192 }, // lower edge exactly on bin 100 (2153.3203125 Hz)
        { 1000.0f, 5.0f, 1, 0 },            // 997.5 .. 1002.5 Hz holds no bin
        { 30000.0f, 1000.0f, 1, 0 },        // entirely above Nyquist
    };

    PVOC::Glitch masker (rate, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "centre " << c.centre << " width " << c.width);
        masker.SetBand (c.centre, c.width);
        const float* band = masker.GetMask (false);
        const float* rest = masker.GetMask (true);
        for (int j = 0; j < static_cast<int> (PVOC::Glitch::numBins); ++j)
        {
            const float expected = (j >= c.firstIn && j <= c.lastIn) ? 1.0f : 0.0f;
            ASSERT_EQ (band[j], expected) << "bin " << j;
            ASSERT_EQ (rest[j], 1.0f - expected) << "bin " << j;
        }
    }
}

TEST (PVOCGlitch, EmptyMaskGivesExactSilence)
{
    struct Case
    {
        float centre, width;
        bool maskSelect;
    };
    const Case cases[] {
        { 30000.0f, 1000.0f, false }, // band above Nyquist
        { 0.0f, 1.0e9f, true },       // band covers everything, rest selected
    };

    const auto x = Noise (12000, 2);
    for (const auto& c : cases)
    {
        PVOC::Glitch masker (rate, 0);
        masker.SetBand (c.centre, c.width);
        const auto y = RunBlocks (masker, x, { 333 }, c.maskSelect);
        EXPECT_TRUE (std::all_of (y.begin(), y.end(), [] (float v) { return v == 0.0f; }))
            << "centre " << c.centre << " mask " << c.maskSelect;
    }
}

TEST (PVOCGlitch, MatchesDirectShortTimeFourierReference)
{
    // Independent double-precision reference: frame k reads input 512 k .. 512 k + 2047, keeps
    // the bins inside the mask by a plain DFT, and lands 4096 samples later, windowed twice.
    const size_t length = 4096 + 6 * 1024;
    const auto x = Noise (length, 3);

    std::vector<double> cosTable (N), sinTable (N);
    for (unsigned k = 0; k < N; ++k)
    {
        cosTable[k] = std::cos (twoPi * k / N);
        sinTable[k] = std::sin (twoPi * k / N);
    }

    const auto reference = [&] (const float* mask) {
        std::vector<double> y (length, 0.0);
        std::vector<double> frame (N);
        for (size_t start = 0; start + PVOC::Glitch::latency < length; start += hop)
        {
            for (unsigned i = 0; i < N; ++i)
                frame[i] = x[start + i] * HannValue (i);

            std::vector<double> out (N, 0.0);
            for (unsigned j = 0; j < PVOC::Glitch::numBins; ++j)
            {
                if (mask[j] == 0.0f)
                    continue;
                double re = 0.0, im = 0.0;
                for (unsigned i = 0; i < N; ++i)
                {
                    const unsigned k = (i * j) % N;
                    re += frame[i] * cosTable[k];
                    im -= frame[i] * sinTable[k];
                }
                const double weight = (j == 0 || j == N / 2) ? 1.0 : 2.0;
                for (unsigned i = 0; i < N; ++i)
                {
                    const unsigned k = (i * j) % N;
                    out[i] += weight * (re * cosTable[k] - im * sinTable[k]) / N;
                }
            }
            for (unsigned i = 0; i < N && start + i + PVOC::Glitch::latency < length; ++i)
                y[start + i + PVOC::Glitch::latency] += out[i] * HannValue (i);
        }
        return y;
    };

    struct Case
    {
        bool maskSelect;
        std::vector<unsigned> blocks;
    };
    const Case cases[] {
        { false, { 100, 1500, 7, 2047, 640 } },
        { true, { 3000, 1, 900, 5000 } },
    };

    PVOC::Glitch probe (rate, 0);
    probe.SetBand (3000.0f, 4000.0f);
    for (const auto& c : cases)
    {
        PVOC::Glitch masker (rate, 0);
        masker.SetBand (3000.0f, 4000.0f);
        const auto y = RunBlocks (masker, x, c.blocks, c.maskSelect);
        const auto expected = reference (probe.GetMask (c.maskSelect));

        double worst = 0.0;
        for (size_t t = 0; t < length; ++t)
            worst = std::max (worst, std::fabs (y[t] - expected[t]));
        EXPECT_LT (worst, 2.0e-5) << "mask " << c.maskSelect;
    }
}

namespace
{
/** Expects paired, a ProcessSum output, to be the two maskers' outputs added, up to rounding. */
void ExpectTheTwoAdded (const std::vector<float>& paired, const std::vector<float>& band, const std::vector<float>& rest)
{
    float worst = 0.0f, peak = 0.0f;
    for (size_t i = 0; i < paired.size(); ++i)
    {
        const float expected = band[i] + rest[i];
        worst = std::max (worst, std::fabs (paired[i] - expected));
        peak = std::max (peak, std::fabs (expected));
    }
    EXPECT_GT (peak, 0.5f);
    EXPECT_LT (worst, 2e-6f);
}
} // namespace

TEST (PVOCGlitch, ProcessSumEqualsTheTwoMaskersAdded)
{
    // Band moves between blocks, block sizes around the hop and the frame.
    const auto a = Noise (30000, 11), b = Noise (30000, 12);
    for (unsigned block : { 64u, 300u, 512u, 2047u })
    {
        PVOC::Glitch bandAlone (rate, 0), restAlone (rate, 0), bandPaired (rate, 0), restPaired (rate, 0);
        std::vector<float> separate = a, restSignal = b, paired = a;
        for (size_t pos = 0, k = 0; pos < a.size(); ++k)
        {
            const auto n = static_cast<unsigned> (std::min<size_t> (block, a.size() - pos));
            const float centre = k % 3 == 0 ? 1200.0f : 5000.0f, width = k % 2 == 0 ? 3000.0f : 800.0f;
            for (auto* masker : { &bandAlone, &restAlone, &bandPaired, &restPaired })
                masker->SetBand (centre, width);
            bandAlone.Process (n, separate.data() + pos, false);
            restAlone.Process (n, restSignal.data() + pos, true);
            PVOC::Glitch::ProcessSum (n, bandPaired, paired.data() + pos, restPaired, b.data() + pos);
            pos += n;
        }
        SCOPED_TRACE (block);
        ExpectTheTwoAdded (paired, separate, restSignal);
    }
}

TEST (PVOCGlitch, ProcessSumOfMaskersOnDifferentBandsEqualsTheTwoAdded)
{
    // Maskers set to one band take a shorter way (their masks add up to 1); set apart, now and
    // then for a few blocks, they must still give the two maskers' outputs added.
    const auto a = Noise (30000, 13), b = Noise (30000, 14);
    PVOC::Glitch bandAlone (rate, 0), restAlone (rate, 0), bandPaired (rate, 0), restPaired (rate, 0);
    std::vector<float> separate = a, restSignal = b, paired = a;
    for (size_t pos = 0, k = 0; pos < a.size(); ++k)
    {
        const auto n = static_cast<unsigned> (std::min<size_t> (300, a.size() - pos));
        const bool apart = (k / 5) % 2 == 1;
        for (auto* masker : { &bandAlone, &bandPaired })
            masker->SetBand (1500.0f, 2000.0f);
        for (auto* masker : { &restAlone, &restPaired })
            masker->SetBand (apart ? 6000.0f : 1500.0f, apart ? 900.0f : 2000.0f);
        bandAlone.Process (n, separate.data() + pos, false);
        restAlone.Process (n, restSignal.data() + pos, true);
        PVOC::Glitch::ProcessSum (n, bandPaired, paired.data() + pos, restPaired, b.data() + pos);
        pos += n;
    }
    ExpectTheTwoAdded (paired, separate, restSignal);
}
