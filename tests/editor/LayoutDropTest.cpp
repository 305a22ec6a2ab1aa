// Files dropped on the editor: which are taken as a layout description, and what a drop
// leaves recorded for hot reload.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/LayoutDrop.h"

namespace
{
    /** A temporary folder of files to drop; every load the drop asks for is logged. */
    struct Drop : testing::Test
    {
        // The temporary folder named by the member below is made here and removed with its
        // contents when the test ends, so every test starts from an empty folder.
        Drop() { folder.createDirectory(); }
        ~Drop() override { folder.deleteRecursively(); }

        // Overwrites any earlier file of the same name, so the case loop can reuse one name, and
        // returns the full path, because the drop refuses a relative path.
        juce::String write (const char* name, const juce::String& text)
        {
            auto f = folder.getChildFile (name);
            f.replaceWithText (text);
            return f.getFullPathName();
        }

        // The fixture's record is handed over by reference, so take can create or replace it; the
        // loader only logs the text it is given and the path the record held at that moment.
        bool drop (const juce::StringArray& files)
        {
            return LayoutDrop::take (files, record, [this] (std::string text) {
                // The record is in place before the loader runs, so a failing load stays watched.
                recordedAtLoad.push_back (record != nullptr ? record->path : juce::String());
                loads.push_back (std::move (text));
            });
        }

        // Initialised before the constructor body runs, so the constructor can create this folder.
        juce::File folder = juce::File::createTempFile ("layout-drop");
        std::unique_ptr<LayoutFileRecord> record;
        std::vector<std::string> loads;
        std::vector<juce::String> recordedAtLoad;
    };

    // The smallest text these tests expect to be taken as a layout; the second test adds three
    // spaces to it so that the two files differ in size.
    const char* const layoutText = "{ \"FileType\": \"LAYOUT\", \"Constants\": {} }";
}

TEST_F (Drop, TakesOnlyALayoutDescription)
{
    struct Case { const char* what; const char* text; bool taken; };
    const Case cases[] {
        { "layout", layoutText, true },
        // A layout that then fails to load is still a layout: the loader decides.
        { "layout lacking everything", "{\"FileType\":\"LAYOUT\"}", true },
        { "empty file", "", false },
        { "space before the brace", " {\"FileType\":\"LAYOUT\"}", false },
        { "line break before the brace", "\n{\"FileType\":\"LAYOUT\"}", false },
        { "plain text", "hello", false },
        { "brace but not JSON", "{\"FileType\":\"LAYOUT\",", false },
        { "trailing text", "{\"FileType\":\"LAYOUT\"} x", false },
        { "preset description", "{\"FileType\":\"PRESETS\"}", false },
        { "no file type", "{\"Constants\":{}}", false },
        { "file type not a string", "{\"FileType\":1}", false },
        { "file type in other case", "{\"FileType\":\"layout\"}", false },
        { "array", "[{\"FileType\":\"LAYOUT\"}]", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared for each case, so a refused case must leave no record at all rather than one
        // left over from an earlier case.
        record.reset();
        loads.clear();
        const auto path = write ("dropped.json", c.text);

        EXPECT_EQ (drop ({ path }), c.taken);
        if (c.taken)
        {
            ASSERT_NE (record, nullptr);
            EXPECT_EQ (record->path, path);
            EXPECT_EQ (loads, std::vector<std::string> { c.text });
            EXPECT_EQ (recordedAtLoad.back(), path);
        }
        else
        {
            EXPECT_EQ (record, nullptr);
            EXPECT_TRUE (loads.empty());
        }
    }
}

TEST_F (Drop, ListsAndPathsThatHoldNoLayoutChangeNothing)
{
    const auto layout = write ("layout.json", layoutText);
    const auto image = write ("picture.png", "\x89PNG");
    // A record set up in advance, so each refused drop below can be shown to leave its path
    // untouched.
    record = std::make_unique<LayoutFileRecord> (LayoutFileRecord::of ("/kept.json", std::nullopt));

    const juce::StringArray refused[] {
        {},                                             // nothing dropped
        { juce::String() },                             // an empty entry
        { image, layout },                              // only the first file counts
        { "layout.json" },                              // not an absolute path
        { folder.getChildFile ("gone.json").getFullPathName() }, // cannot be read
        { folder.getFullPathName() },                   // a folder
    };
    for (const auto& files : refused)
    {
        SCOPED_TRACE (files.joinIntoString ("|").toStdString());
        EXPECT_FALSE (drop (files));
        EXPECT_EQ (record->path, "/kept.json");
        EXPECT_TRUE (loads.empty());
    }

    // The same two files in the other order are taken: only the first entry is examined, and the
    // image after it does not matter.
    EXPECT_TRUE (drop ({ layout, image }));
    EXPECT_EQ (record->path, layout);
}

TEST_F (Drop, ASecondLayoutReplacesTheRecordWithItsOwnStamp)
{
    const auto first = write ("first.json", layoutText);
    const auto second = write ("second.json", juce::String (layoutText) + "   ");
    // Access and modification times as seconds and nanoseconds, set on the second file so that its
    // stamp differs from the first file's.
    const timespec older[2] { { 1'600'000'000, 7 }, { 1'600'000'000, 7 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, second.toRawUTF8(), older, 0), 0);

    ASSERT_TRUE (drop ({ first }));
    EXPECT_EQ (record->recorded(), LayoutFileRecord::examine (first));
    ASSERT_TRUE (drop ({ second }));
    EXPECT_EQ (record->path, second);
    // The stamp's time is in nanoseconds: 1'600'000'000 s × 10^9 + 7 ns gives
    // 1'600'000'000'000'000'007. The size is the base text plus its three trailing spaces.
    EXPECT_EQ (record->recorded(), (LayoutFileRecord::Stamp { 1'600'000'000'000'000'007LL, (std::int64_t) std::strlen (layoutText) + 3 }));
    // The file has not changed since the drop recorded it, so no changed stamp is reported.
    EXPECT_FALSE (record->changedStamp().has_value());
    EXPECT_EQ (loads.size(), 2u);
}
