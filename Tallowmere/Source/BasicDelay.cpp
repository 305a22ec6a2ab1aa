#include "BasicDelay.h"

#include "IPP/IPPWrapper.h"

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
