#pragma once

#include <array>
#include <memory>
#include <vector>

#include "BitSmoosh.h"
#include "IMDistortion.h"
#include "SmoothFloat.h"

/** The decode stage (rate and bit reduction with a soft clip) followed by the short stage
    (envelope-driven distortion), each mixed with its input along its own ramp.

    Neither stage adds latency, so each mixes against its own input without a delay. The
    reducer and the distortion run on every sample even while their mix shuts them out, which
    costs their work at all times but keeps their state current, so fading in never starts from
    a stale hold or envelope.
*/
class DecodeShortStage
{
public:
    /** Builds the reducers, distortions, ramps and the dry buffer. */
    void prepare (double sampleRate, int blockSize);

    /** Takes the block's decode and short amounts (0 to 100) as ramp targets and reducer settings. */
    void beginBlock (float decode, float shortAmount) noexcept;

    /** Processes one channel's block in place; n must not exceed the prepared block size. */
    void process (int channel, float* x, int n) noexcept;

    /** Decode amounts below this share leave the reducer out of the signal. */
    static constexpr float decodeThreshold = 0.0025f;

    /** Decode amounts from this value on reduce the bit depth; below it the quantiser keeps 32 bits. */
    static constexpr float bitReductionStart = 70.0f;

    /** Bit depth the reducers are given for a decode amount (0 to 100). */
    static float bitDepthFor (float decode) noexcept;

    std::array<std::shared_ptr<BitSmoosh>, 2> bitSmooshers;
    /** Decode crossfade: 0 = input, 1 = reduced signal. */
    std::array<SmoothFloat, 2> decodeMixRamps;
    std::array<std::shared_ptr<IMDistortion>, 2> shortDistortions;
    /** Short mix: the distortion's share of the output. */
    std::array<SmoothFloat, 2> shortMixRamps;
    /** The stage input, first for the decode mix, then for the short mix. */
    std::vector<float> stageDryBuffer;
};
