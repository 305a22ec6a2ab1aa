#include "StateNumbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>

namespace
{
    // The C locale's white space, whatever locale the host has set.
    bool isSpace (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

    /** Moves s past leading white space and one sign; true where the sign was a minus. */
    bool skipSpaceAndSign (const char*& s) noexcept
    {
        while (isSpace (*s))
            ++s;
        bool negative = false;
        if (*s == '-' || *s == '+')
            negative = *s++ == '-';
        return negative;
    }
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    /** True when text starts with the lower-case word, compared without regard to case. */
    bool startsWithWord (const char* text, const char* word) noexcept
    {
        for (; *word != 0; ++text, ++word)
            if ((*text | 0x20) != *word)
                return false;
        return true;
    }

    // More digits than a double can tell apart; further ones only scale the value.
    constexpr int maxSignificantDigits = 19;
    // Any exponent past this is far outside the double range in either direction.
    constexpr long exponentLimit = 100000;
    // Decimal magnitudes beyond these are an infinity or a zero whatever the digits.
    constexpr long largestMagnitude = 310;
    constexpr long smallestMagnitude = -330;
}

double StateNumbers::readDouble (const char* text) noexcept
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    if (text == nullptr)
        return 0.0;

    const char* s = text;
    const bool negative = skipSpaceAndSign (s);

    if (startsWithWord (s, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (startsWithWord (s, "inf"))
        return negative ? -inf : inf;

    // The value is digits × 10^exponent.
    char digits[maxSignificantDigits];
    int numDigits = 0;
    long exponent = 0;
    bool anyDigit = false;

    for (; isDigit (*s); ++s)
    {
        anyDigit = true;
        if (numDigits == 0 && *s == '0')
            continue;
        if (numDigits < maxSignificantDigits)
            digits[numDigits++] = *s;
        else
            ++exponent;
    }

    if (*s == '.')
    {
        for (++s; isDigit (*s); ++s)
        {
            anyDigit = true;
            if (numDigits == 0 && *s == '0')
                --exponent;
            else if (numDigits < maxSignificantDigits)
            {
                digits[numDigits++] = *s;
                --exponent;
            }
        }
    }

    if (! anyDigit)
        return 0.0;

    // An exponent counts only with at least one digit after the letter and its sign.
    if (*s == 'e' || *s == 'E')
    {
        const char* e = s + 1;
        const bool negativeExponent = *e == '-';
        if (*e == '-' || *e == '+')
            ++e;

        long value = 0;
        for (; isDigit (*e); ++e)
            value = std::min (value * 10 + (*e - '0'), exponentLimit);
        exponent += negativeExponent ? -value : value;
    }

    const double zero = negative ? -0.0 : 0.0;
    if (numDigits == 0)
        return zero;

    const long magnitude = exponent + numDigits;
    if (magnitude > largestMagnitude)
        return negative ? -inf : inf;
    if (magnitude < smallestMagnitude)
        return zero;

    char buffer[64];
    char* end = std::copy (digits, digits + numDigits, buffer);
    *end++ = 'e';
    end = std::to_chars (end, buffer + sizeof (buffer), exponent).ptr;

    double value = 0.0;
    if (std::from_chars (buffer, end, value).ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? inf : 0.0;

    return negative ? -value : value;
}

int StateNumbers::readInt (const char* text) noexcept
{
    if (text == nullptr)
        return 0;

    const char* s = text;
    const bool negative = skipSpaceAndSign (s);

    constexpr long long limit = (long long) INT_MAX + 1;
    long long value = 0;
    for (; isDigit (*s); ++s)
        value = std::min (value * 10 + (*s - '0'), limit);

    if (negative)
        return (int) -value;
    return (int) std::min (value, (long long) INT_MAX);
}
