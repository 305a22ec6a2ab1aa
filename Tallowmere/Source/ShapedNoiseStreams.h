#pragma once

#include "IPP/IPPWrapper.h"

#include <memory>
#include <vector>

class WhiteNoise;

/** Streams of white noise shaped by one FIR kernel, handed out a block at a time: a block of n
    samples draws n values for stream 0, then n for stream 1, and so on, and each stream runs
    through the kernel with its own history.

    Trade-off: a zero-latency filter pays for short blocks (at 64 samples about twice per sample
    what it pays at 256). Noise depends on nothing but its draws, so while blocks keep one
    power-of-two size below a frame, the streams are drawn a whole frame ahead, in the order the
    blocks would draw them, and filtered a frame at a time. That makes every frame's first block
    carry the frame's work, and a change of block size or stream count costs one refiltering of
    the kept history: the values drawn ahead and not yet handed out go back in line, and the
    block filters pick up from the history. Either way the values are the block-by-block ones
    up to float rounding.
*/
class ShapedNoiseStreams
{
public:
    /** Samples per stream drawn ahead at a time. */
    static constexpr unsigned frame = 256;
    /** Blocks of one size and stream count in a row before drawing ahead (again). */
    static constexpr unsigned steadyBlocks = 8;

    /** Allocates filters and buffers for up to maxStreams streams in blocks of up to maxBlock samples. */
    ShapedNoiseStreams (unsigned maxStreams, unsigned maxBlock, const std::vector<float>& kernel);
    ~ShapedNoiseStreams();

    ShapedNoiseStreams (const ShapedNoiseStreams&) = delete;
    ShapedNoiseStreams& operator= (const ShapedNoiseStreams&) = delete;

    /** Writes the next n (<= maxBlock) shaped samples of streams (<= maxStreams) streams, stream s to outs[s]. */
    void Next (WhiteNoise& noise, unsigned streams, unsigned n, float* const* outs) noexcept;

    /** Whether the last Next was served from a frame drawn ahead. */
    bool IsDrawingAhead() const noexcept { return drawingAhead; }

private:
    /** Draws count values, those put back in line first. */
    void take (WhiteNoise& noise, unsigned count, float* dst) noexcept;
    /** Keeps stream s's latest raw values for refiltering. */
    void remember (unsigned s, const float* raw, unsigned n) noexcept;
    /** Clears filter and runs stream s's kept history through it, chunk samples at a time. */
    void refilter (IPP::FIRFilter& filter, unsigned s, unsigned chunk) noexcept;
    /** Starts drawing ahead for blocks of n samples over streams streams. */
    void enterFrames (unsigned streams, unsigned n) noexcept;
    /** Puts the undelivered values drawn ahead back in line and returns to block filtering. */
    void leaveFrames() noexcept;
    /** Draws and filters the next frame of every stream. */
    void drawFrame (WhiteNoise& noise) noexcept;

    unsigned maxStreams;
    unsigned maxBlock;
    unsigned historyLength;
    std::vector<std::unique_ptr<IPP::FIRFilter>> blockFilters, frameFilters;
    std::vector<IPP::FIRFilter*> blockBank, frameBank;

    /** Per stream, the last historyLength raw values, a ring written at historyPositions[s]. */
    std::vector<float> history;
    std::vector<unsigned> historyPositions;

    /** Per stream a frame of raw and of shaped values drawn ahead; aheadPosition samples handed out. */
    std::vector<float> aheadRaw, aheadShaped;
    std::vector<float*> aheadRawPointers, aheadShapedPointers;
    unsigned aheadPosition = frame;
    unsigned aheadStreams = 0;
    unsigned aheadBlock = 0;
    bool drawingAhead = false;

    /** Values drawn ahead and put back in line, in draw order, from pendingStart. */
    std::vector<float> pending;
    unsigned pendingStart = 0;
    unsigned pendingCount = 0;

    /** A block's raw values per stream, and room for what a refiltering puts out. */
    std::vector<float> blockRaw;
    std::vector<const float*> blockRawPointers;
    std::vector<float> scratch;

    unsigned lastStreams = 0;
    unsigned lastBlock = 0;
    unsigned steadyCount = 0;
};
