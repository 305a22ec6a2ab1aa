#pragma once

#include <vector>

/** One point of a frequency-response table. */
struct FreqMagPhase
{
    float freq;  ///< frequency in Hz
    float mag;   ///< magnitude in dB
    float phase; ///< carried along with the point; the design ignores it (kernels are linear-phase)
};

/**
    Linear-phase FIR design from response tables, and the Kaiser window it uses.

    Trade-off: the design works in the frequency domain on the N/2 + 1 bins of one N-point FFT, so it is
    cheap and exact on the bin grid but only as smooth between bins as the Kaiser window makes it. All of
    it allocates and is meant for preparation time, never for the audio thread.

    The kernel length N must be a power of two (the inverse FFT's size); other lengths give a kernel of zeros.
*/

/** Multiplies data[0 .. length - 1] in place by a symmetric Kaiser window of that length and beta. */
void FilterKaiserWindow (unsigned length, float* data, double beta);

/** Returns the linear amplitudes of the N/2 + 1 bins of an N-point FFT at sampleRate, interpolated over
    log-frequency between the table's points (bins below 1 Hz and above the last point stay 0). */
std::vector<float> InterpolateResponsePoints (unsigned numTaps, unsigned sampleRate, const std::vector<FreqMagPhase>& points);

/** Scales amplitudes so that the largest equals peakGainDb; returns false (changing nothing) when all are 0. */
bool NormaliseToPeakGain (std::vector<float>& amplitudes, float peakGainDb);

/** Turns numTaps/2 + 1 zero-phase bin amplitudes into an unwindowed linear-phase kernel of numTaps taps,
    centred on tap numTaps/2 - 1, with the last tap 0. */
void AmplitudesToLinearPhaseKernel (unsigned numTaps, const float* amplitudes, float* kernel);

/** Designs a Kaiser-windowed (beta 10) linear-phase kernel of numTaps taps from a response table,
    with its largest bin gain at peakGainDb; the group delay is numTaps/2 - 1 samples.
    The last parameter is kept for callers that pass it and has no effect. */
std::vector<float> CreateFIRTapsFromFreqResponsePoints (unsigned numTaps,
                                                        unsigned sampleRate,
                                                        std::vector<FreqMagPhase> points,
                                                        float peakGainDb,
                                                        float unused = 0.0f);
