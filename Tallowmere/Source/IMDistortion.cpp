#include "IMDistortion.h"

IMDistortion::IMDistortion (double sampleRate)
{
    gain.SetTimeInSamples ((int) (sampleRate * 5.0 / 1000.0));
}
