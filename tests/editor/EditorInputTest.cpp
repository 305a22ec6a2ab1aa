// The editor's own input: the right-click menu and what each of its items does, the Help and
// Buy buttons, the toggles' writes as the host hears them, and help mode driven by the tick.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EditorProbes.h"
#include "EditorTables.h"
#include "PluginEditor.h"
#include "ProcessorHarness.h"
#include "RepaintLog.h"
#include "editor/EditorMenu.h"

namespace
{
    using Editor = WithRepaintLog<SpooletAudioProcessorEditor>;

    struct Input : testing::Test
    {
        Input()
        {
            editor->stopTimer();
            log = &editor->show();
        }

        ~Input() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModifierKeys::currentModifiers = {};
        }

        /** A press and release of a mouse button at p, through the window as a windowing
            system delivers it, so it reaches whatever the framework finds under p. */
        void click (juce::Point<int> at, juce::ModifierKeys::Flags button)
        {
            send (at, juce::ModifierKeys (button));
            send (at, {});
        }

        void send (juce::Point<int> at, juce::ModifierKeys mods)
        {
            log->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, now += 200);
        }

        /** The items of the menu a right click on the bare window opens. */
        juce::String menuItemsOfARightClick()
        {
            const auto before = desktopWindows();
            click (bareSpot(), juce::ModifierKeys::rightButtonModifier);
            return menuItemsOfWindowsNotIn (before).joinIntoString ("|");
        }

        /** A point where the bare window takes the click. */
        juce::Point<int> bareSpot() const
        {
            for (int y = 5; y < editor->getHeight(); y += 7)
                for (int x = 5; x < editor->getWidth(); x += 7)
                    if (editor->getComponentAt (x, y) == editor.get())
                        return { x, y };
            ADD_FAILURE() << "no bare spot";
            return {};
        }

        /** The top-level windows on the desktop now. */
        static juce::Array<juce::Component*> desktopWindows()
        {
            juce::Array<juce::Component*> windows;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                windows.add (desktop.getComponent (i));
            return windows;
        }

        /** The item texts of the windows that were not among before, as a screen reader finds
            them. Visibility is not asked: with no window manager to give the test focus, a menu
            may hide itself as soon as it finds its process in the background. */
        static juce::StringArray menuItemsOfWindowsNotIn (const juce::Array<juce::Component*>& before)
        {
            juce::StringArray texts;
            std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
                if (auto* handler = c.getAccessibilityHandler())
                    if (handler->getRole() == juce::AccessibilityRole::menuItem)
                        texts.add (handler->getTitle());
                for (auto* child : c.getChildren())
                    visit (*child);
            };
            for (auto* window : desktopWindows())
                if (! before.contains (window))
                    visit (*window);
            return texts;
        }

        /** Clicks toggle b as the framework does: the toggle flips, then its listeners hear of it. */
        static void press (juce::Button& b)
        {
            ASSERT_TRUE (b.getClickingTogglesState());
            b.setToggleState (! b.getToggleState(), juce::sendNotificationSync);
        }

        SpooletAudioProcessor p;
        std::unique_ptr<Editor> editor = std::make_unique<Editor> (p);
        RepaintLog* log = nullptr;
        juce::int64 now = juce::Time::currentTimeMillis();
        LinkLog links;
    };
}

TEST_F (Input, ARightClickOnTheBareWindowOpensTheMenu)
{
    click (bareSpot(), juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    // A control takes its own right click: the Help button answers any button, as buttons do.
    const auto help = editor->helpButton.getBounds().getCentre();
    ASSERT_EQ (editor->getComponentAt (help), &editor->helpButton);
    click (help, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (p.helpVisible);

    // The enabled items, as a screen reader finds them; help is on, so it offers to close it.
    EXPECT_EQ (menuItemsOfARightClick(), "Reset All to Default|Fuck Me Up|Close Help|Software We Use");
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (editor->lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff454545));

    editor->menuItemChosen (EditorMenu::help);
    EXPECT_EQ (menuItemsOfARightClick(), "Reset All to Default|Fuck Me Up|Help|Software We Use");
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (Input, MenuItemsReachTheProcessorAndHelpMode)
{
    editor->menuItemChosen (1);
    editor->menuItemChosen (1);
    editor->menuItemChosen (2);
    EXPECT_TRUE (p.resetRequested.exchange (false));
    EXPECT_TRUE (p.randomiseRequested.exchange (false));

    // "Help": on at once, button, flag and panel together, and the whole window repainted.
    log->areas.clear();
    editor->menuItemChosen (6);
    EXPECT_TRUE (editor->helpButton.getToggleState());
    EXPECT_TRUE (p.helpVisible);
    EXPECT_TRUE (editor->helpPanel->isVisible());
    EXPECT_EQ (log->wholeWindow(), 1);

    // "Close Help": all three off again.
    editor->menuItemChosen (6);
    EXPECT_FALSE (editor->helpButton.getToggleState());
    EXPECT_FALSE (p.helpVisible);
    EXPECT_FALSE (editor->helpPanel->isVisible());

    for (int id : { 0, 3, 4, 5 })
        editor->menuItemChosen (id);
    EXPECT_FALSE (p.resetRequested.load());
    EXPECT_FALSE (p.randomiseRequested.load());
    EXPECT_FALSE (p.helpVisible);
    EXPECT_TRUE (links.opened.empty());

    editor->menuItemChosen (10);
    EXPECT_EQ (links.opened, std::vector<std::string> { JUCE_URL.toString (true).toStdString() });
}

TEST_F (Input, HelpAndBuyButtons)
{
    press (editor->helpButton);
    EXPECT_TRUE (p.helpVisible);
    EXPECT_TRUE (editor->helpPanel->isVisible());
    press (editor->helpButton);
    EXPECT_FALSE (p.helpVisible);
    EXPECT_FALSE (editor->helpPanel->isVisible());

    HostLog host (p);
    editor->buttonClicked (&editor->buyButton);
    EXPECT_EQ (links.opened, std::vector<std::string> { MERCH_URL.toString (true).toStdString() });
    EXPECT_TRUE (host.events.empty());
    EXPECT_FALSE (p.helpVisible);
}

TEST_F (Input, TogglesWriteTheirParameterInsideAGesture)
{
    ASSERT_TRUE (editor->selfCareStyleButton.getToggleState()); // "Nap"
    HostLog host (p);

    press (editor->selfCareStyleButton); // off: "Die"
    press (editor->selfCareStyleButton); // on: "Nap"
    press (editor->qualtyEnableButton);  // on: "Off"
    press (editor->qualtyEnableButton);  // off: "On"
    press (editor->glitchMaybeButton);   // on: "Maybe"
    EXPECT_EQ (host.events, (std::vector<std::string> {
                                "begin 10", "10=1", "end 10",
                                "begin 10", "10=0", "end 10",
                                "begin 0", "0=1", "end 0",
                                "begin 0", "0=0", "end 0",
                                "begin 13", "13=1", "end 13" }));

    // The host moved the parameter since the last tick, to where the click goes: the host
    // still hears the gesture, and nothing else.
    setParameter (p.selfCareDirectionParam, 1.0f);
    host.events.clear();
    press (editor->selfCareStyleButton);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin 10", "end 10" }));

    // The glitch controls appear on the next tick.
    EXPECT_FALSE (editor->glitchLengthSlider->isVisible());
    editor->timerCallback();
    EXPECT_TRUE (editor->glitchLengthSlider->isVisible());
}

TEST_F (Input, HelpModeFollowsThePointerOnEachTick)
{
    editor->menuItemChosen (6);
    const auto noiseArea = editor->layout.layoutHoverAreas.at ("Noise Knob");
    juce::Desktop::setMousePosition (editor->localPointToGlobal (noiseArea.getCentre()));
    if (editor->getLocalPoint (nullptr, juce::Desktop::getMousePosition()) != noiseArea.getCentre())
        GTEST_SKIP() << "the display does not move the pointer";

    editor->timerCallback();
    EXPECT_EQ (editor->hoveredReadout, 4);
    EXPECT_TRUE (editor->toolTips[4]->isVisible());
    EXPECT_EQ (editor->toolTips[4]->text, "-38.0 dB");
    EXPECT_EQ (editor->helpPanel->topic, 4);

    juce::Desktop::setMousePosition (editor->localPointToGlobal (juce::Point<int> (2, 2)));
    editor->timerCallback();
    EXPECT_EQ (editor->hoveredReadout, -1);
    EXPECT_FALSE (editor->toolTips[4]->isVisible());
    EXPECT_EQ (editor->helpPanel->topic, DEFAULT_HELP_PAGE);
}
