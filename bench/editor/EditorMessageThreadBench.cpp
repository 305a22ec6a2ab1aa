// What an open editor costs the host's message thread: CPU time per second of wall time with
// the editor idle in a real window, and with one knob automated continuously from another
// thread as a host does. Needs a display (run it under xvfb-run -a: software rendering).
#include <benchmark/benchmark.h>

#include "HostWindow.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    /** Times the calling thread went to sleep and was woken again. */
    long threadWakeUps()
    {
        rusage u {};
        getrusage (RUSAGE_THREAD, &u);
        return u.ru_nvcsw;
    }

    double processCpuSeconds()
    {
        rusage u {};
        getrusage (RUSAGE_SELF, &u);
        const auto seconds = [] (const timeval& v) { return (double) v.tv_sec + 1.0e-6 * (double) v.tv_usec; };
        return seconds (u.ru_utime) + seconds (u.ru_stime);
    }

    /** Moves one parameter along a slow sine at a host's block rate (512 samples at 48 kHz). */
    class KnobAutomation
    {
    public:
        explicit KnobAutomation (juce::RangedAudioParameter* p)
            : parameter (p), thread ([this] { run(); }) {}

        ~KnobAutomation()
        {
            running = false;
            thread.join();
        }

    private:
        void run()
        {
            const auto blockTime = std::chrono::microseconds (10667);
            auto next = std::chrono::steady_clock::now();
            for (int block = 0; running; ++block)
            {
                const double phase = 2.0 * juce::MathConstants<double>::pi * 0.25 * block * 512.0 / 48000.0;
                parameter->setValueNotifyingHost ((float) (0.5 + 0.45 * std::sin (phase)));
                next += blockTime;
                std::this_thread::sleep_until (next);
            }
        }

        juce::RangedAudioParameter* parameter;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    /** The editor open in a window; each iteration lets the message loop run for one second.
        `automatedParameter` names the parameter automated, or is null; `stillDisplays` stops
        the two displays that animate on their own, to show what the rest costs. */
    void messageThreadLoad (benchmark::State& state, const char* automatedParameter, bool stillDisplays = false)
    {
        SpooletAudioProcessor processor;
        HostWindow window;
        window.show (processor.createEditorIfNeeded());
        pumpMessages (500); // first paints and image decoding are not the steady state
        if (stillDisplays)
            for (auto* id : { "Sanity Screen", "Sanity Text" })
                if (auto* animation = dynamic_cast<juce::Timer*> (window.editor()->findChildWithID (id)))
                    animation->stopTimer();

        std::unique_ptr<KnobAutomation> automation;
        for (auto* p : processor.parameters)
            if (automatedParameter != nullptr && p->getName (100) == automatedParameter)
                automation = std::make_unique<KnobAutomation> (p);
        if (automatedParameter != nullptr && automation == nullptr)
            state.SkipWithError ("no such parameter");
        pumpMessages (200);

        // Other processes on the machine inflate CPU time through shared caches and cores, never
        // deflate it: the quietest second is the closest to the editor's own cost.
        std::vector<double> message, process;
        long wakeUps = 0;
        double wall = 0.0;
        for (auto _ : state)
        {
            const auto w0 = juce::Time::getMillisecondCounterHiRes();
            const auto m0 = threadCpuSeconds();
            const auto p0 = processCpuSeconds();
            const auto s0 = threadWakeUps();
            pumpMessages (1000);
            wakeUps += threadWakeUps() - s0;
            const auto seconds = 1.0e-3 * (juce::Time::getMillisecondCounterHiRes() - w0);
            message.push_back (100.0 * (threadCpuSeconds() - m0) / seconds);
            process.push_back (100.0 * (processCpuSeconds() - p0) / seconds);
            wall += seconds;
            state.SetIterationTime (seconds);
        }
        automation.reset();

        std::sort (message.begin(), message.end());
        std::sort (process.begin(), process.end());
        state.counters["message_thread_%"] = message.front();
        state.counters["message_thread_median_%"] = message[message.size() / 2];
        state.counters["process_%"] = process.front();
        // Scheduler-independent: how often per second the message thread had to wake up.
        state.counters["wake_ups_per_s"] = (double) wakeUps / wall;
    }
}

// The knobs whose moves reach more than their own slider: the rate feeds the desync scene,
// the quality its readout; the noise knob redraws only itself. "displays still" stops the
// Self-Care screen and inner voice, which animate at 60 Hz by design, to show their share.
BENCHMARK_CAPTURE (messageThreadLoad, idle, nullptr)->Iterations (9)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (messageThreadLoad, idle_displays_still, nullptr, true)->Iterations (9)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (messageThreadLoad, rate_knob_automated, "Desync Rate")->Iterations (9)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (messageThreadLoad, quality_knob_automated, "Quality")->Iterations (9)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (messageThreadLoad, noise_knob_automated, "Noise")->Iterations (9)->UseManualTime()->Unit (benchmark::kMillisecond);
int main (int argc, char** argv)
{
    keepWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
