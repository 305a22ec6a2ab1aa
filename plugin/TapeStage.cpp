#include "TapeStage.h"

#include "StageDelay.h"

void TapeStage::prepare (double, int)
{
    tapeDryDelays = makeAlignmentDelays (1022, latency);
}

void TapeStage::beginBlock (const Settings&) noexcept {}
void TapeStage::drawBlockNoise (WhiteNoise&, int) noexcept {}
void TapeStage::beginChannel (int, WhiteNoise&, int) noexcept {}

void TapeStage::process (int channel, float* x, int n) noexcept
{
    delayInPlace (*tapeDryDelays[(size_t) channel], x, n);
}
