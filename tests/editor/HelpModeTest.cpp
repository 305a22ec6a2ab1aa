// Help mode's step driven by a table of pointer positions and control states: the bubble's
// text, which bubble or ring shows, and the help panel's page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorTables.h"
#include "editor/HelpMode.h"
#include "editor/HelpPanel.h"
#include "editor/ToolTip.h"

namespace
{
    // Marks that no readout is hovered; hovered starts with it.
    constexpr int nothing = -1;
    /** Stands for the quality ring among the shown bubbles. */
    constexpr int theRing = -2;
    // Each index names the matching row of HELP_READOUTS.
    constexpr int qualityKnob = 0, qualityEnable = 1, distortion = 2, shortKnob = 3, noise = 4, desyncLow = 5,
                  rate = 8, delta = 9, glitchMaybe = 10, glitchLength = 11, glitchProb = 12, glitchCenter = 13,
                  decode = 15, selfCare = 16, selfCareStyle = 17;

    /** The editor in miniature: every readout's control as a direct child, a hover rectangle
        per readout in a row (readout i at x = 30 i), the bubbles, the ring and the panel. */
    struct Help : testing::Test
    {
        Help()
        {
            // Sized so every hover rectangle (the last ends at x = 30 * 17 + 20 = 530) and the
            // outside() point at (600, 700) fall inside the editor.
            editor.setSize (608, 773);
            for (int i = 0; i < NUM_HELP_READOUTS; ++i)
            {
                const auto& r = HELP_READOUTS[i];
                std::unique_ptr<juce::Component> control;
                // The three toggle readouts get buttons and the rest get sliders. The bubble text
                // depends on which kind help mode finds.
                if (i == qualityEnable || i == glitchMaybe || i == selfCareStyle)
                    control = std::make_unique<juce::ToggleButton>();
                else
                {
                    auto slider = std::make_unique<juce::Slider>();
                    // One wide range, -100 to 20000, takes every value the cases set, from -90.0
                    // up to 1200.0, without clamping. An interval of 0 means no snapping.
                    slider->setRange (-100.0, 20000.0, 0.0);
                    control = std::move (slider);
                }
                // The component ID is how help mode ties a child to its readout row and its hover
                // area.
                control->setComponentID (r.componentId);
                editor.addAndMakeVisible (*control);
                controls.push_back (std::move (control));

                // 20x20 squares spaced 30 px apart, so neighbouring readouts leave a 10 px gap.
                hoverAreas[r.componentId] = { 30 * i, 0, 20, 20 };

                bubbles.push_back (std::make_unique<ToolTip> (juce::Font (10.0f)));
                editor.addChildComponent (*bubbles.back());
            }
            editor.addChildComponent (ring);
            editor.addChildComponent (panel);
            // Each page up to DEFAULT_HELP_PAGE gets the text "page t", so panel.helpText shows
            // which page was chosen.
            for (int t = 0; t <= DEFAULT_HELP_PAGE; ++t)
                panel.helpTexts[t] = "page " + std::to_string (t);
        }

        /** The middle of readout i's hover rectangle. */
        static juce::Point<int> over (int i) { return { 30 * i + 10, 10 }; }
        static juce::Point<int> outside() { return { 600, 700 }; }

        // The reference dynamic_cast throws std::bad_cast if the readout's control is the other
        // kind.
        juce::Slider& slider (int i) { return dynamic_cast<juce::Slider&> (*controls[(size_t) i]); }
        juce::Button& button (int i) { return dynamic_cast<juce::Button&> (*controls[(size_t) i]); }

        void step (juce::Point<int> pointer, bool buttonDown = false)
        {
            // hovered is passed in and carried between steps, so a press can keep the readout
            // found on an earlier step.
            HelpMode::step ({ editor, hoverAreas, bubbles, ring, panel }, hovered, pointer, buttonDown, glitchOn);
        }

        /** Indices of the visible bubbles, and -2 for the ring. */
        std::vector<int> shown() const
        {
            std::vector<int> v;
            for (int i = 0; i < (int) bubbles.size(); ++i)
                if (bubbles[(size_t) i]->isVisible())
                    v.push_back (i);
            if (ring.isVisible())
                v.push_back (theRing);
            return v;
        }

        juce::Component editor;
        std::vector<std::unique_ptr<juce::Component>> controls;
        std::unordered_map<std::string, juce::Rectangle<int>> hoverAreas;
        std::vector<std::unique_ptr<ToolTip>> bubbles;
        juce::ImageComponent ring;
        HelpPanel panel;
        int hovered = nothing;
        bool glitchOn = true;
    };

}

TEST_F (Help, OneStepShowsTheHoveredControl)
{
    struct Case
    {
        const char* what;
        int readout;         // under the pointer, or nothing
        double value;        // a slider's value
        bool toggle;         // a button's state
        bool glitch;
        const wchar_t* text; // written into the readout's bubble
        std::vector<int> shown;
        int topic;
    };
    const Case cases[] {
        { "noise", noise, -38.0, false, true, L"-38.0 dB", { noise }, noise },
        { "rounded to its decimals", noise, -12.345, false, true, L"-12.3 dB", { noise }, noise },
        { "glitch centre, no decimals", glitchCenter, 1200.0, false, true, L"1200 Hz", { glitchCenter }, glitchCenter },
        { "no point at no decimals", glitchCenter, 999.6, false, true, L"1000 Hz", { glitchCenter }, glitchCenter },
        { "quality: the ring, not its bubble", qualityKnob, 75.0, false, true, L"75.0%", { theRing }, qualityKnob },
        { "quality on", qualityEnable, 0.0, false, true, L"ENABLED", { qualityEnable }, qualityEnable },
        { "quality off", qualityEnable, 0.0, true, true, L"DISABLED", { qualityEnable }, qualityEnable },
        { "nap", selfCareStyle, 0.0, true, true, L"NAP", { selfCareStyle }, selfCareStyle },
        { "die", selfCareStyle, 0.0, false, true, L"DIE", { selfCareStyle }, selfCareStyle },
        { "glitch button on", glitchMaybe, 0.0, true, true, L"NICE", { glitchMaybe }, glitchMaybe },
        { "glitch button off", glitchMaybe, 0.0, false, false, L"NICE", { glitchMaybe }, glitchMaybe },
        { "delta sign", delta, 15.26, false, true, L"15.3 \u0394", { delta }, delta },
        { "degree sign", desyncLow, -90.0, false, true, L"-90.0\u00B0", { desyncLow }, desyncLow },
        { "less-or-equal sign", decode, 3.0, false, true, L"3.0 \u2264", { decode }, decode },
        { "u with diaeresis", distortion, 4.53, false, true, L"4.5 \u00FC", { distortion }, distortion },
        { "glitch slider while glitch is off", glitchLength, 185.0, false, false, L"185.0 ms", {}, DEFAULT_HELP_PAGE },
        { "glitch slider while glitch is on", glitchProb, 10.0, false, true, L"10.0%", { glitchProb }, glitchProb },
        { "nothing", nothing, 0.0, false, true, nullptr, {}, DEFAULT_HELP_PAGE },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts clean: nothing hovered, every bubble hidden and emptied, the ring and
        // the panel hidden.
        hovered = nothing;
        for (auto& b : bubbles)
        {
            b->setVisible (false);
            b->text = {};
        }
        ring.setVisible (false);
        panel.setVisible (false);
        glitchOn = c.glitch;
        if (c.readout >= 0)
        {
            // Sliders take the case's value and buttons its toggle state; the other field of the
            // case is ignored.
            if (auto* s = dynamic_cast<juce::Slider*> (controls[(size_t) c.readout].get()))
                s->setValue (c.value, juce::dontSendNotification);
            else
                button (c.readout).setToggleState (c.toggle, juce::dontSendNotification);
        }

        step (c.readout >= 0 ? over (c.readout) : outside());

        EXPECT_EQ (hovered, c.readout);
        if (c.readout >= 0)
        {
            // The text is checked even where the bubble stays hidden: under the quality knob the
            // ring shows instead, and a glitch slider with glitch off shows nothing.
            EXPECT_EQ (bubbles[(size_t) c.readout]->text, juce::String (c.text));
        }
        EXPECT_EQ (shown(), c.shown);
        // The panel is shown on every step. A glitch slider while glitch is off is still hovered
        // but falls back to the default page.
        EXPECT_EQ (panel.topic, c.topic);
        EXPECT_EQ (panel.helpText, "page " + juce::String (c.topic));
        EXPECT_TRUE (panel.isVisible());
    }
}

TEST_F (Help, OverlappingAndMissingHoverAreas)
{
    // The short knob comes before the low desync slider in the table: it wins the overlap.
    hoverAreas["Desync Low Slider"] = { 0, 0, 200, 200 };
    hoverAreas["Short Knob"] = { 100, 100, 20, 20 };
    step ({ 105, 105 });
    EXPECT_EQ (hovered, shortKnob);
    // 119 is inside, since the square spans 100 to 119. The next step at x = 120 falls just past
    // its right edge.
    step ({ 100, 119 });
    EXPECT_EQ (hovered, shortKnob);
    step ({ 120, 105 }); // the short knob's right edge is outside it
    EXPECT_EQ (hovered, desyncLow);

    // A readout without a hover area is never hovered.
    hoverAreas.erase ("Rate Knob");
    // Rate's rectangle was erased, so the point over its old place finds nothing.
    step (over (rate));
    EXPECT_EQ (hovered, nothing);
    // With an empty map of hover areas the search always finds nothing.
    EXPECT_EQ (HelpMode::findHovered ({}, over (rate)), nothing);
}

TEST_F (Help, APressFreezesTheHoveredReadout)
{
    step (over (noise));
    ASSERT_EQ (hovered, noise);

    // Dragged away with the button down: the bubble stays and follows the value.
    slider (noise).setValue (-20.0, juce::dontSendNotification);
    // With the button down, the hovered readout is kept although the pointer left. Its bubble text
    // is refreshed from the new value, -20.
    step (outside(), true);
    EXPECT_EQ (hovered, noise);
    EXPECT_EQ (bubbles[noise]->text, "-20.0 dB");
    EXPECT_EQ (shown(), std::vector<int> { noise });
    EXPECT_EQ (panel.topic, noise);

    // Released: searched again.
    step (outside());
    EXPECT_EQ (hovered, nothing);
    EXPECT_TRUE (shown().empty());
    EXPECT_EQ (panel.topic, DEFAULT_HELP_PAGE);

    // A press outside every readout keeps the default page, even over a control.
    step (over (rate), true);
    EXPECT_EQ (hovered, nothing);
    EXPECT_EQ (panel.topic, DEFAULT_HELP_PAGE);
}

TEST_F (Help, MovingOnHidesTheLastBubbleOrRing)
{
    step (over (qualityKnob));
    EXPECT_EQ (shown(), std::vector<int> { theRing });
    // Moving from the quality knob hides the ring before the rate bubble shows, and moving back
    // does the reverse.
    step (over (rate));
    EXPECT_EQ (shown(), std::vector<int> { rate });
    step (over (qualityKnob));
    EXPECT_EQ (shown(), std::vector<int> { theRing });

    // Glitch switched off under the pointer: its bubble stays until the pointer moves on.
    step (over (glitchLength));
    EXPECT_EQ (shown(), std::vector<int> { glitchLength });
    // Glitch is switched off with the pointer still on the glitch length slider: its bubble stays,
    // but the page falls back to the default.
    glitchOn = false;
    step (over (glitchLength));
    EXPECT_EQ (shown(), std::vector<int> { glitchLength });
    EXPECT_EQ (panel.topic, DEFAULT_HELP_PAGE);
    step (over (noise));
    EXPECT_EQ (shown(), std::vector<int> { noise });
}

TEST_F (Help, SelfCarePagesStartTheOverlay)
{
    step (over (rate));
    // Hovering self care after rate starts a fade-in of its diagram: index 16, target 1, alpha
    // from 0.
    step (over (selfCare));
    EXPECT_EQ (panel.overlayIndex, selfCare);
    EXPECT_EQ (panel.overlayTarget, 1.0f);
    EXPECT_EQ (panel.overlayAlpha, 0.0f);

    // A half-finished fade is forced so the next step can show that switching diagrams restarts
    // alpha at 0.
    panel.overlayAlpha = 0.6f;
    step (over (selfCareStyle));
    EXPECT_EQ (panel.overlayIndex, selfCareStyle);
    EXPECT_EQ (panel.overlayAlpha, 0.0f);   // restarted with the other diagram
    EXPECT_EQ (panel.overlayTarget, 1.0f);

    // Leaving sets the target to 0 but keeps alpha and index, so the last diagram fades out from
    // full.
    panel.overlayAlpha = 1.0f;
    step (outside());
    EXPECT_EQ (panel.overlayTarget, 0.0f);
    EXPECT_EQ (panel.overlayAlpha, 1.0f);   // fades out from where it is
    EXPECT_EQ (panel.overlayIndex, selfCareStyle);
}

TEST (HelpWords, ToggleWordsAndOtherControls)
{
    const auto& words = HelpMode::button_words();
    // Holds three entries keyed by component ID. Qualty Enable reads ENABLED when its toggle is
    // off and DISABLED when on.
    ASSERT_EQ (words.size(), 3u);
    EXPECT_EQ (words.at ("Qualty Enable").whenOff, "ENABLED");
    EXPECT_EQ (words.at ("Qualty Enable").whenOn, "DISABLED");
    // Comparing addresses shows each call returns the same map.
    EXPECT_EQ (&words, &HelpMode::button_words());

    // A toggle whose ID is not in the word table, a non-button control and a null pointer each get
    // empty bubble text.
    juce::ToggleButton stranger;
    stranger.setComponentID ("Help Button");
    stranger.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (HelpMode::bubbleText (1, &stranger), "");
    juce::Label label;
    EXPECT_EQ (HelpMode::bubbleText (1, &label), "");
    EXPECT_EQ (HelpMode::bubbleText (1, nullptr), "");
}
