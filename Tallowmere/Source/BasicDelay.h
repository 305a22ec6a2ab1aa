#pragma once

#include "SmoothFloat.h"

#include <vector>

/** Sample-by-sample delay line with a smoothed, fractional delay read by linear interpolation.

    Linear interpolation costs two reads and one multiply-add and adds no latency of its own; it
    dulls the top octave at fractional delays, which does not matter here because the lines that
    use this class sit on whole-sample delays, where the read is exact.
*/
class BasicDelay
{
public:
    /** Builds a line of `size` zeros; until SetDelay it passes its input straight through. */
    explicit BasicDelay (unsigned size);

    /** Sets the fraction of a delay change that the read position covers per sample. */
    void SetSmoothing (float coef) noexcept { delaySmoother.coef = coef; }

    /** Jumps to a whole-sample delay (ignored outside [0, length)) and silences the stretch of
        old history that the read position would replay before it meets fresh input. */
    void SetDelay (int samples) noexcept;

    /** Writes one sample and returns the delayed one. */
    float ProcessSingle (float x) noexcept
    {
        buffer[(size_t) writeIndex] = x;
        const float delay = delaySmoother.ProcessSingle();
        const float out = ReadInterpolated (buffer.data(), length, ReadPosition (writeIndex, delay, length));
        if (++writeIndex == length)
            writeIndex = 0;
        return out;
    }

    /** Runs n samples through the line, exactly as n calls of ProcessSingle would; in and out
        may be the same array. A line settled on a whole-sample delay reads by block. */
    void Process (int n, const float* in, float* out) noexcept;

    /** Position `delay` samples behind `writeIndex`, brought into [0, length) by one correction
        each way; delays in [0, length) always land inside. */
    static float ReadPosition (int writeIndex, float delay, int length) noexcept
    {
        const float len = (float) length;
        float p = (float) writeIndex - delay;
        if (p < 0.0f)
            p += len;
        if (p >= len)
            p -= len;
        return p;
    }

    /** Linear interpolation between the sample at floor(p) and the one after it, wrapping at
        the end of the line; p must lie in [0, length) as ReadPosition gives it. */
    static float ReadInterpolated (const float* line, int length, float p) noexcept
    {
        // On [0, length) truncation is floor and the two indices stay below 2 * length, so a
        // compare-and-subtract replaces both floorf and the integer remainder in this hot path.
        int i0 = (int) p;
        const float frac = p - (float) i0;
        int i1 = i0 + 1;
        if (i0 >= length)
            i0 -= length;
        if (i1 >= length)
            i1 -= length;
        const float a = line[i0];
        return a + (line[i1] - a) * frac;
    }

    /** Number of samples in the line. */
    int GetLength() const noexcept { return length; }
    /** Position the next input sample is written to. */
    int GetWriteIndex() const noexcept { return writeIndex; }
    /** Delay in samples that the next read starts from. */
    float GetDelay() const noexcept { return delaySmoother.current; }

private:
    int length;
    std::vector<float> buffer;
    int writeIndex = 0;
    SmoothFloat delaySmoother;
};
