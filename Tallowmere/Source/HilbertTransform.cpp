/*
 * Builds the two allpass chains from their design constants and gives the block entry point, which
 * stores each result of the shared Run into the re and im arrays.
 */
#include "HilbertTransform.h"
#include "WiderVectors.h"

#include <iterator>

namespace
{
// Design constants of the two branches (each section's coefficient is the square).
constexpr double chainAConstants[HilbertTransform::numSections] { 0.6923878, 0.9360654322959, 0.988229522686, 0.9987488452737 };
// Element 0 of each list is the section nearest the input, as ProcessSingleComplex runs them in
// order.
constexpr double chainBConstants[HilbertTransform::numSections] { 0.4021921162426, 0.856171088242, 0.9722909545651, 0.9952884791278 };
} // namespace

HilbertTransform::HilbertTransform()
    : chainA (std::begin (chainAConstants), std::end (chainAConstants)),
      chainB (std::begin (chainBConstants), std::end (chainBConstants))
{
}

TALLOWMERE_WIDER_VECTORS
void HilbertTransform::ProcessBlock (const float* x, float* re, float* im, int n) noexcept
{
    Run (
        x, n,
        [re, im] (int i, Float4 quadRe, Float4 quadIm) noexcept
        {
            // Stores go through memcpy, so re and im need no vector alignment.
            __builtin_memcpy (re + i, &quadRe, sizeof (quadRe));
            __builtin_memcpy (im + i, &quadIm, sizeof (quadIm));
        },
        [re, im] (int i, float sampleRe, float sampleIm) noexcept
        {
            re[i] = sampleRe;
            im[i] = sampleIm;
        });
}
