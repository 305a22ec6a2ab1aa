#pragma once

// Loads a built plug-in through JUCE's hosting classes, as a host would.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A plug-in format, by JUCE's name for it, and the binary the build made for it. */
struct FormatCase
{
    const char* formatName;
    const char* binary;
};

inline juce::File ancestor (juce::File f, int levels)
{
    while (levels-- > 0)
        f = f.getParentDirectory();
    return f;
}

// What each format takes as the plug-in's identifier: the bundle directory for VST3
// (binary in TORVEK.vst3/Contents/<arch>/), the plug-in URI for LV2, once the folder
// holding the bundle has been searched, and the library itself for VST 2.
inline juce::String identifierFor (juce::AudioPluginFormat& format, const FormatCase& c)
{
    const juce::File binary (c.binary);
    if (format.getName() == "VST3")
        return ancestor (binary, 3).getFullPathName();
    if (format.getName() == "LV2")
    {
        // The search lists every LV2 plug-in installed on the machine as well, so ours is
        // picked by its URI.
        const juce::String ours ("https://grellmoor.example.com/plugins/torvek");
        const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (ancestor (binary, 2).getFullPathName()), true, false);
        return uris.contains (ours) ? ours : juce::String();
    }
    return binary.getFullPathName();
}

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const FormatCase& c, juce::String& error)
{
    juce::AudioPluginFormatManager manager;
    manager.addDefaultFormats();

    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : manager.getFormats())
        if (f->getName() == c.formatName)
            format = f;
    if (format == nullptr)
    {
        error = juce::String ("format not available: ") + c.formatName;
        return nullptr;
    }

    const auto identifier = identifierFor (*format, c);
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.isEmpty())
    {
        error = "no plug-in found for " + identifier;
        return nullptr;
    }
    return format->createInstanceFromDescription (*found[0], 48000.0, 512, error);
}
