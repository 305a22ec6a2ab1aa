#pragma once

#include <juce_core/juce_core.h>

/** The layout file last dropped on an editor: its path and the sub-second part of its
    modification time, kept by the processor so that it outlives the editor. */
struct LayoutFileRecord
{
    juce::String path;
    long stamp = 0;
};
