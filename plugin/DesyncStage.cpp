#include "DesyncStage.h"

#include "StageDelay.h"

void DesyncStage::prepare (double, int)
{
    stubDelays = makeAlignmentDelays (1022, latency);
}

void DesyncStage::beginBlock (const Settings&) noexcept {}
void DesyncStage::restartWows() noexcept {}
void DesyncStage::setTempoCoefficient (int, float) noexcept {}

void DesyncStage::process (int channel, float* x, int n) noexcept
{
    delayInPlace (*stubDelays[(size_t) channel], x, n);
}
