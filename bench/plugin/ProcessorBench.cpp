// Whole-processor benchmarks: the chain with every stage active, parameters moving every
// block, at the rates and block sizes hosts use, and the chain at its default settings.
// "realtime" is seconds of audio processed per CPU second for one stereo instance.
#include "InputGuard.h"
#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <random>
#include <vector>

namespace
{
    /** The chain at fs in blocks of block samples: every stage active with three values moving
        every block, or (allActive false) the default settings, untouched. */
    void processChain (benchmark::State& state, double fs, int block, bool allActive = true)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SpooletAudioProcessor p;
        ScriptedPlayHead head;
        head.playing = true;
        p.setPlayHead (&head);
        p.setPlayConfigDetails (2, 2, fs, block);
        p.prepareToPlay (fs, block);
        if (allActive)
            setAllStagesActive (p);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> wiggle (-0.02f, 0.02f);
        // A few seconds of input made up front, so the timed loop only copies it in.
        std::vector<float> input ((size_t) (4 * 48000));
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.3f * std::sin (0.0123f * (float) i) + 0.1f * std::sin (0.31f * (float) i);
        size_t readPosition = 0;
        // A moving quality, length and self-care exercise the per-block kernel loads and ramps.
        const std::array<juce::RangedAudioParameter*, 3> moving { p.tapeQualityParam, p.glitchLengthParam, p.sanityParam };

        for (auto _ : state)
        {
            if (readPosition + (size_t) block + 8 > input.size())
                readPosition = 0;
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (input.data() + readPosition + (size_t) ch * 7, block, buffer.getWritePointer (ch));
            readPosition += (size_t) block;
            if (allActive)
                for (auto* param : moving)
                    param->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, param->getValue() + wiggle (rng)));
            p.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        p.setPlayHead (nullptr);

        const double seconds = (double) state.iterations() * block / fs;
        state.counters["realtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
        state.counters["samples"] = benchmark::Counter ((double) state.iterations() * block, benchmark::Counter::kIsRate);
    }

    void BM_ChainAtRate (benchmark::State& state) { processChain (state, (double) state.range (0), 512); }
    void BM_ChainAtBlockSize (benchmark::State& state) { processChain (state, 48000.0, (int) state.range (0)); }
    void BM_ChainDefaults (benchmark::State& state) { processChain (state, 48000.0, (int) state.range (0), false); }

    /** What the chain pays per channel and block for checking clean host input. */
    void BM_InputGuardOnCleanInput (benchmark::State& state)
    {
        std::vector<float> x ((size_t) state.range (0));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 0.5f * std::sin (0.0123f * (float) i);
        for (auto _ : state)
        {
            benchmark::DoNotOptimize (x.data());
            InputGuard::apply (x.data(), (int) x.size());
            benchmark::ClobberMemory();
        }
        state.counters["samples"] = benchmark::Counter ((double) state.iterations() * (double) x.size(), benchmark::Counter::kIsRate);
    }

    /** Bytes the heap holds in use, small blocks and mapped ones alike. */
    double heapBytesInUse()
    {
        const auto info = mallinfo2();
        return (double) info.uordblks + (double) info.hblkhd;
    }

    /** The first preparation of a new instance, as a host's first resume makes it; the memory
        one prepared instance holds (what its construction and preparation leave allocated). */
    void BM_Prepare (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const double fs = (double) state.range (0);
        double bytes = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            const double before = heapBytesInUse();
            auto p = std::make_unique<SpooletAudioProcessor>();
            p->setPlayConfigDetails (2, 2, fs, 512);
            state.ResumeTiming();
            p->prepareToPlay (fs, 512);
            state.PauseTiming();
            bytes = heapBytesInUse() - before;
            p.reset();
            state.ResumeTiming();
        }
        state.counters["instance_MiB"] = bytes / (1024.0 * 1024.0);
    }

    /** A preparation again at the same rate and block size, as a host's later resumes make it. */
    void BM_Reprepare (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const double fs = (double) state.range (0);
        SpooletAudioProcessor p;
        p.setPlayConfigDetails (2, 2, fs, 512);
        p.prepareToPlay (fs, 512);
        for (auto _ : state)
            p.prepareToPlay (fs, 512);
    }
}

BENCHMARK (BM_ChainAtRate)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChainAtBlockSize)->Arg (32)->Arg (64)->Arg (128)->Arg (256)->Arg (512)->Arg (1024)->Arg (2048)->Arg (4096)->Unit (benchmark::kMicrosecond);
// The same blocks a fixed number of times, so that instruction counts (callgrind) of runs
// compare: "--benchmark_filter=Chain.*iterations".
BENCHMARK (BM_ChainAtBlockSize)->Arg (64)->Iterations (400)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChainAtBlockSize)->Arg (512)->Iterations (50)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChainDefaults)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Prepare)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_Reprepare)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_InputGuardOnCleanInput)->Arg (512)->Arg (4096)->Unit (benchmark::kNanosecond);

BENCHMARK_MAIN();
