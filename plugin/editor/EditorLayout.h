#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <unordered_map>

/** Where the editor's children go, read from a layout description (JSON): each child's
    rectangle, hit box and hover area by component ID, the rectangles of some children's own
    children, the window constants and the help texts.

    The editor places nothing by coordinates of its own; it asks this class. Loading never
    lets an exception out: a description that cannot be read is replaced by the built-in one
    and remembered as an error text to draw. The trade-off is plain string-keyed maps: a
    placement pass hashes one ID per child, which costs nothing at the rate layouts change and
    keeps every ID that no child carries harmless.
*/
class EditorLayout
{
public:
    using RectMap = std::unordered_map<std::string, juce::Rectangle<int>>;
    /** Help texts by readout index, the default page last (as the help panel keeps them). */
    using HelpTexts = std::unordered_map<int, std::string>;

    /** Where one child goes: its bounds in the parent, its hit box and where its drawing sits
        inside those bounds. */
    struct Placement
    {
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> hitbox;
        juce::Point<int> drawOffset;
    };

    /** Shown over the window after a description failed to load. */
    static constexpr const char* loadFailedText = "Failed to load file, reset";

    /** The description compiled into the plug-in, which every failed load falls back to. */
    static std::string builtInText();

    /** Loads a description into the maps, the constants and helpTexts; on any failure loads
        the built-in description instead and sets the error text. Places nothing. */
    void update_json_layout (std::string text, HelpTexts& helpTexts);

    /** Where the child with this component ID goes: enlarged to its hit box when the hit box
        encloses its drawn rectangle, with the drawing shifted inside by drawOffset. */
    Placement placementOf (const std::string& componentId) const;

    /** Sets the bounds of child and of those of its own children the description names;
        returns the placement for the widgets that keep a hit box or draw offset. */
    Placement place (juce::Component& child) const;

    RectMap layoutBounds;
    /** Accumulates over loads: an entry stays until a later load writes the same IDs again. */
    std::unordered_map<std::string, RectMap> layoutChildBounds;
    RectMap layoutHitboxes;
    RectMap layoutHoverAreas;
    /** Empty after a successful load, loadFailedText after a failed one. */
    std::string layoutErrorText;

    std::int32_t uiWidth = 0;
    std::int32_t uiHeight = 0;
    std::int32_t uiBoringHeight = 0;
    std::int32_t uiBannerHeight = 0;

private:
    /** One load attempt; false when the text is not a valid description. */
    bool tryLoad (const std::string& text, HelpTexts& helpTexts) noexcept;
    /** The load itself; throws at the first thing that is not as a description must be. */
    void load (const std::string& text, HelpTexts& helpTexts);
};
