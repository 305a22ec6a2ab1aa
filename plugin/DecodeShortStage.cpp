#include "DecodeShortStage.h"

void DecodeShortStage::prepare (double, int) {}
void DecodeShortStage::beginBlock (float, float) noexcept {}
void DecodeShortStage::process (int, float*, int) noexcept {}
