#pragma once

#include <random>
#include <vector>

#include "SmoothFloat.h"

/** Records its input continuously and replays a captured stretch of it as a looping one-shot.

    The segment is stretched to a requested length by its playback speed (so a length change
    while it plays is heard as a pitch change rather than a cut), read with linear
    interpolation, and at each of its ends may be swapped at random for a fresh capture drawn
    from the player's own seeded generator, so the same seed always gives the same sequence.
    The trade-off: linear interpolation only, and a capture waits until a whole segment's worth
    of new input has been recorded since the previous one. Recording goes into a ring, so a
    block costs its own copy whatever the recording holds.
*/
class SmoothOneShot
{
public:
    /** Builds a player whose segment and captures hold `size` samples, recording into twice that. */
    SmoothOneShot (int size, int seed);

    /** Records n samples; the oldest recorded samples make room when the fill buffer is full. */
    void AppendToInternalFill (int n, const float* data) noexcept;

    /** Stretches the present segment to last `samples` output samples (by its playback speed). */
    void SetLength (float samples) noexcept;

    /** Sets the chance (0 to 1) of capturing a new segment at each end of the segment. */
    void SetRetriggerProbability (double p) noexcept { retriggerProbability = p; }

    /** Turns the newest captureLength recorded samples into the segment; does nothing until that
        many samples have been recorded since the last capture. The flag is ignored. */
    void SetupOneShotFromInternalFill (bool = false) noexcept;

    /** Returns the next output sample. */
    float ProcessSingle() noexcept;

    /** Writes the next n output samples to out (n calls of ProcessSingle). */
    void ProcessBlock (int n, float* out) noexcept;

    int size;                         ///< samples in the present segment
    std::vector<float> shot;          ///< the present segment
    SmoothDouble speed { 0.0, 1.0, 0.0, true }; ///< segment samples per output sample
    double position = 0.0;            ///< read position in `shot`
    bool loop = false;                ///< restart at the end of the segment (false: fall silent)
    std::vector<float> fill;          ///< recording ring; the newest sample sits just before the write position
    unsigned fillPosition = 0;        ///< samples recorded since the last capture that are still in `fill` (below its size)
    int captureLength;                ///< length of the next captured segment
    bool keepSpeedOnLoop = false;     ///< keep the speed at a restart (false: back to 1)
    int playLength;                   ///< output length the segment is stretched to
    double retriggerProbability = 0.0;
    int fadeLength = 100;             ///< raised-cosine fade at each end of a capture, in samples
    bool fadeEnabled = false;
    std::mt19937 random;

private:
    /** Back to normal speed at once, without a ramp. */
    void snapSpeedToNormal() noexcept
    {
        speed.target = 1.0;
        speed.Reset();
    }

    /** At the end of the segment: back to its start, and perhaps a fresh capture. */
    void RestartSegment() noexcept;

    /** Copies the newest n recorded samples (n <= fillPosition) to dst. */
    void CopyNewestFill (int n, float* dst) const noexcept;

    unsigned fillWrite = 0;           ///< ring position the next recorded sample goes to

    /** Uniform in [0, 1) from two 32-bit outputs (the first as the low half), the same on every platform. */
    double DrawUniform() noexcept;
    void ApplyFades (int n) noexcept;
};
