// Feeds arbitrary text to the layout loader, which must let no exception out and must end
// up holding either exactly what the text describes or exactly the built-in description.
// What the text describes is worked out here a second time, straight from the JSON.
#include "FuzzProcessor.h"

#include "EditorTables.h"
#include "editor/EditorLayout.h"

#include <nlohmann/json.hpp>

namespace
{
using json = nlohmann::json;

struct Reference
{
    EditorLayout layout;
    EditorLayout::HelpTexts helpTexts;
};

const Reference& builtIn()
{
    // Built on the first call and reused by every later one; the pointer is never deleted, so the
    // reference lives until the process exits.
    static const auto* reference = []
    {
        auto* r = new Reference();
        // The reference is made by the loader itself from the built-in text, so the fallback check
        // compares against the loader's own reading of it.
        r->layout.update_json_layout (EditorLayout::builtInText(), r->helpTexts);
        return r;
    }();
    return *reference;
}

/** The loader's reading of a number, for a value it accepted. */
long long asInt (const json& v)
{
    // Booleans read as 0 or 1, and floats are cut toward zero by the cast, so 3.9 reads as 3 and
    // -3.9 as -3; any other value goes to get<long long>, which throws for a non-number.
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_float())
        return (long long) v.get<double>();
    if (v.is_number_unsigned())
        return (long long) v.get<unsigned long long>();
    return v.get<long long>();
}

// A missing x, y, w or h key makes at throw rather than return false.
bool sameRect (const juce::Rectangle<int>& r, const json& j)
{
    return r.getX() == asInt (j.at ("x")) && r.getY() == asInt (j.at ("y"))
        && r.getWidth() == asInt (j.at ("w")) && r.getHeight() == asInt (j.at ("h"));
}

void checkFallback (const EditorLayout& l, const EditorLayout::HelpTexts& texts)
{
    const auto& ref = builtIn();
    // Map equality compares every key and rectangle, so one leftover entry from a partly read text
    // also fails here.
    if (l.layoutBounds != ref.layout.layoutBounds || l.layoutHitboxes != ref.layout.layoutHitboxes
        || l.layoutHoverAreas != ref.layout.layoutHoverAreas)
        fuzzFailure ("a failed load left maps other than the built-in ones");
    if (l.uiWidth != 608 || l.uiHeight != 773 || l.uiBoringHeight != 95 || l.uiBannerHeight != 58)
        fuzzFailure ("a failed load left constants other than the built-in ones");
    if (texts != ref.helpTexts)
        fuzzFailure ("a failed load left help texts other than the built-in ones");
}

/** The loader said the text loaded: so it must be a description, and the maps its content. */
void checkLoaded (const std::string& text, const EditorLayout& l, const EditorLayout::HelpTexts& texts)
{
    // Parsed with exceptions off, so malformed text yields a discarded value instead of throwing.
    const auto root = json::parse (text, nullptr, false);
    if (root.is_discarded() || ! root.is_object())
        fuzzFailure ("a text that is no JSON object loaded");

    // If a loaded text lacks one of these keys, at throws here and the exception ends the run as a
    // failure.
    const auto& constants = root.at ("Constants");
    if (l.uiWidth != asInt (constants.at ("UI WIDTH")) || l.uiHeight != asInt (constants.at ("UI HEIGHT"))
        || l.uiBoringHeight != asInt (constants.at ("UI BORING HEIGHT"))
        || l.uiBannerHeight != asInt (constants.at ("UI BANNER HEIGHT")))
        fuzzFailure ("the constants differ from the text's");

    const auto& help = root.at ("Help Text");
    // Each readout's text is looked up under its component id, and get<std::string> throws when
    // the text holds a non-string there.
    for (int i = 0; i < NUM_HELP_READOUTS; ++i)
        if (texts.at (i) != help.at (HELP_READOUTS[i].componentId).get<std::string>())
            fuzzFailure ("a help text differs from the text's");
    if (texts.at (DEFAULT_HELP_PAGE) != help.at ("Default").get<std::string>() || texts.size() != 19)
        fuzzFailure ("the default help text differs from the text's");

    // Running tallies of the entries the text describes, set against the maps' sizes at the end to
    // catch entries the text never asked for.
    size_t numBounds = 0, numHitboxes = 0, numHovers = 0, numChildren = 0;
    const auto components = root.find ("Components");
    // A missing or non-object Components section describes nothing, so every map must then be
    // empty.
    if (components != root.end() && components->is_object())
    {
        for (const auto& member : components->items())
        {
            const auto& id = member.key();
            const auto& e = member.value();
            if (! e.is_object())
                continue;

            const auto bounds = e.find ("bounds");
            // An area key of its own wins, otherwise the component's bounds stand in, and with
            // neither the map must lack the id. For a component with only bounds (1, 2, 3, 4), its
            // hit box and hover area must both equal (1, 2, 3, 4) and all three tallies rise by
            // one.
            const auto areaMatches = [&] (const char* key, const EditorLayout::RectMap& map, size_t& count)
            {
                const auto own = e.find (key);
                const auto source = own != e.end() ? own : bounds;
                if (source == e.end())
                    return map.count (id) == 0;
                ++count;
                return map.count (id) == 1 && sameRect (map.at (id), *source);
            };

            if (! areaMatches ("bounds", l.layoutBounds, numBounds))
                fuzzFailure ("bounds differ from the text's");
            if (! areaMatches ("hitbox", l.layoutHitboxes, numHitboxes))
                fuzzFailure ("a hit box differs from the text's");
            if (! areaMatches ("hover", l.layoutHoverAreas, numHovers))
                fuzzFailure ("a hover area differs from the text's");

            const auto children = e.find ("children");
            if (children == e.end())
                continue;
            // Looked up once per component; if the loader stored no inner map for it, every listed
            // child fails.
            const auto inner = l.layoutChildBounds.find (id);
            for (const auto& [childId, child] : children->items())
            {
                ++numChildren;
                if (inner == l.layoutChildBounds.end() || inner->second.count (childId) == 0
                    || ! sameRect (inner->second.at (childId), child.at ("bounds")))
                    fuzzFailure ("a child rectangle differs from the text's");
            }
        }
    }

    size_t storedChildren = 0;
    for (const auto& [id, inner] : l.layoutChildBounds)
        storedChildren += inner.size();

    if (numBounds != l.layoutBounds.size() || numHitboxes != l.layoutHitboxes.size()
        || numHovers != l.layoutHoverAreas.size() || numChildren != storedChildren)
        fuzzFailure ("the maps hold entries the text does not have");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    builtIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);

    EditorLayout layout;
    EditorLayout::HelpTexts texts;
    layout.update_json_layout (text, texts);

    // The error text is the only signal of the outcome: the fixed failure text must come with the
    // whole built-in state, an empty one with exactly the text's content, and any other text
    // fails.
    if (layout.layoutErrorText == EditorLayout::loadFailedText)
        checkFallback (layout, texts);
    else if (layout.layoutErrorText.empty())
        checkLoaded (text, layout, texts);
    else
        fuzzFailure ("an error text of its own");

    // Placement arithmetic over whatever rectangles the text gave.
    for (const auto& [id, r] : layout.layoutHitboxes)
    {
        // Runs after both outcomes, so the placement arithmetic also sees rectangles from
        // arbitrary input; the hit box it returns must be the stored one unchanged.
        const auto p = layout.placementOf (id);
        if (p.hitbox != r)
            fuzzFailure ("the placement lost the hit box");
    }

    return 0;
}
