// Desync stage alone: one stereo block at 48 kHz, Self-Care 40 on "Die" and Delta 20, every
// wow sweeping; with movingSelfCare the amount wanders every block as in the chain benchmark,
// so the shifts keep gliding. "realtime" is seconds of audio per CPU second.
#include "DesyncStage.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    void BM_DesyncStageBlock (benchmark::State& state)
    {
        const bool moving = state.range (0) != 0;
        constexpr double fs = 48000.0;
        constexpr int block = 512;
        DesyncStage::Settings settings;
        settings.selfCare = 40.0f;
        settings.selfCareStyle = 1; // "Die"
        settings.deltaMs = 20.0f;

        // The frame runs the chain with subnormals flushed.
        juce::ScopedNoDenormals noDenormals;
        DesyncStage stage;
        stage.prepare (fs, block, settings);
        const float tempo = DesyncStage::tempoCoefficient (fs, 120.0);
        // About a second of input made up front, so the loop times the stage alone.
        constexpr int blocks = 94;
        std::vector<float> sourceLeft (blocks * block), sourceRight (blocks * block);
        for (size_t i = 0; i < sourceLeft.size(); ++i)
        {
            sourceLeft[i] = 0.3f * std::sin (0.0123f * (float) i) + 0.1f * std::sin (0.31f * (float) i);
            sourceRight[i] = 0.3f * std::sin (0.0171f * (float) i);
        }
        std::vector<float> left (block), right (block);
        size_t next = 0;
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> wiggle (-2.0f, 2.0f);

        for (auto _ : state)
        {
            std::copy_n (sourceLeft.data() + next, block, left.data());
            std::copy_n (sourceRight.data() + next, block, right.data());
            next = (next + block) % sourceLeft.size();
            if (moving)
                settings.selfCare = std::clamp (settings.selfCare + wiggle (rng), 0.0f, 100.0f);

            stage.beginBlock (settings);
            stage.setTempoCoefficient (0, tempo);
            stage.setTempoCoefficient (1, tempo);
            float* channels[] { left.data(), right.data() };
            stage.processChannels (channels, 2, block);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
        state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * block / fs, benchmark::Counter::kIsRate);
    }
}

BENCHMARK (BM_DesyncStageBlock)->ArgName ("movingSelfCare")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
