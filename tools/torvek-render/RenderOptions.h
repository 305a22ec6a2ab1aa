#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

/** What one run of the render tool was asked to do, as read from its command line.

    Parsing checks only the form of each argument (numbers are numbers, sizes are in range);
    whether a parameter name exists or a value fits its range is the processor's to say and
    is checked where the processor is at hand.
*/
struct RenderOptions
{
    /** The WAV to render; empty renders the generated test signal. */
    std::string inputPath;
    std::string outputPath;

    int blockSize = 512;
    /** Parameter writes in command-line order: display name and value text. */
    std::vector<std::pair<std::string, std::string>> settings;

    bool bypass = false;
    bool playing = false;
    double bpm = 120.0;
    bool trimLatency = false;

    /** Sample rate and length of the generated test signal; refused with an input file. */
    std::optional<double> signalRate;
    std::optional<double> signalSeconds;

    bool showHelp = false;
    bool listParameters = false;
};

/** Reads the arguments after the program name; throws RenderError (usage) on a bad one. */
RenderOptions parseCommandLine (const std::vector<std::string>& args);

/** Parses a whole string as a finite number; empty when any of it is not part of one. */
std::optional<double> parseNumber (const std::string& text);

/** A number as the shortest plain text that reads back as it ("-20", "4.8541"). */
std::string formatNumber (double value);
/** As above for a float, so a bound such as 48.88f reads "48.88", not its double expansion. */
std::string formatNumber (float value);

/** The text printed by --help. */
std::string usageText();
