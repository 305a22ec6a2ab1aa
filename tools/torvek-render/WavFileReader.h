#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

/** Reads the sample frames of a WAV file (RIFF, RF64 or BW64) as float, for the render tool.

    Reads integer PCM of 8, 16, 24 and 32 bits and float of 32 and 64 bits, plain or in the
    extensible format. Opening refuses with a RenderError that tells apart a file that is no
    WAV at all, a WAV in an encoding this reader does not know (named), and a WAV whose header
    is truncated or damaged. A file whose audio data stops short of what its header promises
    is still read, as far as it goes: getLength() counts the frames really there, and
    isTruncated() says that the header promised more. The trade-off: only whole files on disk
    (no streams), and samples are converted one block at a time on each read.
*/
class WavFileReader
{
public:
    /** Opens and checks path; throws RenderError when it cannot be read as audio. */
    explicit WavFileReader (const std::string& path);

    /** Sample rate from the header, in Hz. */
    double getSampleRate() const noexcept { return sampleRate; }
    /** Number of interleaved channels. */
    int getNumChannels() const noexcept { return numChannels; }
    /** Frames the file really holds. */
    std::int64_t getLength() const noexcept { return length; }
    /** Frames the header promises; more than getLength() when the file is truncated. */
    std::int64_t getDeclaredLength() const noexcept { return declaredLength; }
    /** True when the audio data stops before the end the header gives it. */
    bool isTruncated() const noexcept { return length < declaredLength; }
    /** The encoding, such as "24-bit PCM" or "64-bit float". */
    std::string describeEncoding() const;

    /** Reads n frames from frame start into dest[0 .. channels-1][0 .. n-1]; throws RenderError on a failed read. */
    void read (float* const* dest, std::int64_t start, int n);

private:
    std::string name;
    std::ifstream stream;
    std::vector<unsigned char> scratch;

    double sampleRate = 0.0;
    int numChannels = 0;
    int bitsPerSample = 0;
    int bytesPerSample = 0;  // the slot each sample occupies; bitsPerSample may use fewer bits
    std::uint16_t formatTag = 0;
    bool isFloat = false;
    std::int64_t dataStart = 0;
    std::int64_t length = 0;
    std::int64_t declaredLength = 0;
};
