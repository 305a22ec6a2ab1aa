#pragma once

#include <array>
#include <memory>
#include <vector>

#include "FixedBandCrossover.h"
#include "FrequencyShift.h"
#include "SmoothFloat.h"
#include "SmoothFloatAR.h"
#include "WowDelay.h"

/** The desync stage: three linear-phase bands, each frequency-shifted by the self-care
    controls and delayed by its own wow, summed back together.

    The split costs the crossover's 511 samples of latency, but its bands sum back to the
    input exactly, so with no shift and no wow the stage is a pure delay apart from the
    shifters' all-pass rotation. Every band runs its own shifter and wow per sample, which
    is the bulk of the stage's work: two oscillators and a Hilbert pair per band and sample.
    Each shift glides inside its shifter's block loop (a shift of 0 that stands still costs its
    shifter no oscillator work), and a channel's wows, which sweep in step while the bands'
    phase offsets agree, share one sweep and one delay ramp. The two channels' oscillators and
    sweeps run in step too while their settings agree, so the second channel replays what the
    first one computed. The self-care shift ramps belong to the plug-in's lifetime rather than to a preparation, so a
    new rate or block size never resets a style glide in progress.
*/
class DesyncStage
{
public:
    static constexpr int numChannels = 2;
    static constexpr int numBands = 3;
    static constexpr int crossoverTaps = 1024;

    /** Group delay of the crossover. */
    static constexpr int latency = (crossoverTaps - 1) / 2;

    /** Shift targets in Hz of each self-care style ("Nap", "Die") per band, low to high. */
    static constexpr float styleShifts[2][numBands] { { 90.0f, -300.0f, -1500.0f },
                                                      { -190.0f, 900.0f, 2500.0f } };

    /** The block's desync values. */
    struct Settings
    {
        float rateHz = 0.2f;
        float deltaMs = 15.26f;
        std::array<float, numBands> phaseDegrees { 0.0f, 0.0f, 0.0f };
        float selfCare = 100.0f;
        int selfCareStyle = 0;
    };

    /** Builds crossovers, shifters, wow delays and ramps, the ramps starting settled at settings. */
    void prepare (double sampleRate, int blockSize, const Settings& settings);

    /** Takes the block's settings; the phase ramps step once, every wow takes its offset, and
        each channel's self-care shift ramps step in its next process call. */
    void beginBlock (const Settings& settings) noexcept;

    /** A transport start: every wow delay restarts at its phase offset. */
    void restartWows() noexcept;

    /** Coefficient of the self-care shift ramps for a host tempo; anything but a positive
        finite tempo (0 when the host gives none) counts as none. */
    static float tempoCoefficient (double sampleRate, double bpm) noexcept;

    /** Gives a channel's self-care shift ramps the tempo coefficient and the style's targets. */
    void setTempoCoefficient (int channel, float coefficient) noexcept;

    /** Processes one channel's block in place, or the next piece of it: the channel's self-care
        shift ramps step in its first call after beginBlock only. n must not exceed the prepared
        block size. */
    void process (int channel, float* x, int n) noexcept;

    /** Processes channels 0 .. channels - 1 in place, x[k] being channel k, as process would one
        after the other; their crossovers run as one bank, which reads each band kernel once for
        all channels. A stage is run either this way or channel by channel, never both, since
        the bank's channels lend each other their kernels. */
    void processChannels (float* const* x, int channels, int n) noexcept;

    /** The wow delay of a band of a channel, index 3 * channel + band. */
    const WowDelay& getWowDelay (int index) const noexcept { return *wowDelays[(size_t) index]; }
    /** A band's self-care shift ramp (the style's shift before the self-care amount scales it). */
    const SmoothFloat& getSelfCareShiftRamp (int channel, int band) const noexcept { return selfCareShiftRamps[(size_t) channel][(size_t) band]; }
    /** The shift in Hz a band's shifter used for its last sample. */
    float getShift (int channel, int band) const noexcept { return shiftSmoothers[(size_t) channel][(size_t) band]->current; }

private:
    template <typename T>
    using PerBand = std::array<T, numBands>;
    template <typename T>
    using PerChannelBand = std::array<PerBand<T>, numChannels>;

    /** A band's last computed oscillator run: where it started, the sines and cosines it gave
        and where it ended. A shifter of another channel that starts from the same phase and
        glide toward the same target over as many samples turns exactly alike and replays it. */
    struct OscillatorRun
    {
        double startPhase = 0.0;
        float startShift = 0.0f;
        float target = 0.0f;
        int length = -1; ///< samples recorded; -1 when nothing is
        std::vector<float> sines, cosines;
        double endPhase = 0.0;
        double endIncrement = 0.0;
        float endShift = 0.0f;

        /** Whether a shifter at phase, its glide at shift, would run exactly as recorded. */
        bool replays (double phase, float shift, float towards, int n) const noexcept
        {
            return n == length && phase == startPhase && shift == startShift && towards == target;
        }
    };

    /** Shifts a band of a channel toward target, computing or replaying its oscillator. */
    void shiftBand (size_t channel, size_t band, float target, int n) noexcept;

    /** Everything after the split: shifts, wows and the sum of a channel's bands into x. */
    void processBands (size_t channel, float* x, int n) noexcept;

    double sampleRate = 44100.0;

    std::array<std::shared_ptr<FixedBandCrossover>, numChannels> crossovers;
    /** Every channel keeps its own bands, so all channels can be split before any is shifted. */
    std::vector<std::vector<float>> bandBuffers;
    PerChannelBand<float*> bandPointers {};
    /** Per-sample rates and depths of the band in hand while its ramps move. */
    std::vector<float> rateBuffer, depthBuffer;
    PerChannelBand<std::shared_ptr<FrequencyShift>> frequencyShifters;
    PerChannelBand<std::shared_ptr<SmoothFloatAR>> shiftSmoothers;
    PerBand<OscillatorRun> oscillatorRuns;
    std::array<std::shared_ptr<WowDelay>, numChannels * numBands> wowDelays;
    /** The sweeps of the band wows a channel last ran, for the other channel's wows to replay. */
    PerBand<WowDelay::Sweep> wowSweeps;
    PerBand<SmoothFloat> desyncPhaseRamps;
    PerChannelBand<SmoothFloat> desyncDepthRamps;
    PerChannelBand<SmoothFloat> desyncRateRamps;
    PerChannelBand<SmoothFloat> selfCareShiftRamps;

    /** Set by beginBlock for every channel: the block's shift targets are still to be formed. */
    std::array<bool, numChannels> shiftRampsDue { true, true };
    /** Each band's shift target for the block, the stepped style shift scaled by the self-care amount. */
    PerChannelBand<float> shiftTargets {};

    // The block's values, taken by beginBlock.
    float rateHz = 0.2f;
    float deltaSeconds = 0.0f;
    double selfCareFactor = 0.0;
    int style = 0;
};
