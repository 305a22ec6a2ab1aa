#pragma once

// Loads a built format of the plug-in through JUCE's hosting classes, as a host would.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

struct FormatCase
{
    const char* formatName;
    const char* binary;
};

inline void PrintTo (const FormatCase& c, std::ostream* os) { *os << c.formatName; }

inline const FormatCase builtFormats[] = {
    { "VST3", TORVEK_VST3_BINARY },
    { "LV2", TORVEK_LV2_BINARY },
    { "VST", TORVEK_VST2_BINARY },
};

/** Names a parameterised test after its format. */
struct FormatCaseName
{
    template <typename Info>
    std::string operator() (const Info& info) const { return info.param.formatName; }
};

namespace hosted
{
    inline juce::File ancestor (juce::File f, int levels)
    {
        while (levels-- > 0)
            f = f.getParentDirectory();
        return f;
    }

    /** The URIs an LV2 search lists, across the folder of our bundle and the foreign one. */
    inline juce::StringArray searchLv2 (juce::AudioPluginFormat& format)
    {
        juce::FileSearchPath path (ancestor (juce::File (TORVEK_LV2_BINARY), 2).getFullPathName());
        path.add (juce::File (FOREIGN_LV2_FOLDER));
        return format.searchPathsForPlugins (path, true, false);
    }

    // What each format takes as the plug-in's identifier: the bundle directory for VST3
    // (binary in TORVEK.vst3/Contents/<arch>/), the plug-in URI for LV2, once the folders
    // holding the bundles have been searched, and the library itself for VST 2.
    // An LV2 search lists every plug-in it has seen, the machine's own included, so ours
    // is picked by its URI.
    inline juce::String identifierFor (juce::AudioPluginFormat& format, const FormatCase& c)
    {
        const juce::File binary (c.binary);
        if (format.getName() == "VST3")
            return ancestor (binary, 3).getFullPathName();
        if (format.getName() == "LV2")
            return searchLv2 (format).contains (TORVEK_LV2_URI) ? juce::String (TORVEK_LV2_URI) : juce::String();
        return binary.getFullPathName();
    }

    inline juce::AudioPluginFormat* findFormat (juce::AudioPluginFormatManager& manager, const juce::String& name)
    {
        for (auto* f : manager.getFormats())
            if (f->getName() == name)
                return f;
        return nullptr;
    }
}

/** The plug-in built in c's format, loaded at 48 kHz for blocks of up to 512; null with error set on failure. */
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const FormatCase& c, juce::String& error)
{
    juce::AudioPluginFormatManager manager;
    manager.addDefaultFormats();

    auto* format = hosted::findFormat (manager, c.formatName);
    if (format == nullptr)
    {
        error = juce::String ("format not available: ") + c.formatName;
        return nullptr;
    }

    const auto identifier = hosted::identifierFor (*format, c);
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.isEmpty())
    {
        error = "no plug-in found for " + identifier;
        return nullptr;
    }
    return format->createInstanceFromDescription (*found[0], 48000.0, 512, error);
}

/** One stereo input bus and one stereo output bus, as a host offers them. */
inline juce::AudioProcessor::BusesLayout stereoLayout()
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    return stereo;
}

/** Gives a loaded plug-in the stereo layout and prepares it for blockSize at sampleRate; false
    when the plug-in refuses the layout. */
inline bool prepareStereo (juce::AudioPluginInstance& plugin, double sampleRate = 48000.0, int blockSize = 512)
{
    if (! plugin.setBusesLayout (stereoLayout()))
        return false;
    plugin.prepareToPlay (sampleRate, blockSize);
    return true;
}
