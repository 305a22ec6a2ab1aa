/*
 * Covers the processor's twenty-slot preset table: what construction puts in it, whether the
 * embedded JSON description matches builtIn field by field and key by key, and how
 * update_json_presets writes slots from arbitrary JSON text. builtIn is the one expected source:
 * the construction test, the description test and the loader's fallback expectation all read it.
 * Each loader case starts from markedTable, so any slot the loader writes, clears or resizes
 * differs from the marked copy it is compared with.
 */
#include "PluginProcessor.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using Params = std::vector<std::pair<std::string, double>>;

    // One entry of the embedded description as the tests expect it; index is the slot of the table
    // it must land in.
    struct BuiltInPreset
    {
        const char* name;
        int index;
        Params params; // in the order of the description's text
    };

    // Only slots 0 to 2 are described; construction leaves the rest as "EMPTY". Names are compared
    // byte for byte with the embedded text, so they stay spelled as they are.
    const std::vector<BuiltInPreset> builtIn {
        { "default", 0, {} },
        { "A Usuable Tfhing", 1,
          { { "Quality Enable", 1 }, { "Quality", 34.0 }, { "Distortion", 4.0 }, { "Desync Rate", 0.1 },
            { "Desync Low", 45.0 }, { "Desync Mid", 90.0 }, { "Desync High", 0.0 }, { "Self-Care Style", 0 },
            { "Self-Care", 96.0 }, { "Glitch Enable", 1 }, { "Glitch Length", 200.0 },
            { "Glitch Reset Probability", 42.0 }, { "Glitch Center", 800.0 }, { "Glitch Width", 500.0 } } },
        { "Vornel Preset", 2,
          { { "Quality Enable", 1 }, { "Quality", 12.2 }, { "Short", 15.4 }, { "Desync Rate", 0.1 },
            { "Desync Low", 7.0 }, { "Desync Mid", 9.0 }, { "Desync High", 3.0 }, { "Self-Care Style", 0 },
            { "Self-Care", 99.0 } } },
    };

    // Builds the expected result of a loader write; params default to empty, which is what a slot
    // written without usable params holds.
    GRIPreset preset (std::string name, std::unordered_map<std::string, float> params = {})
    {
        GRIPreset p;
        p.name = std::move (name);
        p.params = std::move (params);
        return p;
    }

    // Narrows each double to float, so 12.2 becomes 12.2f, the value the processor's table is
    // compared against.
    GRIPreset asPreset (const BuiltInPreset& b)
    {
        GRIPreset p;
        p.name = b.name;
        for (const auto& [key, value] : b.params)
            p.params[key] = (float) value;
        return p;
    }

    /** A table whose every slot is marked, so a load that clears or resizes it shows. */
    std::vector<GRIPreset> markedTable()
    {
        std::vector<GRIPreset> table;
        // Twenty slots, the size construction gives, so a load that resized the table fails the
        // size assertion in expectTablesEqual.
        for (int i = 0; i < 20; ++i)
            table.push_back (preset ("slot " + std::to_string (i), { { "mark", (float) i } }));
        return table;
    }

    // The size is asserted first so the indexed loop never reads past either table; params are
    // compared as unordered maps, so key order is not checked here.
    void expectTablesEqual (const std::vector<GRIPreset>& actual, const std::vector<GRIPreset>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            EXPECT_EQ (actual[i].name, expected[i].name) << "slot " << i;
            EXPECT_EQ (actual[i].params, expected[i].params) << "slot " << i;
        }
    }

    // Wraps a Presets value in a root object with both keys, so each case spells out only what
    // differs.
    std::string presetsWith (const std::string& presetList)
    {
        return "{\"FileType\": \"PRESETS\", \"Presets\": " + presetList + "}";
    }
}

TEST (Presets, ConstructionFillsTheTableFromTheBuiltInDescription)
{
    SpooletAudioProcessor p;
    ASSERT_EQ (p.presets.size(), 20u);

    for (const auto& b : builtIn)
    {
        SCOPED_TRACE (b.name);
        const auto& slot = p.presets[(size_t) b.index];
        EXPECT_EQ (slot.name, b.name);
        EXPECT_EQ (slot.params, asPreset (b).params);
    }

    EXPECT_EQ (p.presets[1].params.size(), 14u);
    EXPECT_EQ (p.presets[2].params.size(), 9u);
    EXPECT_EQ (p.presets[1].params.at ("Quality"), 34.0f);
    // 12.2 has no exact float form; comparing with 12.2f asserts the stored value is the double
    // narrowed to float.
    EXPECT_EQ (p.presets[2].params.at ("Quality"), 12.2f);

    // Slots the description never names keep the name "EMPTY" and no params.
    for (size_t i = 3; i < 20; ++i)
    {
        EXPECT_EQ (p.presets[i].name, "EMPTY");
        EXPECT_TRUE (p.presets[i].params.empty());
    }
}

// A set holds each display name once, so a count of 1 means the preset key names some parameter;
// it checks presence, not uniqueness.
TEST (Presets, PresetValuesAreKeyedByParameterDisplayNames)
{
    std::set<std::string> displayNames;
    for (const auto& spec : PARAMETER_SPECS)
        displayNames.insert (spec.displayName);

    for (const auto& b : builtIn)
        for (const auto& [key, value] : b.params)
            EXPECT_EQ (displayNames.count (key), 1u) << key;
}

TEST (Presets, EmbeddedDescriptionKeepsItsKeysInTheDocumentedOrder)
{
    const std::string text (BinaryData::temp_binary_data_2, (size_t) BinaryData::temp_binary_data_2Size);
    // ordered_json keeps keys in document order, which the key-order expectations below depend on.
    const auto root = nlohmann::ordered_json::parse (text);

    std::vector<std::string> rootKeys;
    for (const auto& item : root.items())
        rootKeys.push_back (item.key());
    EXPECT_EQ (rootKeys, (std::vector<std::string> { "FileType", "Presets" }));
    EXPECT_EQ (root["FileType"], "PRESETS");

    const auto& presets = root["Presets"];
    ASSERT_TRUE (presets.is_array());
    ASSERT_EQ (presets.size(), builtIn.size());

    for (size_t i = 0; i < builtIn.size(); ++i)
    {
        const auto& b = builtIn[i];
        const auto& entry = presets[i];
        SCOPED_TRACE (b.name);

        std::vector<std::string> keys;
        for (const auto& item : entry.items())
            keys.push_back (item.key());
        EXPECT_EQ (keys, (std::vector<std::string> { "name", "index", "params" }));
        EXPECT_EQ (entry["name"], b.name);
        EXPECT_EQ (entry["index"], b.index);

        ASSERT_TRUE (entry["params"].is_object());
        Params params;
        // Collected as ordered pairs, so both the values and their order are compared with
        // builtIn.
        for (const auto& item : entry["params"].items())
            params.emplace_back (item.key(), item.value().get<double>());
        EXPECT_EQ (params, b.params);
    }
}

// Each case gives the text, the slots it expects written and whether the built-in description is
// loaded afterwards.
TEST (Presets, LoaderWritesSlotsAndFallsBackToTheBuiltInDescription)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::pair<size_t, GRIPreset>> written; // in the order the loader writes them
        // True when the built-in description is loaded after the case's own writes, overwriting
        // slots 0, 1 and 2 only.
        bool fallsBack;
    };

    // Reals are truncated toward zero (1.9 to slot 1, -0.5 to slot 0) and booleans read as 1 and
    // 0. For Presets given as an object, both entries target slot 3; "a" is read before "b", so
    // "second" is what stays. Array params are keyed by their positions, with true read as 1. A
    // missing or numeric name resets the slot to an empty GRIPreset before the fallback.
    const std::vector<Case> cases {
        { "empty text", "", {}, true },
        { "not JSON", "{\"Presets\": [", {}, true },
        { "text after the value", "{} {}", {}, true },
        { "root is an array", "[]", {}, true },
        { "root is a string", "\"PRESETS\"", {}, true },
        { "root is a number", "3", {}, true },
        { "root is null", "null", {}, false },
        { "no presets at all", "{}", {}, false },
        { "presets null", presetsWith ("null"), {}, false },
        { "presets a number", presetsWith ("3"), {}, true },
        { "presets a string", presetsWith ("\"x\""), {}, true },
        { "element not an object", presetsWith ("[1]"), {}, true },
        { "element null", presetsWith ("[null]"), {}, true },
        { "index missing", presetsWith ("[{\"name\": \"a\"}]"), {}, true },
        { "index a string", presetsWith ("[{\"name\": \"a\", \"index\": \"1\"}]"), {}, true },
        { "index negative", presetsWith ("[{\"name\": \"a\", \"index\": -1}]"), {}, true },
        { "index past the table", presetsWith ("[{\"name\": \"a\", \"index\": 20}]"), {}, true },
        { "index far past the table", presetsWith ("[{\"name\": \"a\", \"index\": 18446744073709551615}]"), {}, true },
        { "index a huge real", presetsWith ("[{\"name\": \"a\", \"index\": 1e30}]"), {}, true },
        { "index a real", presetsWith ("[{\"name\": \"a\", \"index\": 1.9}]"), { { 1, preset ("a") } }, false },
        { "index a small negative real", presetsWith ("[{\"name\": \"a\", \"index\": -0.5}]"), { { 0, preset ("a") } }, false },
        { "index true", presetsWith ("[{\"name\": \"a\", \"index\": true}]"), { { 1, preset ("a") } }, false },
        { "index false", presetsWith ("[{\"name\": \"a\", \"index\": false}]"), { { 0, preset ("a") } }, false },
        { "only index 5, other keys ignored",
          "{\"FileType\": \"anything\", \"Presets\": [{\"name\": \"five\", \"index\": 5, \"colour\": \"red\", \"params\": {\"Quality\": 3.5, \"Short\": 2}}]}",
          { { 5, preset ("five", { { "Quality", 3.5f }, { "Short", 2.0f } }) } }, false },
        { "no file type", "{\"Presets\": [{\"name\": \"b\", \"index\": 7}]}", { { 7, preset ("b") } }, false },
        { "params null", presetsWith ("[{\"name\": \"b\", \"index\": 7, \"params\": null}]"), { { 7, preset ("b") } }, false },
        { "name missing: slot reset, then the fallback",
          presetsWith ("[{\"index\": 5, \"params\": {\"Quality\": 3}}]"), { { 5, GRIPreset() } }, true },
        { "name a number", presetsWith ("[{\"name\": 5, \"index\": 5}]"), { { 5, GRIPreset() } }, true },
        { "presets as an object go in key order",
          presetsWith ("{\"b\": {\"name\": \"second\", \"index\": 3}, \"a\": {\"name\": \"first\", \"index\": 3}}"),
          { { 3, preset ("second") } }, false },
        { "params an array",
          presetsWith ("[{\"name\": \"c\", \"index\": 4, \"params\": [1, 2.5, true]}]"),
          { { 4, preset ("c", { { "0", 1.0f }, { "1", 2.5f }, { "2", 1.0f } }) } }, false },
        { "params a number", presetsWith ("[{\"name\": \"c\", \"index\": 4, \"params\": 7}]"),
          { { 4, preset ("c", { { "", 7.0f } }) } }, false },
        { "params a boolean", presetsWith ("[{\"name\": \"c\", \"index\": 4, \"params\": false}]"),
          { { 4, preset ("c", { { "", 0.0f } }) } }, false },
        { "params a string", presetsWith ("[{\"name\": \"c\", \"index\": 4, \"params\": \"x\"}]"),
          { { 4, preset ("c") } }, true },
        { "a value that is no number keeps the values before it",
          presetsWith ("[{\"name\": \"c\", \"index\": 4, \"params\": {\"a\": 1, \"b\": \"x\", \"c\": 3}}]"),
          { { 4, preset ("c", { { "a", 1.0f } }) } }, true },
        { "an earlier preset stays when a later one fails",
          presetsWith ("[{\"name\": \"ok\", \"index\": 9}, {\"name\": \"bad\", \"index\": \"9\"}]"),
          { { 9, preset ("ok") } }, true },
        { "a failed load overwrites built-in slots written before it",
          presetsWith ("[{\"name\": \"early\", \"index\": 1}, {\"name\": \"late\", \"index\": 12}, [] ]"),
          { { 1, preset ("early") }, { 12, preset ("late") } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SpooletAudioProcessor p;
        // Replacing the table first makes every untouched slot recognisable by its mark.
        p.presets = markedTable();
        p.update_json_presets (c.text);

        auto expected = markedTable();
        // Applied in the case's order, so a later write to the same slot wins, as in the loader.
        for (const auto& [slot, written] : c.written)
            expected[slot] = written;
        // The fallback goes on top of the writes: in the last case slot 1's "early" gives way to
        // builtIn while slot 12 keeps "late".
        if (c.fallsBack)
            for (const auto& b : builtIn)
                expected[(size_t) b.index] = asPreset (b);

        expectTablesEqual (p.presets, expected);
    }
}
