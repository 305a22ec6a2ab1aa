#pragma once

#include <string>
#include <unordered_map>

/** One factory preset: a name and parameter values keyed by display name. */
struct GRIPreset
{
    std::string name = "EMPTY";
    std::unordered_map<std::string, float> params;
};
