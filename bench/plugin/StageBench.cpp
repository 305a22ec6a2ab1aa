// Per-stage cost of one stereo block at 48 kHz with every stage active (Glitch Enable "Maybe",
// Decode 50, Short 50, Noise -30, Quality Enable "On"), and the four stages run back to back
// without the processor around them: the difference to BM_ChainAtBlockSize is the frame's own
// cost. "realtime" is seconds of stereo audio per CPU second.
#include "DecodeShortStage.h"
#include "DesyncStage.h"
#include "GlitchStage.h"
#include "Noise.h"
#include "TapeStage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr double fs = 48000.0;

    /** Two channels of a two-tone test signal, computed once (a second of it) and handed out
        block by block, so the signal's own cost stays out of the figures. */
    struct StereoSource
    {
        explicit StereoSource (int block) : left ((size_t) block), right ((size_t) block)
        {
            for (size_t c = 0; c < 2; ++c)
            {
                table[c].resize (tableLength);
                const float w[2][2] { { 0.0123f, 0.31f }, { 0.0171f, 0.27f } };
                for (int t = 0; t < tableLength; ++t)
                    table[c][(size_t) t] = 0.3f * std::sin (w[c][0] * (float) t) + 0.1f * std::sin (w[c][1] * (float) t);
            }
        }

        void fill()
        {
            const auto n = left.size();
            if (start + n > (size_t) tableLength)
                start = 0;
            std::copy_n (table[0].begin() + (long) start, n, left.begin());
            std::copy_n (table[1].begin() + (long) start, n, right.begin());
            start += n;
        }

        std::array<float*, 2> channels() { return { left.data(), right.data() }; }

        static constexpr int tableLength = 48000;
        std::array<std::vector<float>, 2> table;
        std::vector<float> left, right;
        size_t start = 0;
    };

    void setRealtime (benchmark::State& state, int block)
    {
        state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * block / fs, benchmark::Counter::kIsRate);
    }

    GlitchStage::Settings glitchSettings()
    {
        GlitchStage::Settings s;
        s.enabled = true;
        return s;
    }

    TapeStage::Settings tapeSettings()
    {
        TapeStage::Settings s;
        s.noiseDb = -30.0f;
        s.qualityEnableIndex = 0;
        return s;
    }

    void BM_GlitchStage (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        GlitchStage stage;
        stage.prepare (fs, block);
        StereoSource source (block);
        const auto settings = glitchSettings();

        for (auto _ : state)
        {
            source.fill();
            int k = 0;
            for (float* x : source.channels())
                stage.process (k++, x, block, settings);
            benchmark::DoNotOptimize (source.left.data());
        }
        setRealtime (state, block);
    }

    void BM_DecodeShortStage (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        DecodeShortStage stage;
        stage.prepare (fs, block);
        StereoSource source (block);

        for (auto _ : state)
        {
            source.fill();
            stage.beginBlock (50.0f, 50.0f);
            int k = 0;
            for (float* x : source.channels())
                stage.process (k++, x, block);
            benchmark::DoNotOptimize (source.left.data());
        }
        setRealtime (state, block);
    }

    /** The tape stage with its Quality moving every block, as the whole-chain bench moves it. */
    void BM_TapeStage (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        TapeStage stage;
        stage.prepare (fs, block);
        WhiteNoise noise;
        StereoSource source (block);
        auto settings = tapeSettings();
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> wiggle (-2.0f, 2.0f);

        for (auto _ : state)
        {
            source.fill();
            settings.quality = std::clamp (settings.quality + wiggle (rng), 0.0f, 100.0f);
            stage.beginBlock (settings);
            stage.beginPiece (noise, 2, block);
            stage.processChannels (source.channels().data(), 2, block);
            benchmark::DoNotOptimize (source.left.data());
        }
        setRealtime (state, block);
    }

    /** A value moving at random by up to 2 % of its range per block, like the whole-chain bench's. */
    struct Wiggle
    {
        float value, low, high;

        float next (std::mt19937& rng, std::uniform_real_distribution<float>& draw)
        {
            value = std::clamp (value + draw (rng) * (high - low), low, high);
            return value;
        }
    };

    /** Glitch, decode/short, desync and tape in the processor's order, driven directly, with
        the same three values moving as in the whole-chain bench. */
    void BM_StagesWithoutFrame (benchmark::State& state)
    {
        const int block = (int) state.range (0);
        DesyncStage::Settings desyncSettings;
        desyncSettings.selfCare = 40.0f;
        desyncSettings.selfCareStyle = 1;
        desyncSettings.deltaMs = 20.0f;

        std::mt19937 rng (5);
        std::uniform_real_distribution<float> wiggle (-0.02f, 0.02f);
        Wiggle quality { 75.0f, 0.0f, 100.0f }, length { 185.0f, 10.0f, 300.0f }, selfCare { 40.0f, 0.0f, 100.0f };

        GlitchStage glitch;
        DecodeShortStage decodeShort;
        DesyncStage desync;
        TapeStage tape;
        glitch.prepare (fs, block);
        decodeShort.prepare (fs, block);
        desync.prepare (fs, block, desyncSettings);
        tape.prepare (fs, block);
        WhiteNoise noise;
        StereoSource source (block);
        auto glitchValues = glitchSettings();
        auto tapeValues = tapeSettings();
        const float tempo = DesyncStage::tempoCoefficient (fs, 120.0);

        for (auto _ : state)
        {
            source.fill();
            tapeValues.quality = quality.next (rng, wiggle);
            glitchValues.lengthMs = length.next (rng, wiggle);
            desyncSettings.selfCare = selfCare.next (rng, wiggle);
            tape.beginBlock (tapeValues);
            desync.beginBlock (desyncSettings);
            decodeShort.beginBlock (50.0f, 50.0f);
            for (int k = 0; k < 2; ++k)
                desync.setTempoCoefficient (k, tempo);
            tape.beginPiece (noise, 2, block);
            auto channels = source.channels();
            for (int k = 0; k < 2; ++k)
            {
                glitch.process (k, channels[(size_t) k], block, glitchValues);
                decodeShort.process (k, channels[(size_t) k], block);
            }
            desync.processChannels (channels.data(), 2, block);
            tape.processChannels (channels.data(), 2, block);
            benchmark::DoNotOptimize (source.left.data());
        }
        setRealtime (state, block);
    }
}

BENCHMARK (BM_GlitchStage)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_DecodeShortStage)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TapeStage)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_StagesWithoutFrame)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
