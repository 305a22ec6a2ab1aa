#include "IPP/IPPWrapper.h"
#include "PVOC/Glitch.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int N = static_cast<int> (PVOC::Glitch::fftSize);
constexpr int bins = static_cast<int> (PVOC::Glitch::numBins);

std::vector<float> Noise (size_t n)
{
    std::mt19937 gen (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (n);
    for (auto& v : x)
        v = dist (gen);
    return x;
}

/** A spectrum of noise (CCS layout in the first N + 2 floats of 2N) and a band mask per bin. */
struct MaskFixture
{
    std::vector<float> spectrum = std::vector<float> (2 * N, 0.0f);
    std::vector<float> mask = std::vector<float> (N, 0.0f);

    MaskFixture()
    {
        FFTSpec_R_32f* fftSpec = nullptr;
        unsigned char* fftWork = nullptr;
        IPP::FFT::Init (&fftSpec, 11, &fftWork);
        const auto x = Noise (N);
        IPP::FFT::Forward (x.data(), spectrum.data(), fftSpec, fftWork);
        IPP::FFT::Destroy (fftSpec, fftWork);
        for (int j = 50; j < 400; ++j)
            mask[j] = 1.0f;
    }
};
} // namespace

// Masking through magnitudes and phases: clear, polar conversion of all N complex values,
// mask, keep a copy of the magnitudes, back to rectangular.
static void BM_MaskPolarRoundTrip (benchmark::State& state)
{
    MaskFixture f;
    const auto original = f.spectrum;
    std::vector<float> magnitudes (N), phases (N), lastMagnitudes (N);
    for (auto _ : state)
    {
        IPP::Copy (N + 2, original.data(), f.spectrum.data());
        IPP::Zero (2 * N - (N + 2), f.spectrum.data() + N + 2);
        IPP::RectToPolar (N, f.spectrum.data(), magnitudes.data(), phases.data());
        IPP::MulInPlace (N, f.mask.data(), magnitudes.data());
        IPP::Copy (N, magnitudes.data(), lastMagnitudes.data());
        IPP::PolarToRect (N, magnitudes.data(), phases.data(), f.spectrum.data());
        benchmark::DoNotOptimize (f.spectrum.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MaskPolarRoundTrip);

// Masking by scaling each complex bin of the packed spectrum, as the masker does.
static void BM_MaskComplexScale (benchmark::State& state)
{
    MaskFixture f;
    const auto original = f.spectrum;
    for (auto _ : state)
    {
        IPP::Copy (N + 2, original.data(), f.spectrum.data());
        for (int j = 0; j < bins; ++j)
        {
            f.spectrum[2 * j] *= f.mask[j];
            f.spectrum[2 * j + 1] *= f.mask[j];
        }
        benchmark::DoNotOptimize (f.spectrum.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_MaskComplexScale);

// Whole masker per block; items are samples.
static void BM_GlitchProcess (benchmark::State& state)
{
    const auto n = static_cast<unsigned> (state.range (0));
    PVOC::Glitch masker (44100, n);
    masker.SetBand (1200.0f, 3000.0f);
    const auto input = Noise (n);
    std::vector<float> block (n);
    for (auto _ : state)
    {
        IPP::Copy (static_cast<int> (n), input.data(), block.data());
        masker.Process (n, block.data(), false);
        benchmark::DoNotOptimize (block.data());
    }
    state.SetItemsProcessed (static_cast<int64_t> (state.iterations()) * n);
}
BENCHMARK (BM_GlitchProcess)->Arg (64)->Arg (512)->Arg (2047)->Arg (4096);
