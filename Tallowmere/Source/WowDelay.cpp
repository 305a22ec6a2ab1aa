#include "WowDelay.h"

#include "SinCos.h"

#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double feedbackCutoffHz = 600.0;
} // namespace

HighPassSVF::HighPassSVF (float rate, double cutoffHz) noexcept
    : piOverSampleRate ((float) (pi / (double) rate)),
      g (TanApprox ((double) piOverSampleRate * cutoffHz))
{
}

double HighPassSVF::TanApprox (double w) noexcept
{
    constexpr double a1 = -1.570761257796212;
    constexpr double a2 = 0.26028726871465285;
    constexpr double a3 = 0.06984410699721913;
    constexpr double b0 = -1.5707963267948966;
    constexpr double b1 = 0.26140984646484844;
    constexpr double b2 = 0.5874359341671258;
    constexpr double b3 = -0.07463401635898298;

    const double w2 = w * w;
    const double w3 = w * w2;
    const double numerator = a3 * w3 + (a2 * w2 + a1 * w);
    const double denominator = b3 * w3 + (b2 * w2 + (b1 * w + b0));
    return numerator / denominator;
}

WowDelay::WowDelay (int rate, int maxDelay)
    : sampleRate (rate),
      length (2 * maxDelay),
      buffer ((size_t) length, 0.0f),
      feedbackFilter ((float) rate, feedbackCutoffHz)
{
    delaySmoother.SetTimeInSamples ((int) ((float) sampleRate * 0.003f));
}

void WowDelay::SetDelay (float seconds) noexcept
{
    const int d = (int) (seconds * (float) sampleRate);
    if (d >= 0 && d < length)
        baseDelay = d;
}

void WowDelay::SetPhaseOffset (float cycles) noexcept
{
    double p = phase + (double) cycles - (double) phaseOffset;
    phaseOffset = cycles;
    if (p >= 1.0)
        p -= 1.0;
    if (p < 0.0)
        p += 1.0;
    phase = p;
}

void WowDelay::Reset() noexcept
{
    phase = (double) phaseOffset;
    delaySmoother.Reset();
}

float WowDelay::ProcessSingle (float x) noexcept
{
    const double hp = feedbackFilter.ProcessSingle ((double) (lastOut * feedback));
    buffer[(size_t) writeIndex] = (float) (hp + (double) x);

    float s, c;
    SinCos::Single (phase * lfoRadiansPerCycle, s, c);
    phase = Advance (phase, phaseIncrement);

    delaySmoother.SetTarget (SweepTarget (c, depth));
    const float out = Read (delaySmoother.ProcessSingle());
    lastOut = out;
    if (++writeIndex == length)
        writeIndex = 0;
    return out;
}

void WowDelay::ProcessBlock (float* x, int n) noexcept
{
    WowDelay* self = this;
    if (FeedsBack())
        ProcessEachSample (x, n, nullptr, nullptr);
    else
        RunInStep<1, false> (&self, &x, n, nullptr, nullptr);
}

void WowDelay::ProcessBlock (float* x, int n, const float* ratesHz, const float* depthsSeconds) noexcept
{
    WowDelay* self = this;
    if (FeedsBack())
        ProcessEachSample (x, n, ratesHz, depthsSeconds);
    else
        RunInStep<1, true> (&self, &x, n, ratesHz, depthsSeconds);
}

void WowDelay::ProcessBlocks (WowDelay* const* lines, float* const* blocks, int count, int n) noexcept
{
    ProcessBlocks (lines, blocks, count, n, nullptr);
}

void WowDelay::Sweep::Prepare (int maxBlock)
{
    recorded = -1;
    delays.assign ((size_t) std::max (maxBlock, 1), 0.0f);
    straight.assign ((size_t) std::max (maxBlock, 1) / sweepPiece + 1, 0);
}

bool WowDelay::Replays (const Sweep& sweep, int n) const noexcept
{
    return sweep.recorded == n && ! FeedsBack() && GetSweepState() == sweep.start;
}

void WowDelay::RunGroup (WowDelay* const* group, float* const* x, int members, int n, Sweep* sweep) noexcept
{
    // A table of the instances, by group size and what is done with the recording.
    using Run = void (*) (WowDelay* const*, float* const*, int, const float*, const float*, Sweep*) noexcept;
    static constexpr Run runs[3][3] {
        { RunInStep<1, false>, RunInStep<1, false, SweepUse::record>, RunInStep<1, false, SweepUse::replay> },
        { RunInStep<2, false>, RunInStep<2, false, SweepUse::record>, RunInStep<2, false, SweepUse::replay> },
        { RunInStep<3, false>, RunInStep<3, false, SweepUse::record>, RunInStep<3, false, SweepUse::replay> },
    };
    const int use = sweep == nullptr || n > (int) sweep->delays.size() ? 0 : group[0]->Replays (*sweep, n) ? 2 : 1;
    runs[members - 1][use](group, x, n, nullptr, nullptr, sweep);
}

void WowDelay::ProcessBlocks (WowDelay* const* lines, float* const* blocks, int count, int n, Sweep* sweeps) noexcept
{
    // Lines are taken in batches of a few; within a batch, each line not yet run leads a group
    // of the later ones in step with it.
    constexpr int batch = 32;
    constexpr int largestGroup = 3;
    for (int first = 0; first < count; first += batch)
    {
        const int size = std::min (batch, count - first);
        bool run[batch] {};
        for (int k = 0; k < size; ++k)
        {
            if (run[k])
                continue;
            WowDelay* leader = lines[first + k];
            if (leader->FeedsBack())
            {
                leader->ProcessEachSample (blocks[first + k], n, nullptr, nullptr);
                continue;
            }
            WowDelay* group[largestGroup] { leader };
            float* groupBlocks[largestGroup] { blocks[first + k] };
            int members = 1;
            for (int j = k + 1; j < size && members < largestGroup; ++j)
            {
                if (! run[j] && InStep (*leader, *lines[first + j]))
                {
                    run[j] = true;
                    group[members] = lines[first + j];
                    groupBlocks[members++] = blocks[first + j];
                }
            }
            RunGroup (group, groupBlocks, members, n, sweeps == nullptr ? nullptr : sweeps + first + k);
        }
    }
}

bool WowDelay::InStep (const WowDelay& a, const WowDelay& b) noexcept
{
    return ! b.FeedsBack() && a.GetSweepState() == b.GetSweepState();
}

void WowDelay::ProcessEachSample (float* x, int n, const float* ratesHz, const float* depthsSeconds) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        if (ratesHz != nullptr)
        {
            SetRate (ratesHz[i]);
            SetDepth (depthsSeconds[i]);
        }
        x[i] = ProcessSingle (x[i]);
    }
}

namespace
{
/** SetTarget then ProcessSingle on a ramp that follows a new target every sample, with its rare
    turns (a pending snap, landing on the target, a subnormal flush) off the path that the next
    step waits on. */
inline float follow (SmoothFloat& ramp, float target) noexcept
{
    if (__builtin_expect (! ramp.snapNext, 1))
    {
        const float previous = ramp.current;
        const float next = previous + (target - previous) * ramp.coef;
        if (__builtin_expect (next != previous && std::fabs (next) >= std::numeric_limits<float>::min(), 1))
        {
            ramp.target = target;
            ramp.current = next;
            return next;
        }
    }
    ramp.SetTarget (target);
    return ramp.ProcessSingle();
}
} // namespace

template <int lines, bool perSample, WowDelay::SweepUse use>
void WowDelay::RunInStep (WowDelay* const* group, float* const* x, int n, const float* ratesHz, const float* depthsSeconds,
                          Sweep* sweep) noexcept
{
    // Without feedback a zero goes into the high-pass, which stays at rest, and each line takes
    // its input as it is. The leader's oscillator and ramp stand for the whole group.
    //
    // The work comes in pieces: first the oscillator and the targets of the whole piece, four
    // at a time, then the ramp and the reads, sample by sample. Kept apart, the ramp's chain of
    // dependent steps is short enough for the processor to run the reads alongside it. The
    // state lives in locals, where it can stay in registers. A replay takes the delays, and
    // the way each piece was read, from a recording of the very same sweep instead.
    using Float4 = SinCos::Float4;
    constexpr int piece = sweepPiece;
    alignas (16) float targets[piece];
    WowDelay& leader = *group[0];
    if constexpr (use == SweepUse::record)
    {
        sweep->recorded = n;
        sweep->start = leader.GetSweepState();
    }
    SmoothFloat ramp = leader.delaySmoother;
    double p = leader.phase;
    int w = leader.writeIndex;
    const int length = leader.length;
    float* line[lines];
    for (int l = 0; l < lines; ++l)
        line[l] = group[l]->buffer.data();
    const Float4 longest = Float4 {} + (float) (length - 1);

    for (int start = 0; start < n; start += piece)
    {
        const int m = std::min (piece, n - start);
        const float* recordedDelays = use == SweepUse::replay ? sweep->delays.data() + start : nullptr;
        float* recording = use == SweepUse::record ? sweep->delays.data() + start : nullptr;
        // The delay of sample i of the piece, and the ramp's value from then on.
        const auto delayAt = [&] (int i) noexcept -> float
        {
            if constexpr (use == SweepUse::replay)
            {
                return recordedDelays[i];
            }
            else
            {
                const float delay = follow (ramp, targets[i]);
                if constexpr (use == SweepUse::record)
                    recording[i] = delay;
                return delay;
            }
        };

        bool straight;
        if constexpr (use == SweepUse::replay)
        {
            straight = sweep->straight[(size_t) (start / piece)] != 0;
        }
        else
        {
            // The furthest target of the piece, four lanes at a time.
            Float4 furthest4 = Float4 {} + ramp.current;
            int i = 0;
            for (; i + 4 <= m; i += 4)
            {
                double phases[4];
                Float4 depths;
                for (int j = 0; j < 4; ++j)
                {
                    if constexpr (perSample)
                    {
                        leader.SetRate (ratesHz[start + i + j]);
                        leader.SetDepth (depthsSeconds[start + i + j]);
                    }
                    depths[j] = leader.depth;
                    phases[j] = p * lfoRadiansPerCycle;
                    p = Advance (p, leader.phaseIncrement);
                }
                Float4 sines, cosines;
                SinCos::Evaluate (SinCos::Double2 { phases[0], phases[1] }, SinCos::Double2 { phases[2], phases[3] }, sines, cosines);
                const Float4 quad = leader.SweepTargets (cosines, depths, longest);
                __builtin_memcpy (targets + i, &quad, sizeof (quad));
                furthest4 = furthest4 < quad ? quad : furthest4;
            }
            for (; i < m; ++i)
            {
                if constexpr (perSample)
                {
                    leader.SetRate (ratesHz[start + i]);
                    leader.SetDepth (depthsSeconds[start + i]);
                }
                float s, c;
                SinCos::Single (p * lfoRadiansPerCycle, s, c);
                p = Advance (p, leader.phaseIncrement);
                targets[i] = leader.SweepTarget (c, leader.depth);
            }

            // Away from the ends of the line no read position needs wrapping. The ramp never
            // strays further than rounding from between its value and its targets.
            float furthest = std::max (std::max (furthest4[0], furthest4[1]), std::max (furthest4[2], furthest4[3]));
            for (int j = m - m % 4; j < m; ++j)
                furthest = std::max (furthest, targets[j]);
            straight = ! ramp.snapNext && (float) w >= furthest + 2.0f && w + m <= length - 2 && length <= (1 << 24);
            if constexpr (use == SweepUse::record)
                sweep->straight[(size_t) (start / piece)] = straight ? 1 : 0;
        }

        if (straight)
        {
            // The write position comes round only every few seconds, so the lines it is about
            // to reach have long left the cache: fetch the next piece's while this one runs.
            if (w + 2 * piece <= length)
                for (int l = 0; l < lines; ++l)
                    for (int ahead = piece; ahead < 2 * piece; ahead += 16)
                        __builtin_prefetch (line[l] + w + ahead, 1);

            const float firstPosition = (float) w;
            for (int i = 0; i < m; ++i)
            {
                for (int l = 0; l < lines; ++l)
                    line[l][w + i] = x[l][start + i];
                const float position = (firstPosition + (float) i) - delayAt (i);
                const int k = (int) position;
                const float fraction = position - (float) k;
                for (int l = 0; l < lines; ++l)
                {
                    const float a = line[l][k];
                    x[l][start + i] = a + (line[l][k + 1] - a) * fraction;
                }
            }
            w += m;
        }
        else
        {
            for (int i = 0; i < m; ++i)
            {
                for (int l = 0; l < lines; ++l)
                    line[l][w] = x[l][start + i];
                const float position = BasicDelay::ReadPosition (w, delayAt (i), length);
                for (int l = 0; l < lines; ++l)
                    x[l][start + i] = BasicDelay::ReadInterpolated (line[l], length, position);
                if (++w == length)
                    w = 0;
            }
        }
    }

    if constexpr (use == SweepUse::replay)
    {
        ramp = sweep->endRamp;
        p = sweep->endPhase;
    }
    if constexpr (use == SweepUse::record)
    {
        sweep->endRamp = ramp;
        sweep->endPhase = p;
    }
    for (int l = 0; l < lines; ++l)
    {
        WowDelay& member = *group[l];
        member.delaySmoother = ramp;
        member.phase = p;
        member.writeIndex = w;
        member.rate = leader.rate;
        member.depth = leader.depth;
        member.phaseIncrement = leader.phaseIncrement;
        if (n > 0)
            member.lastOut = x[l][n - 1];
    }
}
