#include "FrequencyShift.h"

FrequencyShift::FrequencyShift (double rate)
    : sampleRate ((float) rate),
      increment (100.0 / (double) sampleRate * twoPi)
{
}
