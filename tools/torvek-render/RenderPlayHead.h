#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** The play head an offline host hands the processor: a fixed tempo in 4/4 and a transport
    that either stands still at the start or runs along with the rendered samples.

    A stopped transport still reports its tempo, as hosts do, so the tempo reaches the
    processor whether or not the transport runs.
*/
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double sampleRateToUse, double bpmToUse, bool isPlayingToUse)
        : sampleRate (sampleRateToUse), bpm (bpmToUse), playing (isPlayingToUse)
    {
    }

    /** Moves a running transport on by n samples; a stopped one stays where it is. */
    void advance (int n) noexcept
    {
        if (playing)
            position += n;
    }

    /** The position of the block about to be processed. */
    juce::Optional<PositionInfo> getPosition() const override
    {
        constexpr int beatsPerBar = 4;
        const double seconds = (double) position / sampleRate;
        const double ppq = seconds * bpm / 60.0;

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { beatsPerBar, 4 });
        info.setTimeInSamples (position);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / beatsPerBar) * beatsPerBar);
        info.setBarCount ((juce::int64) std::floor (ppq / beatsPerBar));
        return info;
    }

private:
    const double sampleRate;
    const double bpm;
    const bool playing;
    juce::int64 position = 0;
};
