#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

/** Running peak and RMS over every sample of every channel of a signal fed in blocks.

    The sum of squares is kept in double so a long file does not lose its quiet end; samples
    that are not finite are counted apart and left out of both measures, so one NaN does not
    hide the level of the rest (the count says that something went wrong).
*/
class SignalStats
{
public:
    /** Adds n samples of each channel of buffer, starting at sample start. */
    void add (const juce::AudioBuffer<float>& buffer, int start, int n) noexcept
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float* x = buffer.getReadPointer (ch, start);
            for (int i = 0; i < n; ++i)
            {
                if (! std::isfinite (x[i]))
                {
                    ++nonFinite;
                    continue;
                }
                const double v = x[i];
                peak = std::max (peak, std::abs (v));
                sumOfSquares += v * v;
                ++count;
            }
        }
    }

    /** Largest magnitude seen (linear). */
    double getPeak() const noexcept { return peak; }
    /** Root mean square over all finite samples seen (linear). */
    double getRms() const noexcept { return count > 0 ? std::sqrt (sumOfSquares / (double) count) : 0.0; }
    /** Samples that were NaN or infinite. */
    std::int64_t getNonFiniteCount() const noexcept { return nonFinite; }

    /** "peak -6.02 dBFS (0.500000), RMS -18.31 dBFS (0.121600)", and how many samples were not
        finite where there were any. */
    std::string describe() const
    {
        auto text = "peak " + decibels (getPeak()) + " (" + juce::String (getPeak(), 6).toStdString() + "), "
                  + "RMS " + decibels (getRms()) + " (" + juce::String (getRms(), 6).toStdString() + ")";
        if (nonFinite > 0)
            text += ", " + std::to_string (nonFinite) + (nonFinite == 1 ? " sample" : " samples") + " not finite";
        return text;
    }

private:
    static std::string decibels (double level)
    {
        if (level <= 0.0)
            return "-inf dBFS";
        return juce::String (20.0 * std::log10 (level), 2).toStdString() + " dBFS";
    }

    double peak = 0.0;
    double sumOfSquares = 0.0;
    std::int64_t count = 0;
    std::int64_t nonFinite = 0;
};
