/*
 * Tests the noise generators in Noise.h against std::mt19937 and against themselves. A copy of a
 * generator taken before drawing replays the same sequence, so copies serve as references for
 * block versus single-sample output and for showing that nothing was drawn. WhiteNoise must stay
 * within [-1, 1] with a mean near zero. NoiseGen must map draws exactly as mt19937 would and give
 * a spread of 0.2. PinkNoiseGen's counter and rows are read directly to check the order in which
 * it fills and clears them, and MersenneTwister must give mt19937's words through both Fill and
 * operator().
 */
#include "Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

TEST (WhiteNoise, ZeroLengthWritesAndDrawsNothing)
{
    WhiteNoise a;
    // The copy holds the engine state from before Process, so its next draw matches only if the
    // empty block drew nothing.
    WhiteNoise copy = a;
    float sentinel = 42.0f;
    a.Process (0, &sentinel);
    EXPECT_EQ (sentinel, 42.0f);
    EXPECT_EQ (a.ProcessSingle(), copy.ProcessSingle()) << "an empty block must not advance the engine";
}

TEST (WhiteNoise, BoundedZeroMeanAndDifferentPerInstance)
{
    WhiteNoise a, b;
    // 262144 samples per instance, enough for the mean to land within 0.01 of zero.
    std::vector<float> x (1 << 18), y (1 << 18);
    a.Process ((unsigned) x.size(), x.data());
    b.Process ((unsigned) y.size(), y.data());

    double mean = 0.0;
    for (float v : x)
    {
        ASSERT_GE (v, -1.0f);
        ASSERT_LE (v, 1.0f);
        mean += v;
    }
    mean /= (double) x.size();
    EXPECT_NEAR (mean, 0.0, 0.01);
    // Two default-constructed instances are expected to differ, so default construction cannot
    // start every instance from one shared state.
    EXPECT_NE (x, y);
}

TEST (NoiseGen, UniformSampleIsOneDrawMappedToMinusOneToOne)
{
    NoiseGen g (1234u);
    std::mt19937 reference (1234u);
    for (int i = 0; i < 1000; ++i)
    {
        // One 32-bit word times 2^-32 lands in [0, 1) and is then stretched to [-1, 1); for
        // example, the word 2^31 gives 0.5 and then 0.0. ASSERT_EQ requires the same float
        // arithmetic, not just a close value.
        const float expected = -1.0f + 2.0f * ((float) reference() * (1.0f / 4294967296.0f));
        ASSERT_EQ (g.getUniformRandom(), expected);
    }
}

TEST (NoiseGen, SameSeedSameSequenceAndGaussianSpread)
{
    NoiseGen a (77u), b (77u), c (78u);
    std::vector<float> x (20000), y (20000), z (20000);
    a.Generate ((unsigned) x.size(), x.data());
    b.Generate ((unsigned) y.size(), y.data());
    c.Generate ((unsigned) z.size(), z.data());
    EXPECT_EQ (x, y);
    EXPECT_NE (x, z);

    double sum = 0.0, sq = 0.0;
    for (float v : x) { sum += v; sq += (double) v * v; }
    const double mean = sum / (double) x.size();
    EXPECT_NEAR (mean, 0.0, 0.01);
    // The population standard deviation, sqrt(E[v^2] - mean^2), must be 0.2 within 0.01.
    EXPECT_NEAR (std::sqrt (sq / (double) x.size() - mean * mean), 0.2, 0.01);
}

TEST (PinkNoiseGen, ZeroOnEvery65536thCallAndRowZeroFirst)
{
    PinkNoiseGen p (5u);
    p.GenerateSingle();
    // A single call leaves counter at 1 with only rows[0] set, so row zero is filled before any
    // other.
    EXPECT_EQ (p.counter, 1u);
    EXPECT_NE (p.rows[0], 0.0f);
    for (int k = 1; k < 16; ++k)
        EXPECT_EQ (p.rows[k], 0.0f);

    p.Reset();
    for (int round = 0; round < 2; ++round)
    {
        // After Reset, 65535 calls run and the next one returns exactly zero; repeating this shows
        // the zero comes back every 65536 calls.
        for (int i = 1; i < 65536; ++i)
            p.GenerateSingle();
        EXPECT_EQ (p.GenerateSingle(), 0.0f) << "round " << round;
    }
}

TEST (PinkNoiseGen, GenerateUsesThePinkSequence)
{
    PinkNoiseGen viaGenerate (9u), viaSingle (9u);
    std::vector<float> block (4096);
    // Calling through a NoiseGen reference checks that Generate yields the pink sequence, sample
    // for sample, rather than the base class's white one.
    static_cast<NoiseGen&> (viaGenerate).Generate ((unsigned) block.size(), block.data());
    for (float v : block)
        ASSERT_EQ (v, viaSingle.GenerateSingle());

    NoiseGen white (9u);
    std::vector<float> w (4096);
    white.Generate ((unsigned) w.size(), w.data());
    EXPECT_NE (block, w);
}

TEST (MersenneTwister, GivesStdMt19937sSequenceThroughEitherInterface)
{
    // Runs of draws of every length cross the 624-word regenerations at every offset.
    for (std::uint32_t seed : { MersenneTwister::defaultSeed, 0u, 1u, 420u, 0xffffffffu })
    {
        std::mt19937 standard (seed);
        MersenneTwister ours (seed);
        // Fill writes floats; the words travel through them bit for bit.
        auto asFloat = [] (std::uint32_t u) { float f; std::memcpy (&f, &u, sizeof (f)); return f; };
        std::vector<float> block (700);
        // Runs grow 1, 38, 75 and so on, and after each run, run % 5 single draws follow. This
        // interleaves both interfaces at shifting offsets while keeping them in step with the
        // standard engine.
        for (unsigned run = 1; run < 700; run += 37)
        {
            ours.Fill (run, block.data(), asFloat);
            for (unsigned i = 0; i < run; ++i)
            {
                std::uint32_t word;
                std::memcpy (&word, &block[i], sizeof (word));
                ASSERT_EQ (word, static_cast<std::uint32_t> (standard())) << "seed " << seed << " run " << run;
            }
            for (unsigned i = 0; i < run % 5; ++i)
                ASSERT_EQ (ours(), static_cast<std::uint32_t> (standard())) << "seed " << seed;
        }
    }
}

TEST (WhiteNoise, BlockEqualsSingleSamplesFromTheSameState)
{
    WhiteNoise noise;
    auto copy = noise;
    // 1500 samples exceed the 624-word state, so the block crosses at least one regeneration.
    std::vector<float> block (1500);
    noise.Process (1500, block.data());
    for (float v : block)
        ASSERT_EQ (v, copy.ProcessSingle());
}
