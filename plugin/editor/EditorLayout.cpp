#include "EditorLayout.h"

#include "BinaryData.h"
#include "EditorTables.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
    using json = nlohmann::json;

    /** Anything in a description that is not where or what it must be. */
    struct LayoutError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    /** A description's number as a 32-bit integer: a fraction is cut toward zero, true and
        false are 1 and 0. A value no 32-bit integer can hold fails the load rather than
        wrapping into some unrelated coordinate. */
    std::int32_t toInt (const json& v)
    {
        constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
        constexpr auto highest = std::numeric_limits<std::int32_t>::max();

        if (v.is_boolean())
            return v.get<bool>() ? 1 : 0;

        if (v.is_number_unsigned())
        {
            if (v.get<std::uint64_t>() <= (std::uint64_t) highest)
                return (std::int32_t) v.get<std::uint64_t>();
        }
        else if (v.is_number_integer())
        {
            const auto i = v.get<std::int64_t>();
            if (i >= lowest && i <= highest)
                return (std::int32_t) i;
        }
        else if (v.is_number_float())
        {
            // Written as a comparison that infinities fail too.
            const auto d = std::trunc (v.get<double>());
            if (d >= (double) lowest && d <= (double) highest)
                return (std::int32_t) d;
        }
        else
        {
            throw LayoutError ("not a number");
        }

        throw LayoutError ("number out of range");
    }

    juce::Rectangle<int> toRect (const json& r)
    {
        if (! r.is_object())
            throw LayoutError ("not a rectangle");

        const auto x = toInt (r.at ("x"));
        const auto y = toInt (r.at ("y"));
        const auto w = toInt (r.at ("w"));
        const auto h = toInt (r.at ("h"));
        return { x, y, w, h };
    }

    /** Whether outer covers inner; equal edges count. Sums in 64 bits, since a dropped
        description may put rectangles anywhere in the 32-bit range. */
    bool encloses (const juce::Rectangle<int>& outer, const juce::Rectangle<int>& inner)
    {
        const auto right = [] (const juce::Rectangle<int>& r) { return (std::int64_t) r.getX() + r.getWidth(); };
        const auto bottom = [] (const juce::Rectangle<int>& r) { return (std::int64_t) r.getY() + r.getHeight(); };

        return outer.getX() <= inner.getX() && outer.getY() <= inner.getY()
            && right (outer) >= right (inner) && bottom (outer) >= bottom (inner);
    }

    const juce::Rectangle<int>* find (const EditorLayout::RectMap& map, const std::string& id)
    {
        const auto it = map.find (id);
        return it != map.end() ? &it->second : nullptr;
    }
}

std::string EditorLayout::builtInText()
{
    return { BinaryData::temp_binary_data_36, (size_t) BinaryData::temp_binary_data_36Size };
}

void EditorLayout::update_json_layout (std::string text, HelpTexts& helpTexts)
{
    if (tryLoad (text, helpTexts))
        return;

    // The built-in description always loads, so this never falls back twice.
    tryLoad (builtInText(), helpTexts);
    layoutErrorText = loadFailedText;
}

bool EditorLayout::tryLoad (const std::string& text, HelpTexts& helpTexts) noexcept
{
    try
    {
        load (text, helpTexts);
        return true;
    }
    catch (...)
    {
        // Whatever went wrong (a parse error, a missing member, a wrong type, even a failed
        // allocation), the window must keep a layout it can draw.
        return false;
    }
}

void EditorLayout::load (const std::string& text, HelpTexts& helpTexts)
{
    layoutBounds.clear();
    layoutHitboxes.clear();
    layoutHoverAreas.clear();

    const auto root = json::parse (text);

    // Each value is stored as soon as it is read: a failure halfway keeps what came before,
    // and the fallback then rewrites all of it.
    const auto& constants = root.at ("Constants");
    uiWidth = toInt (constants.at ("UI WIDTH"));
    uiHeight = toInt (constants.at ("UI HEIGHT"));
    uiBoringHeight = toInt (constants.at ("UI BORING HEIGHT"));
    uiBannerHeight = toInt (constants.at ("UI BANNER HEIGHT"));

    const auto& help = root.at ("Help Text");
    for (int i = 0; i < NUM_HELP_READOUTS; ++i)
        helpTexts[i] = help.at (HELP_READOUTS[i].componentId).get<std::string>();
    helpTexts[DEFAULT_HELP_PAGE] = help.at ("Default").get<std::string>();

    const auto components = root.find ("Components");
    if (components != root.end() && components->is_object())
    {
        for (const auto& member : components->items())
        {
            const auto& id = member.key();
            const auto& entry = member.value();
            if (! entry.is_object())
                continue;

            const auto bounds = entry.find ("bounds");
            if (bounds != entry.end())
                layoutBounds[id] = toRect (*bounds);

            // A hit box or hover area that is not given is the drawn rectangle itself.
            const auto areaOr = [&] (const char* key, RectMap& map)
            {
                const auto area = entry.find (key);
                if (area != entry.end())
                    map[id] = toRect (*area);
                else if (bounds != entry.end())
                    map[id] = layoutBounds[id];
            };
            areaOr ("hitbox", layoutHitboxes);
            areaOr ("hover", layoutHoverAreas);

            const auto children = entry.find ("children");
            if (children != entry.end())
            {
                if (! children->is_object())
                    throw LayoutError ("children is not an object");

                auto& childBounds = layoutChildBounds[id];
                for (const auto& [childId, child] : children->items())
                {
                    if (! child.is_object())
                        throw LayoutError ("child entry is not an object");
                    childBounds[childId] = toRect (child.at ("bounds"));
                }
            }

            // Accepted for the sake of older descriptions; only its type is checked.
            const auto handleOffset = entry.find ("handle offset");
            if (handleOffset != entry.end())
                toInt (*handleOffset);
        }
    }

    layoutErrorText.clear();
}

EditorLayout::Placement EditorLayout::placementOf (const std::string& componentId) const
{
    const auto* bounds = find (layoutBounds, componentId);
    const auto* hitbox = find (layoutHitboxes, componentId);

    const auto b = bounds != nullptr ? *bounds : juce::Rectangle<int>();
    const auto h = hitbox != nullptr ? *hitbox : b;

    if (! encloses (h, b))
        return { b, h, {} };

    // Differences of two coordinates that the hit box orders; computed in 64 bits so that
    // an absurd description cannot overflow them.
    const auto dx = (std::int64_t) b.getX() - h.getX();
    const auto dy = (std::int64_t) b.getY() - h.getY();
    return { h, h, { (int) dx, (int) dy } };
}

EditorLayout::Placement EditorLayout::place (juce::Component& child) const
{
    const auto id = child.getComponentID().toStdString();
    const auto placement = placementOf (id);
    child.setBounds (placement.bounds);

    const auto inner = layoutChildBounds.find (id);
    if (inner != layoutChildBounds.end())
    {
        for (const auto& [name, rect] : inner->second)
        {
            for (auto* grandchild : child.getChildren())
            {
                if (grandchild->getComponentID().toStdString() == name)
                {
                    grandchild->setBounds (rect);
                    break;
                }
            }
        }
    }

    return placement;
}
