#pragma once

#include <array>
#include <memory>

#include "BasicDelay.h"

/** Builds the per-channel latency-alignment delays the stages and the frame keep beside
    their wet paths: a fixed whole-sample delay that never moves after preparation. */
inline std::array<std::shared_ptr<BasicDelay>, 2> makeAlignmentDelays (unsigned bufferLength, int delaySamples)
{
    std::array<std::shared_ptr<BasicDelay>, 2> delays;
    for (auto& d : delays)
    {
        d = std::make_shared<BasicDelay> (bufferLength);
        d->SetSmoothing (0.63212055f);
        d->SetDelay (delaySamples);
    }
    return delays;
}
