#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "FIRDesign.h"
#include "Noise.h"
#include "PluginProcessor.h"
#include "ResponseTables.h"
#include "TapeStage.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 300; // not a multiple of any power of two the filters might partition by
constexpr int groupDelay = 511;

using Signal = std::vector<float>;

TapeStage::Settings settings (float noiseDb, float distortionDb, float quality, int qualityEnableIndex)
{
    TapeStage::Settings s;
    s.noiseDb = noiseDb;
    s.distortionDb = distortionDb;
    s.quality = quality;
    s.qualityEnableIndex = qualityEnableIndex;
    return s;
}

/** One run: the settings of each block and the input of each channel over all blocks. */
struct Script
{
    std::vector<TapeStage::Settings> blocks;
    std::vector<Signal> inputs;
    int block = blockSize;

    int length() const { return (int) blocks.size() * block; }
};

Signal sine (int length, double hz, float amplitude)
{
    Signal x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * hz * i / sampleRate);
    return x;
}

Script steadyScript (int numBlocks, const TapeStage::Settings& s, std::vector<Signal> inputs)
{
    return { std::vector<TapeStage::Settings> ((size_t) numBlocks, s), std::move (inputs) };
}

/** Drives a stage the way the frame does: block settings, the block's noise, then every
    channel's pass. The noise source is taken by value so that a copy of one source can feed
    several stages and the reference with the very same draws. */
std::vector<Signal> runStage (TapeStage& stage, WhiteNoise noise, const Script& script)
{
    auto outputs = script.inputs;
    const auto n = (size_t) script.block;
    std::vector<float*> x (outputs.size());
    for (size_t b = 0; b < script.blocks.size(); ++b)
    {
        stage.beginBlock (script.blocks[b]);
        stage.beginPiece (noise, (int) outputs.size(), (int) n);
        for (size_t k = 0; k < outputs.size(); ++k)
            x[k] = outputs[k].data() + b * n;
        stage.processChannels (x.data(), (int) outputs.size(), (int) n);
    }
    return outputs;
}

std::vector<Signal> runFreshStage (const WhiteNoise& noise, const Script& script)
{
    TapeStage stage;
    stage.prepare (sampleRate, script.block);
    return runStage (stage, noise, script);
}

/** out[i] = sum over j of h_i[j] x[i - j] in double over one continuous stream, where the
    kernel may change from block to block. */
std::vector<double> convolve (const std::vector<const std::vector<float>*>& kernelPerBlock, const std::vector<double>& x)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto& h = *kernelPerBlock[i / blockSize];
        double acc = 0.0;
        for (size_t j = 0; j < h.size() && j <= i; ++j)
            acc += (double) h[j] * x[i - j];
        y[i] = acc;
    }
    return y;
}

std::vector<double> convolve (const std::vector<float>& h, const std::vector<double>& x)
{
    return convolve (std::vector<const std::vector<float>*> (x.size() / blockSize + 1, &h), x);
}

double dbToGain (double dB) { return std::pow (10.0, dB / 20.0); }

/** The signal the stage feeds its tape filter, modelled on its own in double: hiss shaped
    from the same white draws (block noise first, then channel 0, then channel 1) and the
    arctangent saturation. */
std::vector<std::vector<double>> referenceSaturated (WhiteNoise noise, const Script& script)
{
    const auto channels = script.inputs.size();
    const auto length = (size_t) script.length();
    std::vector<double> blockWhite (length);
    std::vector<std::vector<double>> channelWhite (channels, std::vector<double> (length));
    const auto n = (size_t) script.block;
    for (size_t b = 0; b < script.blocks.size(); ++b)
    {
        for (size_t i = 0; i < n; ++i)
            blockWhite[b * n + i] = noise.ProcessSingle();
        for (auto& white : channelWhite)
            for (size_t i = 0; i < n; ++i)
                white[b * n + i] = noise.ProcessSingle();
    }

    const auto noiseKernel = CreateFIRTapsFromFreqResponsePoints (1024, (unsigned) sampleRate, NOISE_RESP, 0.0f);
    const auto blockHiss = convolve (noiseKernel, blockWhite);

    std::vector<std::vector<double>> saturated (channels, std::vector<double> (length));
    for (size_t k = 0; k < channels; ++k)
    {
        const auto channelHiss = convolve (noiseKernel, channelWhite[k]);
        for (size_t i = 0; i < length; ++i)
        {
            const auto& s = script.blocks[i / n];
            const double y = script.inputs[k][i] * dbToGain (s.distortionDb + 6.0);
            saturated[k][i] = blockHiss[i] * dbToGain (s.noiseDb) + y * channelHiss[i] * dbToGain (s.noiseDb - 6.0)
                              + std::atan (y) * dbToGain (-5.0);
        }
    }
    return saturated;
}

std::vector<double> delayed (const std::vector<double>& x, int samples)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t i = (size_t) samples; i < x.size(); ++i)
        y[i] = x[i - (size_t) samples];
    return y;
}

double maxError (const Signal& actual, const std::vector<double>& expected)
{
    double worst = 0.0;
    for (size_t i = 0; i < actual.size(); ++i)
        worst = std::max (worst, std::abs ((double) actual[i] - expected[i]));
    return worst;
}

double peak (const std::vector<double>& x)
{
    double p = 0.0;
    for (double v : x)
        p = std::max (p, std::abs (v));
    return p;
}
} // namespace

TEST (TapeStage, KernelTableMorphsFromTheWornToTheGoodTapeDesignAtThePreparedRate)
{
    TapeStage stage;
    for (double rate : { 48000.0, 96000.0 })
    {
        stage.prepare (rate, 64);
        const auto& table = stage.getKernelTable();
        ASSERT_EQ (table.size(), 500u);

        const auto worn = CreateFIRTapsFromFreqResponsePoints (1024, (unsigned) rate, TAPE_RESP, 6.0f);
        const auto good = CreateFIRTapsFromFreqResponsePoints (1024, (unsigned) rate, HIGH_END_TAPE_RESP, 2.0f);
        ASSERT_EQ (table[0].size(), 1024u);
        ASSERT_EQ (table[499].size(), 1024u);
        EXPECT_EQ (table[0], worn) << rate;

        for (size_t i = 0; i < 1024; ++i)
        {
            ASSERT_EQ (table[250][i], worn[i] * 0.5f + good[i] * 0.5f) << rate << " tap " << i;
            ASSERT_NEAR (table[499][i], 0.002 * worn[i] + 0.998 * good[i], 1e-7) << rate << " tap " << i;
        }
    }

    // The response points are in Hz: a preparation at another rate designs other kernels.
    TapeStage at48k;
    at48k.prepare (48000.0, 64);
    EXPECT_NE (at48k.getKernelTable()[0], stage.getKernelTable()[0]);
}

TEST (TapeStage, WithTheFilterOffTheOutputIsTheSaturatedSignalWithHissDelayedByTheGroupDelay)
{
    // Two channels with different inputs and loud hiss: the comparison only holds if the
    // white noise is drawn block first, then channel 0, then channel 1, and if each channel's
    // noise multiplies its own driven signal.
    const Script script = steadyScript (8, settings (-20.0f, 6.0f, 75.0f, 1),
                                        { sine (2400, 440.0, 0.5f), sine (2400, 3100.0, 0.3f) });
    WhiteNoise noise;
    const auto out = runFreshStage (noise, script);
    const auto saturated = referenceSaturated (noise, script);

    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_LT (maxError (out[k], delayed (saturated[k], groupDelay)), 2e-6) << "channel " << k;

        // The hiss is loud enough here that the comparison above is a check of it.
        std::vector<double> withoutHiss (saturated[k].size());
        for (size_t i = 0; i < withoutHiss.size(); ++i)
            withoutHiss[i] = std::atan (script.inputs[k][i] * dbToGain (12.0)) * dbToGain (-5.0);
        EXPECT_GT (maxError (out[k], delayed (withoutHiss, groupDelay)), 1e-2) << "channel " << k;
    }
}

TEST (TapeStage, NoiseAndDriveLevelsTakeEffectInTheBlockThatSetsThem)
{
    // Each level moves on its own, holds, and comes back to an earlier value, so gains kept from
    // an earlier block show wherever they are not formed anew.
    const float noiseDbs[] { -20.0f, -20.0f, -6.0f, -6.0f, -20.0f, -40.0f, -6.0f, -6.0f };
    const float distortionDbs[] { 6.0f, 0.0f, 0.0f, 12.0f, 12.0f, 6.0f, 6.0f, 0.0f };
    Script script;
    for (size_t b = 0; b < std::size (noiseDbs); ++b)
        script.blocks.push_back (settings (noiseDbs[b], distortionDbs[b], 75.0f, 1));
    script.inputs = { sine (script.length(), 440.0, 0.5f), sine (script.length(), 3100.0, 0.3f) };

    WhiteNoise noise;
    const auto out = runFreshStage (noise, script);
    const auto saturated = referenceSaturated (noise, script);
    for (size_t k = 0; k < 2; ++k)
        EXPECT_LT (maxError (out[k], delayed (saturated[k], groupDelay)), 2e-6) << "channel " << k;
}

TEST (TapeStage, QualityMovesLoadTheChosenKernelAtBlockBoundariesWithoutLosingHistory)
{
    struct Step
    {
        float quality;
        unsigned entry;
    };
    const Step steps[] = { { 75.0f, 374 }, { 75.0f, 374 }, { 0.0f, 0 }, { 0.19f, 0 },
                           { 100.0f, 499 }, { 100.0f, 499 }, { 50.0f, 249 }, { 0.0f, 0 } };

    WhiteNoise noise;
    TapeStage stage;
    stage.prepare (sampleRate, blockSize);

    Script script;
    std::vector<const std::vector<float>*> kernels;
    for (const auto& step : steps)
    {
        script.blocks.push_back (settings (-30.0f, 4.53f, step.quality, 0));
        kernels.push_back (&stage.getKernelTable()[step.entry]);
    }
    script.inputs = { sine (script.length(), 220.0, 0.5f), sine (script.length(), 5300.0, 0.4f) };

    const auto out = runStage (stage, noise, script);
    const auto saturated = referenceSaturated (noise, script);
    for (size_t k = 0; k < 2; ++k)
    {
        const auto expected = convolve (kernels, saturated[k]);
        EXPECT_LT (maxError (out[k], expected), 2e-5) << "channel " << k;
    }
}

TEST (TapeStage, QualityTruncatesToTheKernelBelow)
{
    struct Case
    {
        float a, b;
        bool same;
    };
    const Case cases[] = { { 0.0f, 0.19f, true }, { 0.0f, 0.21f, false }, { 100.0f, 99.99f, false }, { 75.0f, 75.1f, true }, { 74.9f, 75.0f, false } };

    for (const auto& c : cases)
    {
        const Script a = steadyScript (3, settings (-38.0f, 4.53f, c.a, 0), { sine (900, 700.0, 0.5f) });
        Script b = a;
        for (auto& s : b.blocks)
            s.quality = c.b;

        WhiteNoise noise;
        EXPECT_EQ (runFreshStage (noise, a) == runFreshStage (noise, b), c.same) << c.a << " vs " << c.b;
    }
}

TEST (TapeStage, SilenceCarriesOnlyTheBlockNoiseAndTheSameOnBothChannels)
{
    for (float noiseDb : { -90.0f, -38.0f, -6.0f })
    {
        const Script script = steadyScript (6, settings (noiseDb, 12.0f, 75.0f, 0), { Signal (1800, 0.0f), Signal (1800, 0.0f) });
        WhiteNoise noise;
        TapeStage stage;
        stage.prepare (sampleRate, blockSize);
        const auto out = runStage (stage, noise, script);

        EXPECT_EQ (out[0], out[1]) << noiseDb;

        // Silence multiplies the channel noise away: what is left is the block noise at its
        // level, through the tape filter.
        const auto expected = convolve (stage.getKernelTable()[374], referenceSaturated (noise, script)[0]);
        EXPECT_GT (peak (expected), 0.0);
        EXPECT_LT (maxError (out[0], expected), 1e-4 * peak (expected)) << noiseDb;
    }
}

TEST (TapeStage, FullScaleAtDistortion12SaturatesTo0Point8129)
{
    for (float level : { 1.0f, -1.0f })
    {
        const Script script = steadyScript (3, settings (-90.0f, 12.0f, 75.0f, 1), { Signal (900, level) });
        WhiteNoise noise;
        const auto out = runFreshStage (noise, script);

        for (int i = 0; i < groupDelay; ++i)
            ASSERT_LT (std::abs (out[0][(size_t) i]), 1e-4) << i;
        // 0.56234133 * atan (7.943); the hiss at -90 dB stays far below the tolerance.
        for (int i = groupDelay; i < 900; ++i)
            ASSERT_NEAR (out[0][(size_t) i], level * 0.8129f, 2e-4) << i;
    }
}

TEST (TapeStage, QualitySwitchCrossfadesOverAThirdOfASecondBetweenAlignedBranches)
{
    constexpr int numBlocks = 60;
    constexpr int switchBlock = 4;
    const auto input = sine (numBlocks * blockSize, 7000.0, 0.5f);

    const Script off = steadyScript (numBlocks, settings (-90.0f, 0.0f, 0.0f, 1), { input });
    const Script on = steadyScript (numBlocks, settings (-90.0f, 0.0f, 0.0f, 0), { input });
    Script switching = off;
    for (int b = switchBlock; b < numBlocks; ++b)
        switching.blocks[(size_t) b].qualityEnableIndex = 0;

    WhiteNoise noise;
    const auto offOut = runFreshStage (noise, off)[0];
    const auto onOut = runFreshStage (noise, on)[0];
    const auto switchOut = runFreshStage (noise, switching)[0];

    const int start = switchBlock * blockSize;
    for (int i = 0; i < start; ++i)
        ASSERT_EQ (switchOut[(size_t) i], offOut[(size_t) i]) << i;

    // Per sample the switching output is a blend of the two settled outputs; its weight is the
    // ramp, which climbs monotonically and reaches 1 - 1/e after 0.33 s.
    const int timeConstant = (int) (0.33 * sampleRate);
    double previous = 0.0;
    double atTimeConstant = -1.0;
    for (int i = start; i < numBlocks * blockSize; ++i)
    {
        const double gap = (double) onOut[(size_t) i] - offOut[(size_t) i];
        if (std::abs (gap) < 0.05)
            continue;
        const double weight = ((double) switchOut[(size_t) i] - offOut[(size_t) i]) / gap;
        ASSERT_GE (weight, previous - 1e-4) << i;
        ASSERT_LE (weight, 1.0 + 1e-4) << i;
        previous = weight;
        if (atTimeConstant < 0.0 && i - start + 1 >= timeConstant)
            atTimeConstant = weight;
    }
    EXPECT_NEAR (atTimeConstant, 1.0 - std::exp (-1.0), 0.01);
}

TEST (TapeStage, FilteredAndUnfilteredBranchesLineUpInTime)
{
    // A quiet sine stays in the arctangent's linear range; a linear-phase filter aligned with
    // the dry branch only scales it, while one sample of skew at 1 kHz would leave a residue
    // of about 13 %.
    const auto input = sine (12 * blockSize, 1000.0, 0.005f);
    WhiteNoise noise;
    for (float quality : { 0.0f, 75.0f, 100.0f })
    {
        const auto offOut = runFreshStage (noise, steadyScript (12, settings (-90.0f, 0.0f, quality, 1), { input }))[0];
        const auto onOut = runFreshStage (noise, steadyScript (12, settings (-90.0f, 0.0f, quality, 0), { input }))[0];

        const size_t from = 2 * 1024; // past both branches' start-up
        double cross = 0.0, energy = 0.0;
        for (size_t i = from; i < offOut.size(); ++i)
        {
            cross += (double) onOut[i] * offOut[i];
            energy += (double) offOut[i] * offOut[i];
        }
        const double gain = cross / energy;
        double residue = 0.0, onEnergy = 0.0;
        for (size_t i = from; i < offOut.size(); ++i)
        {
            residue += std::pow (onOut[i] - gain * offOut[i], 2.0);
            onEnergy += (double) onOut[i] * onOut[i];
        }
        EXPECT_GT (gain, 0.0) << quality;
        EXPECT_LT (std::sqrt (residue / onEnergy), 0.01) << quality;
    }
}

TEST (TapeStage, ThePluginStillReportsALatencyOf5118Samples)
{
    EXPECT_EQ (TapeStage::latency, groupDelay);
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SpooletAudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), 5118) << rate;
    }
}

TEST (TapeStage, ShortSteadyBlocksCarryTheHissOfTheSameDraws)
{
    // Short blocks of one size shape the hiss from noise drawn ahead; mono and stereo must still
    // take the block's shared draws first, then each channel's, so the output matches the
    // block-by-block model with loud hiss over many frames.
    for (size_t channels : { 1u, 2u })
    {
        Script script = steadyScript (60, settings (-20.0f, 6.0f, 75.0f, 1), {});
        script.block = 64;
        for (size_t k = 0; k < channels; ++k)
            script.inputs.push_back (sine (script.length(), 440.0 * (double) (k + 1), 0.5f));

        WhiteNoise noise;
        const auto out = runFreshStage (noise, script);
        const auto saturated = referenceSaturated (noise, script);
        for (size_t k = 0; k < channels; ++k)
            EXPECT_LT (maxError (out[k], delayed (saturated[k], groupDelay)), 2e-6) << channels << " channels, channel " << k;
    }
}
