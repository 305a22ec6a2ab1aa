/*
 * Checks StateNumbers::readDouble against juce::String::getDoubleValue over many ordinary,
 * malformed and extreme texts, and StateNumbers::readInt against std::atoi. Where the reference
 * values are out of range or degenerate, the tests pin fixed results instead: infinities, zeros
 * and int limits.
 */
#include "StateNumbers.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// The state reader's own number readers must agree with the framework's conversion and
// with atoi wherever those are defined, and stay defined where those are not.

TEST (StateNumbers, DoublesAgreeWithTheFrameworkReader)
{
    // The first entries are the numbers the writer produces for defaults; the rest cover white
    // space, signs, partial exponents, trailing text, huge and tiny magnitudes, and infinity and
    // NaN spellings.
    const char* texts[] = {
        "15.26000022888184", "4.53000020980835", "0.2000000029802322", "-38.0", "100.0", "0.0", "0",
        "  42", "\t\n 7.5", "+3.25", "-0.001", ".5", "-.5e1", "1e3", "1E+3", "2.5e-3", "1e-5", "1.5e", "1.5e+",
        "3.14abc", "12.34.56", "1,5", "abc", "", "-", "+", ".", "e5", "--1", "+-1", "00012.5000",
        "123456789012345678901234567890", "0.00000000000001234", "1e308", "1e-320",
        "99999999999999999999.99999999999", "4.999999999999999999999999", "1e400", "-1e400", "1e-400",
        "inf", "-inf", "+INF", "Infinity", "-infinite", "in", "nano", "NaN", "-nan", "na",
    };

    for (const char* text : texts)
    {
        SCOPED_TRACE (text);
        const double framework = juce::String (text).getDoubleValue();
        const double ours = StateNumbers::readDouble (text);

        // NaN never equals itself, so a NaN from the framework is checked with isnan instead of
        // equality.
        if (std::isnan (framework))
            EXPECT_TRUE (std::isnan (ours));
        else
            EXPECT_EQ ((float) ours, (float) framework);
    }
}

TEST (StateNumbers, LeadingZerosOfAFractionAreNotSignificant)
{
    // The framework's 7.x reader counts them against its 18 digits and reads this as 0.
    EXPECT_DOUBLE_EQ (StateNumbers::readDouble ("0.000000000000000000000000001234"), 1.234e-27);
    EXPECT_DOUBLE_EQ (StateNumbers::readDouble ("-0.0000000000000000000000000000000000005"), -5e-37);
}

TEST (StateNumbers, DoublesStayDefinedForExponentsBeyondAnyRange)
{
    struct Case { const char* text; double expected; };
    // The mantissa's digit count and the exponent must be combined without overflow: a tiny
    // mantissa with a huge exponent still overflows to infinity, and a long mantissa with a hugely
    // negative exponent still underflows to zero.
    const Case cases[] = {
        { "1e99999999999999999999", std::numeric_limits<double>::infinity() },
        { "-1e99999999999999999999", -std::numeric_limits<double>::infinity() },
        { "1e-99999999999999999999", 0.0 },
        { "0e99999999999999999999", 0.0 },
        { "0.000000000000000000000000000000000000000000000000001e99999999", std::numeric_limits<double>::infinity() },
        { "100000000000000000000000000000000000000000000e-99999999", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (StateNumbers::readDouble (c.text), c.expected);
    }
}

TEST (StateNumbers, IntegersAgreeWithAtoiInRangeAndSaturateOutside)
{
    // Only texts whose value fits in an int are given to atoi, since atoi is not defined for the
    // others.
    for (const char* text : { "0", "1", "-1", " +5", "\t42x", "007", "1.9", "-0", "", "abc", "- 1", "2147483647", "-2147483648" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (StateNumbers::readInt (text), std::atoi (text));
    }

    // Values just past either int limit, and far past them, clamp to that limit instead of
    // wrapping.
    EXPECT_EQ (StateNumbers::readInt ("2147483648"), std::numeric_limits<int>::max());
    EXPECT_EQ (StateNumbers::readInt ("99999999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (StateNumbers::readInt ("-2147483649"), std::numeric_limits<int>::min());
    EXPECT_EQ (StateNumbers::readInt ("-99999999999999999999999"), std::numeric_limits<int>::min());
}
