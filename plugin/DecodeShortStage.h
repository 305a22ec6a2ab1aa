#pragma once

/** The decode stage (rate and bit reduction with a soft clip) followed by the short stage
    (envelope-driven distortion), each mixed with its input along its own ramp. */
class DecodeShortStage
{
public:
    /** Builds the reducers, distortions, ramps and the dry buffer. */
    void prepare (double sampleRate, int blockSize);

    /** Takes the block's decode and short amounts (0 to 100). */
    void beginBlock (float decode, float shortAmount) noexcept;

    /** Processes one channel's block in place. */
    void process (int channel, float* x, int n) noexcept;
};
