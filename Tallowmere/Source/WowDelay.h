#pragma once

#include "BasicDelay.h"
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

    /** Filters one sample and returns the high-pass output. */
    double ProcessSingle (double v) noexcept
    {
        const double hp = (v - (g + 1.0) * s1 - s2) / (g * g + 1.0 + g);
        s2 = s2 + 2.0 * g * (g * hp + s1);
        s1 = s1 + 2.0 * g * hp;
        return hp;
    }

private:
    float sampleRate;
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
    the oscillator through a 3 ms ramp and is read with linear interpolation.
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
    float ProcessSingle (float x) noexcept
    {
        const double hp = feedbackFilter.ProcessSingle ((double) (lastOut * feedback));
        buffer[(size_t) writeIndex] = (float) (hp + (double) x);

        const double c = std::cos (phase * 6.2831854820251465);
        const double lfo = (c + 1.0) * -0.5 + 1.0;
        phase += phaseIncrement;
        if (phase >= 1.0)
            phase -= 1.0;

        // Kept inside the line: a depth given at a rate below 1 Hz may exceed it, and a read
        // further back than the line would leave the buffer.
        const float target = (float) lfo * depth + (float) baseDelay;
        delaySmoother.SetTarget (std::clamp (target, 0.0f, (float) (length - 1)));
        const float delay = delaySmoother.ProcessSingle();

        const float out = BasicDelay::ReadInterpolated (buffer.data(), length,
                                                        BasicDelay::ReadPosition (writeIndex, delay, length));
        lastOut = out;
        if (++writeIndex == length)
            writeIndex = 0;
        return out;
    }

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
