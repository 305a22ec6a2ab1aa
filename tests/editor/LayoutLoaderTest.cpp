// The layout loader: what a description puts into the maps and constants, which texts fail
// and what a failure leaves behind, and where the placement puts a child.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

#include "EditorTables.h"
#include "JucePrinters.h"
#include "editor/EditorLayout.h"

namespace
{
using json = nlohmann::json;
using Rect = juce::Rectangle<int>;

/** A valid description of our own: window constants, the 19 help texts and no components. */
json baseDescription()
{
    // The constants 700, 500, 11 and 12 all differ from the built-in ones (width 608, height 773,
    // 95, 58), so the checks can tell a successful load from a fallback.
    json d;
    d["FileType"] = "LAYOUT";
    d["Constants"] = { { "UI WIDTH", 700 }, { "UI HEIGHT", 500 }, { "UI BORING HEIGHT", 11 }, { "UI BANNER HEIGHT", 12 } };
    for (int i = 0; i < NUM_HELP_READOUTS; ++i)
        d["Help Text"][HELP_READOUTS[i].componentId] = "text " + std::to_string (i);
    // Together with the per-readout texts this gives the 19 texts the checks expect, with the
    // default one stored under key 18.
    d["Help Text"]["Default"] = "default text";
    return d;
}

// Takes json values rather than ints, so the cases can put strings, null, booleans, fractions or
// oversized numbers into any coordinate.
json rect (json x, json y, json w, json h) { return { { "x", x }, { "y", y }, { "w", w }, { "h", h } }; }

// Every edited case starts from a fresh copy of the valid description, so each case differs from
// it only by its own edit.
std::string edited (const std::function<void (json&)>& edit)
{
    auto d = baseDescription();
    edit (d);
    return d.dump();
}

/** A description whose only component is "A", given as an entry. */
std::string withA (json entry)
{
    return edited ([&] (json& d) { d["Components"]["A"] = entry; });
}

// Keeps the layout and the help-text map together, because update_json_layout writes into both of
// them.
struct Loaded
{
    EditorLayout layout;
    EditorLayout::HelpTexts helpTexts;

    explicit Loaded (const std::string& text) { layout.update_json_layout (text, helpTexts); }
};

const Loaded& builtIn()
{
    // Loaded once, on first use, and shared as the reference that every fallback is compared with.
    static const Loaded loaded (EditorLayout::builtInText());
    return loaded;
}

enum class Map { bounds, hitbox, hover };

/** One expected entry: present with this rectangle, or absent. */
struct Entry
{
    Map map;
    const char* id;
    // When this is empty, the id must be absent from the chosen map.
    std::optional<Rect> rect;
};

struct LoadCase
{
    const char* what;
    std::string text;
    bool fallsBack;
    // Ignored when the case falls back, since the built-in values are checked instead.
    int uiWidth = 0;               // for a successful load
    size_t numBounds = 0;          // for a successful load
    std::vector<Entry> entries {};
};

const EditorLayout::RectMap& mapOf (const EditorLayout& l, Map m)
{
    return m == Map::bounds ? l.layoutBounds : m == Map::hitbox ? l.layoutHitboxes : l.layoutHoverAreas;
}
} // namespace

TEST (LayoutLoader, EachDescriptionGivesItsMapsOrTheBuiltInOnes)
{
    const auto b = rect (10, 20, 30, 40);

    // The cases before the blank line load; the ones after it must fall back. Fractions are cut
    // toward zero (10.7 → 10, -10.7 → -10, 1234.9 → 1234). 4294967306 is 2^32 + 10, so cutting it
    // to 32 bits would silently give 10; the loader must refuse it instead.
    const std::vector<LoadCase> cases {
        { "bounds alone: hit box and hover copy it", withA ({ { "bounds", b } }), false, 700, 1,
          { { Map::bounds, "A", Rect (10, 20, 30, 40) }, { Map::hitbox, "A", Rect (10, 20, 30, 40) }, { Map::hover, "A", Rect (10, 20, 30, 40) } } },
        { "hit box and hover of their own", withA ({ { "bounds", b }, { "hitbox", rect (5, 6, 70, 80) }, { "hover", rect (1, 2, 3, 4) } }), false, 700, 1,
          { { Map::hitbox, "A", Rect (5, 6, 70, 80) }, { Map::hover, "A", Rect (1, 2, 3, 4) } } },
        { "a hit box that does not enclose its bounds is stored as it stands", withA ({ { "bounds", b }, { "hitbox", rect (15, 25, 5, 5) } }), false, 700, 1,
          { { Map::hitbox, "A", Rect (15, 25, 5, 5) } } },
        { "fractions cut toward zero, booleans count as 1 and 0", withA ({ { "bounds", rect (10.7, -10.7, true, false) } }), false, 700, 1,
          { { Map::bounds, "A", Rect (10, -10, 1, 0) } } },
        { "an entry without bounds has no bounds and no copied areas", withA ({ { "hitbox", b } }), false, 700, 0,
          { { Map::bounds, "A", std::nullopt }, { Map::hitbox, "A", Rect (10, 20, 30, 40) }, { Map::hover, "A", std::nullopt } } },
        { "an entry that is not an object is skipped", withA (json::array ({ 1, 2 })), false, 700, 0,
          { { Map::bounds, "A", std::nullopt }, { Map::hitbox, "A", std::nullopt } } },
        { "a numeric handle offset is accepted", withA ({ { "bounds", b }, { "handle offset", 3.5 } }), false, 700, 1 },
        { "unknown members and any file type are ignored", edited ([&] (json& d) { d["FileType"] = 7; d["Extra"] = { 1 }; d["Components"]["A"] = { { "bounds", b }, { "colour", "red" } }; }), false, 700, 1 },
        { "no Components: nothing placed, no error", edited ([] (json& d) { d.erase ("Components"); }), false, 700, 0 },
        { "Components not an object: nothing placed, no error", edited ([] (json& d) { d["Components"] = json::array ({ { { "bounds", rect (1, 2, 3, 4) } } }); }), false, 700, 0 },
        { "a changed UI WIDTH is read", edited ([] (json& d) { d["Constants"]["UI WIDTH"] = 1234.9; }), false, 1234, 0 },
        { "whitespace around the value", "  \n" + withA ({ { "bounds", b } }) + "\n\t ", false, 700, 1 },

        { "empty text", "", true },
        { "empty object", "{}", true },
        { "not JSON", "LAYOUT", true },
        { "trailing text after the value", withA ({ { "bounds", b } }) + " {}", true },
        { "two values", withA ({ { "bounds", b } }) + withA ({ { "bounds", b } }), true },
        { "a JSON array", "[]", true },
        { "no Help Text", edited ([] (json& d) { d.erase ("Help Text"); }), true },
        { "Help Text not an object", edited ([] (json& d) { d["Help Text"] = "help"; }), true },
        { "no Default help text", edited ([] (json& d) { d["Help Text"].erase ("Default"); }), true },
        { "the help text of Rate Knob is a number", edited ([] (json& d) { d["Help Text"]["Rate Knob"] = 3; }), true },
        { "no Constants", edited ([] (json& d) { d.erase ("Constants"); }), true },
        { "a constant missing", edited ([] (json& d) { d["Constants"].erase ("UI BANNER HEIGHT"); }), true },
        { "a constant that is null", edited ([] (json& d) { d["Constants"]["UI HEIGHT"] = nullptr; }), true },
        { "an x written as a string", withA ({ { "bounds", rect ("10", 20, 30, 40) } }), true },
        { "a rectangle without h", withA ({ { "bounds", { { "x", 1 }, { "y", 2 }, { "w", 3 } } } }), true },
        { "bounds that are an array", withA ({ { "bounds", json::array ({ 1, 2, 3, 4 }) } }), true },
        { "a hit box that is not an object", withA ({ { "bounds", b }, { "hitbox", 5 } }), true },
        { "a hover with a null member", withA ({ { "bounds", b }, { "hover", rect (1, 2, nullptr, 4) } }), true },
        { "a handle offset that is a string", withA ({ { "bounds", b }, { "handle offset", "3" } }), true },
        { "a child without bounds", withA ({ { "bounds", b }, { "children", { { "c", { { "x", 1 } } } } } }), true },
        { "a child that is not an object", withA ({ { "bounds", b }, { "children", { { "c", 4 } } } }), true },
        { "children that are not an object", withA ({ { "bounds", b }, { "children", json::array() } }), true },
        { "a coordinate beyond 32 bits", withA ({ { "bounds", rect (4294967306LL, 20, 30, 40) } }), true },
        { "a coordinate too large for any integer", withA ({ { "bounds", rect (1e300, 20, 30, 40) } }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Start from a layout that already holds the built-in description, as an editor does.
        Loaded loaded (EditorLayout::builtInText());
        // Loading over existing built-in state shows that a fallback restores the built-in values
        // and that a success replaces them.
        loaded.layout.update_json_layout (c.text, loaded.helpTexts);
        const auto& l = loaded.layout;

        // On failure the message is set, and the maps, window size and help texts all match a
        // fresh built-in load.
        if (c.fallsBack)
        {
            EXPECT_EQ (l.layoutErrorText, "Failed to load file, reset");
            EXPECT_EQ (l.layoutBounds, builtIn().layout.layoutBounds);
            EXPECT_EQ (l.layoutHitboxes, builtIn().layout.layoutHitboxes);
            EXPECT_EQ (l.layoutHoverAreas, builtIn().layout.layoutHoverAreas);
            EXPECT_EQ (l.uiWidth, 608);
            EXPECT_EQ (l.uiHeight, 773);
            EXPECT_EQ (loaded.helpTexts, builtIn().helpTexts);
            continue;
        }

        // A success clears the message and takes its constants and help texts from
        // baseDescription.
        EXPECT_EQ (l.layoutErrorText, "");
        EXPECT_EQ (l.uiWidth, c.uiWidth);
        EXPECT_EQ (l.uiHeight, 500);
        EXPECT_EQ (l.uiBoringHeight, 11);
        EXPECT_EQ (l.uiBannerHeight, 12);
        // Only entries with bounds count here: an entry with only a hit box, or an entry that is
        // skipped, adds none.
        EXPECT_EQ (l.layoutBounds.size(), c.numBounds);
        EXPECT_EQ (loaded.helpTexts.size(), 19u);
        EXPECT_EQ (loaded.helpTexts.at (8), "text 8");
        EXPECT_EQ (loaded.helpTexts.at (18), "default text");

        for (const auto& e : c.entries)
        {
            const auto& map = mapOf (l, e.map);
            const auto it = map.find (e.id);
            if (! e.rect.has_value())
                EXPECT_EQ (it, map.end()) << e.id << " is present in map " << (int) e.map;
            else if (it == map.end())
                ADD_FAILURE() << e.id << " is missing from map " << (int) e.map;
            else
                EXPECT_EQ (it->second, *e.rect) << e.id << " in map " << (int) e.map;
        }
    }
}

TEST (LayoutLoader, ChildRectanglesAccumulateOverLoadsAndFailures)
{
    EditorLayout layout;
    EditorLayout::HelpTexts texts;

    // The first load writes the child rectangle "Extra Box" under "Help Panel".
    layout.update_json_layout (edited ([] (json& d) {
        d["Components"]["Help Panel"] = { { "bounds", rect (0, 0, 10, 10) }, { "children", { { "Extra Box", { { "bounds", rect (1, 2, 3, 4) } } } } } };
    }), texts);
    ASSERT_EQ (layout.layoutErrorText, "");

    // A later description without "children" keeps the earlier child rectangle.
    layout.update_json_layout (edited ([] (json& d) { d["Components"]["Help Panel"] = { { "bounds", rect (0, 0, 10, 10) } }; }), texts);
    ASSERT_EQ (layout.layoutErrorText, "");
    EXPECT_EQ (layout.layoutChildBounds.at ("Help Panel").at ("Extra Box"), Rect (1, 2, 3, 4));

    // A failed load keeps the child rectangles it wrote before failing, under IDs the
    // built-in description does not name; the fallback rewrites the ones it does name.
    layout.update_json_layout (edited ([] (json& d) {
        // The children are read before the string handle offset fails the load. "Odd Box"
        // therefore stays as it was written, while "Text Box" is overwritten by the built-in
        // fallback.
        d["Components"]["Help Panel"] = { { "bounds", rect (0, 0, 10, 10) }, { "children", { { "Text Box", { { "bounds", rect (9, 9, 9, 9) } } }, { "Odd Box", { { "bounds", rect (5, 5, 5, 5) } } } } }, { "handle offset", "x" } };
    }), texts);
    EXPECT_EQ (layout.layoutErrorText, "Failed to load file, reset");
    const auto& panel = layout.layoutChildBounds.at ("Help Panel");
    EXPECT_EQ (panel.at ("Odd Box"), Rect (5, 5, 5, 5));
    EXPECT_EQ (panel.at ("Extra Box"), Rect (1, 2, 3, 4));
    // Built-in child rectangles, the same ones PlacedPanel sets in the help panel tests.
    EXPECT_EQ (panel.at ("Text Box"), Rect (10, 233, 373, 140));
    EXPECT_EQ (panel.at ("Param Name Box"), Rect (10, 195, 383, 11));

    // The next successful load clears the message.
    layout.update_json_layout (EditorLayout::builtInText(), texts);
    EXPECT_EQ (layout.layoutErrorText, "");
}

TEST (LayoutLoader, AFailedLoadRewritesWhatItHadAlreadyWritten)
{
    // The constants and the first help texts are read before the bad rectangle is reached.
    EditorLayout layout;
    EditorLayout::HelpTexts texts;
    // The string "1" fails the load only at A's bounds, after the constants and help texts have
    // been read; the fallback must then put the built-in values back.
    layout.update_json_layout (withA ({ { "bounds", rect ("1", 2, 3, 4) } }), texts);

    EXPECT_EQ (layout.uiWidth, 608);
    EXPECT_EQ (layout.uiBoringHeight, 95);
    EXPECT_EQ (layout.uiBannerHeight, 58);
    EXPECT_EQ (texts, builtIn().helpTexts);
    // A's entry never reached the map, because its bounds were what failed.
    EXPECT_EQ (layout.layoutBounds.count ("A"), 0u);
}

TEST (LayoutPlacement, AHitBoxThatEnclosesTheBoundsEnlargesTheComponent)
{
    const auto& l = builtIn().layout;
    struct Row { const char* id; Rect placed; juce::Point<int> offset; };
    // The draw offset is the bounds' position minus the enclosing hit box's: a y offset of 10
    // means the bounds start 10 px below the hit box. "Qualty Knob" must match the built-in id
    // exactly. An unknown id gets an empty rectangle.
    const Row rows[] {
        { "Rate Knob", { 226, 301, 51, 48 }, { 0, 10 } },
        { "Decode Knob", { 513, 214, 32, 29 }, { 4, 0 } },
        { "Qualty Knob", { 94, 95, 93, 89 }, { 0, 0 } },
        { "Help Button", { 557, 722, 48, 48 }, { 0, 0 } },
        { "no such component", { 0, 0, 0, 0 }, { 0, 0 } },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.id);
        juce::Component c;
        c.setComponentID (r.id);
        // place sets the component's bounds itself and also returns the bounds, the draw offset
        // and the hit box it used.
        const auto p = l.place (c);
        EXPECT_EQ (c.getBounds(), r.placed);
        EXPECT_EQ (p.bounds, r.placed);
        EXPECT_EQ (p.drawOffset, r.offset);
    }
}

TEST (LayoutPlacement, AHitBoxThatDoesNotEncloseTheBoundsIsKeptButNotUsedForBounds)
{
    struct Row { const char* what; json hitbox; Rect placed; juce::Point<int> offset; };
    // Bounds are (10, 20, 30, 40), with right edge 40 and bottom edge 60. A hit box of (5, 5, 100,
    // 54) ends at 59, one short, so the bounds are used. A hit box of (5, 5, 100, 100) encloses
    // them, so the component takes the hit box, with offset (10 − 5, 20 − 5) = (5, 15).
    const Row rows[] {
        { "hit box inside the bounds", rect (15, 25, 5, 5), { 10, 20, 30, 40 }, { 0, 0 } },
        { "hit box sticking out on the right", rect (10, 20, 31, 40), { 10, 20, 31, 40 }, { 0, 0 } },
        { "hit box one pixel short at the bottom", rect (5, 5, 100, 54), { 10, 20, 30, 40 }, { 0, 0 } },
        { "hit box with equal edges", rect (10, 20, 30, 40), { 10, 20, 30, 40 }, { 0, 0 } },
        { "hit box enclosing with room", rect (5, 5, 100, 100), { 5, 5, 100, 100 }, { 5, 15 } },
        { "hit box left of the bounds, overlapping", rect (0, 20, 35, 40), { 10, 20, 30, 40 }, { 0, 0 } },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        EditorLayout layout;
        EditorLayout::HelpTexts texts;
        layout.update_json_layout (withA ({ { "bounds", rect (10, 20, 30, 40) }, { "hitbox", r.hitbox } }), texts);
        ASSERT_EQ (layout.layoutErrorText, "");

        juce::Component c;
        c.setComponentID ("A");
        const auto p = layout.place (c);
        EXPECT_EQ (c.getBounds(), r.placed);
        EXPECT_EQ (p.drawOffset, r.offset);
        // The stored hit box is returned whether or not it was used for the bounds.
        EXPECT_EQ (p.hitbox, layout.layoutHitboxes.at ("A"));
    }
}

TEST (LayoutPlacement, EntriesWithoutBoundsOrHitBoxGoToTheOrigin)
{
    EditorLayout layout;
    EditorLayout::HelpTexts texts;
    layout.update_json_layout (edited ([] (json& d) {
        d["Components"]["Hover Only"] = { { "hover", rect (1, 2, 3, 4) } };
        d["Components"]["Hit Only"] = { { "hitbox", rect (50, 60, 7, 8) } };
    }), texts);
    ASSERT_EQ (layout.layoutErrorText, "");

    for (auto id : { "Hover Only", "Hit Only", "Unknown" })
    {
        SCOPED_TRACE (id);
        juce::Component c;
        // Given non-empty bounds first, so the check shows that placing resets them to an empty
        // rectangle rather than leaving them alone.
        c.setBounds (5, 5, 5, 5);
        c.setComponentID (id);
        layout.place (c);
        EXPECT_EQ (c.getBounds(), Rect());
    }
    // A hit box alone is stored, but without bounds no hover area is copied from it.
    EXPECT_EQ (layout.layoutHoverAreas.count ("Hit Only"), 0u);
}

TEST (LayoutPlacement, NamedChildrenOfAComponentArePlacedInsideIt)
{
    const auto& l = builtIn().layout;

    juce::Component panel, textBox, nameBox, lowerCase, twin;
    panel.setComponentID ("Help Panel");
    textBox.setComponentID ("Text Box");
    nameBox.setComponentID ("Param Name Box");
    lowerCase.setComponentID ("text box");
    twin.setComponentID ("Text Box");
    // Children are added in this order, so "Text Box" comes before its twin; lookup is
    // case-sensitive, so "text box" matches nothing.
    for (auto* c : { &lowerCase, &textBox, &twin, &nameBox })
    {
        c->setBounds (1, 1, 1, 1);
        panel.addChildComponent (c);
    }

    // The panel's rectangle is absolute, while its children's rectangles are relative to the
    // panel.
    l.place (panel);
    EXPECT_EQ (panel.getBounds(), Rect (0, 308, 608, 408));
    EXPECT_EQ (textBox.getBounds(), Rect (10, 233, 373, 140));
    EXPECT_EQ (nameBox.getBounds(), Rect (10, 195, 383, 11));
    // Only the first child of that exact name is placed.
    EXPECT_EQ (twin.getBounds(), Rect (1, 1, 1, 1));
    EXPECT_EQ (lowerCase.getBounds(), Rect (1, 1, 1, 1));
}
