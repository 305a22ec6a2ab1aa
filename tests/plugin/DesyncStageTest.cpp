/*
 * Tests DesyncStage, which splits each channel into three crossover bands, frequency-shifts each
 * band by a per-style amount scaled by Self-Care and glided with attack and release, passes each
 * band through a sweeping wow delay, and sums the bands. Driver repeats the processor's call order
 * for each block: beginBlock with the settings, an optional restartWows, a tempo coefficient per
 * channel, then process for each channel, and it returns channel 0. powerAt measures a single
 * frequency for spectral checks, and processSilence drives a whole SpooletAudioProcessor. The
 * tests compare the stage with a chain built from the toolkit's one-sample pieces, and check glide
 * times, sweep depth, restarts, tempo coefficients, and bit equality between the stereo, mono and
 * all-channel paths.
 */
#include "DesyncStage.h"
#include "ProcessorHarness.h"
#include "ResponseTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <vector>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    DesyncStage::Settings neutral()
    {
        DesyncStage::Settings s;
        // A delta of 0 gives the wows no depth, and Self-Care 100 scales every style shift to 0,
        // so by default the stage only splits and re-sums; each test changes only the fields it
        // needs.
        s.deltaMs = 0.0f;
        s.selfCare = 100.0f;
        return s;
    }

    /** Shifts well below their top and wows of some depth, with the bands' phases apart. */
    DesyncStage::Settings shiftingAndWowing (int style)
    {
        auto s = neutral();
        // Self-Care 30 keeps 70 % of the style's shift for each band.
        s.selfCare = 30.0f;
        s.selfCareStyle = style;
        s.deltaMs = 12.0f;
        // Distinct phases keep the bands' wows apart, so each band has its own sweep.
        s.phaseDegrees = { 0.0f, 120.0f, 40.0f };
        return s;
    }

    /** Drives a stage as the frame does: settings, tempo, then each channel in turn. */
    struct Driver
    {
        // Each channel has one block-long buffer that is reused every block; prepare receives the
        // initial settings.
        Driver (double rate, int blockSize, const DesyncStage::Settings& initial, int numChannels = 2)
            : fs (rate), block (blockSize), channels (numChannels), settings (initial),
              buffers ((size_t) numChannels, std::vector<float> ((size_t) blockSize, 0.0f))
        {
            stage.prepare (fs, block, settings);
        }

        /** Runs total samples of input(channel, index) and returns channel 0's output. */
        std::vector<float> run (long total, const std::function<float (int, long)>& input = {})
        {
            std::vector<float> out;
            out.reserve ((size_t) total);
            for (long start = 0; start < total; start += block)
            {
                const int n = (int) std::min<long> (block, total - start);
                stage.beginBlock (settings);
                // A restart requested between runs happens once, right after the next beginBlock,
                // and the flag is cleared whether or not it was set.
                if (restartNext)
                    stage.restartWows();
                restartNext = false;
                // The tempo goes to every channel the stage has, including ones this driver does
                // not process.
                for (int ch = 0; ch < DesyncStage::numChannels; ++ch)
                    stage.setTempoCoefficient (ch, tempo);
                for (int ch = 0; ch < channels; ++ch)
                {
                    auto& x = buffers[(size_t) ch];
                    for (int i = 0; i < n; ++i)
                        x[(size_t) i] = input ? input (ch, sample + i) : 0.0f;
                    stage.process (ch, x.data(), n);
                }
                out.insert (out.end(), buffers[0].begin(), buffers[0].begin() + n);
                sample += n;
            }
            return out;
        }

        double fs;
        int block;
        int channels;
        DesyncStage::Settings settings;
        std::vector<std::vector<float>> buffers;
        DesyncStage stage;
        // Initialised after fs because members are initialised in declaration order; it starts as
        // the coefficient for no host tempo.
        float tempo = DesyncStage::tempoCoefficient (fs, 0.0);
        bool restartNext = false;
        long sample = 0;
    };

    /** Power at one frequency of a Hann-windowed stretch of signal. */
    double powerAt (const std::vector<float>& x, size_t from, size_t length, double hz, double fs)
    {
        // Correlates a Hann-windowed stretch with a complex exponential at hz, which is one DFT
        // bin at any frequency; std::norm gives the squared magnitude. A sine of amplitude A at hz
        // gives about (A length / 4)^2, since the window's mean is 0.5.
        std::complex<double> acc;
        for (size_t i = 0; i < length; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) length);
            acc += w * (double) x[from + i] * std::polar (1.0, -2.0 * pi * hz * (double) i / fs);
        }
        return std::norm (acc);
    }

    // Clears the buffer before each block, so every block the processor sees is silent.
    void processSilence (SpooletAudioProcessor& p, int channels, int block, int blocks)
    {
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
        }
    }
}

TEST (DesyncStage, ATonesBandMovesByItsStyleShiftScaledBySelfCare)
{
    struct Case
    {
        int style;
        float selfCare;
        double toneHz;
        double expectedHz;
    };
    // One tone inside each band; the shift is the style's, times (1 - Self-Care / 100).
    const Case cases[] {
        { 0, 0.0f, 200.0, 290.0 },      { 0, 0.0f, 1000.0, 700.0 },    { 0, 0.0f, 5000.0, 3500.0 },
        { 1, 0.0f, 300.0, 110.0 },      { 1, 0.0f, 1000.0, 1900.0 },   { 1, 0.0f, 5000.0, 7500.0 },
        { 1, 50.0f, 1000.0, 1450.0 },   { 1, 100.0f, 1000.0, 1000.0 }, { 0, 100.0f, 5000.0, 5000.0 },
    };
    const double fs = 48000.0;
    for (const auto& c : cases)
    {
        auto settings = neutral();
        settings.selfCareStyle = c.style;
        settings.selfCare = c.selfCare;
        // A one-channel driver with 512-sample blocks; only channel 0's output is analysed.
        Driver d (fs, 512, settings, 1);

        // Four seconds covers more than seven of the slowest glide's time constants.
        const long total = (long) (4.5 * fs);
        const auto out = d.run (total, [&] (int, long i) { return 0.5f * (float) std::sin (2.0 * pi * c.toneHz * (double) i / fs); });

        // Only the last half second (24000 samples) is measured, well after the glides have
        // settled.
        const size_t length = (size_t) (0.5 * fs);
        const size_t from = out.size() - length;
        // The float glide stalls within about a hertz of a large shift (its steps drop below the
        // value's resolution), so the shifted tone is looked for in a small neighbourhood.
        double wanted = 0.0;
        // Seventeen probes, 0.25 Hz apart, across ±2 Hz; the strongest is taken as the shifted
        // tone's power.
        for (double hz = c.expectedHz - 2.0; hz <= c.expectedHz + 2.0; hz += 0.25)
            wanted = std::max (wanted, powerAt (out, from, length, hz, fs));
        const double shift = c.expectedHz - c.toneHz;
        const std::string label = "style " + std::to_string (c.style) + " self-care " + std::to_string (c.selfCare)
                                  + " tone " + std::to_string (c.toneHz);
        if (shift == 0.0)
        {
            // Not shifted at all: every shifter stands still, so the probe a style shift away hears nothing.
            for (int b = 0; b < DesyncStage::numBands; ++b)
                EXPECT_EQ (d.stage.getShift (0, b), 0.0f) << label << " band " << b;
            // The style's shift for the band the tone sits in: band 0 below 400 Hz, band 1 below
            // 2000 Hz, band 2 above. The probe there must be at least 40 dB (a factor of 1e4 in
            // power) below the tone.
            const double styleShift = DesyncStage::styleShifts[c.style][c.toneHz < 400.0 ? 0 : c.toneHz < 2000.0 ? 1 : 2];
            EXPECT_GT (wanted, 1e4 * powerAt (out, from, length, c.toneHz + styleShift, fs)) << label;
        }
        else
        {
            // Both the unshifted tone and its mirror at tone - shift must be at least 20 dB below
            // the shifted tone.
            EXPECT_GT (wanted, 100.0 * powerAt (out, from, length, c.toneHz, fs)) << label << ": the tone itself";
            EXPECT_GT (wanted, 100.0 * powerAt (out, from, length, c.toneHz - shift, fs)) << label << ": the mirror image";
        }
        // The shifted tone keeps nearly all of its level (a Hann window's power gain on a 0.5 sine).
        const double fullPower = std::pow (0.5 * 0.5 * (double) length / 2.0, 2.0);
        EXPECT_NEAR (wanted / fullPower, 1.0, 0.1) << label;
    }
}

TEST (DesyncStage, EachBandGlidesToItsShiftWithItsOwnAttackOrRelease)
{
    // Time constants 0.5 / k seconds: attack k while the shift rises, release k while it falls.
    struct Case
    {
        int style;
        int band;
        double k;
    };
    const Case cases[] { { 0, 0, 3.0000029 }, { 0, 1, 0.9270519 }, { 0, 2, 1.8541038 },
                         { 1, 0, 1.8541038 }, { 1, 1, 1.8541038 }, { 1, 2, 3.0000029 } };
    const double fs = 44100.0;
    for (const auto& c : cases)
    {
        auto settings = neutral();
        settings.selfCare = 0.0f;
        settings.selfCareStyle = c.style;
        Driver d (fs, 256, settings, 1);
        // Runs one time constant, 0.5 / k seconds rounded to whole samples; k = 3.0000029 gives
        // 7350 samples at 44.1 kHz. Starting from 0, a one-pole glide reaches 1 - e^-1, about 63.2
        // % of its target, checked within 0.5 %. Negative targets, such as style 0's -300 Hz in
        // band 1, fall and therefore use the release value.
        d.run ((long) std::lround (0.5 / c.k * fs));

        const double target = DesyncStage::styleShifts[c.style][c.band];
        EXPECT_NEAR (d.stage.getShift (0, c.band), target * (1.0 - std::exp (-1.0)), std::abs (target) * 0.005)
            << "style " << c.style << " band " << c.band;
    }
}

TEST (DesyncStage, WithoutDeltaTheBandsPassTheWowsUndelayed)
{
    // Reference: the same split and the same (unshifted) shifters with nothing after them.
    const double fs = 48000.0;
    const int block = 300;
    auto settings = neutral();
    settings.rateHz = 3.0f;
    // Unequal phases keep each band's wow on its own sweep, even though the delta leaves them no
    // depth.
    settings.phaseDegrees = { 180.0f, 90.0f, 45.0f };
    Driver d (fs, block, settings, 2);

    std::mt19937 rng (5);
    std::vector<float> input (20 * (size_t) block);
    for (auto& v : input)
        v = std::uniform_real_distribution<float> (-1.0f, 1.0f) (rng);
    // Restarts the wows at the first block, as a transport start would.
    d.restartNext = true;
    const auto out = d.run ((long) input.size(), [&] (int, long i) { return input[(size_t) i]; });

    // The reference split uses the same frequencies, block size and tap count, so its bands match
    // the stage's; its shifters are fixed at 0 Hz.
    FixedBandCrossover crossover (xover_freqs, block, (unsigned) fs, DesyncStage::crossoverTaps);
    std::vector<std::vector<float>> bands (3, std::vector<float> ((size_t) block));
    std::vector<FrequencyShift> shifters (3, FrequencyShift (fs));
    for (auto& s : shifters)
        s.SetShift (0.0f);
    for (size_t start = 0; start < input.size(); start += (size_t) block)
    {
        crossover.Process ((unsigned) block, input.data() + start, bands);
        for (size_t i = 0; i < (size_t) block; ++i)
        {
            float sum = 0.0f;
            for (size_t b = 0; b < 3; ++b)
                sum += shifters[b].ProcessSingle (bands[b][i]);
            ASSERT_NEAR (out[start + i], sum, 1e-5f) << "sample " << start + i;
        }
    }
    // With a delta of 0 every wow, in both channels, stays at zero delay; wow 3 ch + b belongs to
    // channel ch and band b.
    for (int w = 0; w < 6; ++w)
        EXPECT_EQ (d.stage.getWowDelay (w).GetDelaySamples(), 0.0f) << "wow " << w;
}

// Depth in samples is delta / 1000 / rate * fs: 10 ms at 0.2 Hz and 48 kHz gives 0.05 s, or 2400
// samples; 48.88 ms at 4.85 Hz and 44.1 kHz gives 444.45.
TEST (DesyncStage, SweepDepthFollowsDeltaOverRate)
{
    struct Case
    {
        double fs;
        float rateHz;
        float deltaMs;
        float depthSamples;
    };
    const Case cases[] { { 44100.0, 4.85f, 48.88f, 444.45f }, // the fastest reachable rate at full delta
                         { 44100.0, 0.2f, 15.26f, 3364.83f },  // the defaults: 76 ms once every 5 s
                         { 48000.0, 0.2f, 10.0f, 2400.0f } };
    for (const auto& c : cases)
    {
        auto settings = neutral();
        settings.rateHz = c.rateHz;
        settings.deltaMs = c.deltaMs;
        Driver d (c.fs, 64, settings);
        d.run (64);
        for (int w = 0; w < 6; ++w)
            EXPECT_NEAR (d.stage.getWowDelay (w).GetDepth(), c.depthSamples, 0.05f) << c.fs << " wow " << w;

        // A new delta glides over the 0.12 s ramp rather than jumping.
        d.settings.deltaMs = 0.5f * c.deltaMs;
        // After 64 samples of the 0.12 s ramp the depth has moved toward half, but by less than 5
        // %. After another 1.5 s, over twelve ramp times, it sits at half within 0.02 samples.
        d.run (64);
        const float moved = c.depthSamples - d.stage.getWowDelay (0).GetDepth();
        EXPECT_GT (moved, 0.0f);
        EXPECT_LT (moved, 0.05f * c.depthSamples);
        d.run ((long) (1.5 * c.fs));
        EXPECT_NEAR (d.stage.getWowDelay (0).GetDepth(), 0.5f * c.depthSamples, 0.02f);
    }
}

TEST (DesyncStage, TransportStartRestartsEveryLfoAtItsOffset)
{
    const double fs = 44100.0;
    auto settings = neutral();
    settings.rateHz = 0.05f;
    settings.deltaMs = 1.0f; // 882 samples of sweep at the slowest rate
    settings.phaseDegrees = { 180.0f, 0.0f, 0.0f };
    Driver d (fs, 441, settings);
    d.run ((long) (2.3 * fs));

    // After 2.3 s of running, a restart and one sample: each phase is its offset plus one sample's
    // advance, rate / fs. The low band's 180 degrees is an offset of 0.5 cycle.
    d.restartNext = true;
    d.run (1);
    for (int w = 0; w < 6; ++w)
    {
        const double offset = w % 3 == 0 ? 0.5 : 0.0;
        EXPECT_NEAR (d.stage.getWowDelay (w).GetPhase(), offset + 0.05 / fs, 1e-9) << "wow " << w;
    }

    // The low band's delay reaches its maximum through the 3 ms ramp; the others sit near 0.
    d.run ((long) (0.04 * fs));
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (d.stage.getWowDelay (3 * ch).GetDelaySamples(), 882.0f, 1.0f) << "channel " << ch;
        EXPECT_LT (d.stage.getWowDelay (3 * ch + 1).GetDelaySamples(), 0.1f) << "channel " << ch;
        EXPECT_LT (d.stage.getWowDelay (3 * ch + 2).GetDelaySamples(), 0.1f) << "channel " << ch;
    }
}

TEST (DesyncStage, PhaseOffsetsGlideOncePerBlockWhateverTheBlockSize)
{
    const double fs = 44100.0;
    // The one-pole coefficient for a 10 ms ramp at 44.1 kHz, 441 samples.
    const double c = 1.0 - std::exp (-1.0 / 441.0);
    for (int block : { 1, 512 })
    {
        Driver d (fs, block, neutral(), 1);
        d.run (block); // the first block after a preparation takes its targets at once
        d.settings.phaseDegrees = { 180.0f, 90.0f, 0.0f };
        // Blocks of 1 and of 512 both take 500 steps over 500 blocks, so either way the offsets
        // reach target times 1 - (1 - c)^500, about 0.68. The 180 and 90 degree targets are 0.5
        // and 0.25 cycles.
        d.run (500L * block);
        const double progress = 1.0 - std::pow (1.0 - c, 500.0);
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (d.stage.getWowDelay (3 * ch).GetPhaseOffset(), 0.5 * progress, 1e-4) << block;
            EXPECT_NEAR (d.stage.getWowDelay (3 * ch + 1).GetPhaseOffset(), 0.25 * progress, 1e-4) << block;
            EXPECT_EQ (d.stage.getWowDelay (3 * ch + 2).GetPhaseOffset(), 0.0f) << block;
        }
    }
}

TEST (DesyncStage, TempoCoefficientFromTheHostTempo)
{
    // m = (int) (rate / (bpm * 60)); no tempo counts as 2.
    EXPECT_FLOAT_EQ (DesyncStage::tempoCoefficient (44100.0, 120.0), (float) (1.0 - std::exp (-1.0 / 6.0)));
    EXPECT_FLOAT_EQ (DesyncStage::tempoCoefficient (44100.0, 0.0), (float) (1.0 - std::exp (-1.0 / 22050.0)));
    EXPECT_FLOAT_EQ (DesyncStage::tempoCoefficient (48000.0, 0.0), (float) (1.0 - std::exp (-1.0 / 24000.0)));
    EXPECT_EQ (DesyncStage::tempoCoefficient (44100.0, 1000.0), 1.0f) << "m below 1 jumps";
    EXPECT_EQ (DesyncStage::tempoCoefficient (44100.0, 1e300), 1.0f) << "beyond float's range";
    EXPECT_EQ (DesyncStage::tempoCoefficient (44100.0, -120.0), DesyncStage::tempoCoefficient (44100.0, 0.0)) << "a negative tempo is none";
    EXPECT_GT (DesyncStage::tempoCoefficient (44100.0, 1e-12), 0.0f) << "a vanishing tempo still gives a ramp";
}

// After a first block at style 0, the middle band's ramp sits at -300. Switching to style 1 moves
// it one step of c per block toward 900, not one per sample: -300 + 1200 c after a 256-sample
// block. A preparation at another rate and block size leaves the ramps where they are. The driver
// still hands over c, so the next block moves band 2 one step toward 2500.
TEST (DesyncStage, StyleChangesGlidePerBlockAndSurvivePreparation)
{
    const double fs = 44100.0;
    const float c = DesyncStage::tempoCoefficient (fs, 120.0);
    Driver d (fs, 256, neutral(), 1);
    d.tempo = c;
    d.run (256);
    EXPECT_EQ (d.stage.getSelfCareShiftRamp (0, 1).current, -300.0f) << "the first target is taken at once";

    d.settings.selfCareStyle = 1;
    d.run (256);
    EXPECT_FLOAT_EQ (d.stage.getSelfCareShiftRamp (0, 1).current, -300.0f + 1200.0f * c);

    // A preparation keeps the glide where it was, and it goes on gliding.
    const float before = d.stage.getSelfCareShiftRamp (0, 2).current;
    d.stage.prepare (96000.0, 128, d.settings);
    EXPECT_EQ (d.stage.getSelfCareShiftRamp (0, 2).current, before);
    d.block = 128;
    d.run (128);
    EXPECT_FLOAT_EQ (d.stage.getSelfCareShiftRamp (0, 2).current, before + (2500.0f - before) * c);
}

TEST (DesyncStage, MonoRunsOnlyTheFirstThreeWowsButOffsetsAndRestartsAll)
{
    SpooletAudioProcessor p;
    // A one-channel layout, so only channel 0's three wows are processed.
    ASSERT_TRUE (useChannels (p, 1));
    p.setRateAndBufferSizeDetails (48000.0, 128);
    ScriptedPlayHead head;
    p.setPlayHead (&head);
    // 36, 72 and 108 degrees are offsets of 0.1, 0.2 and 0.3 cycle.
    p.desyncPhaseLowParam->setValueNotifyingHost (p.desyncPhaseLowParam->convertTo0to1 (36.0f));
    p.desyncPhaseMidParam->setValueNotifyingHost (p.desyncPhaseMidParam->convertTo0to1 (72.0f));
    p.desyncPhaseHighParam->setValueNotifyingHost (p.desyncPhaseHighParam->convertTo0to1 (108.0f));
    p.prepareToPlay (48000.0, 128);

    // Before the transport plays, channel 1's wows (3 to 5) have taken their offsets but have not
    // run.
    processSilence (p, 1, 128, 10);
    for (int w = 3; w < 6; ++w)
        EXPECT_EQ (p.desync.getWowDelay (w).GetPhase(), (double) p.desync.getWowDelay (w).GetPhaseOffset()) << "wow " << w;

    // The start restarts all six wows. Ten 128-sample blocks at the 0.2 Hz rate the test assumes
    // move wows 0 to 2 on by 10 × 128 × 0.2 / 48000, about 0.0053 cycle; wows 3 to 5 stay at their
    // offsets.
    head.playing = true;
    processSilence (p, 1, 128, 10);
    for (int w = 0; w < 6; ++w)
    {
        const auto& wow = p.desync.getWowDelay (w);
        EXPECT_NEAR (wow.GetPhaseOffset(), 0.1f * (float) (w % 3 + 1), 1e-6f) << "wow " << w;
        // Ten blocks after the restart: the first three have run on, the rest wait at their offsets.
        const double expected = wow.GetPhaseOffset() + (w < 3 ? 10 * 128 * 0.2 / 48000.0 : 0.0);
        EXPECT_NEAR (wow.GetPhase(), expected, 1e-9) << "wow " << w;
    }
    p.setPlayHead (nullptr);
}

TEST (DesyncStage, FrameHandsTheHostTempoToTheShiftRamps)
{
    SpooletAudioProcessor p;
    ScriptedPlayHead head;
    p.setPlayConfigDetails (2, 2, 44100.0, 64);
    p.prepareToPlay (44100.0, 64);
    processSilence (p, 2, 64, 1);
    // Without a play head the shift ramps use the no-tempo coefficient, with m = 22050 at 44.1
    // kHz.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_FLOAT_EQ (p.desync.getSelfCareShiftRamp (ch, 0).coef, (float) (1.0 - std::exp (-1.0 / 22050.0))) << "no play head";

    p.setPlayHead (&head);
    processSilence (p, 2, 64, 1);
    // Once the ScriptedPlayHead is attached, the expected coefficient is the 120 bpm one, m = 6.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_FLOAT_EQ (p.desync.getSelfCareShiftRamp (ch, 2).coef, (float) (1.0 - std::exp (-1.0 / 6.0))) << "120 bpm";
    EXPECT_EQ (p.getLatencySamples(), 5118);
    p.setPlayHead (nullptr);
}

TEST (DesyncStage, MatchesTheChainWrittenOutSampleBySample)
{
    // The stage against its chain spelled out with the toolkit's one-sample calls: the split,
    // then per band a shifter gliding toward its style shift and a sweeping wow, summed. Equal
    // phase offsets let the bands' wows share their sweep; distinct ones keep them apart.
    const double fs = 48000.0;
    const int block = 256;
    // Per band attack and release rates; style 1 has all three bands rising from 0, so only the
    // attack values come into play.
    const float attack[] { 3.0000029f, 1.8541038f, 3.0000029f };
    const float release[] { 1.8541038f, 0.9270519f, 1.8541038f };
    const long total = (long) (1.5 * fs);

    for (const auto& phases : { std::array<float, 3> { 0.0f, 0.0f, 0.0f }, std::array<float, 3> { 0.0f, 90.0f, 45.0f } })
    {
        auto settings = neutral();
        settings.selfCare = 40.0f;
        settings.selfCareStyle = 1;
        settings.deltaMs = 20.0f;
        settings.rateHz = 3.0f;
        settings.phaseDegrees = phases;
        Driver d (fs, block, settings, 1);
        std::mt19937 rng (9);
        std::vector<float> input ((size_t) total);
        for (auto& v : input)
            v = std::uniform_real_distribution<float> (-0.5f, 0.5f) (rng);
        const auto out = d.run (total, [&] (int, long i) { return input[(size_t) i]; });

        FixedBandCrossover crossover (xover_freqs, block, (unsigned) fs, DesyncStage::crossoverTaps);
        std::vector<std::vector<float>> bands (3, std::vector<float> ((size_t) block));
        std::vector<FrequencyShift> shifters (3, FrequencyShift (fs));
        std::vector<SmoothFloatAR> glides (3, SmoothFloatAR ((float) fs));
        std::vector<WowDelay> wows;
        float targets[3];
        for (size_t b = 0; b < 3; ++b)
        {
            glides[b].SetAttackRelease (attack[b], release[b]);
            // Style 1's shift for each band, scaled by 1 - 40 / 100 = 0.6 and computed in double
            // as the stage is expected to compute it.
            targets[b] = (float) ((double) DesyncStage::styleShifts[1][b] * (1.0 - (double) (40.0f / 100.0f)));
            // Each wow gets the integer rate and room for 10 s of delay; its depth and rate are
            // set again on every sample below.
            wows.emplace_back ((int) fs, (int) (10.0 * fs));
            wows[b].SetDepth (0.2f);
            wows[b].SetRate (0.2f);
        }
        for (long start = 0; start < total; start += block)
        {
            const auto n = (size_t) std::min<long> (block, total - start);
            crossover.Process ((unsigned) n, input.data() + start, bands);
            // Phase offsets are set once per block, and straight from the settings, which matches
            // the first block's jump since they never change here.
            for (size_t b = 0; b < 3; ++b)
                wows[b].SetPhaseOffset (phases[b] / 360.0f);
            for (size_t i = 0; i < n; ++i)
            {
                float sum = 0.0f;
                for (size_t b = 0; b < 3; ++b)
                {
                    // Per sample and per band, in order: glide step, shift, then wow, after which
                    // the bands are summed.
                    shifters[b].SetShift (glides[b].ProcessSingle (targets[b]));
                    const float shifted = shifters[b].ProcessSingle (bands[b][i]);
                    wows[b].SetRate (settings.rateHz);
                    wows[b].SetDepth (settings.deltaMs / 1000.0f);
                    const float y = wows[b].ProcessSingle (shifted);
                    sum = b == 0 ? y : sum + y;
                }
                // A tolerance of 1e-6 allows only rounding differences against the written-out
                // chain.
                ASSERT_NEAR (out[(size_t) start + i], sum, 1e-6f) << "phases " << phases[1] << ", sample " << start + (long) i;
            }
        }
        EXPECT_GT (d.stage.getWowDelay (0).GetDelaySamples(), 1.0f) << "the wows sweep";
    }
}

TEST (DesyncStage, TheSecondChannelShiftsAsAStageOfItsOwnWould)
{
    // The second channel reuses the first one's oscillators while their glides agree. Against a
    // mono stage fed the second channel's input it must come out the same to the bit, both in
    // step and with its own tempo, which glides its style change at another pace and so sets
    // its oscillators apart.
    const double fs = 48000.0;
    const int block = 200;
    const long total = (long) (0.8 * fs);
    for (const bool apart : { false, true })
    {
        auto settings = shiftingAndWowing (0);
        DesyncStage stereo, mono;
        stereo.prepare (fs, block, settings);
        mono.prepare (fs, block, settings);
        // The second tempo gives a different coefficient, so in the apart case the second
        // channel's style change glides at its own pace.
        const float tempo = DesyncStage::tempoCoefficient (fs, 0.0), otherTempo = DesyncStage::tempoCoefficient (fs, 97.0);
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> draw (-0.5f, 0.5f);
        std::vector<float> left ((size_t) block), right ((size_t) block), alone ((size_t) block);
        for (long start = 0; start < total; start += block)
        {
            const int n = (int) std::min<long> (block, total - start);
            // Self-Care wanders, so the shifts keep gliding.
            settings.selfCare = std::clamp (settings.selfCare + 4.0f * draw (rng), 0.0f, 100.0f);
            // Style 0 for the first five blocks, then style 1, which starts a glide at each
            // channel's tempo.
            settings.selfCareStyle = start < 5 * block ? 0 : 1;
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = draw (rng);
                // right and alone receive identical input, so the stereo stage's channel 1 and the
                // mono stage can be compared bit for bit.
                right[(size_t) i] = alone[(size_t) i] = 0.4f * (float) std::sin (0.002 * (double) (start + i)) + 0.2f * draw (rng);
            }
            stereo.beginBlock (settings);
            mono.beginBlock (settings);
            stereo.setTempoCoefficient (0, tempo);
            stereo.setTempoCoefficient (1, apart ? otherTempo : tempo);
            // The mono stage's only channel gets whatever tempo the stereo stage's channel 1 gets.
            mono.setTempoCoefficient (0, apart ? otherTempo : tempo);
            stereo.process (0, left.data(), n);
            stereo.process (1, right.data(), n);
            mono.process (0, alone.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (right[(size_t) i], alone[(size_t) i]) << (apart ? "apart" : "in step") << ", sample " << start + i;
        }
        for (int b = 0; b < DesyncStage::numBands; ++b)
        {
            EXPECT_EQ (stereo.getShift (1, b), mono.getShift (0, b));
            // The two stereo channels' shifts agree exactly only when their tempos match.
            EXPECT_EQ (stereo.getShift (0, b) == stereo.getShift (1, b), ! apart) << "band " << b;
        }
    }
}

TEST (DesyncStage, AllChannelsAtOnceGiveWhatTheChannelByChannelRunGives)
{
    // The all-channels path splits every channel in one crossover bank before any band is
    // shifted; with the shifts gliding, the wows sweeping and pieces that are not whole
    // partitions, each channel must come out as the channel-by-channel run gives it, to the bit.
    const double fs = 48000.0;
    constexpr int prepared = 64;
    // Every piece fits in the prepared 64, and 37, 1 and 50 do not fill a whole partition.
    const int pieces[] = { 64, 37, 64, 1, 50 };
    for (int channels : { 1, 2 })
    {
        auto settings = shiftingAndWowing (1);
        DesyncStage byChannel, together;
        byChannel.prepare (fs, prepared, settings);
        together.prepare (fs, prepared, settings);
        const float tempo = DesyncStage::tempoCoefficient (fs, 120.0);
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> draw (-0.5f, 0.5f);

        std::vector<std::vector<float>> a ((size_t) channels, std::vector<float> (prepared)), b = a;
        double energy = 0.0;
        for (int block = 0; block < 400; ++block)
        {
            const int n = pieces[(size_t) block % std::size (pieces)];
            settings.selfCare = std::clamp (settings.selfCare + 8.0f * draw (rng), 0.0f, 100.0f);
            for (auto& channel : a)
                for (int i = 0; i < n; ++i)
                    channel[(size_t) i] = draw (rng);
            // The all-channels stage gets an exact copy of the same input.
            b = a;

            for (auto* stage : { &byChannel, &together })
            {
                stage->beginBlock (settings);
                for (int ch = 0; ch < channels; ++ch)
                    stage->setTempoCoefficient (ch, tempo);
            }
            for (int ch = 0; ch < channels; ++ch)
                byChannel.process (ch, a[(size_t) ch].data(), n);
            // processChannels takes an array of channel pointers; the second is null when only one
            // channel is run.
            float* x[] { b[0].data(), channels > 1 ? b[1].data() : nullptr };
            together.processChannels (x, channels, n);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_EQ (b[(size_t) ch][(size_t) i], a[(size_t) ch][(size_t) i]) << channels << " channels, block " << block << ", channel " << ch << ", sample " << i;
                    energy += (double) a[(size_t) ch][(size_t) i] * a[(size_t) ch][(size_t) i];
                }
        }
        // Non-trivial energy shows the compared outputs were not silent, so equality says
        // something.
        EXPECT_GT (energy, 1.0);
    }
}
