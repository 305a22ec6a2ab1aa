// The help page: where its title, text and diagrams land in pixels, and how the overlay
// diagram of the two Self-Care readouts fades with paints and timer ticks.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

#include "SpriteChecks.h"
#include "editor/HelpPanel.h"

using spritecheck::changedArea;

namespace
{
constexpr int selfCare = 16, selfCareStyle = 17, defaultPage = 18;

/** A panel as the built-in layout places it, shown as help mode shows it. */
struct PlacedPanel : HelpPanel
{
    PlacedPanel()
    {
        setBounds (0, 308, 608, 408);
        nameBox.setBounds (10, 195, 383, 11);
        textBox.setBounds (10, 233, 373, 140);
        setVisible (true);
    }
};

/** One paint of c, exactly as the window would run it. */
juce::Image paintOnce (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paint (g);
    return img;
}

/** One frame of a running fade: the paint the timer asked for, then the next tick. */
void frame (HelpPanel& p)
{
    paintOnce (p);
    p.timerCallback();
}

/** First row of every run of rows in which the two images differ. */
std::vector<int> lineTops (const juce::Image& a, const juce::Image& b)
{
    std::vector<int> tops;
    bool inLine = false;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        bool changed = false;
        for (int x = 0; x < a.getWidth() && ! changed; ++x)
            changed = a.getPixelAt (x, y) != b.getPixelAt (x, y);
        if (changed && ! inLine)
            tops.push_back (y);
        inLine = changed;
    }
    return tops;
}

bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// Only x-height letters, so the wrapped lines stay apart by whole empty rows.
const juce::String longText = juce::String::repeatedString ("noon mown muse our ox run sore ", 12);

const juce::Rectangle<int> diagramArea { 414, 148, 171, 247 };
} // namespace

TEST (HelpPanel, WrapsLongTextInsideTheTextBoxFromItsTopBaseline)
{
    PlacedPanel blank, text;
    blank.helpText = {};
    text.helpText = longText;
    paintOnce (blank); // past the first paint's larger font
    paintOnce (text);

    const auto a = paintOnce (blank), b = paintOnce (text);
    const auto area = changedArea (a, b);
    const auto box = text.textBox.getBounds();

    // Wrapped at the box's width, and lines filled up to it, not cut short.
    EXPECT_GE (area.getX(), box.getX());
    EXPECT_LE (area.getRight(), box.getRight());
    EXPECT_GT (area.getRight(), box.getRight() - 40);

    // The first line stands on the box's top edge: its x-height ink lies just above it.
    EXPECT_LT (area.getY(), box.getY());
    EXPECT_GE (area.getY(), box.getY() - 13);

    // Several lines, one font height (13) apart.
    const auto tops = lineTops (a, b);
    ASSERT_GE (tops.size(), 4u);
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_EQ (tops[i] - tops[i - 1], 13) << "line " << i;
}

TEST (HelpPanel, FirstPaintDrawsItsTextOneSizeLarger)
{
    PlacedPanel blank, text;
    blank.helpText = {};
    text.helpText = longText;

    const auto first = lineTops (paintOnce (blank), paintOnce (text));
    const auto later = lineTops (paintOnce (blank), paintOnce (text));
    ASSERT_GE (first.size(), 3u);
    ASSERT_GE (later.size(), 3u);
    EXPECT_EQ (first[2] - first[1], 14);
    EXPECT_EQ (later[2] - later[1], 13);
}

TEST (HelpPanel, TitleSitsLeftInTheNameBox)
{
    PlacedPanel titled, untitled;
    untitled.nameBox.setBounds ({});
    for (int t : { 3, defaultPage })
    {
        titled.setTopic (t);
        untitled.setTopic (t);
        const auto area = changedArea (paintOnce (untitled), paintOnce (titled));
        const auto box = titled.nameBox.getBounds();
        ASSERT_FALSE (area.isEmpty()) << "topic " << t;
        EXPECT_TRUE (box.expanded (0, 3).contains (area)) << "topic " << t;
        EXPECT_LE (area.getX(), box.getX() + 2) << "topic " << t;
    }
}

TEST (HelpPanel, DrawsTheTopicsDiagramAtItsPlace)
{
    PlacedPanel p;
    p.setTopic (1); // the quality diagram: its first box is filled with the paper colour
    const auto img = paintOnce (p);
    const juce::Colour boxFill (0xffe2d9be);

    // The box spans (35, 17) to (135, 39) in the diagram: inside its corners, the fill;
    // just outside them, not.
    EXPECT_EQ (img.getPixelAt (414 + 37, 148 + 19), boxFill);
    EXPECT_EQ (img.getPixelAt (414 + 133, 148 + 37), boxFill);
    EXPECT_NE (img.getPixelAt (414 + 33, 148 + 19), boxFill);
    EXPECT_NE (img.getPixelAt (414 + 137, 148 + 37), boxFill);
    EXPECT_NE (img.getPixelAt (414 + 37, 148 + 15), boxFill);

    // Another control shows another diagram there.
    p.setTopic (4);
    EXPECT_FALSE (sameIn (img, paintOnce (p), diagramArea));
}

TEST (HelpPanel, SelfCareTopicsShowTheDefaultDiagramUnderneath)
{
    PlacedPanel defaultPanel, selfCarePanel;
    defaultPanel.setTopic (defaultPage);
    const auto expected = paintOnce (defaultPanel);

    for (int t : { selfCare, selfCareStyle })
    {
        selfCarePanel.setTopic (t);
        selfCarePanel.overlayAlpha = selfCarePanel.overlayTarget = 0.0f;
        EXPECT_TRUE (sameIn (expected, paintOnce (selfCarePanel), diagramArea)) << "topic " << t;
    }
}

TEST (HelpPanel, OverlayIsDrawnAtTheFadesOpacity)
{
    PlacedPanel p;
    p.setTopic (selfCare);

    // A spot of the overlay's paper above the page diagram: (12, 10) in the overlay.
    const int x = 407 + 12, y = 124 + 10;
    const juce::Colour paper (0xffece3c8);

    auto at = [&] (float alpha)
    {
        p.overlayAlpha = p.overlayTarget = alpha; // a settled fade: the paint keeps it
        return paintOnce (p).getPixelAt (x, y);
    };
    const auto backdrop = at (0.0f);
    EXPECT_EQ (at (1.0f), paper);
    EXPECT_NE (backdrop, paper);
    EXPECT_LE (channelDistance (at (0.5f), backdrop.interpolatedWith (paper, 0.5f)), 2);

    p.overlayIndex = selfCareStyle;
    EXPECT_EQ (at (1.0f), paper);
}

TEST (HelpPanel, OverlayFadesInTowardOneForTheSelfCareTopics)
{
    for (int t : { selfCare, selfCareStyle })
    {
        PlacedPanel p;
        p.setTopic (t);
        EXPECT_EQ (p.overlayIndex, t);
        EXPECT_EQ (p.overlayTarget, 1.0f);
        EXPECT_EQ (p.overlayAlpha, 0.0f);
        EXPECT_FALSE (p.overlaySettled);

        // Each paint covers 1 - e^(-1/18) of the rest; the tick after the 42nd paint, the
        // first above 0.9, snaps the fade to 1.
        float last = 0.0f;
        for (int i = 1; i <= 41; ++i)
        {
            frame (p);
            EXPECT_GT (p.overlayAlpha, last) << "paint " << i;
            EXPECT_LT (p.overlayAlpha, 0.9f) << "paint " << i;
            last = p.overlayAlpha;
        }
        frame (p);
        EXPECT_EQ (p.overlayAlpha, 1.0f);
        EXPECT_TRUE (p.overlaySettled);

        // Shown: paints neither move it nor keep the flag.
        paintOnce (p);
        EXPECT_EQ (p.overlayAlpha, 1.0f);
        EXPECT_FALSE (p.overlaySettled);
    }
}

TEST (HelpPanel, SwitchingBetweenTheSelfCareTopicsRestartsTheFade)
{
    PlacedPanel p;
    p.setTopic (selfCare);
    for (int i = 0; i < 20; ++i)
        frame (p);
    ASSERT_GT (p.overlayAlpha, 0.5f);

    p.setTopic (selfCareStyle);
    EXPECT_EQ (p.overlayAlpha, 0.0f);
    EXPECT_EQ (p.overlayTarget, 1.0f);
    EXPECT_EQ (p.overlayIndex, selfCareStyle);

    for (int i = 0; i < 60; ++i)
        frame (p);
    ASSERT_EQ (p.overlayAlpha, 1.0f);

    p.setTopic (selfCare);
    EXPECT_EQ (p.overlayAlpha, 0.0f);
    EXPECT_EQ (p.overlayTarget, 1.0f);
    EXPECT_EQ (p.overlayIndex, selfCare);
}

TEST (HelpPanel, OtherTopicsFadeTheOverlayOutFromWhereItIs)
{
    for (int t : { 0, 9, defaultPage })
    {
        PlacedPanel p;
        p.setTopic (selfCare);
        for (int i = 0; i < 10; ++i)
            frame (p);
        const float reached = p.overlayAlpha;
        ASSERT_GT (reached, 0.3f);

        p.setTopic (t);
        EXPECT_EQ (p.overlayAlpha, reached) << "topic " << t;
        EXPECT_EQ (p.overlayTarget, 0.0f);
        EXPECT_EQ (p.overlayIndex, selfCare) << "the fading diagram stays the one shown";

        int paints = 0;
        float last = reached;
        while (p.overlayAlpha > 0.0f && paints < 100)
        {
            frame (p);
            ++paints;
            EXPECT_LT (p.overlayAlpha, last);
            last = p.overlayAlpha;
        }
        EXPECT_EQ (p.overlayAlpha, 0.0f) << "topic " << t;
        EXPECT_TRUE (p.overlaySettled);
        EXPECT_GT (paints, 10);
    }
}

TEST (HelpPanel, OnlyAChangeBetweenTheSnapAndTheNextPaintCutsTheOverlay)
{
    for (bool paintedSinceSnap : { false, true })
    {
        PlacedPanel p;
        p.setTopic (selfCare);
        for (int i = 0; i < 100 && ! p.overlaySettled; ++i)
            frame (p);
        ASSERT_EQ (p.overlayAlpha, 1.0f);
        ASSERT_TRUE (p.overlaySettled);

        if (paintedSinceSnap)
            paintOnce (p);
        EXPECT_EQ (p.overlaySettled, ! paintedSinceSnap);

        p.setTopic (5);
        EXPECT_EQ (p.overlayAlpha, paintedSinceSnap ? 1.0f : 0.0f);
        EXPECT_EQ (p.overlayTarget, 0.0f);
    }
}

TEST (HelpPanel, HiddenPanelKeepsItsFade)
{
    PlacedPanel p;
    p.setTopic (selfCare);
    for (int i = 0; i < 45; ++i)
        paintOnce (p); // past 0.9, but no tick has snapped it yet
    const float reached = p.overlayAlpha;
    ASSERT_GT (reached, 0.9f);
    ASSERT_LT (reached, 1.0f);

    p.setVisible (false);
    p.timerCallback();
    EXPECT_EQ (p.overlayAlpha, reached);

    p.setVisible (true);
    p.timerCallback();
    EXPECT_EQ (p.overlayAlpha, 1.0f);
}

TEST (HelpPanel, TopicChangesBringTheirHelpText)
{
    PlacedPanel p;
    p.helpTexts[0] = "quality";
    p.helpTexts[defaultPage] = "Father, the dial reads 5\xc2\xb0 and \xce\x94";
    const auto placeholder = p.helpText;
    ASSERT_GT (placeholder.length(), 500);

    // A new panel already stands on readout 0: its placeholder stays.
    p.setTopic (0);
    EXPECT_EQ (p.helpText, placeholder);

    p.setTopic (defaultPage);
    EXPECT_EQ (p.helpText, juce::String (juce::CharPointer_UTF8 ("Father, the dial reads 5\xc2\xb0 and \xce\x94")));

    // A text the layout did not give shows as none.
    p.setTopic (7);
    EXPECT_TRUE (p.helpText.isEmpty());
    EXPECT_EQ (p.helpTexts.count (7), 1u);

    p.setTopic (0);
    EXPECT_EQ (p.helpText, "quality");
}
