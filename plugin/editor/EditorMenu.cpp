/*
 * Builds the editor's pop-up menu from constant tables and serves the id that menu returns. build
 * sets the menu colours on the given look-and-feel, fills a credits submenu, then walks the main
 * rows in order, turning id 0 into separators. serve maps a chosen id back to a processor request
 * flag, the help switch or a credit link. The credits table feeds both, so each credit's id and
 * its link stay paired.
 */
#include "EditorMenu.h"

#include "EditorTables.h"
#include "PluginProcessor.h"
#include "WebLinks.h"

namespace
{
// One row of the main menu; rows with enabled false are shown greyed out, and serve has no branch
// for their ids.
struct MenuItem
{
    int id;            ///< 0 for a separator
    const char* text;
    bool enabled;
};

// Table order is menu order; the help row's null text is replaced in build, so that row must keep
// the id help.
const MenuItem mainItems[] {
    { EditorMenu::resetAll, "Reset All to Default", true },
    { EditorMenu::randomise, "Fuck Me Up", true },
    { EditorMenu::report, "Report to authorities", false },
    { 0, nullptr, false },
    { EditorMenu::suckLess, "Make Plugin Suck Less", false },
    { EditorMenu::sigils, "Neural Net sigils", false },
    { 0, nullptr, false },
    { EditorMenu::help, nullptr, true }, // its text follows help mode
    { 0, nullptr, false },
};

// A credit row: its id both adds the submenu item and, in serve, picks which url to open.
struct Credit
{
    int id;
    const char* text;
    const juce::URL& url;
};

const Credit credits[] {
    { EditorMenu::hackFont, "Font 'Hack' from Source Foundry", HACK_FONT_URL },
    { EditorMenu::juceLink, "JUCE", JUCE_URL },
    { EditorMenu::ippLink, "Intel IPP", IPP_URL },
    { EditorMenu::steinbergLink, "VST by Steinberg", STEIN_URL },
};

struct MenuColour
{
    int colourId;
    juce::Colour colour;
};

// Set on the look-and-feel passed to build, so they apply to any pop-up menu drawn with it, not
// only this one.
const MenuColour menuColours[] {
    { juce::PopupMenu::backgroundColourId, juce::Colour (0xff454545) },
    { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff202020) },
    { juce::PopupMenu::textColourId, juce::Colours::ghostwhite },
};
} // namespace

juce::PopupMenu EditorMenu::build (bool helpVisible, juce::LookAndFeel& lookAndFeel)
{
    for (const auto& c : menuColours)
        lookAndFeel.setColour (c.colourId, c.colour);

    juce::PopupMenu software;
    for (const auto& c : credits)
        software.addItem (c.id, c.text, true, false);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    for (const auto& item : mainItems)
    {
        // Example: this table yields items 1 to 3, a separator, 4 and 5, a separator, the help
        // item and a final separator, with the credits submenu appended after the loop.
        if (item.id == 0)
            menu.addSeparator();
        else
            menu.addItem (item.id, item.id == help ? (helpVisible ? "Close Help" : "Help") : item.text, item.enabled, false);
    }
    menu.addSubMenu ("Software We Use", software);
    return menu;
}

void EditorMenu::serve (int id, SpooletAudioProcessor& p, const std::function<void()>& switchHelp)
{
    // Exchanges, so that a request the audio thread is taking at this moment is neither
    // lost nor served twice.
    if (id == resetAll)
        p.resetRequested.exchange (true);
    else if (id == randomise)
        p.randomiseRequested.exchange (true);
    else if (id == help && switchHelp)
        switchHelp();

    // Runs after the chain above; only the credit ids 9 to 12 match here, so 0 and the disabled
    // ids do nothing.
    for (const auto& c : credits)
        if (id == c.id)
            WebLinks::open (c.url);
}
