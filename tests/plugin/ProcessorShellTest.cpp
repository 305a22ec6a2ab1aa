/*
 * Pins the processor's outward shape as a host sees it: the eighteen parameters in order with
 * their IDs, names, ranges, defaults and grid step, how normalised writes land on that grid, the
 * single fixed program, the MIDI and tail answers, the starting flags, and which bus layouts are
 * accepted. hostOrder is read row by row against getParameters, so both its order and its contents
 * are part of what is checked.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // id is the host-facing parameter ID and name the displayed name; they often differ, as with
    // "Tape Quality" shown as "Quality". defaultValue is checked only for float rows.
    struct ParameterRow
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue;
        bool isChoice;
    };

    // Row i is compared with getParameters()[i], so reordering either side fails the test.
    const ParameterRow hostOrder[] = {
        { "Quality Enable", "Quality Enable", 0, 1, 0, true },
        { "Tape Quality", "Quality", 0, 100, 75, false },
        { "Tape Distortion", "Distortion", 0, 12, 4.53f, false },
        { "SHORT", "Short", 0, 100, 1, false },
        { "Noise", "Noise", -90, -6, -38, false },
        { "Motor", "Desync Rate", 0.05f, 4.8541f, 0.2f, false },
        { "DLTA", "Desync Delta", 0, 48.88f, 15.26f, false },
        { "desync phase low", "Desync Low", 0, 180, 0, false },
        { "desync phase mid", "Desync Mid", 0, 180, 0, false },
        { "desync phase high", "Desync High", 0, 180, 0, false },
        { "Self-Care Style", "Self-Care Style", 0, 1, 0, true },
        { "Self Care", "Self-Care", 0, 100, 100, false },
        { "Decode", "Decode", 0, 100, 0, false },
        { "Glitch Enable", "Glitch Enable", 0, 1, 0, true },
        { "Glitch Length", "Glitch Length", 10, 300, 185, false },
        { "Glitch Reset Prob", "Glitch Reset Probability", 0, 100, 10, false },
        { "Glitch Center", "Glitch Center", 50, 10000, 1200, false },
        { "Glitch Width", "Glitch Width", 5, 20000, 3000, false },
    };
}

TEST (ProcessorShell, ParametersInHostOrderWithRangesAndDefaults)
{
    SpooletAudioProcessor p;
    const auto& params = p.getParameters();
    // Must match the number of rows in hostOrder, since the loop below indexes both by i.
    ASSERT_EQ (params.size(), 18);

    for (int i = 0; i < 18; ++i)
    {
        const auto& row = hostOrder[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (row.name);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), "");
        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, row.minimum);
        EXPECT_EQ (range.end, row.maximum);
        // Choice parameters span 0 to 1 with two choices and start at index 0.
        if (row.isChoice)
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->getIndex(), 0);
            EXPECT_EQ (choice->choices.size(), 2);
        }
        else
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (f, nullptr);
            EXPECT_EQ (f->get(), row.defaultValue);
            // Float parameters step by 0.01, the grid the snapping test below depends on.
            EXPECT_EQ (range.interval, 0.01f);
        }
    }

    // Choice 0 of each switch reads "On", "Nap" and "No"; choice 1 reads "Off", "Die" and "Maybe".
    EXPECT_EQ (p.tapeFilterBypassParam->getCurrentChoiceName(), "On");
    EXPECT_EQ (p.selfCareDirectionParam->getCurrentChoiceName(), "Nap");
    EXPECT_EQ (p.glitchEnableParam->getCurrentChoiceName(), "No");
    EXPECT_EQ (p.glitchEnableParam->choices[1], "Maybe");
    EXPECT_EQ (p.tapeFilterBypassParam->choices[1], "Off");
    EXPECT_EQ (p.selfCareDirectionParam->choices[1], "Die");
}

// Snapping counts whole steps of 0.01 from the range minimum. For Desync Rate, 0.05 to 4.8541, a
// write of 1 gives (4.8541 - 0.05) / 0.01 = 480.41 steps, rounded to 480, so 0.05 + 4.80 = 4.85. A
// write of 2 is clamped to 1 first, giving Glitch Width's top of 20000.
TEST (ProcessorShell, NormalisedWritesSnapToTheGridFromTheMinimum)
{
    SpooletAudioProcessor p;
    struct Case { juce::AudioParameterFloat* param; float normalised; float expected; };
    const Case cases[] = {
        { p.wowSpeedParam, 1.0f, 4.85f },     // the top of the range lies off the grid
        { p.noiseParam, 0.5f, -48.0f },
        { p.wowSpeedParam, 0.0f, 0.05f },
        { p.tapeDistParam, 1.0f, 12.0f },
        { p.glitchWidthParam, 2.0f, 20000.0f }, // clamped before snapping
    };
    for (const auto& c : cases)
    {
        c.param->setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (c.param->get(), c.expected, 1e-4f) << c.param->getName (100);
    }
}

// The one program has an empty name; switching to 5 or renaming changes nothing.
TEST (ProcessorShell, OneUnnamedProgramNoMidiNoTail)
{
    SpooletAudioProcessor p;
    EXPECT_EQ (p.getName(), "TORVEK");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    p.setCurrentProgram (5);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.changeProgramName (0, "renamed");
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());

    EXPECT_FALSE (p.helpVisible);
    EXPECT_FALSE (p.resetRequested.load());
    EXPECT_FALSE (p.randomiseRequested.load());
    EXPECT_EQ (p.layoutFile, nullptr);
    EXPECT_EQ (p.presets.size(), 20u);
}

// In these cases only matching mono or stereo layouts are accepted; mixed widths, 5.1 and a
// missing bus on either side are refused.
TEST (ProcessorShell, BusLayoutRule)
{
    SpooletAudioProcessor p;
    using Set = juce::AudioChannelSet;
    // An empty list leaves that side of the layout with no bus at all.
    auto layout = [] (std::initializer_list<Set> ins, std::initializer_list<Set> outs)
    {
        juce::AudioProcessor::BusesLayout l;
        for (auto s : ins) l.inputBuses.add (s);
        for (auto s : outs) l.outputBuses.add (s);
        return l;
    };

    struct Case { const char* what; juce::AudioProcessor::BusesLayout layout; bool accepted; };
    const Case cases[] = {
        { "stereo", layout ({ Set::stereo() }, { Set::stereo() }), true },
        { "mono", layout ({ Set::mono() }, { Set::mono() }), true },
        { "mono in, stereo out", layout ({ Set::mono() }, { Set::stereo() }), false },
        { "stereo in, mono out", layout ({ Set::stereo() }, { Set::mono() }), false },
        { "5.1", layout ({ Set::create5point1() }, { Set::create5point1() }), false },
        { "no input bus", layout ({}, { Set::stereo() }), false },
        { "no output bus", layout ({ Set::stereo() }, {}), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (c.layout), c.accepted) << c.what;
}
