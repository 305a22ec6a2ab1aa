#include "BasicDelay.h"
#include "WiderVectors.h"

#include "IPP/IPPWrapper.h"

#include <algorithm>

BasicDelay::BasicDelay (unsigned size)
    : length ((int) size), buffer (size, 0.0f)
{
}

void BasicDelay::SetDelay (int samples) noexcept
{
    if (samples >= 0 && samples < length)
        delaySmoother.SetTarget ((float) samples);
    delaySmoother.Reset();

    // The positions between the new read position and the write position still hold what the
    // line played before; silence them so the jump does not replay stale audio.
    const int r = (int) ReadPosition (writeIndex, delaySmoother.current, length);
    const int w = writeIndex;
    float* line = buffer.data();
    if (r < w)
    {
        IPP::Zero (w - r, line + r);
    }
    else if (r > w)
    {
        IPP::Zero (w, line);
        IPP::Zero (length - r, line + r);
    }
}

TALLOWMERE_WIDER_VECTORS
void BasicDelay::Process (int n, const float* in, float* out) noexcept
{
    // The block path needs a delay that stays put and is a whole number of samples of at least
    // one: then every read is of samples already written, and a stretch of up to length - delay
    // inputs can go into the line before it is read without overwriting any sample still due.
    const float delay = delaySmoother.current;
    const int d = (int) delay;
    if (n <= 0 || delay != delaySmoother.target || (float) d != delay || d < 1 || d >= length)
    {
        for (int i = 0; i < n; ++i)
            out[i] = ProcessSingle (in[i]);
        return;
    }
    delaySmoother.snapNext = false; // as the per-sample steps would leave it

    float* line = buffer.data();
    while (n > 0)
    {
        const int m = std::min (n, length - d);

        const int first = std::min (m, length - writeIndex);
        IPP::Copy (first, in, line + writeIndex);
        IPP::Copy (m - first, in + first, line);

        // The interpolated read at a whole position with a zero weight, kept in full so that
        // the result matches ProcessSingle bit for bit (signed zeros, infinities).
        int r = writeIndex - d;
        if (r < 0)
            r += length;
        for (int done = 0; done < m;)
        {
            // Pairs (r, r + 1) inside the line; the pair at its end wraps to 0.
            const int span = std::min (m - done, length - 1 - r);
            float* o = out + done;
            const float* a = line + r;
            for (int i = 0; i < span; ++i)
                o[i] = a[i] + (a[i + 1] - a[i]) * 0.0f;
            done += span;
            r += span;
            if (done < m && r == length - 1)
            {
                out[done] = line[r] + (line[0] - line[r]) * 0.0f;
                ++done;
                r = 0;
            }
        }

        writeIndex += m;
        if (writeIndex >= length)
            writeIndex -= length;
        in += m;
        out += m;
        n -= m;
    }
}
