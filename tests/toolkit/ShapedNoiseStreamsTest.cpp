#include "Noise.h"
#include "ShapedNoiseStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
/** Block-by-block shaping in double precision: each block draws n values per stream, stream
    after stream, and each stream is convolved with the kernel over its own history. */
class DirectShaping
{
public:
    DirectShaping (const WhiteNoise& source, std::vector<float> kernelIn, unsigned streams)
        : noise (source), kernel (std::move (kernelIn)), histories (streams)
    {
    }

    std::vector<std::vector<double>> next (unsigned streams, unsigned n)
    {
        std::vector<std::vector<double>> out (streams, std::vector<double> (n));
        for (unsigned s = 0; s < streams; ++s)
        {
            auto& h = histories[s];
            for (unsigned i = 0; i < n; ++i)
                h.push_back (noise.ProcessSingle());
            for (unsigned i = 0; i < n; ++i)
            {
                const std::size_t t = h.size() - n + i;
                double sum = 0.0;
                for (std::size_t k = 0; k < kernel.size() && k <= t; ++k)
                    sum += (double) kernel[k] * (double) h[t - k];
                out[s][i] = sum;
            }
        }
        return out;
    }

private:
    WhiteNoise noise;
    std::vector<float> kernel;
    std::vector<std::vector<float>> histories;
};

struct Block
{
    unsigned streams, n;
};

/** Runs the blocks through both and returns the largest error relative to the shaped level;
    counts the blocks served from frames drawn ahead. */
double largestError (const std::vector<Block>& blocks, unsigned maxBlock, int& blocksAhead)
{
    std::mt19937 rng (31);
    std::uniform_real_distribution<float> tap (-0.05f, 0.05f);
    std::vector<float> kernel (1024);
    for (auto& t : kernel)
        t = tap (rng);

    WhiteNoise noise;
    DirectShaping expected (noise, kernel, 3);
    ShapedNoiseStreams shaped (3, maxBlock, kernel);

    std::vector<std::vector<float>> buffers (3, std::vector<float> (maxBlock));
    float* outs[] { buffers[0].data(), buffers[1].data(), buffers[2].data() };
    double worst = 0.0, level = 0.0;
    blocksAhead = 0;
    for (const auto& block : blocks)
    {
        shaped.Next (noise, block.streams, block.n, outs);
        blocksAhead += shaped.IsDrawingAhead() ? 1 : 0;
        const auto reference = expected.next (block.streams, block.n);
        for (unsigned s = 0; s < block.streams; ++s)
            for (unsigned i = 0; i < block.n; ++i)
            {
                worst = std::max (worst, std::abs ((double) buffers[s][i] - reference[s][i]));
                level = std::max (level, std::abs (reference[s][i]));
            }
    }
    return worst / level;
}

std::vector<Block> repeat (std::vector<Block> blocks, Block block, int count)
{
    blocks.insert (blocks.end(), (std::size_t) count, block);
    return blocks;
}
} // namespace

TEST (ShapedNoiseStreams, GivesTheBlockByBlockValuesWhateverTheBlocksDo)
{
    // Steady short blocks draw ahead; a change of size mid-frame, of stream count, sizes that
    // are no power of two or no shorter than a frame, and a return to steady blocks each have
    // to hand on the same values as shaping block by block.
    std::vector<Block> script;
    script = repeat (script, { 3, 64 }, 30);   // draws ahead after the first blocks
    script = repeat (script, { 3, 100 }, 3);   // leaves mid-frame: drawn values go back in line
    script = repeat (script, { 3, 64 }, 20);   // and ahead again once they are used up
    script = repeat (script, { 2, 64 }, 20);   // a stream pauses, ahead with two streams
    script = repeat (script, { 3, 32 }, 30);   // and comes back, in other blocks
    script = repeat (script, { 3, 128 }, 12);
    script = repeat (script, { 3, 256 }, 4);   // a block a frame long is shaped as it comes
    script = repeat (script, { 3, 37 }, 10);
    script = repeat (script, { 1, 16 }, 40);

    int blocksAhead = 0;
    EXPECT_LT (largestError (script, 256, blocksAhead), 1e-5);
    EXPECT_GT (blocksAhead, 100) << "the steady stretches must be served from frames drawn ahead";
}

TEST (ShapedNoiseStreams, BlocksThatCannotFillAFrameAreShapedAsTheyCome)
{
    std::vector<Block> script;
    script = repeat (script, { 3, 96 }, 20);
    script = repeat (script, { 3, 256 }, 10);
    script = repeat (script, { 2, 500 }, 6);
    int blocksAhead = 0;
    EXPECT_LT (largestError (script, 512, blocksAhead), 1e-5);
    EXPECT_EQ (blocksAhead, 0);
}
