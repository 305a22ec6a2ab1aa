#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SpooletAudioProcessor;

/** The editor's right-click menu: reset and randomise requests, help mode and the credits.

    Building the menu and acting on its result are apart, so the result can be served whether
    the menu ran modally or, as in a plug-in, asynchronously, and tests can serve any result
    without a menu on screen.
*/
namespace EditorMenu
{
    /** The item IDs the menu returns; 0 is a dismissed menu, 7 and 8 are unused. */
    enum ItemId
    {
        dismissed = 0,
        resetAll = 1,
        randomise = 2,
        report = 3,
        suckLess = 4,
        sigils = 5,
        help = 6,
        hackFont = 9,
        juceLink = 10,
        ippLink = 11,
        steinbergLink = 12,
    };

    /** Sets the menu's colours on lookAndFeel and builds the menu on it; the help item reads
        "Close Help" while help is on, "Help" while it is off. */
    juce::PopupMenu build (bool helpVisible, juce::LookAndFeel& lookAndFeel);

    /** Acts on the item id the menu returned: raises a request flag of p, opens a credit link,
        or calls switchHelp; anything else (dismissed, disabled, unknown) changes nothing. */
    void serve (int id, SpooletAudioProcessor& p, const std::function<void()>& switchHelp);
} // namespace EditorMenu
