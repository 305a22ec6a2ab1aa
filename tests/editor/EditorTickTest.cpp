// The editor's tick: host automation reaching the toggles, the glitch group and the quality
// overlay, the display feeds, and which of them ask for a repaint.
#include <gtest/gtest.h>

#include <memory>

#include "EditorProbes.h"
#include "PluginEditor.h"
#include "ProcessorHarness.h"
#include "RepaintLog.h"

namespace
{
    using Editor = WithRepaintLog<SpooletAudioProcessorEditor>;

    /** A slider's value within its own range, worked out in double precision. */
    float normalised (const juce::Slider& s)
    {
        // The tests compare this with EXPECT_EQ, so the editor's stored values must come out of
        // the same arithmetic to the bit.
        return (float) ((s.getValue() - s.getMinimum()) / (s.getMaximum() - s.getMinimum()));
    }

    /** An editor on the desktop through a repaint log; its tick runs only when a test calls it. */
    struct Tick : testing::Test
    {
        Tick()
        {
            // The timer is stopped before showing, so the callback runs only when a test calls
            // tick(). show() hands back the repaint log the tests read.
            editor->stopTimer();
            log = &editor->show();
        }

        void tick()
        {
            // The log is cleared before each callback, so its counts describe that one tick only.
            log->areas.clear();
            editor->timerCallback();
        }

        /** The glitch sliders and readouts, shown together while glitch is on. */
        std::vector<juce::Component*> glitchGroup() const
        {
            return { editor->glitchLengthSlider.get(), editor->glitchProbSlider.get(), editor->glitchCenterSlider.get(),
                     editor->glitchWidthSlider.get(), editor->glitchLengthReadout.get(), editor->glitchProbReadout.get(),
                     editor->glitchCenterReadout.get(), editor->glitchWidthReadout.get() };
        }

        bool glitchGroupShown (bool shown) const
        {
            for (auto* c : glitchGroup())
                if (c->isVisible() != shown)
                    return false;
            // The disable overlay is shown exactly when the group is hidden. Returns true only if
            // all eight components and the overlay agree with shown.
            return editor->glitchDisableOverlay->isVisible() != shown;
        }

        // p is declared before editor, so it is built first and destroyed last, outliving the
        // editor that refers to it.
        SpooletAudioProcessor p;
        std::unique_ptr<Editor> editor = std::make_unique<Editor> (p);
        RepaintLog* log = nullptr;
    };
}

TEST_F (Tick, GlitchAutomationSwitchesTheGroupWithOneRepaint)
{
    ASSERT_TRUE (glitchGroupShown (false));
    HostLog host (p);

    setParameter (p.glitchEnableParam, 1.0f);
    // The parameter write itself reaches the host, so the log is cleared; after this, only the
    // tick or the later write could add events.
    host.events.clear();
    tick();
    EXPECT_TRUE (editor->glitchMaybeButton.getToggleState());
    EXPECT_TRUE (glitchGroupShown (true));
    // Switching the group on costs exactly one whole-window repaint.
    EXPECT_EQ (log->wholeWindow(), 1);

    // From now on the readouts follow their sliders, each repainting only itself.
    tick();
    EXPECT_EQ (log->wholeWindow(), 0);
    // Set without notification, so only the tick can carry the value into the readout.
    editor->glitchCenterSlider->setValue (2500.0, juce::dontSendNotification);
    tick();
    EXPECT_EQ (editor->glitchCenterReadout->getValue(), 2500.0f);
    EXPECT_EQ (log->wholeWindow(), 0);
    EXPECT_EQ (log->touching (editor->glitchCenterReadout->getBounds()), 1);
    EXPECT_EQ (log->touching (editor->glitchLengthReadout->getBounds()), 0);

    // Back off: hidden again, the readouts keep their digits while hidden.
    setParameter (p.glitchEnableParam, 0.0f);
    editor->glitchCenterSlider->setValue (3000.0, juce::dontSendNotification);
    tick();
    EXPECT_FALSE (editor->glitchMaybeButton.getToggleState());
    EXPECT_TRUE (glitchGroupShown (false));
    EXPECT_EQ (log->wholeWindow(), 1);
    EXPECT_EQ (editor->glitchCenterReadout->getValue(), 2500.0f);
    tick();
    EXPECT_EQ (log->wholeWindow(), 0);

    // The tick only reads: the host heard nothing but its own writes.
    EXPECT_EQ (host.events, std::vector<std::string> { "13=0" });
}

TEST_F (Tick, ChoiceTogglesAndTheQualityOverlayFollowTheirParameters)
{
    // Each case names a choice parameter and a toggle through pointers to members, with the index
    // to write and the toggle state expected. For the bypass and direction parameters, index 1
    // maps to on and off respectively.
    struct Case { juce::AudioParameterChoice* SpooletAudioProcessor::*param; int index; GrellmoorImageButton SpooletAudioProcessorEditor::*toggle; bool on; };
    const Case cases[] {
        { &SpooletAudioProcessor::tapeFilterBypassParam, 1, &SpooletAudioProcessorEditor::qualtyEnableButton, true },  // "Off"
        { &SpooletAudioProcessor::tapeFilterBypassParam, 0, &SpooletAudioProcessorEditor::qualtyEnableButton, false },
        { &SpooletAudioProcessor::selfCareDirectionParam, 1, &SpooletAudioProcessorEditor::selfCareStyleButton, false }, // "Die"
        { &SpooletAudioProcessor::selfCareDirectionParam, 0, &SpooletAudioProcessorEditor::selfCareStyleButton, true },  // "Nap"
        { &SpooletAudioProcessor::glitchEnableParam, 1, &SpooletAudioProcessorEditor::glitchMaybeButton, true },
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the parameter's name and the index written.
        SCOPED_TRACE ((p.*c.param)->getName (32).toStdString() + " " + std::to_string (c.index));
        setParameter (p.*c.param, (float) c.index);
        // Attached after the write, so any event it records must come from the tick.
        HostLog host (p);
        tick();
        EXPECT_EQ ((editor.get()->*c.toggle).getToggleState(), c.on);
        // The overlay is checked in every case, including those that write other parameters, so it
        // must keep tracking bypass index 1 on its own.
        EXPECT_EQ (editor->qualtyOffOverlay.isVisible(), p.tapeFilterBypassParam->getIndex() == 1);
        EXPECT_TRUE (host.events.empty());
    }
}

TEST_F (Tick, TankCountsOnlyTheSlotThatMovedAndWrapsAt16)
{
    // Two ticks let the first updates settle. After them an idle tick must not repaint the tank.
    tick();
    tick();
    EXPECT_EQ (log->touching (editor->tank->getBounds()), 0);
    const auto before = std::vector<int> (std::begin (editor->tank->changeCounters), std::end (editor->tank->changeCounters));

    editor->rateKnob->setValue (2.0, juce::dontSendNotification);
    tick();
    EXPECT_EQ (log->touching (editor->tank->getBounds()), 1); // once, for the one slot
    auto expected = before;
    // Only the rate slot steps, modulo 16: a counter of 7 becomes 8, and every other slot keeps
    // its value.
    expected[Tank::rate] = (before[Tank::rate] + 1) % 16;
    EXPECT_EQ (std::vector<int> (std::begin (editor->tank->changeCounters), std::end (editor->tank->changeCounters)), expected);
    EXPECT_EQ (editor->tank->tankValues[Tank::rate], normalised (*editor->rateKnob));

    // Forcing 15 and moving the knob shows the wrap: 15 + 1 = 16 becomes 0.
    editor->tank->changeCounters[Tank::rate] = 15;
    editor->rateKnob->setValue (3.0, juce::dontSendNotification);
    tick();
    EXPECT_EQ (editor->tank->changeCounters[Tank::rate], 0);

    // Each slot from its own control.
    const std::pair<TextureSlider*, Tank::Slot> slots[] {
        { editor->desyncMidSlider.get(), Tank::desyncMid }, { editor->dltaKnob.get(), Tank::delta },
        { editor->desyncHighSlider.get(), Tank::desyncHigh }, { editor->desyncLowSlider.get(), Tank::desyncLow },
    };
    for (const auto& [slider, slot] : slots)
    {
        const auto counters = std::vector<int> (std::begin (editor->tank->changeCounters), std::end (editor->tank->changeCounters));
        // Sets each slider a quarter of the way through its own range. Only its own slot may
        // advance, and its stored value must equal the slider's normalised position.
        slider->setValue (slider->getMinimum() + 0.25 * (slider->getMaximum() - slider->getMinimum()), juce::dontSendNotification);
        tick();
        for (int s = 0; s < Tank::numSlots; ++s)
            EXPECT_EQ (editor->tank->changeCounters[s], (counters[(size_t) s] + (s == slot ? 1 : 0)) % 16) << "slot " << s;
        EXPECT_EQ (editor->tank->tankValues[slot], normalised (*slider));
    }
}

TEST_F (Tick, QualityReadoutAndSanityScreenAreFedFromTheirSliders)
{
    tick();
    tick();
    EXPECT_EQ (log->touching (editor->qualtyReadout->getBounds()), 0);
    // Two ticks with nothing moved must leave the log empty.
    EXPECT_TRUE (log->areas.empty()); // nothing moved, nothing repainted

    // Both values are set without notification, so the readout and the sanity display can only get
    // them from the tick.
    editor->qualtyKnob->setValue (25.0, juce::dontSendNotification);
    editor->selfCareSlider->setValue (80.0, juce::dontSendNotification);
    tick();
    EXPECT_EQ (log->touching (editor->qualtyReadout->getBounds()), 1);
    EXPECT_EQ (editor->qualtyReadout->value, normalised (*editor->qualtyKnob));
    EXPECT_EQ (editor->sanityDisplay->level, normalised (*editor->selfCareSlider));
    EXPECT_GT (editor->sanityDisplay->level, 0.5f);

    tick();
    EXPECT_EQ (log->touching (editor->qualtyReadout->getBounds()), 0);
}

TEST_F (Tick, HelpOffOnlyHidesThePanel)
{
    // Sets up a visible help panel, a visible bubble and a hovered readout. The tick must hide
    // only the panel and leave the bubble and hoveredReadout as they were.
    editor->helpPanel->setVisible (true);
    editor->toolTips[4]->setVisible (true);
    editor->hoveredReadout = 4;
    tick();
    EXPECT_FALSE (editor->helpPanel->isVisible());
    EXPECT_TRUE (editor->toolTips[4]->isVisible());
    EXPECT_EQ (editor->hoveredReadout, 4);
}
