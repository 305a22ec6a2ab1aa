/*
 * Hands out blocks of FIR-shaped white noise per stream, filtering either block by block or, once
 * the block shape holds steady, from a frame drawn ahead. Next picks the path, while take,
 * remember and the raw history ring keep both paths on one draw sequence. Next calls enterFrames
 * after a block and leaveFrames before one. Each rebuilds the incoming filters' state from the
 * history, which then holds exactly the values handed out.
 */
#include "ShapedNoiseStreams.h"

#include "Noise.h"
#include "WiderVectors.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// Zero counts are raised to 1, and an empty kernel still gets a one-value history, so no buffer is
// empty and the ring modulo never divides by zero.
ShapedNoiseStreams::ShapedNoiseStreams (unsigned maxStreamsIn, unsigned maxBlockIn, const std::vector<float>& kernel)
    : maxStreams (std::max (maxStreamsIn, 1u)),
      maxBlock (std::max (maxBlockIn, 1u)),
      historyLength (std::max ((unsigned) kernel.size(), 1u)),
      history ((size_t) maxStreams * historyLength, 0.0f),
      historyPositions (maxStreams, 0u),
      aheadRaw ((size_t) maxStreams * frame, 0.0f),
      aheadShaped ((size_t) maxStreams * frame, 0.0f),
      pending ((size_t) maxStreams * frame, 0.0f),
      blockRaw ((size_t) maxStreams * maxBlock, 0.0f),
      scratch (std::max (maxBlock, frame), 0.0f)
{
    const auto taps = (unsigned) kernel.size();
    for (unsigned s = 0; s < maxStreams; ++s)
    {
        // Each stream has one filter per path, both with the same kernel; the banks and pointer
        // arrays view each stream's slice of the shared buffers so ProcessBank runs every stream
        // in one call.
        blockFilters.push_back (std::make_unique<IPP::FIRFilter> (maxBlock, taps));
        frameFilters.push_back (std::make_unique<IPP::FIRFilter> (frame, taps));
        blockFilters.back()->SetTaps (taps, kernel.data());
        frameFilters.back()->SetTaps (taps, kernel.data());
        blockBank.push_back (blockFilters.back().get());
        frameBank.push_back (frameFilters.back().get());
        aheadRawPointers.push_back (aheadRaw.data() + (size_t) s * frame);
        aheadShapedPointers.push_back (aheadShaped.data() + (size_t) s * frame);
        blockRawPointers.push_back (blockRaw.data() + (size_t) s * maxBlock);
    }
}

ShapedNoiseStreams::~ShapedNoiseStreams() = default;

void ShapedNoiseStreams::Next (WhiteNoise& noise, unsigned streams, unsigned n, float* const* outs) noexcept
{
    // Builds without assertions clamp instead, cutting an oversized request short.
    assert (streams <= maxStreams && n <= maxBlock);
    streams = std::min (streams, maxStreams);
    n = std::min (n, maxBlock);
    if (n == 0 || streams == 0)
        return;

    // The frame serves only the shape it was drawn for; aheadPosition equal to frame means it is
    // used up, as right after enterFrames.
    if (drawingAhead && streams == aheadStreams && n == aheadBlock)
    {
        if (aheadPosition == frame)
            drawFrame (noise);
        for (unsigned s = 0; s < streams; ++s)
        {
            std::memcpy (outs[s], aheadShapedPointers[s] + aheadPosition, n * sizeof (float));
            // Delivered raw values also go to the history, so a later switch refilters from
            // exactly what was handed out.
            remember (s, aheadRawPointers[s] + aheadPosition, n);
        }
        aheadPosition += n;
        return;
    }
    if (drawingAhead)
        leaveFrames();

    for (unsigned s = 0; s < streams; ++s)
    {
        float* raw = blockRaw.data() + (size_t) s * maxBlock;
        take (noise, n, raw);
        remember (s, raw, n);
    }
    IPP::FIRFilter::ProcessBank (blockBank.data(), streams, 1, n, blockRawPointers.data(), outs);

    // Consecutive blocks of one shape; eight 64-sample blocks of 2 streams in a row reach
    // steadyBlocks.
    steadyCount = (streams == lastStreams && n == lastBlock) ? steadyCount + 1 : 1;
    lastStreams = streams;
    lastBlock = n;
    // A frame must be whole blocks, and the values put back in line must all be used before
    // drawing ahead starts again.
    const bool fitsFrames = (n & (n - 1)) == 0 && n < frame;
    // n & (n - 1) is 0 only for a power of two (n is at least 1 here), so 64 passes and 96 fails;
    // below 256, a frame then holds whole blocks.
    if (steadyCount >= steadyBlocks && fitsFrames && pendingCount == 0)
        enterFrames (streams, n);
}

// The draws vectorise: twice the words per step where the processor has AVX2, the same values.
TALLOWMERE_WIDER_VECTORS
void ShapedNoiseStreams::take (WhiteNoise& noise, unsigned count, float* dst) noexcept
{
    // Values put back by leaveFrames come first, so the sequence continues where delivery stopped.
    const unsigned fromLine = std::min (count, pendingCount);
    std::memcpy (dst, pending.data() + pendingStart, fromLine * sizeof (float));
    pendingStart += fromLine;
    pendingCount -= fromLine;
    if (count > fromLine)
        noise.Process (count - fromLine, dst + fromLine);
}

void ShapedNoiseStreams::remember (unsigned s, const float* raw, unsigned n) noexcept
{
    float* ring = history.data() + (size_t) s * historyLength;
    unsigned& position = historyPositions[s];
    // Only the last historyLength values can matter.
    if (n > historyLength)
    {
        raw += n - historyLength;
        n = historyLength;
    }
    // Example: historyLength 5, position 3, n 4 writes two values to ring[3..4], two to
    // ring[0..1], and position becomes 2.
    const unsigned first = std::min (n, historyLength - position);
    std::memcpy (ring + position, raw, first * sizeof (float));
    std::memcpy (ring, raw + first, (n - first) * sizeof (float));
    position = (position + n) % historyLength;
}

void ShapedNoiseStreams::refilter (IPP::FIRFilter& filter, unsigned s, unsigned chunk) noexcept
{
    // After the reset, feeding every kept value oldest first leaves the filter as it would be
    // after the delivered samples; the outputs in scratch are dropped.
    filter.Reset();
    const float* ring = history.data() + (size_t) s * historyLength;
    const unsigned start = historyPositions[s];
    // Oldest first: the ring from its write position to its end, then from its start.
    for (unsigned done = 0; done < historyLength;)
    {
        const unsigned at = (start + done) % historyLength;
        // A chunk passes neither the filter's block size nor the ring's end; scratch fits the
        // larger of maxBlock and frame.
        const unsigned m = std::min ({ chunk, historyLength - done, historyLength - at });
        filter.Process (m, ring + at, scratch.data());
        done += m;
    }
}

void ShapedNoiseStreams::enterFrames (unsigned streams, unsigned n) noexcept
{
    for (unsigned s = 0; s < streams; ++s)
        refilter (*frameFilters[s], s, frame);
    drawingAhead = true;
    aheadStreams = streams;
    aheadBlock = n;
    aheadPosition = frame;
}

void ShapedNoiseStreams::leaveFrames() noexcept
{
    drawingAhead = false;
    pendingStart = 0;
    pendingCount = 0;
    // Undelivered values go back in the order drawFrame drew them, so take hands them out in the
    // same sequence.
    for (unsigned at = aheadPosition; at < frame; at += aheadBlock)
        for (unsigned s = 0; s < aheadStreams; ++s)
        {
            std::memcpy (pending.data() + pendingCount, aheadRawPointers[s] + at, aheadBlock * sizeof (float));
            pendingCount += aheadBlock;
        }
    // The history holds only delivered values, so each block filter resumes right after the last
    // delivered sample.
    for (unsigned s = 0; s < aheadStreams; ++s)
        refilter (*blockFilters[s], s, maxBlock);
    steadyCount = 0;
}

TALLOWMERE_WIDER_VECTORS
void ShapedNoiseStreams::drawFrame (WhiteNoise& noise) noexcept
{
    // Draw order matches Next's: blocks of 64 over 2 streams give four rounds of stream 0 then
    // stream 1.
    for (unsigned at = 0; at < frame; at += aheadBlock)
        for (unsigned s = 0; s < aheadStreams; ++s)
            noise.Process (aheadBlock, aheadRawPointers[s] + at);
    IPP::FIRFilter::ProcessBank (frameBank.data(), aheadStreams, 1, frame, aheadRawPointers.data(), aheadShapedPointers.data());
    aheadPosition = 0;
}
