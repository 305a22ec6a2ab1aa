/*
 * Measures a 1024-tap IPP::FIRFilter prepared for exactly the block size it processes, and the
 * same filter when SetMorph moves between two stored kernels before every block. Both benchmarks
 * build their seeded random taps and input once, so the timed loop holds only the filter calls,
 * and DoNotOptimize keeps the output live.
 */
#include "IPP/IPPWrapper.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// ns/sample of a 1024-tap FIRFilter prepared for the block size it is then called with,
// as the stages prepare theirs, and of a morph move every block (the tape stage's Quality).

namespace
{
constexpr unsigned taps = 1024;

std::vector<float> randomVector (std::size_t n, unsigned seed, float scale)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-scale, scale);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

void reportPerSample (benchmark::State& state, unsigned block)
{
    // The sample count becomes an inverted rate, so it reads as time per sample: 1000 iterations
    // of 512 samples in 0.05 s gives 10,240,000 samples/s, reported as about 97.7 ns.
    state.counters["per_sample"] = benchmark::Counter (double (state.iterations()) * block,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FIRFilterAtPreparedBlock (benchmark::State& state)
{
    const auto block = unsigned (state.range (0));
    const auto h = randomVector (taps, 1, 0.03f);
    const auto x = randomVector (block, 2, 1.0f);
    std::vector<float> y (block);
    IPP::FIRFilter filter (block, taps);
    filter.SetTaps (taps, h.data());
    for (auto _ : state)
    {
        filter.Process (block, x.data(), y.data());
        benchmark::DoNotOptimize (y.data());
    }
    reportPerSample (state, block);
}

void BM_FIRFilterMorphEveryBlock (benchmark::State& state)
{
    const auto block = unsigned (state.range (0));
    const auto a = randomVector (taps, 1, 0.03f), b = randomVector (taps, 3, 0.03f);
    const auto x = randomVector (block, 2, 1.0f);
    std::vector<float> y (block);
    IPP::FIRFilter filter (block, taps);
    filter.SetMorphKernels (taps, a.data(), b.data());
    unsigned step = 0;
    for (auto _ : state)
    {
        // The step cycles through 0 to 499, so the morph runs 0, 0.002, … 0.998 and then wraps to
        // 0, changing on every block.
        filter.SetMorph (float (step++ % 500) / 500.0f);
        filter.Process (block, x.data(), y.data());
        benchmark::DoNotOptimize (y.data());
    }
    reportPerSample (state, block);
}
} // namespace

BENCHMARK (BM_FIRFilterAtPreparedBlock)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK (BM_FIRFilterMorphEveryBlock)->Arg (64)->Arg (512);
