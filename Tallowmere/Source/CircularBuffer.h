#pragma once

#include "IPP/IPPWrapper.h"

#include <cstdint>
#include <type_traits>
#include <vector>

/** Block-oriented ring of samples with independent write and read positions.

    Writes, overlap-adds and reads move whole stretches (at most two per call, split where the
    ring wraps), so a block costs a couple of vector operations rather than a loop with an index
    test per sample. The price is that the ring keeps no fill count: it cannot tell a full ring
    from an empty one, so owners keep what they hold below its size, and count and advance must
    never exceed the size.
*/
template <typename T>
class CircularBuffer
{
    static_assert (std::is_same_v<T, float>, "the ring moves its stretches with the float vector functions");

public:
    /** Builds a ring of `ringSize` zeros with both positions at 0 and zero-on-read off. */
    explicit CircularBuffer (uint32_t ringSize)
        : storage (ringSize, T (0)), size (ringSize)
    {
    }

    /** Makes every later Read clear the stretch it advances over, so overlap-adds start from zero. */
    void SetZeroOnRead (bool shouldZero) noexcept { zeroOnRead = shouldZero; }

    /** Copies count samples in at the write position, then moves it on by advance. */
    void Write (const T* src, uint32_t count, uint32_t advance) noexcept
    {
        ForEachStretch (writeIndex, count, [src, this] (uint32_t pos, uint32_t offset, uint32_t n) {
            IPP::Copy ((int) n, src + offset, storage.data() + pos);
        });
        writeIndex = Advanced (writeIndex, advance);
    }

    /** Adds count samples onto the ring at the write position, then moves it on by advance. */
    void Add (const T* src, uint32_t count, uint32_t advance) noexcept
    {
        ForEachStretch (writeIndex, count, [src, this] (uint32_t pos, uint32_t offset, uint32_t n) {
            IPP::AddInPlace ((int) n, src + offset, storage.data() + pos);
        });
        writeIndex = Advanced (writeIndex, advance);
    }

    /** Copies count samples out from the read position, clears the advanced stretch when
        zero-on-read is set, then moves the read position on by advance. */
    void Read (T* dst, uint32_t count, uint32_t advance) noexcept
    {
        ForEachStretch (readIndex, count, [dst, this] (uint32_t pos, uint32_t offset, uint32_t n) {
            IPP::Copy ((int) n, storage.data() + pos, dst + offset);
        });

        if (advance > 0 && zeroOnRead)
            ForEachStretch (readIndex, advance, [this] (uint32_t pos, uint32_t, uint32_t n) {
                IPP::Zero ((int) n, storage.data() + pos);
            });

        readIndex = Advanced (readIndex, advance);
    }

    /** Number of samples from the read position up to the write position (0 when they meet). */
    uint32_t Available() const noexcept
    {
        return writeIndex >= readIndex ? writeIndex - readIndex : writeIndex - readIndex + size;
    }

    /** Position the next Write or Add starts at. */
    uint32_t GetWriteIndex() const noexcept { return writeIndex; }
    /** Position the next Read starts at. */
    uint32_t GetReadIndex() const noexcept { return readIndex; }
    /** Number of samples in the ring. */
    uint32_t GetSize() const noexcept { return size; }

private:
    /** Calls op (ring position, offset into the caller's block, length) for the one or two
        stretches that count samples from start cover. */
    template <typename Op>
    void ForEachStretch (uint32_t start, uint32_t count, Op&& op) const noexcept
    {
        if (start + count > size)
        {
            const uint32_t head = size - start;
            op (start, 0u, head);
            op (0u, head, count - head);
        }
        else
        {
            op (start, 0u, count);
        }
    }

    uint32_t Advanced (uint32_t index, uint32_t advance) const noexcept
    {
        const uint32_t next = index + advance;
        return next >= size ? next - size : next;
    }

    uint32_t writeIndex = 0;
    uint32_t readIndex = 0;
    std::vector<T> storage;
    uint32_t size;
    bool zeroOnRead = false;
};
