/*
 * Reads a file's modification time and size with stat, and compares them with the recorded stamp
 * so that a polling caller sees a new save; a file that cannot be examined is recorded as
 * `missing`, which no examined file matches.
 */
#include "LayoutFileRecord.h"

#include <sys/stat.h>

std::optional<LayoutFileRecord::Stamp> LayoutFileRecord::examine (const juce::String& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
        return std::nullopt;

#if defined(__APPLE__)
    const auto& modified = info.st_mtimespec;
#else
    const auto& modified = info.st_mtim;
#endif
    // Widened before multiplying so the nanosecond count is computed in 64 bits: 3 s and 5 ns give
    // 3'000'000'005.
    return Stamp { (std::int64_t) modified.tv_sec * 1'000'000'000 + (std::int64_t) modified.tv_nsec,
                   (std::int64_t) info.st_size };
}

LayoutFileRecord LayoutFileRecord::of (const juce::String& path, std::optional<Stamp> stamp)
{
    LayoutFileRecord record;
    record.path = path;
    record.setStamp (stamp);
    return record;
}

std::optional<LayoutFileRecord::Stamp> LayoutFileRecord::changedStamp() const
{
    auto now = examine (path);
    // When stat fails, now is empty and is returned as is, so a vanished file counts as unchanged.
    if (now.has_value() && *now == recorded())
        return std::nullopt;
    return now;
}

void LayoutFileRecord::setStamp (std::optional<Stamp> now) noexcept
{
    const auto s = now.value_or (missing);
    stamp = s.time;
    size = s.size;
}
