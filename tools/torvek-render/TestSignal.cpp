#include "TestSignal.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double beatSeconds = 60.0 / TestSignal::bpm;
    constexpr int beatsPerChord = 2;

    /** A pitched instrument: additive partials under an attack / exponential decay envelope. */
    struct Voice
    {
        std::array<float, 6> partials;  // amplitude of harmonic 1, 2, ...
        double attackSeconds;
        double decaySeconds;             // time constant of the exponential decay
        double lengthSeconds;            // the note is cut after this ...
        double fadeSeconds;              // ... with a linear fade this long before the cut
        float gain;
        float left, right;
    };

    enum VoiceIndex { pluck, bass, padLeft, padRight };

    constexpr std::array<Voice, 4> voices { {
        { { 1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f }, 0.003, 0.15, beatSeconds,       0.02, 0.25f, 0.75f, 1.0f },
        { { 1.0f, 0.35f, 0.12f, 0.0f, 0.0f, 0.0f },  0.005, 0.5,  beatSeconds,       0.03, 0.5f,  1.0f,  1.0f },
        { { 1.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f },    0.2,   3.0,  2.0 * beatSeconds, 0.25, 0.08f, 1.0f,  0.3f },
        { { 1.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f },    0.2,   3.0,  2.0 * beatSeconds, 0.25, 0.08f, 0.3f,  1.0f },
    } };

    /** A chord of the progression: the bass note and the three chord tones (MIDI numbers). */
    struct Chord
    {
        int bassNote;
        std::array<int, 3> tones;
    };

    constexpr std::array<Chord, 4> progression { {
        { 45, { 57, 60, 64 } },  // A minor
        { 41, { 53, 57, 60 } },  // F
        { 36, { 48, 52, 55 } },  // C
        { 43, { 55, 59, 62 } },  // G
    } };

    // The arpeggio walks up the chord an octave above it, four eighths per chord.
    constexpr std::array<int, 4> arpeggioSteps { 0, 1, 2, 0 };
    constexpr std::array<int, 4> arpeggioOctaves { 12, 12, 12, 24 };

    // The pad's two sides are pulled apart by a few cents for width.
    constexpr double padDetuneCents = 4.0;

    double midiToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

    /** Level of a note's envelope tt seconds after its start. */
    double envelope (double tt, double attack, double decay, double length, double fade)
    {
        const double rise = std::min (1.0, tt / attack);
        const double tail = std::min (1.0, (length - tt) / fade);
        return rise * std::exp (-tt / decay) * std::max (0.0, tail);
    }

    class Renderer
    {
    public:
        Renderer (juce::AudioBuffer<float>& b, double fs) : buffer (b), sampleRate (fs) {}

        void note (VoiceIndex v, double startSeconds, double midiNote)
        {
            const auto& voice = voices[(size_t) v];
            const double hz = midiToHz (midiNote);
            addSpan (startSeconds, voice.lengthSeconds, voice.gain, voice.left, voice.right, [&] (double tt)
            {
                double s = 0.0;
                for (size_t h = 0; h < voice.partials.size(); ++h)
                {
                    const double partialHz = hz * (double) (h + 1);
                    if (voice.partials[h] != 0.0f && partialHz < 0.45 * sampleRate)
                        s += voice.partials[h] * std::sin (twoPi * partialHz * tt);
                }
                return s * envelope (tt, voice.attackSeconds, voice.decaySeconds, voice.lengthSeconds, voice.fadeSeconds);
            });
        }

        /** A sine whose pitch falls from 140 Hz to 50 Hz within a few tens of milliseconds. */
        void kick (double startSeconds)
        {
            constexpr double lowHz = 50.0, sweepHz = 90.0, sweepSeconds = 0.04, length = 0.4;
            addSpan (startSeconds, length, 0.6f, 1.0f, 1.0f, [&] (double tt)
            {
                const double phase = twoPi * (lowHz * tt + sweepHz * sweepSeconds * (1.0 - std::exp (-tt / sweepSeconds)));
                return std::sin (phase) * envelope (tt, 0.001, 0.25, length, 0.05);
            });
        }

        /** A burst of differentiated white noise: bright, short, slightly to the left. */
        void hat (double startSeconds)
        {
            constexpr double length = 0.08;
            float previous = 0.0f;
            addSpan (startSeconds, length, 0.25f, 1.0f, 0.6f, [&] (double tt)
            {
                const float white = nextNoise();
                const float bright = 0.5f * (white - previous);
                previous = white;
                return bright * envelope (tt, 0.0005, 0.025, length, 0.01);
            });
        }

    private:
        template <typename Source>
        void addSpan (double startSeconds, double lengthSeconds, float gain, float left, float right, Source&& source)
        {
            const int total = buffer.getNumSamples();
            const int first = (int) std::lround (startSeconds * sampleRate);
            const int count = (int) std::lround (lengthSeconds * sampleRate);
            auto* l = buffer.getWritePointer (0);
            auto* r = buffer.getWritePointer (1);
            for (int i = 0; i < count && first + i < total; ++i)
            {
                const float s = gain * (float) source ((double) i / sampleRate);
                l[first + i] += left * s;
                r[first + i] += right * s;
            }
        }

        /** xorshift32 with a fixed seed: the same hats on every run. */
        float nextNoise()
        {
            noiseState ^= noiseState << 13;
            noiseState ^= noiseState >> 17;
            noiseState ^= noiseState << 5;
            return (float) ((double) noiseState / 4294967295.0 * 2.0 - 1.0);
        }

        juce::AudioBuffer<float>& buffer;
        double sampleRate;
        std::uint32_t noiseState = 0x1234567u;
    };
}

juce::AudioBuffer<float> TestSignal::generate (double sampleRate, double seconds)
{
    const int length = juce::jmax (1, (int) std::lround (seconds * sampleRate));
    juce::AudioBuffer<float> buffer (numChannels, length);
    buffer.clear();

    Renderer render (buffer, sampleRate);
    for (int beat = 0; beat * beatSeconds < seconds; ++beat)
    {
        const double t = beat * beatSeconds;
        const auto& chord = progression[(size_t) ((beat / beatsPerChord) % (int) progression.size())];

        if (beat % beatsPerChord == 0)
            for (int tone : chord.tones)
            {
                render.note (padLeft, t, tone - padDetuneCents / 100.0);
                render.note (padRight, t, tone + padDetuneCents / 100.0);
            }

        render.note (bass, t, chord.bassNote);
        for (int eighth = 0; eighth < 2; ++eighth)
        {
            const int step = (beat % beatsPerChord) * 2 + eighth;
            render.note (pluck, t + eighth * beatSeconds / 2.0,
                         chord.tones[(size_t) arpeggioSteps[(size_t) step]] + arpeggioOctaves[(size_t) step]);
        }

        render.kick (t);
        render.hat (t + beatSeconds / 2.0);
    }

    // The last notes are cut where the signal ends; a short fade keeps that from clicking.
    const int fade = juce::jmin (length, (int) (0.02 * sampleRate));
    buffer.applyGainRamp (length - fade, fade, 1.0f, 0.0f);

    const float peak = buffer.getMagnitude (0, length);
    if (peak > 0.0f)
        buffer.applyGain (peakLevel / peak);
    return buffer;
}
