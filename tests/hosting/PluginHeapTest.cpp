// The built plug-ins must not touch the heap on the audio thread, whatever the format's own
// wrapper does around the processor: each format is loaded as a host loads it and every heap
// call that the plug-in makes on the processing thread during its process calls is counted.
#include <gtest/gtest.h>

#include "HeapCallCounter.h"
#include "HostedPlugin.h"

#include <lv2/core/lv2.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

TEST (HeapCallCounter, SeesTheCallsOfLoadedLibrariesOnly)
{
    // The foreign test plug-in allocates its instance: a library loaded at run time, as the
    // plug-ins are, whose calls must reach the counter.
    void* library = dlopen (FOREIGN_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    ASSERT_NE (entry, nullptr);
    const LV2_Descriptor* descriptor = entry (0);

    HeapCallCounter::take();
    LV2_Handle instance;
    {
        HeapCallCounter::Scope scope;
        instance = descriptor->instantiate (descriptor, 48000.0, "", nullptr);
    }
    EXPECT_EQ (HeapCallCounter::take(), 1);
    descriptor->cleanup (instance);
    dlclose (library);

    // So must the C library's own calls on a caller's behalf (a call that compilers do not
    // turn into a malloc of their own, as they may with strdup).
    char* copy = nullptr;
    {
        HeapCallCounter::Scope scope;
        ASSERT_GT (asprintf (&copy, "tape %d", 7), 0);
    }
    EXPECT_GT (HeapCallCounter::take(), 0);  // how many is the C library's business
    free (copy);

    // Calls off the scope are not counted, nor are the host's own.
    {
        HeapCallCounter::Scope scope;
        delete new int (1);
    }
    EXPECT_EQ (HeapCallCounter::take(), 0);
}

class PluginHeapCalls : public ::testing::TestWithParam<FormatCase> {};

TEST_P (PluginHeapCalls, ProcessCallsMakeNone)
{
    juce::String error;
    auto plugin = loadPlugin (GetParam(), error);
    ASSERT_NE (plugin, nullptr) << error;

    ASSERT_TRUE (prepareStereo (*plugin));

    // Parameters move between blocks as host automation moves them, and a stretch runs with
    // the host's bypass on, so the formats' parameter and bypass paths run too.
    auto* bypass = plugin->getBypassParameter();
    juce::Array<juce::AudioProcessorParameter*> automated;
    for (auto* p : plugin->getParameters())
        if (p != bypass)
            automated.add (p);
    ASSERT_EQ (automated.size(), 18);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    HeapCallCounter::take();

    long calls = 0;
    for (int block = 0; block < 300; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.03f * (float) (block * 512 + i) * (1.0f + (float) ch)));
        automated[block % automated.size()]->setValue (unit (rng));
        if (bypass != nullptr && block % 100 == 60)
            bypass->setValue (1.0f);
        if (bypass != nullptr && block % 100 == 75)
            bypass->setValue (0.0f);
        HeapCallCounter::take();

        {
            HeapCallCounter::Scope scope;
            plugin->processBlock (buffer, midi);
        }
        calls += HeapCallCounter::take();
    }
    plugin->releaseResources();
    EXPECT_EQ (calls, 0) << "heap calls during 300 process calls";
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHeapCalls, ::testing::ValuesIn (builtFormats), FormatCaseName());
