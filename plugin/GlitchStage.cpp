#include "GlitchStage.h"

#include "StageDelay.h"

void GlitchStage::prepare (double, int)
{
    glitchDryDelays = makeAlignmentDelays (4 * 2048, latency);
}

void GlitchStage::process (int channel, float* x, int n, const Settings&) noexcept
{
    delayInPlace (*glitchDryDelays[(size_t) channel], x, n);
}
