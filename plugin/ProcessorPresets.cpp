#include "PluginProcessor.h"

#include "BinaryData.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace
{
    using json = nlohmann::json;

    /** The embedded preset description, which every failed load falls back to. */
    std::string builtInPresetText()
    {
        return { BinaryData::temp_binary_data_2, (size_t) BinaryData::temp_binary_data_2Size };
    }

    /** The table slot a preset's "index" names: a boolean is 0 or 1, a real is truncated
        toward zero. Nothing when it is no number or names no slot of the table. */
    std::optional<size_t> slotOf (const json& index, size_t numSlots)
    {
        if (index.is_boolean())
            return index.get<bool>() ? 1u : 0u;

        if (index.is_number_unsigned())
        {
            const auto v = index.get<std::uint64_t>();
            if (v < numSlots)
                return (size_t) v;
        }
        else if (index.is_number_integer())
        {
            const auto v = index.get<std::int64_t>();
            if (v >= 0 && (std::uint64_t) v < numSlots)
                return (size_t) v;
        }
        else if (index.is_number_float())
        {
            const auto v = index.get<double>();
            if (v > -1.0 && v < (double) numSlots)
                return (size_t) v;
        }

        return std::nullopt;
    }

    /** A preset's parameter value: a number narrowed to float, or a boolean as 1 or 0. */
    std::optional<float> valueOf (const json& value)
    {
        if (value.is_boolean())
            return value.get<bool>() ? 1.0f : 0.0f;
        if (value.is_number())
            return value.get<float>();
        return std::nullopt;
    }

    /** Reads a preset description into the table, one slot per preset; false when the text
        is not JSON or not shaped like a description. Slots written before a failure keep
        what was written, and the table never changes size.

        The presets come in array order, or in key order when "Presets" is an object. A
        "params" array names its values by position, a lone number by the empty name. */
    bool readPresetDescription (const std::string& text, std::vector<GRIPreset>& table)
    {
        json root;
        try
        {
            root = json::parse (text);
        }
        catch (const json::exception&)
        {
            return false;
        }

        if (root.is_null())
            return true;
        if (! root.is_object())
            return false;

        const auto list = root.find ("Presets");
        if (list == root.end() || list->is_null())
            return true;
        if (! list->is_array() && ! list->is_object())
            return false;

        for (const auto& element : *list)
        {
            if (! element.is_object())
                return false;

            const auto index = element.find ("index");
            const auto slot = index != element.end() ? slotOf (*index, table.size()) : std::nullopt;
            if (! slot.has_value())
                return false;

            auto& preset = table[*slot];
            preset = GRIPreset();

            const auto name = element.find ("name");
            if (name == element.end() || ! name->is_string())
                return false;
            preset.name = name->get<std::string>();

            const auto params = element.find ("params");
            if (params == element.end() || params->is_null())
                continue;

            for (const auto& item : params->items())
            {
                const auto value = valueOf (item.value());
                if (! value.has_value())
                    return false;
                preset.params[item.key()] = *value;
            }
        }

        return true;
    }
}

//==============================================================================
void SpooletAudioProcessor::update_json_presets (std::string text)
{
    // The built-in description always loads, so the fallback needs no fallback of its own.
    if (! readPresetDescription (text, presets))
        readPresetDescription (builtInPresetText(), presets);
}

void SpooletAudioProcessor::loadBuiltInPresets()
{
    update_json_presets (builtInPresetText());
}
