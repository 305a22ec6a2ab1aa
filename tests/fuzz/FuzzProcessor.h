#pragma once

// Shared by the fuzz targets: one processor for the whole run (constructing one per input
// would spend the time budget on the constructor), put back to its defaults before each
// input so that every input is judged on its own.

#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libFuzzer's entry points, which each target defines.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** Ends the run the way a sanitizer would, so libFuzzer keeps the input. */
[[noreturn]] inline void fuzzFailure (const char* what)
{
    std::fprintf (stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline SpooletAudioProcessor& fuzzProcessor()
{
    // Never destroyed: the framework's globals may be gone when static destructors run.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new SpooletAudioProcessor();
    juce::ignoreUnused (initialiser);
    return *processor;
}

inline void resetToDefaults (SpooletAudioProcessor& p)
{
    for (auto* param : p.parameters)
        param->setValue (param->getDefaultValue());
}

inline std::vector<float> parameterValues (SpooletAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.parameters)
        values.push_back (param->getValue());
    return values;
}

inline void checkParametersInRange (SpooletAudioProcessor& p)
{
    for (size_t i = 0; i < p.parameters.size(); ++i)
    {
        // The stored values themselves: the normalised view would clamp them.
        auto* param = p.parameters[i];
        const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param);
        const float value = choice != nullptr ? (float) choice->getIndex()
                                              : static_cast<juce::AudioParameterFloat*> (param)->get();
        const auto& row = PARAMETER_SPECS[i];
        if (! std::isfinite (value) || value < row.minimum || value > row.maximum)
        {
            std::fprintf (stderr, "%s = %g\n", row.identifier, (double) value);
            fuzzFailure ("a parameter left its range");
        }
    }
}
