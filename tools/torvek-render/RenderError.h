#pragma once

#include <stdexcept>
#include <string>

/** A failure the render tool reports to its user as one line, with the exit code it ends with.

    Every refusal (bad arguments, unreadable input, a value out of range, a failed write)
    travels as one of these to main(), which is the only place that prints and exits, so no
    failure can leave a half-written output behind.
*/
class RenderError : public std::runtime_error
{
public:
    /** Exit code for a command line the tool cannot act on. */
    static constexpr int usage = 2;
    /** Exit code for a failure while reading, rendering or writing. */
    static constexpr int failure = 1;

    /** A failure with its one-line message (line breaks are flattened) and exit code. */
    RenderError (const std::string& message, int exitCodeToUse = failure)
        : std::runtime_error (flatten (message)), exitCode (exitCodeToUse)
    {
    }

    const int exitCode;

private:
    static std::string flatten (std::string text)
    {
        for (auto& c : text)
            if (c == '\n' || c == '\r')
                c = ' ';
        return text;
    }
};
