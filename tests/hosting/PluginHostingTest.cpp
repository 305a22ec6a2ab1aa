// Loads each built format of the plug-in through JUCE's hosting classes and checks what a
// host sees: its name, its parameters, the stereo layout and that audio passes.
#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <cmath>
#include <limits>

namespace
{
    const char* const expectedNames[] = {
        "Quality Enable", "Quality", "Distortion", "Short", "Noise", "Desync Rate", "Desync Delta",
        "Desync Low", "Desync Mid", "Desync High", "Self-Care Style", "Self-Care", "Decode",
        "Glitch Enable", "Glitch Length", "Glitch Reset Probability", "Glitch Center", "Glitch Width",
    };

    /** Runs 40 stereo blocks of 512 of a sine through a prepared plug-in: every output sample
        must be finite, and since 40 blocks outlast the 5118-sample latency, the sine must have
        come through. */
    void passSine (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        for (int block = 0; block < 40; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * 512 + i)));
            plugin.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const float v = buffer.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (v)) << "block " << block << " channel " << ch << " sample " << i;
                    energy += (double) v * v;
                }
        }
        plugin.releaseResources();
        EXPECT_GT (energy, 100.0);
    }
}

class PluginHosting : public ::testing::TestWithParam<FormatCase> {};

TEST_P (PluginHosting, LoadsWithItsParametersAndPassesAudio)
{
    juce::String error;
    auto plugin = loadPlugin (GetParam(), error);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_EQ (plugin->getName(), "TORVEK");

    // VST3 and LV2 have no bypass call of their own: JUCE's wrappers add a host bypass
    // parameter after the plug-in's own, which drives the bypassed process call.
    // JUCE's LV2 host lists parameters sorted by their URIs rather than in the plug-in's
    // order, so only the set of names can be compared there.
    const juce::String formatName (GetParam().formatName);
    const bool addsBypass = formatName != "VST";
    juce::StringArray seen, expected (expectedNames, 18);
    for (auto* p : plugin->getParameters())
        seen.add (p->getName (100));
    if (addsBypass)
        expected.add ("Bypass");
    if (formatName == "LV2")
    {
        seen.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (seen.joinIntoString ("|"), expected.joinIntoString ("|"));

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (stereoLayout()));
    ASSERT_TRUE (prepareStereo (*plugin));
    passSine (*plugin);
}

TEST_P (PluginHosting, NaNParameterValuesFromTheHostLeaveTheOutputFinite)
{
    juce::String error;
    auto plugin = loadPlugin (GetParam(), error);
    ASSERT_NE (plugin, nullptr) << error;

    ASSERT_TRUE (prepareStereo (*plugin));

    // Every value the host can set, the host bypass aside, through the format's own path.
    for (auto* p : plugin->getParameters())
        if (p->getName (100) != "Bypass")
            p->setValue (std::numeric_limits<float>::quiet_NaN());

    passSine (*plugin);
}

// The LV2 world of these tests holds a foreign plug-in whose URI sorts before ours, as on a
// machine with other plug-ins installed; ours must still be the one that loads.
TEST (PluginFiles, Lv2SearchListsForeignPluginsBesideOurs)
{
    juce::AudioPluginFormatManager manager;
    manager.addDefaultFormats();
    auto* lv2 = hosted::findFormat (manager, "LV2");
    ASSERT_NE (lv2, nullptr);
    const auto uris = hosted::searchLv2 (*lv2);
    const int ours = uris.indexOf (TORVEK_LV2_URI), foreign = uris.indexOf (FOREIGN_LV2_URI);
    ASSERT_GE (ours, 0) << uris.joinIntoString (" ");
    ASSERT_GE (foreign, 0) << uris.joinIntoString (" ");
    EXPECT_LT (foreign, ours);
}

// Hosts that list VST 2 plug-ins by file show the file's name.
TEST (PluginFiles, Vst2LibraryIsNamedAfterThePlugin)
{
    EXPECT_EQ (juce::File (TORVEK_VST2_BINARY).getFileName(), "TORVEK.so");
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHosting, ::testing::ValuesIn (builtFormats), FormatCaseName());
