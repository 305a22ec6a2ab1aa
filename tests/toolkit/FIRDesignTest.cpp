/*
 * Checks the FIR design steps against independent references: the Kaiser window against a
 * power-series Bessel function, and the interpolation of a frequency and dB table onto DFT bins.
 * It also covers peak normalisation and the inverse transform that centres a kernel on tap 511.
 * The full design must equal a direct cosine-sum inverse DFT of the normalised amplitudes,
 * windowed over the first 1023 taps. Edge cases include degenerate window lengths, points at or
 * below 0 Hz, duplicate frequencies and tables with no gain, which must give silence rather than
 * NaN.
 */
#include "FIRDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr unsigned numTaps = 1024;
// A 1024-point real spectrum has 513 distinct bins, from DC to Nyquist.
constexpr unsigned numBins = numTaps / 2 + 1;
// Kernels span taps 0 to 1022 and are symmetric about the middle of those 1023 taps; the last tap
// stays zero.
constexpr unsigned centreTap = 511;
constexpr double pi = 3.14159265358979323846;

/** I0 by its power series, independent of the rational form under test. */
double SeriesI0 (double x)
{
    // Each term is the previous one times (x/2)^2 / k^2, that is (x/2)^(2k) / (k!)^2. The loop
    // stops once a term no longer changes the sum at double precision, or after 199 terms.
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200; ++k)
    {
        term *= (x * 0.5) * (x * 0.5) / ((double) k * k);
        sum += term;
        if (term < sum * 1e-18)
            break;
    }
    return sum;
}

double ReferenceKaiser (unsigned i, unsigned length, double beta)
{
    // Maps tap i to r in [-1, 1]. For length 1023, k = 511, so tap 0 gives r = -1 and the value 1
    // / I0(beta), while tap 511 gives r = 0 and exactly 1.
    const double k = (length - 1) * 0.5;
    const double r = ((double) i - k) / k;
    return SeriesI0 (beta * std::sqrt (1.0 - r * r)) / SeriesI0 (beta);
}

float DbToGain (float dB)
{
    return (float) std::pow (10.0, dB / 20.0);
}

// Bin j of the 1024-point transform sits at j * rate / 1024; bin 1 at 44.1 kHz is about 43.07 Hz.
float BinFrequency (unsigned j, unsigned sampleRate)
{
    return (float) j * (float) sampleRate / (float) numTaps;
}

/** A smooth response that ends well below Nyquist at 44.1 kHz. */
const std::vector<FreqMagPhase> testTable = {
    { 10.0f, -40.0f, 0.0f }, { 100.0f, -6.0f, 0.0f }, { 1000.0f, 0.0f, 0.0f }, { 4000.0f, -3.0f, 0.0f }, { 12000.0f, -30.0f, 0.0f },
};
} // namespace

//==============================================================================
TEST (FilterKaiserWindow, MatchesThePowerSeriesWindowForOddAndEvenLengths)
{
    struct Case
    {
        unsigned length;
        double beta;
    };
    // Beta 15 reaches the top of the range where the rational Bessel form holds.
    for (const Case c : { Case { 1023, 10.0 }, Case { 8, 4.0 }, Case { 7, 15.0 }, Case { 2, 10.0 } })
    {
        // Filling with 3 rather than 1 shows that the window multiplies the existing data instead
        // of overwriting it.
        std::vector<float> data (c.length, 3.0f);
        FilterKaiserWindow (c.length, data.data(), c.beta);
        for (unsigned i = 0; i < c.length; ++i)
            ASSERT_NEAR (data[i] / 3.0, ReferenceKaiser (i, c.length, c.beta), 1e-6)
                << "length " << c.length << " beta " << c.beta << " tap " << i;
    }
}

TEST (FilterKaiserWindow, Length1023Beta10KeepsTheCentreAndScalesTheEnds)
{
    std::vector<float> data (1023, 1.0f);
    FilterKaiserWindow (1023, data.data(), 10.0);

    // For an odd length the centre tap has r = 0 and a window of exactly 1, so it is compared
    // exactly.
    EXPECT_EQ (data[511], 1.0f);
    EXPECT_FLOAT_EQ (data[0], 0.00035514937472408404f);
    EXPECT_FLOAT_EQ (data[1022], 0.00035514937472408404f);
    for (unsigned i = 0; i < 511; ++i)
    {
        ASSERT_EQ (data[i], data[1022 - i]) << i;
        // The left half rises strictly toward the centre, and the right half mirrors it exactly.
        ASSERT_LT (data[i], data[i + 1]) << i;
    }
}

TEST (FilterKaiserWindow, DegenerateLengthsLeaveTheDataAlone)
{
    float data[2] = { 0.75f, 0.5f };

    // Length 0 must leave both values untouched.
    FilterKaiserWindow (0, data, 10.0);
    EXPECT_EQ (data[0], 0.75f);

    // A single tap is the window's centre, where the window is 1.
    FilterKaiserWindow (1, data, 10.0);
    EXPECT_EQ (data[0], 0.75f);
    EXPECT_EQ (data[1], 0.5f);
}

//==============================================================================
TEST (InterpolateResponsePoints, InterpolatesLinearAmplitudeOverLogFrequency)
{
    const auto amp = InterpolateResponsePoints (numTaps, 44100, testTable);
    ASSERT_EQ (amp.size(), numBins);

    // Bin 0 is DC; bin 1 (43.07 Hz) already lies past the first point at 10 Hz.
    EXPECT_EQ (amp[0], 0.0f);

    // Bins above the last point at 12000 Hz, from bin 279 at 44.1 kHz onward, must be 0.
    for (unsigned j = 1; j < numBins; ++j)
    {
        const double f = BinFrequency (j, 44100);
        if (f > testTable.back().freq)
        {
            ASSERT_EQ (amp[j], 0.0f) << j;
            continue;
        }
        // Finds the first point at or above f; the search starts at 1 because bin 1 already lies
        // above the first point.
        size_t i = 1;
        while (testTable[i].freq < f)
            ++i;
        const double a0 = DbToGain (testTable[i - 1].mag), a1 = DbToGain (testTable[i].mag);
        // Gain, not dB, is interpolated at a position measured in log frequency. For bin 1 (43.07
        // Hz), between 10 Hz (gain 0.01) and 100 Hz (about 0.501), t = ln 4.307 / ln 10 ≈ 0.634,
        // giving an amplitude of about 0.32.
        const double t = std::log (f / testTable[i - 1].freq) / std::log (testTable[i].freq / testTable[i - 1].freq);
        ASSERT_NEAR (amp[j], a0 + t * (a1 - a0), 2e-6) << j;
    }
}

TEST (InterpolateResponsePoints, RisesFromSilenceAtOneHertzToTheFirstPoint)
{
    const std::vector<FreqMagPhase> table = { { 1000.0f, 0.0f, 0.0f }, { 2000.0f, 0.0f, 0.0f } };
    const auto amp = InterpolateResponsePoints (numTaps, 44100, table);

    EXPECT_EQ (amp[0], 0.0f);
    for (unsigned j = 1; BinFrequency (j, 44100) < 1000.0f; ++j)
    {
        // Below the first point the curve is ln f / ln 1000: 0 at 1 Hz, the first point's gain of
        // 1 at 1000 Hz, and about 3.763 / 6.908 ≈ 0.545 at bin 1.
        ASSERT_NEAR (amp[j], std::log (BinFrequency (j, 44100)) / std::log (1000.0), 1e-6) << j;
        ASSERT_GT (amp[j], amp[j - 1]) << j;
    }
}

TEST (InterpolateResponsePoints, ABinOnAPointTakesThatPointsAmplitude)
{
    // Bin 100 at 44.1 kHz lies at exactly 4306.640625 Hz.
    const float onBin = BinFrequency (100, 44100);
    // Exact equality makes the bin fall on the point itself, not merely near it.
    ASSERT_EQ (onBin, 4306.640625f);

    const std::vector<FreqMagPhase> table = { { 1000.0f, -10.0f, 0.0f }, { onBin, -3.0f, 0.0f }, { 10000.0f, -20.0f, 0.0f } };
    const auto amp = InterpolateResponsePoints (numTaps, 44100, table);
    EXPECT_EQ (amp[100], DbToGain (-3.0f));

    // Two points at the same frequency: the bin on them takes the later one, never 0/0.
    const std::vector<FreqMagPhase> doubled = { { 1000.0f, -10.0f, 0.0f }, { onBin, -3.0f, 0.0f }, { onBin, -6.0f, 0.0f }, { 10000.0f, -20.0f, 0.0f } };
    const auto ampDoubled = InterpolateResponsePoints (numTaps, 44100, doubled);
    EXPECT_EQ (ampDoubled[100], DbToGain (-6.0f));
    for (float a : ampDoubled)
        ASSERT_TRUE (std::isfinite (a));
}

TEST (InterpolateResponsePoints, PointsAtOrBelowZeroHertzCoverNoBin)
{
    // Such a point restarts the next segment from silence at 1 Hz, like a first point.
    const std::vector<FreqMagPhase> first = { { 1000.0f, 0.0f, 0.0f } };
    for (float badFrequency : { 0.0f, -50.0f })
    {
        const std::vector<FreqMagPhase> table = { { badFrequency, 0.0f, 0.0f }, { 1000.0f, 0.0f, 0.0f } };
        // The bad point must leave every bin exactly as the table without it does.
        EXPECT_EQ (InterpolateResponsePoints (numTaps, 44100, table), InterpolateResponsePoints (numTaps, 44100, first))
            << badFrequency;
    }
}

TEST (NormaliseToPeakGain, TheLargestBinBecomesThePeakGain)
{
    struct Case
    {
        float dB, gain;
    };
    // 6 dB is a gain of 10^(6/20) ≈ 1.995, 2 dB about 1.259, and 0 dB exactly 1.
    for (const Case c : { Case { 0.0f, 1.0f }, Case { 6.0f, 1.9952623f }, Case { 2.0f, 1.2589254f } })
    {
        auto amp = InterpolateResponsePoints (numTaps, 44100, testTable);
        const auto before = amp;
        ASSERT_TRUE (NormaliseToPeakGain (amp, c.dB));

        // Every bin is scaled by the same factor (bin 23, near 1000 Hz, stands for all).
        EXPECT_FLOAT_EQ (*std::max_element (amp.begin(), amp.end()), c.gain) << c.dB;
        for (unsigned j = 0; j < numBins; ++j)
        {
            // Bins that were zero, such as DC and those above 12000 Hz, must stay zero; all the
            // others share one ratio.
            if (before[j] == 0.0f)
            {
                ASSERT_EQ (amp[j], 0.0f) << j;
            }
            else
            {
                ASSERT_NEAR (amp[j] / before[j], amp[23] / before[23], 1e-6) << j;
            }
        }
    }
}

TEST (NormaliseToPeakGain, SilenceHasNoPeakAndStaysSilent)
{
    std::vector<float> amp (numBins, 0.0f);
    // With no nonzero bin there is no peak to scale, so the call reports false and the zeros stay
    // as they were.
    EXPECT_FALSE (NormaliseToPeakGain (amp, 6.0f));
    EXPECT_EQ (amp, std::vector<float> (numBins, 0.0f));
}

//==============================================================================
TEST (AmplitudesToLinearPhaseKernel, AFlatSpectrumIsAnImpulseAtTheCentreTap)
{
    // The kernel starts at -1, so every tap, including the last, must be written.
    std::vector<float> flat (numBins, 1.0f), kernel (numTaps, -1.0f);
    AmplitudesToLinearPhaseKernel (numTaps, flat.data(), kernel.data());

    for (unsigned n = 0; n < numTaps; ++n)
        ASSERT_NEAR (kernel[n], n == centreTap ? 1.0f : 0.0f, 1e-6) << n;
    EXPECT_EQ (kernel[numTaps - 1], 0.0f);
}

TEST (CreateFIRTapsFromFreqResponsePoints, MatchesADirectDesignOfTheSameResponse)
{
    for (unsigned sampleRate : { 44100u, 96000u })
    {
        const auto taps = CreateFIRTapsFromFreqResponsePoints (numTaps, sampleRate, testTable, 6.0f);
        ASSERT_EQ (taps.size(), numTaps);

        auto amp = InterpolateResponsePoints (numTaps, sampleRate, testTable);
        ASSERT_TRUE (NormaliseToPeakGain (amp, 6.0f));

        // Zero-phase inverse DFT of the real spectrum, moved to the centre tap and windowed.
        for (unsigned n = 0; n + 1 < numTaps; ++n)
        {
            const double m = (double) n - centreTap;
            // Bins 0 and 512 appear once, and cos(pi m) alternates the sign of the Nyquist term.
            // Every other bin appears twice, as the pair j and 1024 - j of a real, even spectrum.
            double h = amp[0] + amp[numBins - 1] * std::cos (pi * m);
            for (unsigned j = 1; j + 1 < numBins; ++j)
                h += 2.0 * amp[j] * std::cos (2.0 * pi * j * m / numTaps);
            h /= numTaps;
            // The reference window covers 1023 taps, so tap n gets the same r as in the design's
            // window over taps 0 to 1022.
            ASSERT_NEAR (taps[n], h * ReferenceKaiser (n, numTaps - 1, 10.0), 2e-6) << sampleRate << " tap " << n;
        }
        EXPECT_EQ (taps[numTaps - 1], 0.0f);
    }
}

TEST (CreateFIRTapsFromFreqResponsePoints, KernelIsSymmetricAboutTap511)
{
    const auto taps = CreateFIRTapsFromFreqResponsePoints (numTaps, 48000, testTable, 0.0f);
    // Pairs taps 511 - m and 511 + m, out to taps 0 and 1022.
    for (unsigned m = 1; m <= centreTap; ++m)
        ASSERT_EQ (taps[centreTap - m], taps[centreTap + m]) << m;
    EXPECT_EQ (taps[numTaps - 1], 0.0f);
    // The centre tap is the mean of non-negative bin amplitudes times a window of 1, so it is
    // positive whenever any bin has gain.
    EXPECT_GT (taps[centreTap], 0.0f);
}

TEST (CreateFIRTapsFromFreqResponsePoints, PhasesAndTheTrailingArgumentChangeNothing)
{
    auto withPhases = testTable;
    for (size_t i = 0; i < withPhases.size(); ++i)
        withPhases[i].phase = 0.3f * (float) (i + 1);

    const auto plain = CreateFIRTapsFromFreqResponsePoints (numTaps, 44100, testTable, 2.0f);
    EXPECT_EQ (CreateFIRTapsFromFreqResponsePoints (numTaps, 44100, withPhases, 2.0f), plain);
    // A fifth argument of 123 must not change the taps either.
    EXPECT_EQ (CreateFIRTapsFromFreqResponsePoints (numTaps, 44100, testTable, 2.0f, 123.0f), plain);
}

TEST (CreateFIRTapsFromFreqResponsePoints, WithoutAnyGainTheKernelIsSilent)
{
    // An empty table, a table of inaudible points and an unusable length all design silence, never NaN.
    const std::vector<FreqMagPhase> inaudible = { { 100.0f, -2000.0f, 0.0f }, { 1000.0f, -2000.0f, 0.0f } };
    EXPECT_EQ (CreateFIRTapsFromFreqResponsePoints (numTaps, 44100, {}, 0.0f), std::vector<float> (numTaps, 0.0f));
    EXPECT_EQ (CreateFIRTapsFromFreqResponsePoints (numTaps, 44100, inaudible, 0.0f), std::vector<float> (numTaps, 0.0f));
    // Lengths of 1000 and 0 also give all-zero taps of the requested size.
    EXPECT_EQ (CreateFIRTapsFromFreqResponsePoints (1000, 44100, testTable, 0.0f), std::vector<float> (1000, 0.0f));
    EXPECT_TRUE (CreateFIRTapsFromFreqResponsePoints (0, 44100, testTable, 0.0f).empty());
}
