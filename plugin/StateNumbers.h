#pragma once

/** Number readers for the attribute texts of the host state blob.

    They follow the framework's lenient conversions (leading spaces skipped, the longest
    leading number read, 0 when there is none) but are written out here: the framework's
    own double reader overflows on long exponents, and C's atoi is undefined on integer
    overflow, while a state blob may hold any text. Both read plain 7-bit text; anything
    else simply ends the number.
*/
namespace StateNumbers
{
    /** Leading decimal number (optional sign, digits, fraction, exponent) or the words
        inf and nan in any case; 0 when the text starts with no number. Exponents beyond
        the double range give an infinity or a zero. */
    double readDouble (const char* text) noexcept;

    /** Leading decimal integer as atoi reads it, saturated to the int range; 0 when the
        text starts with no number. */
    int readInt (const char* text) noexcept;
}
