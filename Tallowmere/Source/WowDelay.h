#pragma once

#include "BasicDelay.h"
#include "SinCos.h"
#include "SmoothFloat.h"

#include <algorithm>
#include <cmath>
#include <vector>

/** Trapezoidal (zero-delay-feedback) state-variable high-pass with damping 1 and a fixed cutoff.

    The integrator gain is computed once from a rational approximation of tan, which is cheap and
    accurate to about 1e-5 across audio rates but has its pole near Nyquist / 2 rather than at it;
    the state runs in double precision so a slow feedback loop does not drift.
*/
class HighPassSVF
{
public:
    /** Sets up the filter for a sample rate and cutoff, with both states at rest. */
    HighPassSVF (float sampleRate, double cutoffHz) noexcept;

    /** tan (w) for w in radians below pi / 2, by a rational function good to about 1e-5 there. */
    static double TanApprox (double w) noexcept;

    /** The integrator gain g in use, tan (pi * cutoff / sampleRate) as TanApprox gives it. */
    double GetCoefficient() const noexcept { return g; }

    /** True while both states are 0, where a zero input gives a zero output and keeps them there. */
    bool IsAtRest() const noexcept { return s1 == 0.0 && s2 == 0.0; }

    /** Filters one sample and returns the high-pass output. */
    double ProcessSingle (double v) noexcept
    {
        const double hp = (v - (g + 1.0) * s1 - s2) / (g * g + 1.0 + g);
        s2 = s2 + 2.0 * g * (g * hp + s1);
        s1 = s1 + 2.0 * g * hp;
        return hp;
    }

private:
    float piOverSampleRate;
    double s1 = 0.0;
    double s2 = 0.0;
    double g;
};

/** Delay line whose delay is swept by a slow raised-cosine oscillator, the pitch drift of a worn
    tape transport, with optional feedback through a 600 Hz high-pass.

    The sweep depth is given per unit of rate so the largest pitch deviation stays the same when
    the speed changes; the price is that a very slow rate asks for a long line, which is why the
    line is allocated once with room for twice the constructor's maximum delay. The delay follows
    the oscillator through a 3 ms ramp and is read with linear interpolation. The oscillator's
    cosine comes from float polynomials, good to float rounding; blocks run it ahead of the line
    in vectors, leaving only the ramp to go sample by sample.
*/
class WowDelay
{
public:
    /** Builds a line of 2 * maxDelay zeros for a sample rate, with rate 1 Hz and no sweep. */
    WowDelay (int sampleRate, int maxDelay);

    /** Sets the sweep depth from seconds of delay at the present rate (call after SetRate). */
    void SetDepth (float seconds) noexcept
    {
        const float x = (float) sampleRate * seconds;
        const float limited = x < (float) length ? x : (float) (length - 1);
        depth = limited / rate;
    }

    /** Sets the oscillator frequency in Hz (kept above 0 by the caller). */
    void SetRate (float hz) noexcept
    {
        rate = hz;
        phaseIncrement = 1.0 / (double) ((float) sampleRate / hz);
    }

    /** Sets the fixed part of the delay in seconds; ignored when it does not fit the line. */
    void SetDelay (float seconds) noexcept;

    /** Sets the oscillator's phase offset in cycles, shifting the running phase by the change. */
    void SetPhaseOffset (float cycles) noexcept;

    /** Sets the gain of the high-passed feedback path. */
    void SetFeedback (float gain) noexcept { feedback = gain; }

    /** Restarts the oscillator at its offset and lets the delay jump to its next target. */
    void Reset() noexcept;

    /** Runs one sample through the line and returns the swept, delayed sample. */
    float ProcessSingle (float x) noexcept;

    /** Runs n samples through the line in place with the rate and depth held, as n calls of
        ProcessSingle would. */
    void ProcessBlock (float* x, int n) noexcept;

    /** Runs n samples through the line in place, sample i at rate ratesHz[i] and depth
        depthsSeconds[i], as SetRate, SetDepth and ProcessSingle per sample would; the last
        rate and depth stay set. */
    void ProcessBlock (float* x, int n, const float* ratesHz, const float* depthsSeconds) noexcept;

    /** Runs count lines over n samples each, lines[k] on blocks[k] in place with its rate and
        depth held, exactly as ProcessBlock on each would. Lines without feedback whose sweeps
        stand in step (the same settings, oscillator, ramp and write position, as the bands of
        a multiband wow with equal phase offsets are) share the work of the sweep. */
    static void ProcessBlocks (WowDelay* const* lines, float* const* blocks, int count, int n) noexcept;

private:
    /** What a line's sweep depends on besides its input: its settings, oscillator, delay ramp
        and write position. Lines without feedback whose states are equal sweep alike. */
    struct SweepState
    {
        int sampleRate = 0, length = 0, writeIndex = 0, baseDelay = 0;
        double phase = 0.0, phaseIncrement = 0.0;
        float rate = 0.0f, depth = 0.0f;
        SmoothFloat ramp;

        bool operator== (const SweepState& o) const noexcept
        {
            return sampleRate == o.sampleRate && length == o.length && writeIndex == o.writeIndex && phase == o.phase
                   && rate == o.rate && phaseIncrement == o.phaseIncrement && depth == o.depth && baseDelay == o.baseDelay
                   && ramp.current == o.ramp.current && ramp.target == o.ramp.target && ramp.coef == o.ramp.coef
                   && ramp.snapNext == o.ramp.snapNext;
        }
    };

    /** The state the line sweeps from. */
    SweepState GetSweepState() const noexcept
    {
        return { sampleRate, length, writeIndex, baseDelay, phase, phaseIncrement, rate, depth, delaySmoother };
    }

public:
    /** A group's sweep over one block as its leader ran it: the state it started from, the
        delay it read at every sample and where its oscillator and ramp ended. Lines that start
        the block from that very state sweep exactly alike, so they replay it: a block of delays
        held in memory saves them the oscillator and the ramp's chain of dependent steps. */
    class Sweep
    {
    public:
        /** Makes room for blocks of up to maxBlock samples and forgets the recording; allocates. */
        void Prepare (int maxBlock);

    private:
        friend class WowDelay;
        /** Samples recorded; -1 when nothing is. */
        int recorded = -1;
        std::vector<float> delays;
        /** Per piece of the block, whether it was read without wrapping. */
        std::vector<unsigned char> straight;
        SweepState start;
        double endPhase = 0.0;
        SmoothFloat endRamp;
    };

    /** ProcessBlocks, with a recording per line: the group led by lines[k] replays sweeps[k]
        where that recording started from the very state the group is in (lines in step with
        a set run earlier, such as another channel's), and records its sweep there otherwise. */
    static void ProcessBlocks (WowDelay* const* lines, float* const* blocks, int count, int n, Sweep* sweeps) noexcept;

    /** Sweep depth in samples at the present rate. */
    float GetDepth() const noexcept { return depth; }
    /** Fixed part of the delay in samples. */
    int GetBaseDelay() const noexcept { return baseDelay; }
    /** Oscillator frequency in Hz. */
    float GetRate() const noexcept { return rate; }
    /** Oscillator phase in cycles, in [0, 1). */
    double GetPhase() const noexcept { return phase; }
    /** Phase offset in cycles last given to SetPhaseOffset. */
    float GetPhaseOffset() const noexcept { return phaseOffset; }
    /** Delay in samples used by the last read. */
    float GetDelaySamples() const noexcept { return delaySmoother.current; }
    /** Number of samples in the line. */
    int GetLength() const noexcept { return length; }
    /** Integrator gain of the feedback high-pass. */
    double GetFeedbackCoefficient() const noexcept { return feedbackFilter.GetCoefficient(); }

private:
    /** Samples of a block whose sweep is worked out before they are read. */
    static constexpr int sweepPiece = 64;

    /** The oscillator's radians per cycle (2 pi rounded to float). */
    static constexpr double lfoRadiansPerCycle = 6.2831854820251465;

    /** An oscillator phase moved on by a step, wrapped into [0, 1). */
    static double Advance (double p, double step) noexcept
    {
        p += step;
        return p >= 1.0 ? p - 1.0 : p;
    }

    /** Delay the sweep asks for where the oscillator's cosine is c, kept inside the line. */
    float SweepTarget (float c, float sweepDepth) const noexcept
    {
        // A depth given at a rate below 1 Hz may exceed the line, and a read further back than
        // the line would leave the buffer.
        const float lfo = (c + 1.0f) * -0.5f + 1.0f;
        return std::clamp (lfo * sweepDepth + (float) baseDelay, 0.0f, (float) (length - 1));
    }

    /** SweepTarget of four cosines and depths at once, up to longest (the line's last sample). */
    SinCos::Float4 SweepTargets (SinCos::Float4 c, SinCos::Float4 sweepDepth, SinCos::Float4 longest) const noexcept
    {
        const SinCos::Float4 lfo = (c + 1.0f) * -0.5f + 1.0f;
        const SinCos::Float4 target = lfo * sweepDepth + (float) baseDelay;
        const SinCos::Float4 low = target < 0.0f ? SinCos::Float4 {} : target;
        return longest < low ? longest : low;
    }

    /** Reads the line delay samples behind the write position. */
    float Read (float delay) const noexcept
    {
        return BasicDelay::ReadInterpolated (buffer.data(), length, BasicDelay::ReadPosition (writeIndex, delay, length));
    }

    /** Whether the line's input depends on its past output: feedback, or a high-pass still ringing. */
    bool FeedsBack() const noexcept { return feedback != 0.0f || ! feedbackFilter.IsAtRest(); }

    /** Whether two lines without feedback would sweep alike from here on: the same oscillator,
        ramp and write position. */
    static bool InStep (const WowDelay& a, const WowDelay& b) noexcept;

    /** ProcessSingle per sample, with SetRate and SetDepth first when ratesHz is given. */
    void ProcessEachSample (float* x, int n, const float* ratesHz, const float* depthsSeconds) noexcept;

    /** Whether the recording would sweep exactly as this line would over n samples from here. */
    bool Replays (const Sweep& sweep, int n) const noexcept;

    /** What RunInStep does with a recording: nothing, record the sweep, or replay it. */
    enum class SweepUse
    {
        none,
        record,
        replay
    };

    /** Runs lines in step, none feeding back, on their blocks x[l]; the first line's oscillator
        and ramp stand for all of them. */
    template <int lines, bool perSample, SweepUse use = SweepUse::none>
    static void RunInStep (WowDelay* const* group, float* const* x, int n, const float* ratesHz, const float* depthsSeconds,
                           Sweep* sweep = nullptr) noexcept;

    /** RunInStep for a group of one to three lines, recording into or replaying sweep if given. */
    static void RunGroup (WowDelay* const* group, float* const* x, int members, int n, Sweep* sweep) noexcept;

    int sampleRate;
    float depth = 0.0f;
    int baseDelay = 0;
    int length;
    std::vector<float> buffer;
    double phase = 0.0;
    float phaseOffset = 0.0f;
    double phaseIncrement = 0.0;
    float rate = 1.0f;
    int writeIndex = 0;
    float feedback = 0.0f;
    float lastOut = 0.0f;
    SmoothFloat delaySmoother;
    HighPassSVF feedbackFilter;
};
