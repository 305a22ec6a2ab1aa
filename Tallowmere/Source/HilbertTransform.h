#pragma once

#include "HSectAllPass.h"

#include <vector>

/** Turns a real signal into a quadrature pair (re, im) with two chains of four allpass sections.

    An IIR pair is cheap (eight sections per sample) and adds only one sample of delay, but its
    90 degrees hold only across the audio band and its phase is not linear: fine for a frequency
    shifter or an envelope, not for anything that must reconstruct the input.
*/
class HilbertTransform
{
public:
    static constexpr int numSections = 4;

    /** Builds both chains with silent state. */
    HilbertTransform();

    /** Takes one input sample and gives the quadrature pair; im leads re by 90 degrees. */
    void ProcessSingleComplex (float x, float& re, float& im) noexcept
    {
        HSectAllPass* a = chainA.data();
        float yA = x;
        for (int i = 0; i < numSections; ++i)
            yA = a[i].ProcessSingle (yA);

        // Chain A reaches re one sample late; that delay is part of the pair's 90 degrees.
        re = delayedA;
        delayedA = yA;

        HSectAllPass* b = chainB.data();
        float yB = x;
        for (int i = 0; i < numSections; ++i)
            yB = b[i].ProcessSingle (yB);
        im = yB;
    }

    std::vector<HSectAllPass> chainA;
    std::vector<HSectAllPass> chainB;
    /** Chain A's output of the previous sample. */
    float delayedA = 0.0f;
};
