/*
 * Checks the fixed response tables and the FIR design helpers in ResponseTables.h. One shared case
 * array drives the table-wide checks: size, endpoint frequency and magnitude, whole-number and
 * strictly rising frequencies. It also drives a design run at 44.1, 48 and 96 kHz that normalises
 * the interpolated amplitudes and builds 1024 taps. Further tests pin particular entries: the
 * ten-hertz grid the tape table shares with the noise table, the noise curve's peak, and which
 * entries carry a nonzero phase.
 */
#include "ResponseTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
struct TableCase
{
    const char* name;
    // A reference to the global vector, so every check reads the live table rather than a copy.
    const std::vector<FreqMagPhase>& table;
    size_t size;
    FreqMagPhase first, last;
    float peakGainDb; // the gain the processor designs it with
};

// Only the freq and mag of first and last are compared; their phase fields are not checked here.
const TableCase tables[] = {
    { "NOISE_RESP", NOISE_RESP, 72, { 10.0f, -83.0f, 0.0f }, { 21500.0f, -120.0f, 0.0f }, 0.0f },
    { "TAPE_RESP", TAPE_RESP, 192, { 10.0f, -83.0f, 0.0f }, { 22000.0f, -109.4f, 0.0f }, 6.0f },
    { "HIGH_END_TAPE_RESP", HIGH_END_TAPE_RESP, 29, { 5.0f, -120.0f, 0.0f }, { 22000.0f, -129.4f, 0.0f }, 2.0f },
};
} // namespace

TEST (ResponseTables, CrossoverFrequencies)
{
    EXPECT_EQ (xover_freqs, (std::vector<float> { 400.0f, 2000.0f }));
}

TEST (ResponseTables, SizesEndsAndOrder)
{
    for (const auto& t : tables)
    {
        SCOPED_TRACE (t.name);
        ASSERT_EQ (t.table.size(), t.size);
        EXPECT_EQ (t.table.front().freq, t.first.freq);
        EXPECT_EQ (t.table.front().mag, t.first.mag);
        EXPECT_EQ (t.table.back().freq, t.last.freq);
        EXPECT_EQ (t.table.back().mag, t.last.mag);

        for (size_t i = 0; i < t.table.size(); ++i)
        {
            // Each frequency must be a whole number of hertz, and the next check makes them
            // strictly rising, so a table cannot hold duplicate frequencies.
            ASSERT_EQ (t.table[i].freq, std::round (t.table[i].freq)) << i;
            if (i > 0)
            {
                ASSERT_LT (t.table[i - 1].freq, t.table[i].freq) << i;
            }
        }
    }
}

TEST (ResponseTables, TapeTableStartsOnATenHertzGridSharedWithTheNoise)
{
    // Entries 0 to 102 are 10, 20 … 1030 Hz; entry 103 then jumps to 1050 Hz, skipping 1040.
    for (size_t i = 0; i <= 102; ++i)
        ASSERT_EQ (TAPE_RESP[i].freq, 10.0f * (float) (i + 1)) << i;
    EXPECT_EQ (TAPE_RESP[103].freq, 1050.0f);

    // The first eight points match the noise table exactly, and the ninth magnitude is where they
    // part.
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (TAPE_RESP[i].freq, NOISE_RESP[i].freq) << i;
        EXPECT_EQ (TAPE_RESP[i].mag, NOISE_RESP[i].mag) << i;
    }
    EXPECT_NE (TAPE_RESP[8].mag, NOISE_RESP[8].mag);
}

TEST (ResponseTables, NoiseCurvePeaksAt100HertzAndDropsAbove20k)
{
    // max_element returns the first of equal maxima, so the peak found is the lowest-frequency
    // point at -45.
    const auto peak = std::max_element (NOISE_RESP.begin(), NOISE_RESP.end(), [] (auto& a, auto& b) { return a.mag < b.mag; });
    EXPECT_EQ (peak->freq, 100.0f);
    EXPECT_EQ (peak->mag, -45.0f);
    EXPECT_EQ (NOISE_RESP[68].freq, 20000.0f);
    EXPECT_EQ (NOISE_RESP[68].mag, -74.0f);
    EXPECT_EQ (NOISE_RESP[69].mag, -90.0f);
}

TEST (ResponseTables, OnlyTheHighEndTableCarriesPhases)
{
    for (const auto& p : NOISE_RESP)
        ASSERT_EQ (p.phase, 0.0f) << p.freq;
    for (const auto& p : TAPE_RESP)
        ASSERT_EQ (p.phase, 0.0f) << p.freq;

    for (size_t i = 0; i < HIGH_END_TAPE_RESP.size(); ++i)
        EXPECT_EQ (HIGH_END_TAPE_RESP[i].phase != 0.0f, i >= 4 && i <= 26) << i;
    EXPECT_EQ (HIGH_END_TAPE_RESP[4].phase, 0.030207597f);
    EXPECT_EQ (HIGH_END_TAPE_RESP[19].phase, HIGH_END_TAPE_RESP[20].phase);
    EXPECT_EQ (HIGH_END_TAPE_RESP[26].phase, 0.6645671f);
}

TEST (ResponseTables, EachTableDesignsAFiniteSymmetricKernelAtItsPeakGain)
{
    for (const auto& t : tables)
        for (unsigned sampleRate : { 44100u, 48000u, 96000u })
        {
            SCOPED_TRACE (testing::Message() << t.name << " at " << sampleRate);

            auto amp = InterpolateResponsePoints (1024, sampleRate, t.table);
            ASSERT_TRUE (NormaliseToPeakGain (amp, t.peakGainDb));
            // The peak must equal the dB gain in linear terms; for example, 6 dB gives 10^0.3,
            // about 1.995, and 0 dB gives 1.
            EXPECT_FLOAT_EQ (*std::max_element (amp.begin(), amp.end()), (float) std::pow (10.0, t.peakGainDb / 20.0));

            const auto taps = CreateFIRTapsFromFreqResponsePoints (1024, sampleRate, t.table, t.peakGainDb);
            ASSERT_EQ (taps.size(), 1024u);
            // Taps 0 to 1022 mirror around index 511; tap 1023 has no partner and must be zero.
            for (unsigned m = 1; m <= 511; ++m)
                ASSERT_EQ (taps[511 - m], taps[511 + m]) << m;
            EXPECT_EQ (taps[1023], 0.0f);
            EXPECT_TRUE (std::all_of (taps.begin(), taps.end(), [] (float x) { return std::isfinite (x); }));
            EXPECT_GT (taps[511], 0.0f);
        }
}
