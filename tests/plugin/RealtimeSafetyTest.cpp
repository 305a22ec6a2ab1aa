// The audio thread must never touch the heap and must stay finite and bounded whatever the
// host throws at it. The allocation guard replaces the global allocation functions for
// this test binary and counts only while a process call is running on the guarded thread.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

namespace
{
    // thread_local, so only the thread inside an AllocationGuard counts; allocations made on other
    // threads never add to the total.
    thread_local bool guardActive = false;
    // Counts allocations and frees together; the probe expects four and resets the total to zero.
    std::atomic<long> guardedAllocations { 0 };

    // A zero-byte request becomes one byte so a non-null pointer comes back, and a failed malloc
    // throws bad_alloc as throwing new must.
    void* countedAllocate (std::size_t size)
    {
        if (guardActive)
            guardedAllocations.fetch_add (1);
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    // Frees count as well, so a block that only releases memory also fails the test; deleting null
    // frees nothing and is not counted.
    void countedFree (void* p) noexcept
    {
        if (p != nullptr && guardActive)
            guardedAllocations.fetch_add (1);
        std::free (p);
    }

    struct AllocationGuard
    {
        AllocationGuard() { guardActive = true; }
        ~AllocationGuard() { guardActive = false; }
    };
}

// Every new and delete in this binary now goes through the counters.
void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
// The nothrow forms turn bad_alloc into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { countedFree (p); }
void operator delete[] (void* p) noexcept { countedFree (p); }
#if __cpp_sized_deallocation  // only compilers that call the sized forms declare them
void operator delete (void* p, std::size_t) noexcept { countedFree (p); }
void operator delete[] (void* p, std::size_t) noexcept { countedFree (p); }
#endif

TEST (RealtimeSafety, ProcessingNeverAllocates)
{
    // The guard itself must see what it is there to catch.
    {
        AllocationGuard guard;
        // One allocation for the vector object and one for its 16 floats, freed again by the
        // delete, makes four counts.
        auto* probe = new std::vector<float> (16);
        delete probe;
    }
    ASSERT_EQ (guardedAllocations.exchange (0), 4);

    SpooletAudioProcessor p;
    ScriptedPlayHead head;
    head.bpm = 97.0;
    p.setPlayHead (&head);
    p.setPlayConfigDetails (2, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    setAllStagesActive (p);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    // 375 blocks, four seconds at 48 kHz.
    const int blocks = 4 * 48000 / 512;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.01f * (float) (b * 512 + i) * (1.0f + (float) ch)));

        // Parameters move every block, as host automation would move them.
        const auto& params = p.getParameters();
        // b % 18 walks through all eighteen parameters in turn.
        params[b % 18]->setValueNotifyingHost (unit (rng));
        if (b % 50 == 0) p.resetRequested = true;
        if (b % 37 == 0) p.randomiseRequested = true;
        if (b % 60 == 0) head.playing = ! head.playing;
        // Glitch is enabled on multiples of 90 and disabled on the other multiples of 45.
        if (b % 45 == 0) p.glitchEnableParam->setValueNotifyingHost (b % 90 == 0 ? 1.0f : 0.0f);

        {
            // Only the process call is guarded; filling the buffer and writing parameters above
            // may allocate without counting.
            AllocationGuard guard;
            // Eight blocks in every seventy go through the bypassed path, so it is held to the
            // same rule.
            if (b % 70 < 8)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
        }
    }
    // head is destroyed before p, so the play head is detached first.
    p.setPlayHead (nullptr);
    EXPECT_EQ (guardedAllocations.load(), 0);
}

TEST (RealtimeSafety, RandomBlocksRatesAndLayoutsStayFiniteAndBounded)
{
    std::mt19937 rng (2024);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (double fs : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, " << channels << " channel(s)");
            SpooletAudioProcessor p;
            ASSERT_TRUE (useChannels (p, channels));

            // Blocks below run up to 8192 samples whatever size was prepared, so calls larger than
            // the prepared size are exercised.
            const int prepared = std::array<int, 3> { 64, 512, 8192 } [(size_t) (rng() % 3)];
            p.prepareToPlay (fs, prepared);
            // The latency is 5118 samples at every rate, before and after processing.
            ASSERT_EQ (p.getLatencySamples(), 5118);
            for (auto* param : p.getParameters())
                param->setValueNotifyingHost (unit (rng));

            juce::AudioBuffer<float> buffer (channels, 8192);
            juce::MidiBuffer midi;
            long done = 0;
            long phase = 0;
            while (done < (long) fs)
            {
                const int n = 1 + (int) (rng() % 8192);
                buffer.setSize (channels, n, false, false, true);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (ch, i, 0.9f * std::sin (2.0f * 3.14159265f * 220.0f * (float) (phase + i) / (float) fs));
                phase += n;
                if (rng() % 4 == 0)
                    p.getParameters()[(int) (rng() % 18)]->setValueNotifyingHost (unit (rng));
                p.processBlock (buffer, midi);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const float v = buffer.getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (v)) << "sample " << done + i;
                        ASSERT_LT (std::fabs (v), 16.0f) << "sample " << done + i;
                    }
                done += n;
            }
            EXPECT_EQ (p.getLatencySamples(), 5118);
        }
    }
}
