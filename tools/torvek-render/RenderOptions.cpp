/*
 * Parses the tool's arguments into a RenderOptions and refuses malformed ones with a RenderError
 * carrying the usage exit code; it also supplies the number parsing and formatting that the
 * refusals use. parseCommandLine walks the arguments once, and for options that take a value,
 * takeValue either returns text attached with '=' or consumes the next argument. Range checks go
 * through numberInRange, which combines parseNumber with inclusive bounds and prints those bounds
 * with formatNumber. Help and parameter listing return before the checks that span several
 * arguments, so they need no output file.
 */
#include "RenderOptions.h"

#include "RenderError.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    // Limits on what the tool accepts before the processor sees anything: wide enough for
    // every real host, narrow enough that a typo does not ask for gigabytes.
    constexpr int minBlockSize = 1;
    // The bounds are inclusive, because numberInRange refuses only values below low or above high:
    // --block 1048576 (1 << 20) is accepted and 1048577 is not.
    constexpr int maxBlockSize = 1 << 20;
    constexpr double minBpm = 1.0;
    constexpr double maxBpm = 999.0;
    constexpr double minSignalRate = 8000.0;
    constexpr double maxSignalRate = 384000.0;
    constexpr double minSignalSeconds = 0.01;
    constexpr double maxSignalSeconds = 60.0;

    // Every command-line refusal passes through here, so each one gets exit code 2; because it is
    // [[noreturn]], callers can use it where a value would otherwise have to be returned.
    [[noreturn]] void refuse (const std::string& message)
    {
        throw RenderError (message, RenderError::usage);
    }

    // The message quotes the user's own text next to the bounds as formatNumber writes them, for
    // example "--bpm 0.5 is out of range (1 to 999)".
    double numberInRange (const std::string& option, const std::string& text, double low, double high)
    {
        const auto value = parseNumber (text);
        if (! value)
            refuse (option + " wants a number, not '" + text + "'");
        if (*value < low || *value > high)
            refuse (option + " " + text + " is out of range (" + formatNumber (low) + " to " + formatNumber (high) + ")");
        return *value;
    }
}

namespace
{
    /** The fewest decimals that read back as the same value of type T, in plain notation. */
    template <typename T>
    std::string shortestText (T value)
    {
        // Tries 0 to 12 decimals and keeps the first text that converts back to the same T.
        // Comparing after the cast to T lets a float stop earlier than its double widening would:
        // 4.8541 fails at 0 to 3 decimals and matches at 4.
        char text[64] = {};
        for (int decimals = 0; decimals <= 12; ++decimals)
        {
            std::snprintf (text, sizeof (text), "%.*f", decimals, (double) value);
            if ((T) std::strtod (text, nullptr) == value)
                return text;
        }
        // Values that 12 decimals cannot reproduce, such as 1e-20 (which prints as all zeros),
        // fall back to %.17g, which may use exponent notation.
        std::snprintf (text, sizeof (text), "%.17g", (double) value);
        return text;
    }
}

std::string formatNumber (double value) { return shortestText (value); }
std::string formatNumber (float value) { return shortestText (value); }

std::optional<double> parseNumber (const std::string& text)
{
    // Leading whitespace is refused here because strtod would skip it. Trailing text is caught by
    // requiring end to reach the end of the string, so both " 12" and "12abc" give nullopt.
    if (text.empty() || std::isspace ((unsigned char) text.front()))
        return std::nullopt;

    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared first so that ERANGE can only come from this strtod call. isfinite also
    // rejects "inf" and "nan", which strtod accepts.
    errno = 0;
    const double value = std::strtod (begin, &end);
    if (end != begin + text.size() || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

RenderOptions parseCommandLine (const std::vector<std::string>& args)
{
    RenderOptions options;

    // takeValue moves i past the value it consumes, so an option's value is never read again as an
    // argument of its own.
    for (size_t i = 0; i < args.size(); ++i)
    {
        std::string arg = args[i];
        std::optional<std::string> attached;

        // "--name=value" and "--name value" are the same thing.
        if (arg.rfind ("--", 0) == 0)
        {
            const auto equals = arg.find ('=');
            if (equals != std::string::npos)
            {
                attached = arg.substr (equals + 1);
                arg = arg.substr (0, equals);
            }
        }

        // An attached value is used even when it is empty, so "--bpm=" passes "" to numberInRange,
        // which refuses it.
        auto takeValue = [&]() -> std::string
        {
            if (attached)
                return *attached;
            if (i + 1 >= args.size())
                refuse (arg + " needs a value");
            return args[++i];
        };

        // Flags refuse attached text such as "--help=x" instead of silently ignoring it.
        auto noValue = [&]()
        {
            if (attached)
                refuse (arg + " takes no value");
        };

        if (arg == "-h" || arg == "--help")
        {
            noValue();
            options.showHelp = true;
        }
        else if (arg == "--list-parameters")
        {
            noValue();
            options.listParameters = true;
        }
        else if (arg == "-o" || arg == "--output")
        {
            // A second -o is refused, and an empty name is refused once it has been taken, so
            // outputPath stays empty only when no -o was given.
            if (! options.outputPath.empty())
                refuse ("only one output file can be given");
            options.outputPath = takeValue();
            if (options.outputPath.empty())
                refuse (arg + " needs a file name");
        }
        else if (arg == "--block")
        {
            const auto text = takeValue();
            const auto value = numberInRange ("--block", text, minBlockSize, maxBlockSize);
            // A value like 256.5 is within range but is refused here; after this check the cast
            // below is exact, because the value is whole and at most 1 << 20.
            if (value != std::floor (value))
                refuse ("--block wants a whole number of samples, not '" + text + "'");
            options.blockSize = (int) value;
        }
        else if (arg == "--set")
        {
            const auto text = takeValue();
            const auto equals = text.find ('=');
            // Only the first '=' splits the text, so the value may itself contain '=' or be empty
            // ("Name=" gives empty value text). Whether the name exists is not checked here.
            if (equals == std::string::npos)
                refuse ("--set wants NAME=VALUE, not '" + text + "'");
            options.settings.emplace_back (text.substr (0, equals), text.substr (equals + 1));
        }
        else if (arg == "--bypass")
        {
            noValue();
            options.bypass = true;
        }
        else if (arg == "--playing")
        {
            noValue();
            options.playing = true;
        }
        else if (arg == "--bpm")
        {
            options.bpm = numberInRange ("--bpm", takeValue(), minBpm, maxBpm);
        }
        else if (arg == "--trim-latency")
        {
            noValue();
            options.trimLatency = true;
        }
        else if (arg == "--rate")
        {
            options.signalRate = numberInRange ("--rate", takeValue(), minSignalRate, maxSignalRate);
        }
        else if (arg == "--seconds")
        {
            options.signalSeconds = numberInRange ("--seconds", takeValue(), minSignalSeconds, maxSignalSeconds);
        }
        else if (arg.size() > 1 && arg.front() == '-')
        {
            refuse ("unknown option '" + arg + "' (--help lists the options)");
        }
        else
        {
            if (! options.inputPath.empty())
                refuse ("only one input file can be given (second one: '" + arg + "')");
            options.inputPath = arg;
        }
    }

    // Both requests return before the checks below, so "--help" with no output file is valid,
    // although every other argument still had to parse.
    if (options.showHelp || options.listParameters)
        return options;

    if (options.outputPath.empty())
        refuse ("no output file: give one with -o FILE.wav");
    // signalRate and signalSeconds are optionals, so this tests whether the options were given at
    // all, not what their values are.
    if (! options.inputPath.empty() && (options.signalRate || options.signalSeconds))
        refuse ("--rate and --seconds shape the generated test signal and cannot be used with an input file");

    return options;
}

std::string usageText()
{
    return
        "usage: torvek-render [options] [INPUT.wav] -o OUTPUT.wav\n"
        "\n"
        "Runs a WAV file (mono or stereo; PCM of 8, 16, 24 or 32 bits, float of 32 or 64 bits)\n"
        "through the TORVEK processor block by block, as a host would, and writes the result as a\n"
        "32-bit float WAV. Without INPUT.wav it renders a short musical test signal of its own.\n"
        "\n"
        "The output keeps the plug-in's processing latency: it is the input followed by\n"
        "enough silence to flush the chain, so it is longer than the input by the latency.\n"
        "\n"
        "options:\n"
        "  -o, --output FILE    where to write the result (written whole or not at all)\n"
        "  --block N            samples per process call (default 512)\n"
        "  --set NAME=VALUE     set a parameter by display name, e.g. --set \"Noise=-20\" or\n"
        "                       --set \"Glitch Enable=Maybe\"; repeatable\n"
        "  --list-parameters    print the parameters with their ranges and defaults\n"
        "  --bypass             render through the host-bypass path\n"
        "  --playing            the play head reports a running transport (default: stopped)\n"
        "  --bpm BPM            tempo the play head reports (default 120)\n"
        "  --trim-latency       drop the latency from the start: output as long as the input\n"
        "  --rate HZ            sample rate of the generated test signal (default 44100)\n"
        "  --seconds S          length of the generated test signal (default 4)\n"
        "  -h, --help           this text\n"
        "\n"
        "exit status: 0 on success, 2 for a command line it cannot act on, 1 when reading,\n"
        "rendering or writing fails. On any failure the output file is left as it was.\n";
}
