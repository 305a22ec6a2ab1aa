// The right-click menu as built, what each of its results does, and the toggles' writes as
// the host sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorProbes.h"
#include "EditorTables.h"
#include "PluginProcessor.h"
#include "editor/ChoiceToggles.h"
#include "editor/EditorMenu.h"
#include "editor/LookAndFeel_Grellmoor.h"

namespace
{
    /** One line per entry, submenus indented: "6 Help", "3 Report to authorities (off)", "--". */
    void describe (const juce::PopupMenu& menu, std::vector<std::string>& lines, const std::string& indent = {})
    {
        // Walks the menu in order: a separator becomes "--", any other item its ID and text, with
        // " (off)" when disabled and " (ticked)" when ticked, and a submenu's lines follow its
        // parent's line, two spaces further in.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators are checked first, so their ID and text are never written.
            if (item.isSeparator)
            {
                lines.push_back (indent + "--");
                continue;
            }
            lines.push_back (indent + std::to_string (item.itemID) + " " + item.text.toStdString()
                             + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
            if (item.subMenu != nullptr)
                describe (*item.subMenu, lines, indent + "  ");
        }
    }

    // Gives the lines of one menu from an empty start, ready to compare as a whole.
    std::vector<std::string> describe (const juce::PopupMenu& menu)
    {
        std::vector<std::string> lines;
        describe (menu, lines);
        return lines;
    }

    /** A prepared processor whose blocks the test runs by hand. */
    struct Served : testing::Test
    {
        // Two channels in and out at 48 kHz in 64-sample blocks; prepareToPlay comes before any
        // runBlock.
        Served()
        {
            p.setPlayConfigDetails (2, 2, 48000.0, 64);
            p.prepareToPlay (48000.0, 64);
        }

        void runBlock()
        {
            // A cleared buffer, so each block processes silence; these tests show that running a
            // block is what carries out queued reset and randomise requests.
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
        }

        // The help action only counts calls here, so a test can check whether a result asks to
        // switch help, with no editor open.
        void serve (int id) { EditorMenu::serve (id, p, [this] { ++helpSwitches; }); }

        SpooletAudioProcessor p;
        int helpSwitches = 0;
    };
}

TEST (EditorMenu, ItemsInOrderWithTheirIdsAndStates)
{
    LookAndFeel_Grellmoor lookAndFeel;
    // Lines shared by both help states; only item 6's text changes with helpVisible.
    const std::vector<std::string> common {
        "1 Reset All to Default",
        "2 Fuck Me Up",
        "3 Report to authorities (off)",
        "--",
        "4 Make Plugin Suck Less (off)",
        "5 Neural Net sigils (off)",
        "--",
    };
    const std::vector<std::string> tail {
        "--",
        "0 Software We Use",
        "  9 Font 'Hack' from Source Foundry",
        "  10 JUCE",
        "  11 Intel IPP",
        "  12 VST by Steinberg",
    };

    for (bool helpVisible : { false, true })
    {
        auto expected = common;
        expected.push_back (helpVisible ? "6 Close Help" : "6 Help");
        expected.insert (expected.end(), tail.begin(), tail.end());
        // The whole list is compared, so order, IDs, enabled states and indents all count.
        EXPECT_EQ (describe (EditorMenu::build (helpVisible, lookAndFeel)), expected) << "help " << helpVisible;
    }
}

TEST (EditorMenu, ColoursAreSetOnTheLookAndFeelItIsDrawnWith)
{
    LookAndFeel_Grellmoor lookAndFeel;
    // Red goes on first, so the checks below show that build writes its own colours over it.
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::red);
    EditorMenu::build (false, lookAndFeel);

    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff454545));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff202020));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::textColourId), juce::Colours::ghostwhite);
}

TEST_F (Served, RequestsChosenTwiceAreServedOnce)
{
    // Reset: the noise level moved by hand after the block stays where it was put.
    p.noiseParam->setValueNotifyingHost (0.9f);
    // Chosen twice before any block: the processor holds one pending reset flag, not a count.
    serve (EditorMenu::resetAll);
    serve (EditorMenu::resetAll);
    // Nothing changes yet; the value still matches what was set by hand.
    EXPECT_EQ (p.noiseParam->get(), p.noiseParam->convertFrom0to1 (0.9f)); // waits for a block
    runBlock();
    // The block served the reset, bringing the noise level to its default of -38 dB.
    EXPECT_EQ (p.noiseParam->get(), -38.0f);
    p.noiseParam->setValueNotifyingHost (0.9f);
    // A second block does not reset again: both choices were served by the one block.
    runBlock();
    EXPECT_NE (p.noiseParam->get(), -38.0f);

    // Randomise: one new set of values, then they hold.
    std::vector<float> before;
    for (auto* param : p.getParameters())
        before.push_back (param->getValue());
    // Two randomise choices followed by one block give one new set of values, and the block after
    // keeps it.
    serve (EditorMenu::randomise);
    serve (EditorMenu::randomise);
    runBlock();
    std::vector<float> randomised;
    for (auto* param : p.getParameters())
        randomised.push_back (param->getValue());
    EXPECT_NE (randomised, before);
    runBlock();
    for (size_t i = 0; i < randomised.size(); ++i)
        EXPECT_EQ (p.getParameters()[(int) i]->getValue(), randomised[i]) << "parameter " << i;
    // Neither reset nor randomise calls the help action.
    EXPECT_EQ (helpSwitches, 0);
}

TEST_F (Served, LinksOpenThroughTheSeamAndOtherResultsChangeNothing)
{
    LinkLog links;
    // Each of IDs 9 to 12 opens one link, in the order the assertion below lists.
    for (int id : { 9, 10, 11, 12 })
        serve (id);
    EXPECT_EQ (links.opened, (std::vector<std::string> { HACK_FONT_URL.toString (true).toStdString(), JUCE_URL.toString (true).toStdString(),
                                                           IPP_URL.toString (true).toStdString(), STEIN_URL.toString (true).toStdString() }));
    links.opened.clear();

    std::vector<float> before;
    for (auto* param : p.getParameters())
        before.push_back (param->getValue());

    // Dismissed, the three disabled items, the unused IDs and anything else.
    for (int id : { 0, 3, 4, 5, 7, 8, 13, -1 })
        serve (id);
    // A block after the ignored IDs shows that none of them queued a request.
    runBlock();
    std::vector<float> after;
    for (auto* param : p.getParameters())
        after.push_back (param->getValue());
    EXPECT_EQ (after, before);
    EXPECT_FALSE (p.resetRequested.load());
    EXPECT_FALSE (p.randomiseRequested.load());
    EXPECT_TRUE (links.opened.empty());
    EXPECT_EQ (helpSwitches, 0);

    // Help calls the help action once and opens no link.
    serve (EditorMenu::help);
    EXPECT_EQ (helpSwitches, 1);
    EXPECT_TRUE (links.opened.empty());
}

TEST (ChoiceToggles, EachWritesItsIndexInsideAGesture)
{
    // Each case gives a toggle's ID, the state asked for, the starting index, the host's index for
    // the parameter, the events the host should hear and the index that should result.
    struct Case { const char* id; bool on; int startIndex; int paramIndex; std::vector<std::string> heard; int endIndex; };
    const Case cases[] {
        { "Glitch Maybe Button", true, 0, 13, { "begin 13", "13=1", "end 13" }, 1 },
        { "Glitch Maybe Button", false, 1, 13, { "begin 13", "13=0", "end 13" }, 0 },
        { "Self Care Style", true, 1, 10, { "begin 10", "10=0", "end 10" }, 0 },   // on is "Nap"
        { "Self Care Style", false, 0, 10, { "begin 10", "10=1", "end 10" }, 1 },
        { "Qualty Enable", true, 0, 0, { "begin 0", "0=1", "end 0" }, 1 },         // on is "Off"
        { "Qualty Enable", false, 1, 0, { "begin 0", "0=0", "end 0" }, 0 },
        // Already there: the host still sees the gesture, and nothing else.
        { "Self Care Style", true, 0, 10, { "begin 10", "end 10" }, 0 },
        { "Qualty Enable", false, 0, 0, { "begin 0", "end 0" }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + (c.on ? " on" : " off"));
        SpooletAudioProcessor p;
        const auto* toggle = findChoiceToggle (c.id);
        ASSERT_NE (toggle, nullptr);
        // The toggle names its parameter as a member pointer, so it is looked up on this
        // processor.
        auto& param = *(p.*(toggle->parameter));
        param.setValueNotifyingHost (param.convertTo0to1 ((float) c.startIndex));
        // A toggle is on only at its indexWhenOn; Self Care Style is on at index 0 ("Nap"), so
        // asking for on writes 0.
        EXPECT_EQ (toggle->isOnFor (c.startIndex), c.startIndex == toggle->indexWhenOn);

        HostLog host (p);
        // The write goes between a begin and an end gesture; when the parameter already holds that
        // index, the host hears only the begin and end.
        writeChoiceInGesture (param, toggle->indexFor (c.on));
        EXPECT_EQ (host.events, c.heard);
        EXPECT_EQ (param.getIndex(), c.endIndex);
        EXPECT_EQ (param.getParameterIndex(), c.paramIndex);
        EXPECT_EQ (toggle->isOnFor (param.getIndex()), c.on);
    }
    // The Help button is not a choice toggle, so the lookup finds nothing for it.
    EXPECT_EQ (findChoiceToggle ("Help Button"), nullptr);
}
