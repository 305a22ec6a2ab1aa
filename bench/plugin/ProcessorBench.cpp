// Whole-processor benchmarks: the chain with every stage active, parameters moving every
// block, at the rates and block sizes hosts use. "realtime" is seconds of audio processed
// per CPU second for one stereo instance.
#include "InputGuard.h"
#include "ProcessorHarness.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
    void processChain (benchmark::State& state, double fs, int block)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SpooletAudioProcessor p;
        ScriptedPlayHead head;
        head.playing = true;
        p.setPlayHead (&head);
        p.setPlayConfigDetails (2, 2, fs, block);
        p.prepareToPlay (fs, block);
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

    long residentKiB()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::stol (line.substr (6));
        return -1;
    }

    void BM_Prepare (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const double fs = (double) state.range (0);
        SpooletAudioProcessor p;
        p.setPlayConfigDetails (2, 2, fs, 512);
        for (auto _ : state)
            p.prepareToPlay (fs, 512);

        // Memory of one prepared instance: resident size with and without a second one.
        const long before = residentKiB();
        auto second = std::make_unique<SpooletAudioProcessor>();
        second->setPlayConfigDetails (2, 2, fs, 512);
        second->prepareToPlay (fs, 512);
        state.counters["instance_MiB"] = (double) (residentKiB() - before) / 1024.0;
    }
}

BENCHMARK (BM_ChainAtRate)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ChainAtBlockSize)->Arg (32)->Arg (64)->Arg (128)->Arg (256)->Arg (512)->Arg (1024)->Arg (2048)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_InputGuardOnCleanInput)->Arg (512)->Arg (4096)->Unit (benchmark::kNanosecond);
BENCHMARK (BM_Prepare)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
