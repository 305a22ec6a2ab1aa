// Feeds arbitrary text to the preset loader, which must neither write outside its table
// nor change its size, whatever the text.
#include "FuzzProcessor.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzzProcessor();
    p.presets.assign (20, GRIPreset());

    p.update_json_presets (std::string (reinterpret_cast<const char*> (data), size));

    if (p.presets.size() != 20)
        fuzzFailure ("the preset table changed its size");

    return 0;
}
