#include "DesyncStage.h"
#include "WiderVectors.h"

#include "IPP/IPPWrapper.h"
#include "ResponseTables.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cfloat>
#include <climits>

namespace
{
    // Attack (shift rising) and release (shift falling) rates of each band's shift smoother;
    // the mid band glides more slowly than the outer two.
    struct AttackRelease
    {
        float attack;
        float release;
    };
    constexpr AttackRelease shiftRates[DesyncStage::numBands] { { 3.0000029f, 1.8541038f },
                                                                { 1.8541038f, 0.9270519f },
                                                                { 3.0000029f, 1.8541038f } };

    // Each wow's line holds twice this, far beyond the deepest sweep the controls can ask for.
    constexpr double wowMaxDelaySeconds = 10.0;
    constexpr double rampSeconds = 0.12;
    constexpr double phaseRampSeconds = 0.01;

    /** A ramp that starts settled at value, with a time constant of seconds at the given rate. */
    void startSettled (SmoothFloat& ramp, float value, double seconds, double sampleRate) noexcept
    {
        ramp.snapNext = true;
        ramp.SetTarget (value);
        ramp.SetTimeInSamples ((int) (seconds * sampleRate));
    }

    /** Steps a ramp that has settled on its target: the value stays, only a pending snap is spent. */
    bool holdsStill (SmoothFloat& ramp) noexcept
    {
        if (ramp.current != ramp.target)
            return false;
        ramp.ProcessSingle();
        return true;
    }

    /** Shifts a band with the shift gliding toward its target through the band's smoother,
        one SmoothFloatAR step per sample, and records the oscillator's sines and cosines.
        Returns false, recording nothing, for a still shift of 0, which needs no oscillator.

        The glide runs inside the shifter's loop, whose own work fills the wait of each step on
        the one before. A glide that stops moving stays put for the rest of the block, since
        its target does not change within a block, and a shift that stands still from the start
        leaves its shifter's oscillator still or turning at one speed. */
    bool shiftGliding (FrequencyShift& shifter, SmoothFloatAR& smoother, float target, float* band, int n,
                       float* sines, float* cosines) noexcept
    {
        float current = smoother.current;
        // A shift whose first step changes nothing stands still for the whole block.
        const float first = target > current ? smoother.attack : smoother.release;
        if (current + (target - current) * first == current)
        {
            if (current == 0.0f)
            {
                shifter.ProcessBlock (band, current, n);
                return false;
            }
            shifter.ProcessBlock (band, n, [current] (int) noexcept { return current; }, sines, cosines);
            return true;
        }

        // A step covers only a small part of the distance left, so the glide never passes its
        // target and keeps the first step's direction, and its rate, for the whole block.
        bool still = false;
        shifter.ProcessBlock (
            band, n,
            [&] (int) noexcept
            {
                if (! still)
                {
                    const float next = current + (target - current) * first;
                    still = next == current;
                    current = next;
                }
                return current;
            },
            sines, cosines);
        smoother.current = current;
        return true;
    }

    /** Per-sample rates and depths of a band whose ramps are moving. */
    void rampRatesAndDepths (SmoothFloat& rateRamp, SmoothFloat& depthRamp, float* rates, float* depths, int n) noexcept
    {
        SmoothFloat rate = rateRamp, depth = depthRamp;
        for (int i = 0; i < n; ++i)
        {
            rates[i] = rate.ProcessSingle();
            depths[i] = depth.ProcessSingle();
        }
        rateRamp = rate;
        depthRamp = depth;
    }
} // namespace

void DesyncStage::prepare (double rate, int blockSize, const Settings& settings)
{
    sampleRate = rate;
    const int maxBlock = std::max (blockSize, 1);

    for (auto& wow : wowDelays)
    {
        wow = std::make_shared<WowDelay> ((int) sampleRate, (int) (wowMaxDelaySeconds * sampleRate));
        wow->SetDepth (0.2f);
        wow->SetRate (0.2f);
        wow->SetDelay (0.0f);
        wow->SetPhaseOffset (0.0f);
    }

    for (auto& crossover : crossovers)
        crossover = std::make_shared<FixedBandCrossover> (xover_freqs, maxBlock, (unsigned) sampleRate, crossoverTaps);
    jassert (xover_freqs.size() + 1 == (size_t) numBands);
    bandBuffers.assign ((size_t) (numChannels * numBands), std::vector<float> ((size_t) maxBlock, 0.0f));
    for (auto* scratch : { &rateBuffer, &depthBuffer })
        scratch->assign ((size_t) maxBlock, 0.0f);
    for (auto& sweep : wowSweeps)
        sweep.Prepare (maxBlock);
    for (auto& run : oscillatorRuns)
    {
        run.length = -1;
        run.sines.assign ((size_t) maxBlock, 0.0f);
        run.cosines.assign ((size_t) maxBlock, 0.0f);
    }
    for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
        for (size_t b = 0; b < (size_t) numBands; ++b)
            bandPointers[ch][b] = bandBuffers[ch * numBands + b].data();

    for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
    {
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            startSettled (desyncDepthRamps[ch][b], settings.deltaMs / 1000.0f, rampSeconds, sampleRate);
            frequencyShifters[ch][b] = std::make_shared<FrequencyShift> (sampleRate);
            shiftSmoothers[ch][b] = std::make_shared<SmoothFloatAR> ((float) sampleRate);
            startSettled (desyncRateRamps[ch][b], settings.rateHz, rampSeconds, sampleRate);
        }
        for (size_t b = 0; b < (size_t) numBands; ++b)
            shiftSmoothers[ch][b]->SetAttackRelease (shiftRates[b].attack, shiftRates[b].release);
    }

    for (size_t b = 0; b < (size_t) numBands; ++b)
        startSettled (desyncPhaseRamps[b], settings.phaseDegrees[b], phaseRampSeconds, sampleRate);

    // selfCareShiftRamps are deliberately left alone: their glide outlives a preparation.
}

void DesyncStage::beginBlock (const Settings& settings) noexcept
{
    rateHz = settings.rateHz;

    // The offsets glide once per block rather than per sample, so a 10 ms ramp here spans
    // as many blocks as a 10 ms ramp would span samples.
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        desyncPhaseRamps[b].SetTarget (settings.phaseDegrees[b]);
        desyncPhaseRamps[b].ProcessSingle();
    }

    shiftRampsDue.fill (true);

    deltaSeconds = settings.deltaMs / 1000.0f;
    selfCareFactor = 1.0 - (double) (settings.selfCare / 100.0f);
    style = std::clamp (settings.selfCareStyle, 0, 1);

    // Both channels take their offsets even when only one is processed, so a channel that
    // appears later starts in step with the other.
    for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
        for (size_t b = 0; b < (size_t) numBands; ++b)
            wowDelays[ch * numBands + b]->SetPhaseOffset (desyncPhaseRamps[b].current / 360.0f);
}

void DesyncStage::restartWows() noexcept
{
    for (auto& wow : wowDelays)
        wow->Reset();
}

float DesyncStage::tempoCoefficient (double rate, double bpm) noexcept
{
    // A tempo that is not a positive number (NaN, infinite, negative) is no tempo either.
    const bool usable = bpm > 0.0 && bpm <= DBL_MAX;
    // Tempi beyond float's range give less than one step anyway, so they are held at its top.
    float x = usable ? (float) std::min (bpm * 60.0, (double) FLT_MAX) : 0.0f;
    if (x == 0.0f)
        x = 2.0f; // no tempo from the host
    // A tempo so small that the quotient leaves int gets the slowest ramp an int can give.
    const double steps = std::min (rate / (double) x, (double) INT_MAX);
    SmoothFloat ramp;
    ramp.SetTimeInSamples ((int) steps);
    return ramp.coef;
}

void DesyncStage::setTempoCoefficient (int channel, float coefficient) noexcept
{
    auto& ramps = selfCareShiftRamps[(size_t) channel];
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        ramps[b].coef = coefficient;
        ramps[b].SetTarget (styleShifts[style][b]);
    }
}

TALLOWMERE_WIDER_VECTORS
void DesyncStage::shiftBand (size_t ch, size_t b, float target, int n) noexcept
{
    FrequencyShift& shifter = *frequencyShifters[ch][b];
    SmoothFloatAR& smoother = *shiftSmoothers[ch][b];
    OscillatorRun& run = oscillatorRuns[b];
    if (run.replays (shifter.phase, smoother.current, target, n))
    {
        shifter.ProcessBlockRotated (bandPointers[ch][b], run.sines.data(), run.cosines.data(), n);
        shifter.phase = run.endPhase;
        shifter.increment = run.endIncrement;
        smoother.current = run.endShift;
        return;
    }

    const double startPhase = shifter.phase;
    const float startShift = smoother.current;
    if (! shiftGliding (shifter, smoother, target, bandPointers[ch][b], n, run.sines.data(), run.cosines.data()))
        return;
    run.startPhase = startPhase;
    run.startShift = startShift;
    run.target = target;
    run.length = n;
    run.endPhase = shifter.phase;
    run.endIncrement = shifter.increment;
    run.endShift = smoother.current;
}

void DesyncStage::process (int channel, float* x, int n) noexcept
{
    const auto ch = (size_t) channel;
    crossovers[ch]->Process ((unsigned) n, x, bandPointers[ch].data());
    processBands (ch, x, n);
}

void DesyncStage::processChannels (float* const* x, int channels, int n) noexcept
{
    jassert (channels <= numChannels);
    std::array<FixedBandCrossover*, numChannels> splitters;
    std::array<const float*, numChannels> inputs;
    std::array<float* const*, numChannels> bands;
    for (size_t ch = 0; ch < (size_t) channels; ++ch)
    {
        splitters[ch] = crossovers[ch].get();
        inputs[ch] = x[ch];
        bands[ch] = bandPointers[ch].data();
    }
    FixedBandCrossover::ProcessChannels (splitters.data(), (unsigned) channels, (unsigned) n, inputs.data(), bands.data());

    // The channels' oscillator runs and wow sweeps replay from one channel to the next, so the
    // rest keeps the channel order.
    for (size_t ch = 0; ch < (size_t) channels; ++ch)
        processBands (ch, x[ch], n);
}

void DesyncStage::processBands (size_t ch, float* x, int n) noexcept
{
    // The style ramps move once per block, however many pieces the block comes in.
    if (shiftRampsDue[ch])
    {
        shiftRampsDue[ch] = false;
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            // The style's shift, scaled by how far Self-Care stands below 100.
            const double styleShift = (double) selfCareShiftRamps[ch][b].ProcessSingle();
            shiftTargets[ch][b] = (float) (styleShift * selfCareFactor);
        }
    }

    std::array<WowDelay*, numBands> wows;
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        wows[b] = wowDelays[ch * numBands + b].get();
        wows[b]->SetFeedback (0.0f);
        desyncDepthRamps[ch][b].SetTarget (deltaSeconds);
        desyncRateRamps[ch][b].SetTarget (rateHz);
        shiftBand (ch, b, shiftTargets[ch][b], n);
    }

    // The depth is given per unit of rate, so the rate has to be in place first. Settled ramps
    // (the usual case) hold both for the block, and the bands' wows can run together.
    bool allHeld = true;
    for (size_t b = 0; b < (size_t) numBands; ++b)
        allHeld = holdsStill (desyncRateRamps[ch][b]) && holdsStill (desyncDepthRamps[ch][b]) && allHeld;
    if (allHeld)
    {
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            wows[b]->SetRate (desyncRateRamps[ch][b].current);
            wows[b]->SetDepth (desyncDepthRamps[ch][b].current);
        }
        WowDelay::ProcessBlocks (wows.data(), bandPointers[ch].data(), numBands, n, wowSweeps.data());
    }
    else
    {
        for (size_t b = 0; b < (size_t) numBands; ++b)
        {
            SmoothFloat& rateRamp = desyncRateRamps[ch][b];
            SmoothFloat& depthRamp = desyncDepthRamps[ch][b];
            if (holdsStill (rateRamp) && holdsStill (depthRamp))
            {
                wows[b]->SetRate (rateRamp.current);
                wows[b]->SetDepth (depthRamp.current);
                wows[b]->ProcessBlock (bandPointers[ch][b], n);
            }
            else
            {
                rampRatesAndDepths (rateRamp, depthRamp, rateBuffer.data(), depthBuffer.data(), n);
                wows[b]->ProcessBlock (bandPointers[ch][b], n, rateBuffer.data(), depthBuffer.data());
            }
        }
    }

    IPP::Copy (n, bandPointers[ch][0], x);
    for (size_t b = 1; b < (size_t) numBands; ++b)
        IPP::AddInPlace (n, bandPointers[ch][b], x);
}
