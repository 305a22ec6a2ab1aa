#include "FrequencyShift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <iterator>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Amplitude of the component at `frequency` over a span holding a whole number of its cycles. */
double amplitudeAt (const std::vector<float>& x, double frequency, double sampleRate)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
        sum += (double) x[n] * std::polar (1.0, -2.0 * pi * frequency * (double) n / sampleRate);
    return 2.0 * std::abs (sum) / (double) x.size();
}

double dB (double ratio) { return 20.0 * std::log10 (ratio); }

std::vector<float> noise (int length)
{
    std::vector<float> x ((size_t) length);
    unsigned state = 12345u;
    for (auto& v : x)
    {
        state = state * 1664525u + 1013904223u;
        v = (float) (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
    return x;
}
} // namespace

TEST (FrequencyShift, MovesASineByTheShiftAndSuppressesTheImage)
{
    struct Case
    {
        double rate, input, shift;
        bool useDefaultShift;
        double minimumRejectionDb;
    };
    // The Hilbert pair holds 90 degrees within +-0.70 degrees from 50 Hz to 20 kHz, which bounds
    // the image at -44 dB; where a frequency falls on the ripple decides how much better it is.
    const Case cases[] {
        { 48000.0, 1000.0, 100.0, false, 48.0 },
        { 48000.0, 1000.0, 100.0, true, 48.0 },
        { 44100.0, 1000.0, 100.0, false, 50.0 },
        { 48000.0, 1000.0, -100.0, false, 48.0 },
        { 48000.0, 200.0, -190.0, false, 44.0 },
        { 48000.0, 3000.0, -1500.0, false, 44.0 },
        { 48000.0, 10000.0, 2500.0, false, 44.0 },
        { 44100.0, 15000.0, 2500.0, false, 44.0 },
    };

    for (const auto& c : cases)
    {
        FrequencyShift shifter (c.rate);
        if (! c.useDefaultShift)
            shifter.SetShift ((float) c.shift);

        const int settle = (int) c.rate, span = (int) c.rate; // one second: whole cycles of every integer frequency
        std::vector<float> y;
        y.reserve ((size_t) span);
        for (int n = 0; n < settle + span; ++n)
        {
            const float out = shifter.ProcessSingle ((float) std::sin (2.0 * pi * c.input * n / c.rate));
            if (n >= settle)
                y.push_back (out);
        }

        const double wanted = amplitudeAt (y, c.input + c.shift, c.rate);
        const double image = amplitudeAt (y, c.input - c.shift, c.rate);
        const double carrier = amplitudeAt (y, c.input, c.rate);
        SCOPED_TRACE (testing::Message() << c.input << " Hz shifted by " << c.shift << " at " << c.rate);
        EXPECT_NEAR (wanted, 1.0, 1e-3);
        EXPECT_LT (dB (image / wanted), -c.minimumRejectionDb);
        EXPECT_LT (dB (carrier / wanted), -100.0);
    }
}

TEST (FrequencyShift, ZeroShiftGivesChainBOutput)
{
    FrequencyShift shifter (48000.0);
    shifter.SetShift (0.0f);
    HilbertTransform reference;
    for (float x : noise (10000))
    {
        float re, im;
        reference.ProcessSingleComplex (x, re, im);
        ASSERT_EQ (shifter.ProcessSingle (x), im);
    }
}

TEST (FrequencyShift, MatchesTheDirectProductOverAShortSpan)
{
    // Shift moved every sample, upward and downward: the output is im cos(phi) - re sin(phi)
    // with phi the running sum of the increments, up to float rounding.
    for (double sign : { 1.0, -1.0 })
    {
        const double rate = 44100.0;
        FrequencyShift shifter (rate);
        HilbertTransform reference;
        double phi = 0.0;
        const auto x = noise (20000);
        for (size_t n = 0; n < x.size(); ++n)
        {
            const float hz = (float) (sign * (50.0 + 2450.0 * (double) n / (double) x.size()));
            shifter.SetShift (hz);
            float re, im;
            reference.ProcessSingleComplex (x[n], re, im);
            const double expected = (double) im * std::cos (phi) - (double) re * std::sin (phi);
            phi += (double) hz / (double) (float) rate * 2.0 * pi;
            ASSERT_NEAR (shifter.ProcessSingle (x[n]), expected, 2e-6 * (1.0 + std::abs (expected))) << "sample " << n;
        }
    }
}

TEST (FrequencyShift, OscillatorStaysInRangeAndOnTimeOverLongRuns)
{
    // 2500 Hz at 48 kHz is 5/96 of a cycle per sample, so every 96 samples the phase is back at 0.
    for (float hz : { 2500.0f, -2500.0f })
    {
        FrequencyShift shifter (48000.0);
        shifter.SetShift (hz);
        const long samples = 96L * 50000L; // 100 seconds
        bool inRange = true;
        for (long n = 0; n < samples; ++n)
        {
            shifter.ProcessSingle (0.0f);
            inRange = inRange && shifter.phase >= 0.0 && shifter.phase < FrequencyShift::twoPi;
        }
        EXPECT_TRUE (inRange) << hz << " Hz";
        const double offset = std::min (shifter.phase, FrequencyShift::twoPi - shifter.phase);
        EXPECT_LT (offset, 1e-6) << hz << " Hz";
    }
}

TEST (FrequencyShift, BlocksGiveExactlyTheSampleBySampleOutput)
{
    // The shift glides across zero, so the phase wraps at both ends inside blocks of every size.
    const auto x = noise (30000);
    std::vector<float> hz (x.size());
    for (size_t n = 0; n < hz.size(); ++n)
        hz[n] = (float) (3000.0 * std::sin (2.0 * pi * (double) n / 20000.0));

    FrequencyShift single (48000.0), block (48000.0);
    std::vector<float> y (x);
    const int sizes[] { 1, 7, 64, 65, 130, 512, 3 };
    size_t pos = 0;
    for (size_t k = 0; pos < x.size(); ++k)
    {
        const int n = std::min ((int) (x.size() - pos), sizes[k % std::size (sizes)]);
        block.ProcessBlock (y.data() + pos, hz.data() + pos, n);
        for (int i = 0; i < n; ++i)
        {
            single.SetShift (hz[pos + (size_t) i]);
            ASSERT_EQ (y[pos + (size_t) i], single.ProcessSingle (x[pos + (size_t) i])) << "sample " << pos + (size_t) i;
        }
        pos += (size_t) n;
    }
    EXPECT_EQ (block.phase, single.phase);
    EXPECT_EQ (block.increment, single.increment);
}

TEST (FrequencyShift, HeldShiftBlocksGiveExactlyTheSampleBySampleOutput)
{
    // A shift held for whole blocks, 0 among them (the oscillator stands still) and a negative
    // one (the phase wraps downward inside blocks).
    const auto x = noise (20000);
    const float shifts[] { 0.0f, 700.0f, 0.0f, -2300.0f, 0.0f };
    const int sizes[] { 1, 512, 7, 64, 130, 3 };
    FrequencyShift single (48000.0), block (48000.0);
    std::vector<float> y (x);
    size_t pos = 0;
    for (size_t k = 0; pos < x.size(); ++k)
    {
        const float hz = shifts[(k / 6) % std::size (shifts)];
        const int n = std::min ((int) (x.size() - pos), sizes[k % std::size (sizes)]);
        block.ProcessBlock (y.data() + pos, hz, n);
        single.SetShift (hz);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (y[pos + (size_t) i], single.ProcessSingle (x[pos + (size_t) i])) << "sample " << pos + (size_t) i;
        ASSERT_EQ (block.phase, single.phase);
        pos += (size_t) n;
    }
    EXPECT_EQ (block.increment, single.increment);
}

TEST (FrequencyShift, ARecordedOscillatorReplaysExactlyOnAnotherInput)
{
    // One shifter records its oscillator over blocks of odd sizes while the shift glides across
    // zero; another, fed a different signal, replays the recording and must give what a third
    // one running its own oscillator on that signal gives.
    const auto x = noise (6000);
    std::vector<float> other (x.size());
    for (size_t n = 0; n < other.size(); ++n)
        other[n] = 0.5f * (float) std::sin (0.01 * (double) n) - 0.3f * x[(n * 7) % x.size()];
    std::vector<float> hz (x.size());
    for (size_t n = 0; n < hz.size(); ++n)
        hz[n] = (float) (2500.0 * std::cos (2.0 * pi * (double) n / 4000.0));

    FrequencyShift recorder (48000.0), replayer (48000.0), reference (48000.0);
    std::vector<float> a (x), b (other), c (other), sines (600), cosines (600);
    const int sizes[] { 1, 7, 512, 65, 130, 3, 600 };
    size_t pos = 0;
    for (size_t k = 0; pos < x.size(); ++k)
    {
        const int n = std::min ((int) (x.size() - pos), sizes[k % std::size (sizes)]);
        const float* shifts = hz.data() + pos;
        recorder.ProcessBlock (a.data() + pos, n, [shifts] (int i) noexcept { return shifts[i]; }, sines.data(), cosines.data());
        replayer.ProcessBlockRotated (b.data() + pos, sines.data(), cosines.data(), n);
        reference.ProcessBlock (c.data() + pos, hz.data() + pos, n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (b[pos + (size_t) i], c[pos + (size_t) i]) << "sample " << pos + (size_t) i;
        ASSERT_EQ (recorder.phase, reference.phase);
        pos += (size_t) n;
    }
    EXPECT_EQ (recorder.increment, reference.increment);
    EXPECT_EQ (replayer.phase, 0.0) << "a replay leaves the oscillator to the caller";
}
