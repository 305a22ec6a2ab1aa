#include "SmoothOneShot.h"
#include "WiderVectors.h"

#include "IPP/IPPWrapper.h"

#include <algorithm>
#include <cmath>
#include <limits>

SmoothOneShot::SmoothOneShot (int segmentSize, int seed)
    : size (segmentSize),
      shot (static_cast<size_t> (segmentSize), 0.0f),
      fill (2 * static_cast<size_t> (segmentSize), 0.0f),
      captureLength (segmentSize),
      playLength (segmentSize),
      random (static_cast<std::mt19937::result_type> (seed))
{
    // A capture can take at most what the fill buffer holds; reserving that keeps every
    // later resize of the segment free of allocation.
    shot.reserve (fill.size());
}

void SmoothOneShot::AppendToInternalFill (int n, const float* data) noexcept
{
    // The count of samples held follows the rule of a linear buffer that drops its oldest m
    // samples whenever a piece of m would fill it: pieces of at most half the buffer, and the
    // count stays below the buffer's size. The samples themselves go round a ring.
    const auto capacity = static_cast<unsigned> (fill.size());
    const int longestPiece = static_cast<int> (capacity / 2);
    if (longestPiece == 0)
        return;

    while (n > 0)
    {
        const int m = std::min (n, longestPiece);
        const auto count = static_cast<unsigned> (m);
        if (fillPosition + count < capacity)
            fillPosition += count;

        const unsigned first = std::min (count, capacity - fillWrite);
        IPP::Copy (static_cast<int> (first), data, fill.data() + fillWrite);
        IPP::Copy (static_cast<int> (count - first), data + first, fill.data());
        fillWrite = (fillWrite + count) % capacity;
        data += m;
        n -= m;
    }
}

void SmoothOneShot::CopyNewestFill (int n, float* dst) const noexcept
{
    const auto capacity = static_cast<unsigned> (fill.size());
    const auto count = static_cast<unsigned> (n);
    const unsigned start = (fillWrite + capacity - count) % capacity;
    const unsigned first = std::min (count, capacity - start);
    IPP::Copy (static_cast<int> (first), fill.data() + start, dst);
    IPP::Copy (static_cast<int> (count - first), fill.data(), dst + first);
}

void SmoothOneShot::SetLength (float samples) noexcept
{
    const int length = static_cast<int> (samples);
    if (length > 0 && length != playLength)
    {
        playLength = length;
        speed.SetTarget (static_cast<double> (size) / length);
    }
}

void SmoothOneShot::SetupOneShotFromInternalFill (bool) noexcept
{
    const int n = captureLength;
    if (n < 1 || static_cast<int> (fillPosition) - n < 0)
        return;

    shot.resize (static_cast<size_t> (n));
    CopyNewestFill (n, shot.data());

    snapSpeedToNormal();
    position = 0.0;
    size = n;
    playLength = n;
    fillPosition = 0;

    if (fadeEnabled)
        ApplyFades (n);
}

void SmoothOneShot::ApplyFades (int n) noexcept
{
    // Each fade spans F + 1 samples from an end to the sample F in from it, which takes a
    // positive F and a segment longer than F; otherwise the segment is left as captured.
    const int f = fadeLength;
    if (f < 1 || n < f + 1)
        return;

    const double pi = 3.14159265358979323846;
    for (int i = 0; i <= f; ++i)
    {
        shot[static_cast<size_t> (i)] *= static_cast<float> (0.5 - 0.5 * std::cos (i * pi / f));
        shot[static_cast<size_t> (n - 1 - f + i)] *= static_cast<float> (0.5 - 0.5 * std::cos ((f + i) * pi / f));
    }
}

double SmoothOneShot::DrawUniform() noexcept
{
    const auto low = static_cast<double> (random());
    const auto high = static_cast<double> (random());
    const double u = (low + high * 4294967296.0) * 0x1p-64;
    // Rounding the 64-bit sum to double can reach 2^64; keep the draw inside [0, 1).
    return u < 1.0 ? u : std::nextafter (1.0, 0.0);
}

void SmoothOneShot::RestartSegment() noexcept
{
    if (! keepSpeedOnLoop)
    {
        snapSpeedToNormal();
        playLength = size;
    }
    position = 0.0;

    if (retriggerProbability > 0.0 && retriggerProbability > DrawUniform())
        SetupOneShotFromInternalFill();
}

float SmoothOneShot::ProcessSingle() noexcept
{
    float out = 0.0f;
    ProcessBlock (1, &out);
    return out;
}

TALLOWMERE_WIDER_VECTORS
void SmoothOneShot::ProcessBlock (int n, float* out) noexcept
{
    // The read position and the speed ramp live in locals between the rare segment ends,
    // where the members are brought up to date for RestartSegment and read back after it.
    double pos = position;
    SmoothDouble rate = speed;
    for (int i = 0; i < n; ++i)
    {
        if (size == 0)
        {
            std::fill (out + i, out + n, 0.0f);
            break;
        }

        // The position never goes below 0, so truncation is its floor.
        int p = static_cast<int> (pos);
        if (p >= size - 1)
        {
            if (! loop)
            {
                std::fill (out + i, out + n, 0.0f);
                break;
            }
            position = pos;
            speed = rate;
            RestartSegment();
            pos = position;
            rate = speed;
            p = 0;
        }

        const auto length = static_cast<int> (shot.size());
        if (rate.current == rate.target && p < size - 1 && p < length)
        {
            // A settled speed steps by the same amount every sample: up to the segment's end
            // the loop is only the read and the move.
            rate.snapNext = false;
            const double step = rate.current;
            const float* segment = shot.data();
            const int last = size - 1;
            for (; i < n; ++i)
            {
                p = static_cast<int> (pos);
                if (p >= last || p >= length)
                    break;
                const int next = static_cast<int> (pos + 1.0);
                const float s0 = segment[p];
                const float s1 = next < length ? segment[next] : 0.0f;
                out[i] = s0 + (s1 - s0) * static_cast<float> (pos - static_cast<double> (p));
                pos += step;
            }
            --i; // the outer loop's step; the sample that stopped this run is taken again there
            continue;
        }

        float sample = 0.0f;
        if (p < length)
        {
            const float s0 = shot[static_cast<size_t> (p)];
            const int next = static_cast<int> (pos + 1.0);
            const float s1 = next < length ? shot[static_cast<size_t> (next)] : 0.0f;
            const auto frac = static_cast<float> (pos - static_cast<double> (p));
            sample = s0 + (s1 - s0) * frac;
        }
        out[i] = sample;

        pos += rate.ProcessSingle();
    }
    position = pos;
    speed = rate;
}
