// Layout descriptions dropped on the editor and saved again while it is open: what is taken,
// what is reloaded on the next tick, what is kept, and the error text over the window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "LayoutFileRecord.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace
{
    /** A processor, an editor whose tick the test runs, and a folder of layout files whose
        modification times the test sets. */
    struct LayoutFile : testing::Test
    {
        LayoutFile()
        {
            folder.createDirectory();
            editor->stopTimer();
            builtInNoiseKnob = noiseKnob();
        }
        ~LayoutFile() override { folder.deleteRecursively(); }

        /** The built-in description with the noise knob moved to x and its help text replaced. */
        static std::string layoutWithNoiseKnobAt (int x, const std::string& help = "moved")
        {
            auto doc = nlohmann::json::parse (EditorLayout::builtInText());
            doc["Components"]["Noise Knob"]["bounds"]["x"] = x;
            doc["Help Text"]["Noise Knob"] = help;
            return doc.dump (2);
        }

        /** Writes text to the file and gives it the modification time seconds + nanoseconds. */
        void save (const std::string& text, long seconds, long nanoseconds, const char* name = "layout.json")
        {
            auto f = folder.getChildFile (name);
            ASSERT_TRUE (f.replaceWithText (juce::String::fromUTF8 (text.data(), (int) text.size())));
            const timespec times[2] { { seconds, nanoseconds }, { seconds, nanoseconds } };
            ASSERT_EQ (::utimensat (AT_FDCWD, f.getFullPathName().toRawUTF8(), times, 0), 0);
        }

        juce::String path (const char* name = "layout.json") const { return folder.getChildFile (name).getFullPathName(); }

        void drop (const juce::StringArray& files)
        {
            ASSERT_TRUE (editor->isInterestedInFileDrag (files));
            editor->fileDragEnter (files, 10, 10);
            editor->filesDropped (files, 10, 10);
        }

        juce::Rectangle<int> noiseKnob() const { return editor->noiseKnob->getBounds(); }
        const std::string& error() const { return editor->layout.layoutErrorText; }

        juce::File folder = juce::File::createTempFile ("editor-layout");
        juce::Rectangle<int> builtInNoiseKnob;
        SpooletAudioProcessor p;
        std::unique_ptr<SpooletAudioProcessorEditor> editor = std::make_unique<SpooletAudioProcessorEditor> (p);
    };

    constexpr long second = 1'700'000'000;
}

TEST_F (LayoutFile, SavesArePickedUpOnTheNextTick)
{
    ASSERT_GT (builtInNoiseKnob.getX(), 100);
    save (layoutWithNoiseKnobAt (10, "first"), second, 100);
    drop ({ path() });
    EXPECT_EQ (noiseKnob().getX(), 10);
    ASSERT_NE (p.layoutFile, nullptr);
    EXPECT_EQ (p.layoutFile->path, path());
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 10);

    // Saved again: maps, children and help texts change on the next tick.
    save (layoutWithNoiseKnobAt (20, "second"), second, 200);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 20);
    EXPECT_EQ (editor->layout.layoutBounds.at ("Noise Knob").getX(), 20);
    EXPECT_EQ (editor->helpPanel->helpTexts[4], "second");

    // Twice more within the same second; and a save that keeps the whole-second time, as a
    // file system without sub-second times does, but not the size.
    save (layoutWithNoiseKnobAt (30), second, 300);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 30);
    save (layoutWithNoiseKnobAt (40), second, 400);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 40);
    save (layoutWithNoiseKnobAt (400), second, 400);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 400);

    // Untouched: not read again (a window moved by hand stays where it was put).
    editor->noiseKnob->setTopLeftPosition (1, 1);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getPosition(), juce::Point<int> (1, 1));
}

TEST_F (LayoutFile, ABrokenSaveShowsTheBuiltInLayoutUntilItIsFixed)
{
    save (layoutWithNoiseKnobAt (10), second, 0);
    drop ({ path() });
    ASSERT_EQ (noiseKnob().getX(), 10);

    save ("{ \"FileType\": \"LAYOUT\", ", second + 1, 0);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob(), builtInNoiseKnob);
    EXPECT_EQ (error(), "Failed to load file, reset");
    editor->timerCallback();
    EXPECT_EQ (error(), "Failed to load file, reset");

    save (layoutWithNoiseKnobAt (50), second + 2, 0);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 50);
    EXPECT_EQ (error(), "");
}

TEST_F (LayoutFile, ADeletedFileKeepsTheLayoutOnShowAndLoadsWhenItIsBack)
{
    save (layoutWithNoiseKnobAt (10), second, 0);
    drop ({ path() });
    ASSERT_TRUE (folder.getChildFile ("layout.json").deleteFile());
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 10);
    EXPECT_EQ (error(), "");

    save (layoutWithNoiseKnobAt (60), second + 5, 0);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 60);
}

TEST_F (LayoutFile, AFileThatCannotBeReadFailsLikeABrokenOneUntilAGoodOneIsBack)
{
    save (layoutWithNoiseKnobAt (10), second, 0);
    drop ({ path() });
    ASSERT_EQ (noiseKnob().getX(), 10);

    // A folder in the file's place: it exists, but no text can be read from it, whoever runs
    // the test (file modes would not stop root).
    auto f = folder.getChildFile ("layout.json");
    ASSERT_TRUE (f.deleteFile());
    ASSERT_TRUE (f.createDirectory());
    editor->timerCallback();
    EXPECT_EQ (noiseKnob(), builtInNoiseKnob);
    EXPECT_EQ (error(), "Failed to load file, reset");
    EXPECT_EQ (editor->helpPanel->helpTexts[4],
               nlohmann::json::parse (EditorLayout::builtInText())["Help Text"]["Noise Knob"].get<std::string>());

    // Its stamp is kept, so it is not tried again while it stays as it is: a knob moved by
    // hand is not put back.
    editor->noiseKnob->setTopLeftPosition (1, 1);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getPosition(), juce::Point<int> (1, 1));
    EXPECT_EQ (error(), "Failed to load file, reset");

    // A good file back in its place loads and clears the message.
    ASSERT_TRUE (f.deleteRecursively());
    save (layoutWithNoiseKnobAt (70), second + 6, 0);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 70);
    EXPECT_EQ (error(), "");
}

TEST_F (LayoutFile, AReopenedEditorStartsFromTheBuiltInLayout)
{
    save (layoutWithNoiseKnobAt (10), second, 0);
    drop ({ path() });
    ASSERT_EQ (noiseKnob().getX(), 10);

    editor = std::make_unique<SpooletAudioProcessorEditor> (p);
    editor->stopTimer();
    EXPECT_EQ (noiseKnob(), builtInNoiseKnob);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob(), builtInNoiseKnob);

    save (layoutWithNoiseKnobAt (70), second + 1, 0);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 70);
}

TEST_F (LayoutFile, DropsThatAreNotLayoutsChangeNothing)
{
    save (layoutWithNoiseKnobAt (10), second, 0, "first.json");
    drop ({ path ("first.json") });
    ASSERT_EQ (noiseKnob().getX(), 10);

    save ("not json", second, 0, "notes.txt");
    save (" " + layoutWithNoiseKnobAt (11), second, 0, "space.json");
    save ("{\"FileType\":\"PRESETS\",\"Presets\":[]}", second, 0, "presets.json");
    save ("{ broken", second, 0, "broken.json");
    save ("", second, 0, "empty.json");
    save (layoutWithNoiseKnobAt (12), second, 0, "second.json");

    const juce::StringArray refused[] {
        { path ("notes.txt") }, { path ("space.json") }, { path ("presets.json") }, { path ("broken.json") },
        { path ("empty.json") }, { path ("notes.txt"), path ("second.json") }, { path ("absent.json") },
    };
    for (const auto& files : refused)
    {
        SCOPED_TRACE (files[0].toStdString());
        drop (files);
        EXPECT_EQ (noiseKnob().getX(), 10);
        EXPECT_EQ (p.layoutFile->path, path ("first.json"));
        EXPECT_EQ (error(), "");
    }
    EXPECT_FALSE (editor->isInterestedInFileDrag ({}));
    editor->fileDragExit ({ path ("notes.txt") });

    // A second layout replaces the record: only it is watched from now on.
    drop ({ path ("second.json"), path ("notes.txt") });
    EXPECT_EQ (noiseKnob().getX(), 12);
    EXPECT_EQ (p.layoutFile->path, path ("second.json"));
    save (layoutWithNoiseKnobAt (13), second + 1, 0, "first.json");
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 12);
}

TEST_F (LayoutFile, AFailingLayoutIsStillWatched)
{
    auto doc = nlohmann::json::parse (layoutWithNoiseKnobAt (10));
    doc.erase ("Help Text");
    save (doc.dump(), second, 0);
    drop ({ path() });
    EXPECT_EQ (noiseKnob(), builtInNoiseKnob);
    EXPECT_EQ (error(), "Failed to load file, reset");
    ASSERT_NE (p.layoutFile, nullptr);

    save (layoutWithNoiseKnobAt (10), second + 1, 0);
    editor->timerCallback();
    EXPECT_EQ (noiseKnob().getX(), 10);
    EXPECT_EQ (error(), "");
}

TEST_F (LayoutFile, TheErrorTextIsRedOnOneLineWithin300Pixels)
{
    // What the window draws over its children, alone on a clear image.
    auto overlay = [this] (const std::string& text) {
        editor->layout.layoutErrorText = text;
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintOverChildren (g);
        return image;
    };

    struct Drawn { juce::Rectangle<int> area; int pixels = 0; bool allRed = true; };
    auto inspect = [] (const juce::Image& image) {
        Drawn d;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getAlpha() == 0)
                    continue;
                ++d.pixels;
                d.area = d.pixels == 1 ? juce::Rectangle<int> (x, y, 1, 1) : d.area.getUnion ({ x, y, 1, 1 });
                d.allRed = d.allRed && c.getRed() > 0 && c.getGreen() == 0 && c.getBlue() == 0;
            }
        return d;
    };

    EXPECT_EQ (inspect (overlay ("")).pixels, 0);

    const auto shortText = inspect (overlay ("Failed to load file, reset"));
    EXPECT_GT (shortText.pixels, 50);
    EXPECT_TRUE (shortText.allRed);
    EXPECT_LT (shortText.area.getRight(), 250);
    EXPECT_NEAR (shortText.area.getCentreY(), 25, 4); // centred in its 50 px box, from the left edge
    EXPECT_LT (shortText.area.getX(), 3);

    const auto longText = inspect (overlay ("Failed to load file, reset. " + std::string (200, 'W') + " and the rest"));
    EXPECT_TRUE (longText.allRed);
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 300, 50).contains (longText.area)) << longText.area.toString();
    EXPECT_GT (longText.area.getRight(), 270);      // runs on to the box's end, cut there
    EXPECT_EQ (longText.area.getHeight(), shortText.area.getHeight()); // one line, as the short text
}
