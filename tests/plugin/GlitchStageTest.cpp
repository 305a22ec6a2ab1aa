#include "GlitchStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
    constexpr double fs = 44100.0;
    constexpr int latency = GlitchStage::latency;
    // Level of the maskers' overlap-add wherever four frames overlap.
    constexpr double overlapGain = 1.4992;
    constexpr double twoPi = 6.283185307179586;

    using Signal = std::vector<float>;
    using SettingsAt = std::function<GlitchStage::Settings (int blockStart)>;

    /** Runs the channels through the stage block by block, every channel of a block with the same settings. */
    void runStage (GlitchStage& stage, std::vector<Signal>& channels, int blockSize, const SettingsAt& settingsAt)
    {
        const int total = (int) channels[0].size();
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            const auto settings = settingsAt (start);
            for (size_t k = 0; k < channels.size(); ++k)
                stage.process ((int) k, channels[k].data() + start, n, settings);
        }
    }

    Signal whiteNoise (int length, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> draw (-1.0f, 1.0f);
        Signal x ((size_t) length);
        for (auto& v : x)
            v = draw (rng);
        return x;
    }

    struct Tone
    {
        double hz;
        double amplitude;
    };

    /** Adds a sum of sines to x over [from, to). */
    void addTones (Signal& x, int from, int to, std::initializer_list<Tone> tones)
    {
        for (int t = from; t < to; ++t)
            for (const auto& tone : tones)
                x[(size_t) t] += (float) (tone.amplitude * std::sin (twoPi * tone.hz * t / fs));
    }

    /** Amplitude of the component at hz in x[start .. start + length), which must hold whole cycles of it. */
    double toneAmplitude (const Signal& x, int start, int length, double hz)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double phase = twoPi * hz * (start + i) / fs;
            re += x[(size_t) (start + i)] * std::cos (phase);
            im += x[(size_t) (start + i)] * std::sin (phase);
        }
        return 2.0 * std::sqrt (re * re + im * im) / length;
    }

    GlitchStage::Settings glitchSettings (bool enabled, float lengthMs = 100.0f, float resetProbability = 0.0f,
                                          float centerHz = 1200.0f, float widthHz = 3000.0f)
    {
        GlitchStage::Settings s;
        s.enabled = enabled;
        s.lengthMs = lengthMs;
        s.resetProbability = resetProbability;
        s.centerHz = centerHz;
        s.widthHz = widthHz;
        return s;
    }

    // The captures below use 512-sample blocks and switch the glitch on in block 20.
    constexpr int captureBlock = 512;
    constexpr int edgeStart = 20 * captureBlock;
    constexpr int edgeEnd = edgeStart + captureBlock;
    constexpr int segment = 4410; // 100 ms at 44.1 kHz
}

TEST (GlitchStage, OffIsTheInputDelayedByExactly4096Samples)
{
    struct Case
    {
        const char* name;
        int blockSize;
        int onFrom, onUntil; // block starts in [onFrom, onUntil) have the glitch on
        int checkFrom;       // the crossfade has settled back to 0 by here
    };
    const Case cases[] = {
        { "never on, 512-sample blocks", 512, 0, 0, 0 },
        { "never on, 2047-sample blocks", 2047, 0, 0, 0 },
        { "on, then off and settled, 333-sample blocks", 333, 11025, 44100, 44100 + 66150 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlitchStage stage;
        stage.prepare (fs, c.blockSize);

        const int total = 3 * 44100;
        std::vector<Signal> channels { whiteNoise (total, 1), whiteNoise (total, 2) };
        const auto inputs = channels;

        runStage (stage, channels, c.blockSize, [&] (int start) {
            return glitchSettings (start >= c.onFrom && start < c.onUntil, 20.0f, 50.0f);
        });

        for (size_t k = 0; k < channels.size(); ++k)
        {
            int mismatches = 0;
            for (int t = c.checkFrom; t < total; ++t)
            {
                const float expected = t >= latency ? inputs[k][(size_t) (t - latency)] : 0.0f;
                mismatches += channels[k][(size_t) t] != expected;
            }
            EXPECT_EQ (mismatches, 0) << "channel " << k;
        }
    }
}

TEST (GlitchStage, RisingEdgeCapturesTheNewestLengthAndLoopsItInTheBand)
{
    GlitchStage stage;
    stage.prepare (fs, captureBlock);

    // An in-band signal whose stretches never repeat, so only the right segment can match.
    const int total = edgeStart + latency + 4 * segment;
    std::vector<Signal> channels { Signal ((size_t) total, 0.0f) };
    addTones (channels[0], 0, total, { { 220.0, 0.3 }, { 347.0, 0.25 }, { 613.0, 0.2 }, { 1130.0, 0.15 } });
    const Signal input = channels[0];

    runStage (stage, channels, captureBlock, [] (int start) { return glitchSettings (start >= edgeStart); });
    const Signal& out = channels[0];

    // Until the edge the crossfade is fully on the dry side.
    int dryMismatches = 0;
    for (int t = latency; t < edgeStart; ++t)
        dryMismatches += out[(size_t) t] != input[(size_t) (t - latency)];
    EXPECT_EQ (dryMismatches, 0);

    // From the edge block on, the player loops the 4410 samples that end with that block; a loop
    // is one sample shorter than the segment, whose last sample is never read. The maskers bring
    // it to the output 4096 samples later. The faded ends of each loop are left out.
    const int period = segment - 1;
    const int fadeMargin = 200;
    double worst = 0.0;
    int compared = 0;
    for (int t = edgeStart + latency; t < total; ++t)
    {
        const int position = (t - latency - edgeStart) % period;
        if (position < fadeMargin || position >= period - fadeMargin)
            continue;
        const double expected = overlapGain * input[(size_t) (edgeEnd - segment + position)];
        worst = std::max (worst, std::abs (out[(size_t) t] - expected));
        ++compared;
    }
    EXPECT_GT (compared, 3 * segment);
    EXPECT_LT (worst, 5e-4);
}

TEST (GlitchStage, MaybeReplacesTheBandWithTheReplayAndPassesTheRestLive)
{
    // Before the end of the edge block the input is 200 Hz (in the default band, which runs from
    // 0 to 2700 Hz) and 6000 Hz (outside); afterwards it is 1500 Hz (in) and 7000 Hz (outside).
    const double frequencies[] = { 200.0, 400.0, 1500.0, 6000.0, 7000.0 };

    struct Expect
    {
        double amplitude;
        double tolerance;
    };
    const Expect none { 0.0, 0.03 }; // loops of a replay leave small sidebands around it
    const auto passed = [] (double a, double gain) { return Expect { a * gain, 0.01 }; };
    // A replayed tone loses a little to the fades and the phase step where each loop restarts.
    const auto replayed = [] (double a) { return Expect { 0.95 * overlapGain * a, 0.06 * overlapGain * a }; };
    const double g = overlapGain;

    struct Case
    {
        const char* name;
        bool enabled;
        float resetProbability;
        float centerHz, widthHz;
        float lengthAfterEdgeMs;
        Expect expect[5]; // per frequency above
    };
    const Case cases[] = {
        { "No: the live input, delayed", false, 0.0f, 1200.0f, 3000.0f, 100.0f,
          { none, none, passed (0.5, 1.0), none, passed (0.1, 1.0) } },
        { "Maybe: band replayed, rest live", true, 0.0f, 1200.0f, 3000.0f, 100.0f,
          { replayed (0.5), none, none, none, passed (0.1, g) } },
        { "Maybe with a band between two bins: all live", true, 0.0f, 1000.0f, 5.0f, 100.0f,
          { none, none, passed (0.5, g), none, passed (0.1, g) } },
        { "Maybe with the band up to 20 kHz: all replayed", true, 0.0f, 10000.0f, 20000.0f, 100.0f,
          { replayed (0.5), none, none, replayed (0.3), none } },
        { "Maybe, reset probability 100: recaptured from the new input", true, 100.0f, 1200.0f, 3000.0f, 100.0f,
          { none, none, replayed (0.5), none, passed (0.1, g) } },
        { "Maybe, length halved while looping: an octave up", true, 0.0f, 1200.0f, 3000.0f, 50.0f,
          { none, replayed (0.5), none, none, passed (0.1, g) } },
    };

    // Three loops after the replay reaches the output, one 100 ms window (whole cycles of every tone).
    const int windowStart = edgeEnd + latency + 3 * segment;
    const int total = windowStart + segment;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlitchStage stage;
        stage.prepare (fs, captureBlock);

        std::vector<Signal> channels { Signal ((size_t) total, 0.0f) };
        addTones (channels[0], 0, edgeEnd, { { 200.0, 0.5 }, { 6000.0, 0.3 } });
        addTones (channels[0], edgeEnd, total, { { 1500.0, 0.5 }, { 7000.0, 0.1 } });

        runStage (stage, channels, captureBlock, [&] (int start) {
            const float length = start >= edgeEnd ? c.lengthAfterEdgeMs : 100.0f;
            return glitchSettings (c.enabled && start >= edgeStart, length, c.resetProbability, c.centerHz, c.widthHz);
        });

        for (size_t f = 0; f < std::size (frequencies); ++f)
            EXPECT_NEAR (toneAmplitude (channels[0], windowStart, segment, frequencies[f]), c.expect[f].amplitude,
                         c.expect[f].tolerance)
                << frequencies[f] << " Hz";
    }
}

TEST (GlitchStage, EveryPreparationReplaysTheSameRetriggerDecisionsPerChannel)
{
    const int blockSize = 256;
    const int total = 2 * 44100;
    const Signal noise = whiteNoise (total, 7);
    // Short segments with an even chance of recapture: many decisions in two seconds.
    const SettingsAt settingsAt = [] (int start) { return glitchSettings (start >= 10 * 256, 20.0f, 50.0f); };

    const auto run = [&] (GlitchStage& stage) {
        std::vector<Signal> channels { noise, noise };
        runStage (stage, channels, blockSize, settingsAt);
        return channels;
    };

    GlitchStage stage;
    stage.prepare (fs, blockSize);
    const auto first = run (stage);

    // A preparation for other settings in between must leave no trace.
    stage.prepare (48000.0, 1024);
    run (stage);
    stage.prepare (fs, blockSize);
    const auto second = run (stage);

    EXPECT_TRUE (first[0] == second[0]);
    EXPECT_TRUE (first[1] == second[1]);

    // The same input in both channels: only the players' different seeds can part them.
    EXPECT_FALSE (first[0] == first[1]);
}
