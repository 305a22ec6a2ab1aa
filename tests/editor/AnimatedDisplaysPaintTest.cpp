// The two displays that animate on their own 16 ms timers repaint only when what they show
// can change, and the components that call themselves opaque paint every pixel.
#include <gtest/gtest.h>

#include "EditorTables.h"
#include "PluginProcessor.h"
#include "SpriteChecks.h"
#include "editor/SanityDisplay.h"
#include "editor/SanityText.h"

namespace
{
    /** Runs one tick; returns the repaints it asked for. */
    template <typename Display>
    int repaintsOfOneTick (Display& display, const spritecheck::RepaintCounter& repaints)
    {
        // The test calls the callback directly, so it alone decides when a tick happens; each test
        // stops the component's own timer first.
        const int before = repaints.count;
        display.timerCallback();
        return repaints.count - before;
    }

    bool everyPixelOpaque (const juce::Image& image)
    {
        // Every pixel must have full alpha; an image of zero size has no pixels and passes.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 255)
                    return false;
        return true;
    }
}

TEST (AnimatedDisplays, SanityScreenRepaintsOnlyWhenItsFrameChanges)
{
    // Seeding the shared engine before construction makes the random freezes, and so the whole
    // run, reproducible.
    gen.seed (7);
    SanityDisplay screen;
    screen.stopTimer();
    screen.setSize (SanityDisplay::frameWidth, SanityDisplay::frameHeight);
    screen.level = 0.5f;
    const auto& repaintCount = spritecheck::RepaintCounter::attachTo (screen);

    // Past the alternate strip's return at tick 666, with its 32 frozen ticks.
    int changing = 0, still = 0;
    for (int i = 0; i < 720; ++i)
    {
        const auto y = screen.getSourceY();
        const bool alt = screen.isShowingAlt();
        const int repaints = repaintsOfOneTick (screen, repaintCount);
        // A switch of strip with the same source y still changes what is shown, so it must
        // repaint.
        const bool differs = screen.getSourceY() != y || screen.isShowingAlt() != alt;
        EXPECT_EQ (repaints, differs ? 1 : 0) << "tick " << screen.getTick();
        ++(differs ? changing : still);
    }
    EXPECT_GT (changing, 100);
    EXPECT_GT (still, 32);
}

TEST (AnimatedDisplays, SanityTextRepaintsWhileItsTailFlickersAndNotOverAWholePhrase)
{
    gen.seed (3);
    SanityText text (juce::Font (10.0f));
    text.stopTimer();
    text.setSize (141, 39);
    const auto& repaintCount = spritecheck::RepaintCounter::attachTo (text);

    int resting = 0, moving = 0;
    // Three periods give three phrase picks, at ticks 0, 320 and 640, each followed by its reveal.
    for (juce::uint32 i = 0; i < 3 * SanityText::phrasePeriod; ++i)
    {
        const auto phrase = text.getPhrase();
        const bool wasWhole = text.getRevealed() >= phrase.size();
        const int repaints = repaintsOfOneTick (text, repaintCount);
        // The same phrase, whole before and after: nothing on screen can change.
        const bool rests = wasWhole && text.getPhrase() == phrase && text.getRevealed() >= phrase.size()
                           && text.getTick() % SanityText::phrasePeriod != 1;
        EXPECT_EQ (repaints, rests ? 0 : 1) << "tick " << text.getTick();
        ++(rests ? resting : moving);
    }
    // A phrase of n characters is whole from tick 16·n of its period, and it rests from then until
    // the next pick.
    EXPECT_GT (resting, 100);
    EXPECT_GT (moving, 300);
}

TEST (AnimatedDisplays, OpaqueComponentsPaintEveryPixel)
{
    gen.seed (11);
    SanityDisplay screen;
    screen.stopTimer();
    screen.setSize (SanityDisplay::frameWidth, SanityDisplay::frameHeight);
    // A component that reports itself opaque must cover its whole bounds; the snapshot's alpha
    // shows any pixel it leaves out.
    ASSERT_TRUE (screen.isOpaque());
    for (const float level : { 0.0f, 0.5f, 1.0f })
    {
        screen.level = level;
        for (int tick = 0; tick < 40; ++tick) // the first ticks show the alternate strip
        {
            screen.timerCallback();
            ASSERT_TRUE (everyPixelOpaque (screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f)))
                << "level " << level << ", tick " << screen.getTick();
        }
    }

    SpooletAudioProcessor processor;
    // The full editor built by the processor is checked the same way, at its default size.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_TRUE (editor->isOpaque());
    EXPECT_TRUE (everyPixelOpaque (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f)));
}
