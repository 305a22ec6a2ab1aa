// What a host can hand over that no real signal contains: non-finite samples, values far out
// of range, subnormals, and a play head with a tempo that means nothing. None of it may leave
// a trace in the chain's state.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr double fs = 48000.0;
    constexpr int block = 512;
    constexpr int latency = 5118;
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    /** Every stage audible. The glitch replays the stretch it caught when it was switched on
        and never catches a new one, since a loop that caught the bad stretch would rightly
        go on replaying it. */
    void makeHostileReady (SpooletAudioProcessor& p)
    {
        p.setPlayConfigDetails (2, 2, fs, block);
        p.prepareToPlay (fs, block);
        setAllStagesActive (p);
        setParameter (p.glitchResetProbParam, 0.0f);
    }

    /** Programme material around -12 dBFS with a little noise in it. */
    std::vector<std::vector<float>> programme (long total)
    {
        std::vector<std::vector<float>> x (2, std::vector<float> ((size_t) total));
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> hiss (-0.02f, 0.02f);
        for (int ch = 0; ch < 2; ++ch)
            for (long i = 0; i < total; ++i)
            {
                const auto t = (float) i;
                x[(size_t) ch][(size_t) i] = 0.15f * std::sin (0.0311f * t + (float) ch) + 0.08f * std::sin (0.217f * t) + hiss (rng);
            }
        return x;
    }

    std::vector<std::vector<float>> run (SpooletAudioProcessor& p, std::vector<std::vector<float>> x)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const long total = (long) x[0].size();
        for (long start = 0; start < total; start += block)
        {
            const int n = (int) std::min<long> (block, total - start);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (x[(size_t) ch].data() + start, n, buffer.getWritePointer (ch));
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (buffer.getReadPointer (ch), n, x[(size_t) ch].data() + start);
        }
        return x;
    }

    struct Hostile
    {
        std::string name;
        bool bothChannels;
        long start;
        long length;
        /** The bad value for sample i of the stretch. */
        std::function<float (long)> value;
    };

    std::vector<Hostile> hostileInputs()
    {
        // Half a second in: once off the block grid, once as one whole host block.
        const long offGrid = 24000 + 37;
        const long wholeBlock = 47 * block;
        std::vector<Hostile> table;
        for (const auto& [name, v] : { std::pair { "NaN", notANumber }, std::pair { "+Inf", inf }, std::pair { "-Inf", -inf } })
            for (bool both : { false, true })
            {
                const auto where = std::string (both ? " in both channels" : " in one channel");
                table.push_back ({ std::string (name) + where + ", one sample", both, offGrid, 1, [v = v] (long) { return v; } });
                table.push_back ({ std::string (name) + where + ", a whole block", both, wholeBlock, block, [v = v] (long) { return v; } });
            }
        table.push_back ({ "ten samples at 1e30", true, offGrid, 10, [] (long i) { return i % 2 == 0 ? 1e30f : -1e30f; } });
        table.push_back ({ "a block of subnormals", true, wholeBlock, block,
                           [] (long i) { return (i % 3 == 0 ? -1.0f : 1.0f) * (float) (i + 1) * std::numeric_limits<float>::denorm_min(); } });
        table.push_back ({ "a DC step at +40 dBFS for a tenth of a second", true, offGrid, 4800, [] (long) { return 100.0f; } });
        return table;
    }
}

TEST (HostileInput, BadSamplesLeaveNoTraceOnceTheChainHasForgottenThem)
{
    for (const auto& bad : hostileInputs())
    {
        SCOPED_TRACE (bad.name);
        const long settled = bad.start + bad.length + latency + (long) fs;
        const long total = settled + (long) (0.25 * fs);

        auto clean = programme (total);
        auto hostile = clean;
        for (int ch = 0; ch < (bad.bothChannels ? 2 : 1); ++ch)
            for (long i = 0; i < bad.length; ++i)
            {
                hostile[(size_t) ch][(size_t) (bad.start + i)] = bad.value (i);
                clean[(size_t) ch][(size_t) (bad.start + i)] = 0.0f;
            }

        SpooletAudioProcessor p, reference;
        // The same hiss in both runs, so what remains of the bad stretch is all that differs.
        reference.whiteNoise = p.whiteNoise;
        makeHostileReady (p);
        makeHostileReady (reference);
        const auto out = run (p, hostile);
        const auto expected = run (reference, clean);

        for (int ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE (testing::Message() << "channel " << ch);
            const bool hit = ch == 0 || bad.bothChannels;
            const auto& y = out[(size_t) ch];
            const auto& e = expected[(size_t) ch];
            for (long i = 0; i < total; ++i)
                ASSERT_TRUE (std::isfinite (y[(size_t) i])) << "sample " << i;

            // A channel that got no bad samples is untouched by the other's.
            const long from = hit ? settled : 0;
            double worst = 0.0, level = 0.0;
            for (long i = from; i < total; ++i)
            {
                worst = std::max (worst, (double) std::fabs (y[(size_t) i] - e[(size_t) i]));
                level = std::max (level, (double) std::fabs (e[(size_t) i]));
            }
            EXPECT_GT (level, 0.05) << "the programme must come through";
            EXPECT_LT (worst, 1e-5) << "from sample " << from;
        }
    }
}

TEST (HostileInput, HostTempoThatMeansNothingCountsAsNone)
{
    const float noTempo = DesyncStage::tempoCoefficient (fs, 0.0);
    ASSERT_GT (noTempo, 0.0f);
    ASSERT_LT (noTempo, 1e-3f);

    for (double bpm : { (double) notANumber, (double) inf, -(double) inf, 0.0, -120.0, -1e-300 })
    {
        SCOPED_TRACE (testing::Message() << bpm << " bpm");
        EXPECT_EQ (DesyncStage::tempoCoefficient (fs, bpm), noTempo);

        SpooletAudioProcessor p;
        ScriptedPlayHead head;
        head.playing = true;
        head.bpm = bpm;
        p.setPlayHead (&head);
        makeHostileReady (p);
        setParameter (p.selfCareDirectionParam, 0.0f);
        auto out = run (p, programme (4 * block));
        setParameter (p.selfCareDirectionParam, 1.0f);
        const auto more = run (p, programme (4 * block));
        out[0].insert (out[0].end(), more[0].begin(), more[0].end());
        out[1].insert (out[1].end(), more[1].begin(), more[1].end());
        p.setPlayHead (nullptr);

        for (const auto& channel : out)
            for (float v : channel)
                ASSERT_TRUE (std::isfinite (v));
        for (int ch = 0; ch < 2; ++ch)
            for (int b = 0; b < 3; ++b)
            {
                const auto& ramp = p.desync.getSelfCareShiftRamp (ch, b);
                EXPECT_EQ (ramp.coef, noTempo);
                // Four blocks into a glide from "Nap" to "Die": barely under way.
                const float from = DesyncStage::styleShifts[0][b], to = DesyncStage::styleShifts[1][b];
                EXPECT_NEAR (ramp.current, from, 4.0f * noTempo * std::fabs (to - from) + 1e-3f) << ch << "/" << b;
            }
    }
}

TEST (HostileInput, NaNParameterValuesLandOnTheMinimum)
{
    SpooletAudioProcessor p;
    makeHostileReady (p);
    for (auto* param : p.parameters)
    {
        param->setValue (notANumber);
        EXPECT_EQ (param->getValue(), 0.0f) << param->getName (100);
    }
    // Through the plain-value side as well, which is how LV2 hands values over.
    for (auto* param : p.parameters)
        EXPECT_EQ (param->convertTo0to1 (notANumber), 0.0f) << param->getName (100);

    const auto out = run (p, programme (8 * block));
    for (const auto& channel : out)
        for (float v : channel)
            ASSERT_TRUE (std::isfinite (v));
}
