#include "PluginProcessor.h"

void SpooletAudioProcessor::update_json_presets (const std::string&) {}

void SpooletAudioProcessor::loadBuiltInPresets() {}
