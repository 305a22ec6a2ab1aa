#pragma once

/** Single-precision arctangent of a block of values, in a loop that vectorises: no branches,
    no library call, one division per value.

    Arguments of magnitude 1 or more are folded to their reciprocal (atan x = pi/2 - atan 1/x)
    and an odd polynomial of degree 17, fitted for relative error on [0, 1], does the rest.
    The price against the library's atanf is accuracy: within 1.33 units in the last place
    instead of correctly rounded (over all floats, one result in 27 differs from the
    correctly rounded value, by one unit). Signed zeros, infinities and NaN come out as
    atanf gives them.
    in and out may be the same array.
*/
void Arctangent (int n, const float* in, float* out) noexcept;
