#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A short stereo groove the tool renders when it is given no input file.

    Four chords (A minor, F, C, G) at 120 bpm with a plucked arpeggio, a bass line, a soft
    detuned pad, a kick on the beats and hi-hats off the beat: transients, sustained tones,
    low end and air, which is what a tape effect needs to be heard on. It is synthesised
    from scratch, with a fixed-seed noise source, so every run produces the same samples.
    The whole signal is made up front (it is short) and scaled to a peak of -6 dBFS.
*/
class TestSignal
{
public:
    static constexpr int numChannels = 2;
    static constexpr double bpm = 120.0;
    /** Peak of the generated signal, leaving the chain's saturation room to work. */
    static constexpr float peakLevel = 0.5f;

    /** Generates seconds of the groove at sampleRate (the groove loops after 8 beats). */
    static juce::AudioBuffer<float> generate (double sampleRate, double seconds);
};
