// Feeds arbitrary bytes to the host state reader, as a damaged or hostile project would.
// Whatever the bytes, every parameter must end finite and inside its range, and the
// state written afterwards must read back to itself.
#include "FuzzProcessor.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzzProcessor();
    resetToDefaults (p);

    p.setStateInformation (data, (int) size);
    checkParametersInRange (p);

    juce::MemoryBlock written;
    p.getStateInformation (written);
    const auto before = parameterValues (p);
    p.setStateInformation (written.getData(), (int) written.getSize());
    if (parameterValues (p) != before)
        fuzzFailure ("the state written after a read does not read back to itself");

    return 0;
}
