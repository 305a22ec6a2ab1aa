#include "IPP/IPPWrapper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

// ns/sample of a 1024-tap FIRFilter at the block sizes a host hands us, against a
// plain direct form over a linear history, and the cost of the per-block SetTaps
// the tape stage makes.

namespace
{
constexpr unsigned taps = 1024;
constexpr unsigned maxBlock = 2048;

std::vector<float> randomVector (std::size_t n, unsigned seed, float scale = 1.0f)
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
    // An inverted rate of samples: seconds per sample, printed with an SI prefix.
    state.counters["per_sample"] = benchmark::Counter (double (state.iterations()) * block,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The plain direct form: history and block in one linear buffer, one inner product per output. */
class DirectForm
{
public:
    explicit DirectForm (const std::vector<float>& h)
        : reversed (h.rbegin(), h.rend()), line (h.size() - 1 + maxBlock, 0.0f)
    {
    }

    void process (unsigned n, const float* in, float* out)
    {
        const std::size_t keep = reversed.size() - 1;
        std::copy (in, in + n, line.begin() + long (keep));
        for (unsigned i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (std::size_t j = 0; j < reversed.size(); ++j)
                sum += reversed[j] * line[i + j];
            out[i] = sum;
        }
        std::copy (line.begin() + n, line.begin() + long (n + keep), line.begin());
    }

private:
    std::vector<float> reversed;
    std::vector<float> line;
};

/** A filter prepared for `prepared` samples called with blocks of `block`. */
void runFilter (benchmark::State& state, unsigned block, unsigned prepared)
{
    const auto h = randomVector (taps, 1, 0.03f);
    const auto x = randomVector (block, 2);
    std::vector<float> y (block);
    IPP::FIRFilter filter (prepared, taps);
    filter.SetTaps (taps, h.data());
    for (auto _ : state)
    {
        filter.Process (block, x.data(), y.data());
        benchmark::DoNotOptimize (y.data());
    }
    reportPerSample (state, block);
}

/** Host blocks of any size into a filter prepared for the largest. */
void BM_FIRFilter (benchmark::State& state) { runFilter (state, unsigned (state.range (0)), maxBlock); }

/** A filter prepared for the very block size it is called with, as the stages prepare theirs. */
void BM_FIRFilterAtPreparedBlock (benchmark::State& state)
{
    const auto block = unsigned (state.range (0));
    runFilter (state, block, block);
}

/** The tape stage's Quality moving every block: a morph between two stored kernels. */
void BM_FIRFilterMorphEveryBlock (benchmark::State& state)
{
    const auto block = unsigned (state.range (0));
    const auto a = randomVector (taps, 1, 0.03f), b = randomVector (taps, 3, 0.03f);
    const auto x = randomVector (block, 2);
    std::vector<float> y (block);
    IPP::FIRFilter filter (block, taps);
    filter.SetMorphKernels (taps, a.data(), b.data());
    unsigned step = 0;
    for (auto _ : state)
    {
        filter.SetMorph (float (step++ % 500) / 500.0f);
        filter.Process (block, x.data(), y.data());
        benchmark::DoNotOptimize (y.data());
    }
    reportPerSample (state, block);
}

void BM_FIRFilterSetTapsEveryBlock (benchmark::State& state)
{
    // The tape stage: unchanged taps set before every block.
    const auto block = unsigned (state.range (0));
    const auto h = randomVector (taps, 1);
    auto x = randomVector (block, 2);
    IPP::FIRFilter filter (maxBlock, taps);
    for (auto _ : state)
    {
        filter.SetTaps (taps, h.data());
        filter.Process (block, x.data(), x.data());
        benchmark::DoNotOptimize (x.data());
    }
    reportPerSample (state, block);
}

void BM_DirectForm (benchmark::State& state)
{
    const auto block = unsigned (state.range (0));
    DirectForm filter (randomVector (taps, 1));
    auto x = randomVector (block, 2);
    for (auto _ : state)
    {
        filter.process (block, x.data(), x.data());
        benchmark::DoNotOptimize (x.data());
    }
    reportPerSample (state, block);
}

void BM_SetTapsUnchanged (benchmark::State& state)
{
    const auto h = randomVector (taps, 1);
    IPP::FIRFilter filter (maxBlock, taps);
    filter.SetTaps (taps, h.data());
    for (auto _ : state)
        filter.SetTaps (taps, h.data());
}

void BM_SetTapsChanged (benchmark::State& state)
{
    // Alternating between two neighbouring kernels, as a Quality move does.
    const auto a = randomVector (taps, 1), b = randomVector (taps, 3);
    IPP::FIRFilter filter (maxBlock, taps);
    bool flip = false;
    for (auto _ : state)
    {
        filter.SetTaps (taps, flip ? a.data() : b.data());
        flip = ! flip;
    }
}

void BM_FIRFilterConstruct (benchmark::State& state)
{
    for (auto _ : state)
    {
        IPP::FIRFilter filter (maxBlock, taps);
        benchmark::DoNotOptimize (&filter);
    }
}

void BM_FFTRoundTrip2048 (benchmark::State& state)
{
    FFTSpec_R_32f* plan = nullptr;
    unsigned char* work = nullptr;
    IPP::FFT::Init (&plan, 11, &work);
    auto x = randomVector (2048 + 2, 4);
    std::vector<float> spectrum (2048 + 2);
    for (auto _ : state)
    {
        IPP::FFT::Forward (x.data(), spectrum.data(), plan, work);
        IPP::FFT::Inverse (spectrum.data(), x.data(), plan, work);
        benchmark::DoNotOptimize (x.data());
    }
    IPP::FFT::Destroy (plan, work);
}

} // namespace

BENCHMARK (BM_FIRFilter)->Arg (1)->Arg (32)->Arg (64)->Arg (512)->Arg (2047);
BENCHMARK (BM_DirectForm)->Arg (32)->Arg (64)->Arg (512)->Arg (2047);
BENCHMARK (BM_FIRFilterSetTapsEveryBlock)->Arg (32)->Arg (512);
BENCHMARK (BM_SetTapsUnchanged);
BENCHMARK (BM_SetTapsChanged);
BENCHMARK (BM_FIRFilterConstruct);
BENCHMARK (BM_FFTRoundTrip2048);
BENCHMARK (BM_FIRFilterAtPreparedBlock)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
BENCHMARK (BM_FIRFilterMorphEveryBlock)->Arg (64)->Arg (512);
