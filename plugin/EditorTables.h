#pragma once

#include <juce_core/juce_core.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

/** The editor's file-scope tables and random sources, shared by every editor of the process.

    Everything here is built during static initialisation, before any editor exists, and is
    never written afterwards; only the random engine and its distributions change state, one
    draw at a time. All readers run on the message thread, so nothing is locked: the price is
    that no other thread may draw from `gen`.
*/

/** One control that has a help page and a value bubble. */
struct HelpReadout
{
    const char* helpPath;     ///< header of the control's help page
    const char* componentId;  ///< the control's component ID, also the key of its help text
    const char* tooltipId;    ///< component ID of the control's value bubble
    std::wstring unitSuffix;  ///< appended verbatim to the formatted value in the bubble
    int decimals;             ///< digits after the decimal point in the bubble
};

constexpr int NUM_HELP_READOUTS = 18;
/** Readout index of the default help page (one past the last control). */
constexpr int DEFAULT_HELP_PAGE = NUM_HELP_READOUTS;

/** The 18 help readouts; the index is the readout number of help mode and of `sigflow_files`. */
extern const HelpReadout HELP_READOUTS[NUM_HELP_READOUTS];

/** Web pages opened from the context menu's credits and the Buy button. */
extern const juce::URL STEAL_URL;
extern const juce::URL MERCH_URL;
extern const juce::URL HACK_FONT_URL;
extern const juce::URL JUCE_URL;
extern const juce::URL IPP_URL;
extern const juce::URL STEIN_URL;

/** The 696 phrases the sanity text spells out, in their fixed order (duplicates included). */
extern const std::vector<std::wstring> sanity_words;

/** The one engine behind every visual random decision of the editor, seeded once from the
    system's random source (or the clock where that cannot be opened). */
extern std::mt19937 gen;
/** Index into `sanity_words`. */
extern std::uniform_int_distribution<int> word_dis;
/** Hold length, in ticks, of a frozen sanity display. */
extern std::uniform_int_distribution<int> frame_del_rng;
/** A uniform value in [0, 1) for the widgets' yes/no decisions. */
extern std::uniform_real_distribution<double> dice_roll;

/** Fixed noise text the sanity text reveals its phrase through. */
extern const std::wstring random_string;
/** Length of the longest window the sanity text takes from `random_string`. */
constexpr int GARBLE_WINDOW = 20;
/** Start of a noise window that always fits inside `random_string`. */
extern std::uniform_int_distribution<int> garble_text_position;

/** An embedded resource: its bytes and their count. */
using ResourceRef = std::pair<const char*, int>;
/** The embedded resource numbered n, where "BinaryData.h" is included. */
#define EMBEDDED(n) ResourceRef { BinaryData::temp_binary_data_##n, BinaryData::temp_binary_data_##n##Size }

constexpr int NUM_SIGFLOW_FILES = NUM_HELP_READOUTS + 1;
/** Signal-flow diagram (SVG) of each help readout; the last entry belongs to the default page. */
extern const ResourceRef sigflow_files[NUM_SIGFLOW_FILES];

/** Digit strips of the glitch readouts: row = readout (length, reset probability, centre,
    width), column = digit cell counted from the right. */
extern const ResourceRef digit_files[4][4];
