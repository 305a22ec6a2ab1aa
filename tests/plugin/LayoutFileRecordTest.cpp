// The dropped layout file's record: when a file on disk counts as changed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "LayoutFileRecord.h"

namespace
{
    /** A file in a fresh temporary folder whose contents and modification time the test sets. */
    struct WatchedFile : testing::Test
    {
        WatchedFile() { folder.createDirectory(); }
        ~WatchedFile() override { folder.deleteRecursively(); }

        /** Writes text and sets the modification time to seconds + nanoseconds since the epoch. */
        void save (const juce::String& text, long seconds, long nanoseconds)
        {
            ASSERT_TRUE (file.replaceWithText (text));
            setTime (seconds, nanoseconds);
        }

        void setTime (long seconds, long nanoseconds)
        {
            const timespec times[2] { { seconds, nanoseconds }, { seconds, nanoseconds } };
            ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
        }

        juce::File folder = juce::File::createTempFile ("layout-record");
        juce::File file = folder.getChildFile ("layout.json");
    };
}

TEST_F (WatchedFile, StampIsTheWholeModificationTimeAndTheSize)
{
    save ("{}", 1'700'000'000, 250);
    const auto stamp = LayoutFileRecord::examine (file.getFullPathName());
    ASSERT_TRUE (stamp.has_value());
    EXPECT_EQ (stamp->time, 1'700'000'000'000'000'250LL);
    EXPECT_EQ (stamp->size, 2);

    EXPECT_FALSE (LayoutFileRecord::examine (folder.getChildFile ("absent.json").getFullPathName()).has_value());
    EXPECT_FALSE (LayoutFileRecord::examine ({}).has_value());
}

TEST_F (WatchedFile, ChangesAreToldByTimeOrSize)
{
    struct Case { const char* what; const char* text; long seconds; long nanoseconds; bool changed; };
    const Case cases[] {
        { "untouched", "{ }", 1'700'000'000, 500, false },
        { "same nanoseconds, next second", "{ }", 1'700'000'001, 500, true },
        { "same second, other nanoseconds", "{ }", 1'700'000'000, 501, true },
        // A file system that keeps whole seconds: only the size tells this save apart.
        { "same time, other size", "{  }", 1'700'000'000, 500, true },
        { "older time", "{ }", 1'600'000'000, 500, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        save ("{ }", 1'700'000'000, 500);
        const auto record = LayoutFileRecord::of (file.getFullPathName(), LayoutFileRecord::examine (file.getFullPathName()));
        EXPECT_FALSE (record.changedStamp().has_value());

        save (c.text, c.seconds, c.nanoseconds);
        const auto now = record.changedStamp();
        ASSERT_EQ (now.has_value(), c.changed);
        if (c.changed)
        {
            EXPECT_EQ (*now, LayoutFileRecord::examine (file.getFullPathName()));
        }
    }
}

TEST_F (WatchedFile, AFileThatCannotBeExaminedCountsAsUnchangedUntilItIsBack)
{
    save ("{ }", 1'700'000'000, 0);
    auto record = LayoutFileRecord::of (file.getFullPathName(), LayoutFileRecord::examine (file.getFullPathName()));

    ASSERT_TRUE (file.deleteFile());
    EXPECT_FALSE (record.changedStamp().has_value());

    // Back with the very stamp it had: nothing to load.
    save ("{ }", 1'700'000'000, 0);
    EXPECT_FALSE (record.changedStamp().has_value());

    // A record stamped while the file was away loads whatever appears at its path.
    record.setStamp (std::nullopt);
    EXPECT_EQ (record.recorded(), LayoutFileRecord::missing);
    EXPECT_TRUE (record.changedStamp().has_value());
    ASSERT_TRUE (file.deleteFile());
    EXPECT_FALSE (record.changedStamp().has_value());
}
