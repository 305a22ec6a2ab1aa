/*
 * Opens a RIFF, RF64 or BW64 WAV file, walks its chunks to find the format and the start of the
 * audio data, and refuses any encoding it cannot convert. All validation happens in the
 * constructor, which sets dataStart, the frame layout, isFloat and length. read depends on those
 * values and seeks from dataStart on every call, so frames can be requested in any order. Every
 * failure, whether in opening, parsing or reading, is thrown as a RenderError with the default
 * failure exit code.
 */
#include "WavFileReader.h"

#include "RenderError.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
    constexpr std::uint16_t formatPcm = 0x0001;
    constexpr std::uint16_t formatFloat = 0x0003;
    constexpr std::uint16_t formatExtensible = 0xFFFE;
    // An extensible format names its encoding by a GUID whose first two bytes are the
    // format tag and whose remaining fourteen are this fixed tail.
    constexpr std::array<unsigned char, 14> subFormatTail { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

    struct FormatName
    {
        std::uint16_t tag;
        const char* name;
    };

    // The encodings a user is likely to meet, so a refusal can say which one it was.
    constexpr FormatName formatNames[] = {
        { formatPcm, "PCM" },           { 0x0002, "Microsoft ADPCM" }, { formatFloat, "float" },
        { 0x0006, "A-law" },            { 0x0007, "mu-law" },          { 0x0011, "IMA ADPCM" },
        { 0x0031, "GSM 6.10" },         { 0x0050, "MPEG" },            { 0x0055, "MPEG Layer 3" },
        { 0x0092, "Dolby AC-3" },       { 0x2000, "AC-3" },            { 0xF1AC, "FLAC" },
    };

    // A tag that is not in the table is shown in hex: tag 0x1234 yields "format 0x1234".
    std::string formatName (std::uint16_t tag)
    {
        for (const auto& f : formatNames)
            if (f.tag == tag)
                return f.name;
        char hex[8];
        std::snprintf (hex, sizeof (hex), "0x%04X", (unsigned) tag);
        return std::string ("format ") + hex;
    }

    // These assemble little-endian values byte by byte, so they do not depend on host byte order
    // or alignment.
    std::uint16_t u16 (const unsigned char* p) noexcept { return (std::uint16_t) (p[0] | (p[1] << 8)); }
    std::uint32_t u32 (const unsigned char* p) noexcept { return (std::uint32_t) u16 (p) | ((std::uint32_t) u16 (p + 2) << 16); }
    std::uint64_t u64 (const unsigned char* p) noexcept { return (std::uint64_t) u32 (p) | ((std::uint64_t) u32 (p + 4) << 32); }
    bool isId (const unsigned char* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

    // Integer PCM is signed except at 8 bits, where it is offset by 128; the full scale of
    // each slot maps to [-1, 1).
    float pcmSample (const unsigned char* p, int bytes) noexcept
    {
        // bytes is the per-channel slot size, which the constructor limits to 1 to 4 for PCM, so
        // the default case handles 4. The 3-byte case places the bytes at the top of a 32-bit word
        // and shifts back by 8 to sign-extend: bytes 00 00 80 become -8388608, which reads as
        // -1.0.
        switch (bytes)
        {
            case 1: return (float) ((int) p[0] - 128) * (1.0f / 128.0f);
            case 2: return (float) (std::int16_t) u16 (p) * (1.0f / 32768.0f);
            case 3: return (float) ((std::int32_t) (((std::uint32_t) p[0] << 8) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 24)) >> 8)
                           * (1.0f / 8388608.0f);
            default: return (float) ((double) (std::int32_t) u32 (p) * (1.0 / 2147483648.0));
        }
    }

    float floatSample (const unsigned char* p, int bytes) noexcept
    {
        // The constructor admits float slots of only 4 or 8 bytes, so anything other than 4 is
        // read as a double and narrowed.
        if (bytes == 4)
        {
            float v;
            std::memcpy (&v, p, 4);
            return v;
        }
        double v;
        std::memcpy (&v, p, 8);
        return (float) v;
    }
}

WavFileReader::WavFileReader (const std::string& path)
    : name ("'" + path + "'"), stream (path, std::ios::binary)
{
    // This builds the error without throwing it, so each call site writes throw itself.
    const auto damaged = [this] (const std::string& why) {
        return RenderError ("cannot read " + name + ": the file is truncated or damaged (" + why + ")");
    };

    if (! stream)
        throw RenderError ("cannot open input file " + name);
    std::error_code error;
    // The file size bounds the whole chunk walk, so a size field that points past the end is
    // caught before any seek or read.
    const auto fileSize = (std::int64_t) std::filesystem::file_size (path, error);
    if (error)
        throw RenderError ("cannot open input file " + name + ": " + error.message());

    // The RIFF header; a file that starts with anything else is no WAV at all.
    unsigned char header[12] {};
    stream.read ((char*) header, sizeof (header));
    const auto got = stream.gcount();
    // A file that starts with a RIFF-family id but is shorter than 12 bytes is reported as damaged
    // rather than as not a WAV. A file of 12 bytes or more must also contain "WAVE" at offset 8.
    const bool riff = got >= 4 && (isId (header, "RIFF") || isId (header, "RF64") || isId (header, "BW64"));
    if (! riff || (got == 12 && ! isId (header + 8, "WAVE")))
        throw RenderError ("cannot read " + name + ": not a WAV file");
    if (got < 12)
        throw damaged ("its header ends early");
    const bool sixtyFourBit = ! isId (header, "RIFF");

    std::vector<unsigned char> fmt;
    std::uint64_t ds64DataSize = 0;
    std::int64_t declaredBytes = -1;
    // The walk stops at the first data chunk, so fmt and ds64 are seen only if they come before
    // it. Each step skips the body plus one pad byte when the size is odd: a 17-byte chunk at 12
    // moves pos to 12 + 8 + 17 + 1 = 38.
    for (std::int64_t pos = 12; declaredBytes < 0;)
    {
        unsigned char chunk[8];
        stream.seekg (pos);
        if (pos + 8 > fileSize || ! stream.read ((char*) chunk, 8))
            throw damaged (fmt.empty() ? "no format chunk" : "no audio data");
        const std::uint32_t size = u32 (chunk + 4);
        const std::int64_t body = pos + 8;

        if (isId (chunk, "data"))
        {
            dataStart = body;
            // A 64-bit file keeps the true data size in its ds64 chunk.
            declaredBytes = (sixtyFourBit && size == 0xFFFFFFFFu) ? (std::int64_t) ds64DataSize : (std::int64_t) size;
            break;
        }

        if (isId (chunk, "fmt ") || isId (chunk, "ds64"))
        {
            // A size field larger than the rest of the file is refused before the buffer is
            // allocated. A ds64 body shorter than 16 bytes is ignored and leaves its data size at
            // 0.
            if (body + size > fileSize)
                throw damaged ("its header ends early");
            std::vector<unsigned char> bytes (size);
            stream.read ((char*) bytes.data(), (std::streamsize) size);
            if (isId (chunk, "fmt "))
                fmt = std::move (bytes);
            else if (size >= 16)
                ds64DataSize = u64 (bytes.data() + 8);
        }
        pos = body + size + (size & 1);
    }

    if (fmt.empty())
        throw damaged ("no format chunk before the audio data");
    if (fmt.size() < 16)
        throw damaged ("its format chunk is too short");

    auto tag = u16 (fmt.data());
    numChannels = u16 (fmt.data() + 2);
    sampleRate = (double) u32 (fmt.data() + 4);
    const int blockAlign = u16 (fmt.data() + 12);
    bitsPerSample = u16 (fmt.data() + 14);

    if (tag == formatExtensible)
    {
        if (fmt.size() < 40)
            throw damaged ("its extensible format chunk is too short");
        // The real tag of an extensible format is taken from offset 24, and only when the next 14
        // bytes match subFormatTail. Otherwise the tag becomes 0, which the encoding check below
        // refuses as an unknown sub-format.
        tag = std::memcmp (fmt.data() + 26, subFormatTail.data(), subFormatTail.size()) == 0 ? u16 (fmt.data() + 24) : 0;
    }

    // bytesPerSample is derived from blockAlign rather than from bitsPerSample, so blockAlign must
    // divide evenly across the channels: stereo 16-bit has blockAlign 4, which gives 2.
    if (numChannels == 0 || blockAlign == 0 || blockAlign % numChannels != 0 || sampleRate <= 0.0)
        throw damaged ("its format chunk describes no audio");
    bytesPerSample = blockAlign / numChannels;
    formatTag = tag;
    isFloat = tag == formatFloat;

    // A sample's bits fill its slot from the top, so reading the whole slot reads any
    // narrower resolution too (20 bits in 3 bytes).
    const bool fits = bitsPerSample > 8 * (bytesPerSample - 1) && bitsPerSample <= 8 * bytesPerSample;
    const bool known = (tag == formatPcm && fits && bytesPerSample <= 4)
                    || (isFloat && bitsPerSample == 8 * bytesPerSample && (bytesPerSample == 4 || bytesPerSample == 8));
    if (! known)
        throw RenderError ("cannot read " + name + ": a WAV encoding that is not supported ("
                           + (tag == 0 ? std::string ("an unknown extensible sub-format") : describeEncoding())
                           + "); PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits can be read");

    // declaredLength is what the header claims, while length is cut to the whole frames actually
    // present. With 1000 bytes after dataStart and blockAlign 4, length is 250 even if the header
    // declares more.
    declaredLength = declaredBytes / blockAlign;
    length = std::min (declaredLength, (fileSize - dataStart) / blockAlign);
}

std::string WavFileReader::describeEncoding() const
{
    return std::to_string (bitsPerSample) + "-bit " + formatName (formatTag);
}

void WavFileReader::read (float* const* dest, std::int64_t start, int n)
{
    // Reads n interleaved frames with a single stream read, then de-interleaves them: channel ch
    // starts ch slots into each frame and advances one frame at a time. clear() resets any failed
    // state left by an earlier call so that the seek can succeed. dest needs numChannels arrays of
    // at least n floats, and a read past the end of the file throws.
    const auto frameBytes = (std::size_t) (bytesPerSample * numChannels);
    scratch.resize ((std::size_t) n * frameBytes);
    stream.clear();
    stream.seekg (dataStart + start * (std::int64_t) frameBytes);
    if (! stream.read ((char*) scratch.data(), (std::streamsize) scratch.size()))
        throw RenderError ("reading " + name + " failed at frame " + std::to_string (start) + " (did the file change?)");

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const unsigned char* p = scratch.data() + (std::size_t) (ch * bytesPerSample);
        for (int i = 0; i < n; ++i, p += frameBytes)
            dest[ch][i] = isFloat ? floatSample (p, bytesPerSample) : pcmSample (p, bytesPerSample);
    }
}
