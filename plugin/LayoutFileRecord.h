#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

/** The layout file last dropped on an editor, kept by the processor so that it outlives the
    editor, with what the file looked like when it was last loaded.

    A change is told by the whole modification time (seconds and nanoseconds) together with
    the size: on a file system that keeps whole seconds, two saves within one second still
    differ when their sizes do. The trade-off is one stat call per check and no look at the
    contents, so a same-size save within the same second on such a file system goes unseen.
*/
struct LayoutFileRecord
{
    /** What stat reports about a file: modification time in ns since the epoch, and size. */
    struct Stamp
    {
        std::int64_t time = 0;
        std::int64_t size = 0;

        bool operator== (const Stamp& other) const noexcept { return time == other.time && size == other.size; }
        bool operator!= (const Stamp& other) const noexcept { return ! operator== (other); }
    };

    /** The stamp of a file that could not be examined; no existing file has it (size < 0), so
        the file loads as soon as it can be examined again. */
    static constexpr Stamp missing { 0, -1 };

    /** The file's stamp now, or nothing when stat cannot examine it (gone, or out of reach). */
    static std::optional<Stamp> examine (const juce::String& path);

    /** A record of path with stamp (`missing` when there is none). */
    static LayoutFileRecord of (const juce::String& path, std::optional<Stamp> stamp);

    /** The file's stamp when it can be examined and differs from the recorded one; nothing
        otherwise. A file that cannot be examined counts as unchanged, so the layout on show
        stays until the file is back. */
    std::optional<Stamp> changedStamp() const;

    /** Records stamp (`missing` when there is none). */
    void setStamp (std::optional<Stamp> stamp) noexcept;

    /** The recorded stamp. */
    Stamp recorded() const noexcept { return { stamp, size }; }

    /** Full path of the dropped file. */
    juce::String path;
    /** Modification time of the file when it was last read, in ns since the epoch. */
    std::int64_t stamp = missing.time;
    /** Size of the file in bytes when it was last read; negative when it could not be examined. */
    std::int64_t size = missing.size;
};
