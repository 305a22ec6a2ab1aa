// Tape stage: the cost of its preparation (kernel table design and filters) per sample rate,
// and of one stereo block with the quality held or moving every block.
#include "TapeStage.h"

#include "Noise.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    void BM_TapeStagePrepare (benchmark::State& state)
    {
        const double fs = (double) state.range (0);
        TapeStage stage;
        for (auto _ : state)
        {
            // prepare runs on the same stage every iteration, so each timing is one full rebuild
            // at this sample rate with the block size held at 512.
            stage.prepare (fs, 512);
            benchmark::DoNotOptimize (stage.getKernelTable().data());
        }
    }

    void BM_TapeStageBlock (benchmark::State& state)
    {
        const bool moving = state.range (0) != 0;
        constexpr int block = 512;
        TapeStage stage;
        stage.prepare (48000.0, block);
        WhiteNoise noise;
        std::vector<float> left (block), right (block);
        TapeStage::Settings settings;
        // t counts the samples generated so far, so each sine picks up where the last block ended.
        long t = 0;

        for (auto _ : state)
        {
            for (int i = 0; i < block; ++i)
            {
                left[(size_t) i] = 0.3f * std::sin (0.0123f * (float) (t + i));
                right[(size_t) i] = 0.3f * std::sin (0.0171f * (float) (t + i));
            }
            if (moving)
                settings.quality = (float) ((t / block) % 100);
            t += block;

            stage.beginBlock (settings);
            stage.beginPiece (noise, 2, block);
            float* channels[] { left.data(), right.data() };
            stage.processChannels (channels, 2, block);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
        // The rate counter divides by CPU time, so 1000 iterations give 1000 * 512 / 48000 ≈ 10.7
        // s of audio per CPU second measured.
        state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * block / 48000.0, benchmark::Counter::kIsRate);
    }
}

BENCHMARK (BM_TapeStagePrepare)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TapeStageBlock)->ArgName ("movingQuality")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
