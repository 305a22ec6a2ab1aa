// The editor as its constructor leaves it: its 55 children in z-order, where each sits, what
// each shows and whether it takes clicks, every control bound to its parameter, and the window
// drawn from the embedded artwork.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "BinaryData.h"
#include "EditorTables.h"
#include "JucePrinters.h"
#include "LayoutFileRecord.h"
#include "PluginEditor.h"
#include "ProcessorHarness.h"
#include "SpriteChecks.h"

namespace
{
using Rect = juce::Rectangle<int>;
using Editor = SpooletAudioProcessorEditor;

// The processor is declared before the editor, so members are destroyed in reverse order and the
// editor always goes first, while the processor it refers to is still alive.
struct EditorTest : testing::Test
{
    SpooletAudioProcessor processor;
    std::unique_ptr<Editor> editor;

    // Assigning the unique_ptr builds the new editor before it destroys any previous one. Two
    // editors then briefly share the processor, which is why the looping test resets the old one
    // first.
    Editor& open()
    {
        editor = std::make_unique<Editor> (processor);
        return *editor;
    }

    // Searches only the editor's direct children by component ID. On a miss it records a failure
    // but still returns a component, so the calling test keeps running and reports the rest.
    juce::Component& child (const juce::String& id)
    {
        for (auto* c : editor->getChildren())
            if (c->getComponentID() == id)
                return *c;
        ADD_FAILURE() << "no child " << id;
        // A function-local static gives the miss case a reference that outlives the call.
        static juce::Component none;
        return none;
    }
};

// JUCE keeps children back to front, so the shadows come first and are drawn behind their sliders.
// The tooltip bubbles come last and are drawn over everything else.
const char* const zOrder[] {
    "Desync Low Shadow", "Desync Mid Shadow", "Desync High Shadow", "Self Care Shadow", "Help Button", "Buy Button",
    "Self Care Slider", "Self Care Style", "Qualty Enable", "Desync Low Slider", "Desync Mid Slider",
    "Desync High Slider", "DLTA Knob", "Short Knob", "Qualty Knob", "Distortion Knob", "Rate Knob", "Noise Knob",
    "Decode Knob", "Glitch Maybe Button", "Glitch Length Slider", "Glitch Prob Slider", "Glitch Center Slider",
    "Glitch Width Slider", "Sanity Screen", "Sanity Text", "Qualty Readout", "Qualty Off Overlay",
    "Quality Tooltip Ring", "Tank", "Glitch Length Readout", "Glitch Prob Readout", "Glitch Center Readout",
    "Glitch Width Readout", "Build String", "Glitch Disable Overlay", "Help Panel", "QLTY Tooltip",
    "QLTY Enable Tooltip", "DIST Tooltip", "SHORT Tooltip", "NOISE Tooltip", "LOW Tooltip", "MID Tooltip",
    "HIGH Tooltip", "RATE Tooltip", "DELTA Tooltip", "GLITCH_MAYBE Tooltip", "GLITCH_LENGTH Tooltip",
    "GLITCH_PROB Tooltip", "GLITCH_CENTER Tooltip", "GLITCH_WIDTH Tooltip", "DECODE Tooltip", "SELFCARE Tooltip",
    "SELFCARE Style Tooltip",
};

// The eight children shown only while the glitch choice is on; the disable overlay is shown in
// their place otherwise.
const char* const glitchGroup[] {
    "Glitch Length Slider", "Glitch Prob Slider", "Glitch Center Slider", "Glitch Width Slider",
    "Glitch Length Readout", "Glitch Prob Readout", "Glitch Center Readout", "Glitch Width Readout",
};

/** Records every value and gesture any parameter sends to the host. */
struct HostLog : juce::AudioProcessorParameter::Listener
{
    // Registers on every parameter of the processor, so one counter catches any value change or
    // gesture begin and end sent while the log exists.
    explicit HostLog (SpooletAudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.parameters)
            param->addListener (this);
    }
    // Unregisters from each parameter before the log goes away, so no parameter keeps a pointer to
    // the destroyed listener.
    ~HostLog() override
    {
        for (auto* param : processor.parameters)
            param->removeListener (this);
    }
    void parameterValueChanged (int, float) override { ++events; }
    void parameterGestureChanged (int, bool) override { ++events; }

    SpooletAudioProcessor& processor;
    int events = 0;
};
} // namespace

// Goes through the processor's own createEditor, the path a host takes, rather than constructing
// the editor directly. The window size is the built-in layout's 608 by 773, and it is redrawn by a
// 16 ms timer.
TEST_F (EditorTest, CreateEditorBuildsTheWindowAtItsLayoutSize)
{
    EXPECT_TRUE (processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditor());
    auto* e = dynamic_cast<Editor*> (made.get());
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getBounds(), Rect (0, 0, 608, 773));
    EXPECT_FALSE (e->isResizable());
    EXPECT_TRUE (e->isTimerRunning());
    EXPECT_EQ (e->getTimerInterval(), 16);
    EXPECT_EQ (e->layout.layoutErrorText, "");
    // No control is hovered yet, which the editor keeps as -1.
    EXPECT_EQ (e->hoveredReadout, -1);
}

TEST_F (EditorTest, ChildrenComeInTheirZOrderWithTheirIds)
{
    open();
    std::vector<juce::String> ids;
    for (auto* c : editor->getChildren())
        ids.push_back (c->getComponentID());
    // Comparing the whole list at once also catches a missing, extra or duplicated child.
    EXPECT_EQ (ids, std::vector<juce::String> (std::begin (zOrder), std::end (zOrder)));
}

// The first row shows how a control grows to its hit box. The Rate Knob's description bounds are
// (226, 311, 37, 37), but the component takes its hit box (226, 301, 51, 48).
TEST_F (EditorTest, EveryChildSitsWhereTheBuiltInLayoutPutsIt)
{
    open();
    struct Row { const char* id; Rect bounds; };
    const Row rows[] {
        { "Rate Knob", { 226, 301, 51, 48 } },      // enlarged to its hit box
        { "Decode Knob", { 513, 214, 32, 29 } },
        { "Qualty Knob", { 94, 95, 93, 89 } },
        { "Noise Knob", { 226, 185, 49, 50 } },
        { "Desync Low Slider", { 85, 281, 23, 128 } },
        { "Help Button", { 557, 722, 48, 48 } },
        { "Qualty Enable", { 54, 208, 27, 30 } },
        { "Tank", { 63, 423, 284, 144 } },
        { "Help Panel", { 0, 308, 608, 408 } },
        { "Qualty Off Overlay", { 98, 204, 82, 29 } },
        { "Quality Tooltip Ring", { 101, 207, 76, 24 } },
        { "SELFCARE Style Tooltip", { 534, 5, 70, 24 } },
        { "Build String", { 267, 751, 200, 12 } },
    };
    // child() reports any id missing from the editor, so a renamed component fails here by name.
    for (const auto& r : rows)
        EXPECT_EQ (child (r.id).getBounds(), r.bounds) << r.id;

    // Every child is placed by the description, and nothing is left at the origin.
    for (auto* c : editor->getChildren())
        EXPECT_EQ (c->getBounds(), editor->layout.placementOf (c->getComponentID().toStdString()).bounds)
            << c->getComponentID();

    // The offset puts the artwork back where the bounds had it inside the larger component: 311 −
    // 301 gives y 10 for Rate, and 517 − 513 gives x 4 for Decode. Qualty's hit box shares its
    // corner, so its offset is zero.
    EXPECT_EQ (editor->rateKnob->drawOffset, juce::Point<int> (0, 10));
    EXPECT_EQ (editor->decodeKnob->drawOffset, juce::Point<int> (4, 0));
    EXPECT_EQ (editor->qualtyKnob->drawOffset, juce::Point<int> (0, 0));
    // Each control also keeps its own copy of the hit box from the description.
    EXPECT_EQ (editor->rateKnob->hitbox, Rect (226, 301, 51, 48));
    EXPECT_EQ (editor->qualtyEnableButton.hitbox, Rect (54, 208, 27, 30));
    EXPECT_EQ (editor->buyButton.hitbox, Rect (513, 722, 48, 48));

    // The inner boxes of the help panel and the sanity text.
    EXPECT_EQ (editor->helpPanel->textBox.getBounds(), Rect (10, 233, 373, 140));
    // These are set on components inside the help panel and the sanity text, so they are positions
    // within their parent, not within the window.
    EXPECT_EQ (editor->helpPanel->nameBox.getBounds(), Rect (10, 195, 383, 11));
    EXPECT_EQ (editor->sanityText->getTextBox().getBounds(), Rect (6, 4, 140, 30));
}

// Each case sets the parameters and the help flag before the editor is built, because the
// constructor reads them to set its starting state.
TEST_F (EditorTest, StartingStateFollowsTheChoicesAndHelpFlag)
{
    // The floats are the parameter values passed to setParameter; 0 and 1 select the two choices
    // of each toggle.
    struct Case { const char* what; float glitch; float qualityEnable; bool help; float selfCareStyle; };
    const Case cases[] {
        { "defaults: glitch No, quality On, help off, Nap", 0.0f, 0.0f, false, 0.0f },
        { "glitch Maybe, quality Off, help on, Die", 1.0f, 1.0f, true, 1.0f },
        { "glitch Maybe only", 1.0f, 0.0f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setParameter (processor.glitchEnableParam, c.glitch);
        setParameter (processor.tapeFilterBypassParam, c.qualityEnable);
        setParameter (processor.selfCareDirectionParam, c.selfCareStyle);
        processor.helpVisible = c.help;

        // Made after the setters and before open(), so only events the constructor itself sends
        // are counted.
        HostLog log (processor);
        open();
        EXPECT_EQ (log.events, 0) << "building the window told the host something";

        const bool glitchOn = c.glitch == 1.0f;
        EXPECT_EQ (editor->glitchMaybeButton.getToggleState(), glitchOn);
        for (auto* id : glitchGroup)
            EXPECT_EQ (child (id).isVisible(), glitchOn) << id;
        EXPECT_EQ (child ("Glitch Disable Overlay").isVisible(), ! glitchOn);

        EXPECT_EQ (editor->qualtyEnableButton.getToggleState(), c.qualityEnable == 1.0f);
        // This toggle is on when the parameter is 0, the reverse of the other two toggles.
        EXPECT_EQ (editor->selfCareStyleButton.getToggleState(), c.selfCareStyle == 0.0f);
        EXPECT_EQ (editor->helpButton.getToggleState(), c.help);
        EXPECT_FALSE (editor->buyButton.getToggleState());

        // The first tick shows these; the constructor leaves them hidden whatever the state.
        for (auto* id : { "Qualty Off Overlay", "Help Panel", "Quality Tooltip Ring" })
            EXPECT_FALSE (child (id).isVisible()) << id;
        for (const auto& readout : HELP_READOUTS)
            EXPECT_FALSE (child (readout.tooltipId).isVisible()) << readout.tooltipId;

        for (auto* id : { "Sanity Screen", "Tank", "Build String", "Self Care Slider", "Noise Knob", "Buy Button" })
            EXPECT_TRUE (child (id).isVisible()) << id;

        // Destroys this case's editor before the next case changes parameters, so only one editor
        // ever exists and none reacts to the next case's setup.
        editor.reset();
    }
}

// Only the overlays and controls should catch clicks; the displays must let them fall through to
// the window underneath.
TEST_F (EditorTest, ClicksPassThroughTheDisplaysToTheWindow)
{
    setParameter (processor.glitchEnableParam, 0.0f);
    open().setVisible (true); // as the host shows it: a hidden window finds nothing under a point

    // What a click at each point reaches: a child by its ID, or the window itself ("").
    struct Row { const char* what; juce::Point<int> at; const char* reaches; };
    // Each point lies inside the named child's bounds. For example, (380, 330) is inside the
    // overlay's 366 to 570 span but left of the sliders, which start at x 408.
    const Row glitchOff[] {
        { "the tank", { 205, 495 }, "" },
        { "the sanity screen", { 433, 100 }, "" },
        { "the sanity text", { 430, 228 }, "" },
        { "the quality readout", { 139, 218 }, "" },
        { "the version label", { 400, 756 }, "" },
        { "the hidden help panel", { 20, 690 }, "" },
        { "the glitch disable overlay", { 380, 330 }, "Glitch Disable Overlay" },
        { "the glitch disable overlay over a hidden slider", { 450, 328 }, "Glitch Disable Overlay" },
        { "a shadow beside its slider", { 83, 280 }, "Desync Low Shadow" },
        { "a knob", { 240, 200 }, "Noise Knob" },
        { "a bare spot", { 10, 10 }, "" },
    };
    for (const auto& r : glitchOff)
    {
        // Coordinates are relative to the editor, which sits at the origin.
        auto* hit = editor->getComponentAt (r.at);
        ASSERT_NE (hit, nullptr) << r.what;
        // Maps the editor itself to the empty id so one column covers both kinds of result.
        EXPECT_EQ (hit == editor.get() ? juce::String() : hit->getComponentID(), juce::String (r.reaches)) << r.what;
    }

    // With glitch on, the overlay is gone and the readouts take the clicks on their digits.
    editor.reset();
    // The glitch choice is read only when the editor is built, so a fresh editor is opened after
    // setting it.
    setParameter (processor.glitchEnableParam, 1.0f);
    open().setVisible (true);
    // With the overlay hidden and no slider reaching x 380, the point falls through to the window.
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (380, 330)), editor.get());
    // (549, 328) lies inside the Length readout's 531 to 567 by 320 to 336 area.
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (549, 328))->getComponentID(), "Glitch Length Readout");

    // The ring takes clicks while help mode shows it.
    editor->qualityTooltipRing.setVisible (true);
    // The point is also inside the quality readout and the off overlay, but the ring comes later
    // in z-order and so is found first.
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (105, 210))->getComponentID(), "Quality Tooltip Ring");
}

TEST_F (EditorTest, OnlyTheParameterTogglesTakeTheKeyboardFocus)
{
    open();
    // Only the three toggles bound to parameters take keyboard focus; Help and Buy are left out.
    EXPECT_TRUE (editor->selfCareStyleButton.getWantsKeyboardFocus());
    EXPECT_TRUE (editor->qualtyEnableButton.getWantsKeyboardFocus());
    EXPECT_TRUE (editor->glitchMaybeButton.getWantsKeyboardFocus());
    EXPECT_FALSE (editor->helpButton.getWantsKeyboardFocus());
    EXPECT_FALSE (editor->buyButton.getWantsKeyboardFocus());

    // Help and glitch flip on each click, while Buy stays a momentary button.
    EXPECT_TRUE (editor->helpButton.getClickingTogglesState());
    EXPECT_TRUE (editor->glitchMaybeButton.getClickingTogglesState());
    EXPECT_FALSE (editor->buyButton.getClickingTogglesState());
}

// The label ends with a format name taken from the processor's wrapper type. Formats without a
// name in the table leave a trailing space after the version.
TEST (EditorVersionLabel, NamesThePluginFormat)
{
    using P = juce::AudioProcessor;
    struct Row { P::WrapperType type; const char* text; };
    const Row rows[] {
        { P::wrapperType_VST, "v1.01.252 VST" },
        { P::wrapperType_VST3, "v1.01.252 VST3" },
        { P::wrapperType_AudioUnit, "v1.01.252 AU" },
        { P::wrapperType_AudioUnitv3, "v1.01.252 AU" },
        { P::wrapperType_AAX, "v1.01.252 AAX" },
        { P::wrapperType_Undefined, "v1.01.252 " },
        { P::wrapperType_Standalone, "v1.01.252 " },
        { P::wrapperType_Unity, "v1.01.252 " },
        { P::wrapperType_LV2, "v1.01.252 " },
    };

    for (const auto& r : rows)
    {
        // The type applies to the next processor constructed. It is put back to Undefined at once,
        // so processors made later in this run are unaffected.
        P::setTypeOfNextNewPlugin (r.type);
        SpooletAudioProcessor processor;
        P::setTypeOfNextNewPlugin (P::wrapperType_Undefined);
        // Confirms the processor took the requested type before its label is judged.
        ASSERT_EQ (processor.wrapperType, r.type);

        Editor editor (processor);
        EXPECT_EQ (editor.buildString->getText(), juce::String (r.text));
        EXPECT_EQ (editor.buildString->getJustificationType(), juce::Justification (juce::Justification::right));
        EXPECT_EQ (editor.buildString->findColour (juce::Label::textColourId), juce::Colours::white);
    }
}

TEST_F (EditorTest, EverySliderShowsItsParameterAndItsDoubleClickValue)
{
    using Param = juce::AudioParameterFloat* SpooletAudioProcessor::*;
    using Slider = std::unique_ptr<TextureSlider> Editor::*;
    struct Row { const char* id; Param param; Slider slider; float value; float doubleClick; };
    const Row rows[] {
        { "Self Care Slider", &SpooletAudioProcessor::sanityParam, &Editor::selfCareSlider, 42.5f, 100.0f },
        { "Desync Low Slider", &SpooletAudioProcessor::desyncPhaseLowParam, &Editor::desyncLowSlider, 33.3f, 0.0f },
        { "Desync Mid Slider", &SpooletAudioProcessor::desyncPhaseMidParam, &Editor::desyncMidSlider, 90.1f, 0.0f },
        { "Desync High Slider", &SpooletAudioProcessor::desyncPhaseHighParam, &Editor::desyncHighSlider, 170.2f, 0.0f },
        { "DLTA Knob", &SpooletAudioProcessor::desyncAmountParam, &Editor::dltaKnob, 20.5f, 15.26f },
        { "Short Knob", &SpooletAudioProcessor::shortParam, &Editor::shortKnob, 55.55f, 0.0f },
        { "Qualty Knob", &SpooletAudioProcessor::tapeQualityParam, &Editor::qualtyKnob, 12.34f, 75.0f },
        { "Distortion Knob", &SpooletAudioProcessor::tapeDistParam, &Editor::distortionKnob, 7.77f, 4.53f },
        { "Rate Knob", &SpooletAudioProcessor::wowSpeedParam, &Editor::rateKnob, 1.23f, 0.2f },
        { "Noise Knob", &SpooletAudioProcessor::noiseParam, &Editor::noiseKnob, -20.5f, -38.0f },
        { "Decode Knob", &SpooletAudioProcessor::decodeParam, &Editor::decodeKnob, 66.66f, 0.0f },
        { "Glitch Length Slider", &SpooletAudioProcessor::glitchLengthParam, &Editor::glitchLengthSlider, 100.5f, 185.0f },
        { "Glitch Prob Slider", &SpooletAudioProcessor::glitchResetProbParam, &Editor::glitchProbSlider, 50.5f, 10.0f },
        { "Glitch Center Slider", &SpooletAudioProcessor::glitchCenterParam, &Editor::glitchCenterSlider, 3000.5f, 1200.0f },
        { "Glitch Width Slider", &SpooletAudioProcessor::glitchWidthParam, &Editor::glitchWidthSlider, 8000.5f, 3000.0f },
    };

    // All values are set before the editor exists, so the constructor must read them rather than
    // react to a later change.
    for (const auto& r : rows)
        setParameter (processor.*r.param, r.value);
    open();

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.id);
        auto* param = processor.*r.param;
        auto& slider = *(editor.get()->*r.slider);
        EXPECT_EQ (slider.getComponentID(), r.id);
        EXPECT_EQ (slider.parameter, param);
        // The slider shows the parameter's value in its own units, not the 0 to 1 normalised
        // value.
        EXPECT_NEAR (slider.getValue(), (double) param->get(), 1e-3);
        EXPECT_NEAR (slider.getValue(), (double) r.value, 1e-3);
        EXPECT_EQ (&slider.getLookAndFeel(), &editor->lookAndFeel);

        // The tolerance allows for the float values in the table, such as 15.26 and 4.53.
        EXPECT_NEAR (slider.getDoubleClickReturnValue(), (double) r.doubleClick, 1e-4);
        const juce::RangedAudioParameter& ranged = *param; // the float parameter hides the default
        // getDefaultValue is normalised, so convertFrom0to1 turns it into the units the slider
        // uses.
        const float parameterDefault = ranged.convertFrom0to1 (ranged.getDefaultValue());
        // The Short knob is the one control whose double-click value differs from its parameter's
        // default.
        if (r.slider == &Editor::shortKnob)
            EXPECT_NE (slider.getDoubleClickReturnValue(), (double) parameterDefault);
        else
            EXPECT_NEAR (slider.getDoubleClickReturnValue(), (double) parameterDefault, 1e-4);
    }

    // The skew changes where the strip shows a value, not the value the parameter holds.
    EXPECT_NEAR (editor->glitchCenterSlider->getSkewFactor(), std::log (0.5) / std::log ((1000.0 - 50.0) / (10000.0 - 50.0)), 1e-9);
    // These match JUCE's midpoint skew log(0.5) / log((mid − min) / (max − min)). Centre puts 1000
    // at half travel on a 50 to 10000 range, and Width puts 5000 at half travel on 5 to 20000.
    EXPECT_NEAR (editor->glitchWidthSlider->getSkewFactor(), std::log (0.5) / std::log ((5000.0 - 5.0) / (20000.0 - 5.0)), 1e-9);
    // Length moves linearly; only Centre and Width are skewed.
    EXPECT_EQ (editor->glitchLengthSlider->getSkewFactor(), 1.0);
    for (auto* s : { editor->glitchLengthSlider.get(), editor->glitchProbSlider.get(), editor->glitchCenterSlider.get(), editor->glitchWidthSlider.get() })
        EXPECT_EQ (s->thumbWidth, 25) << s->getComponentID();
    // Knobs use 91-frame strips; the glitch sliders use 97.
    EXPECT_EQ (editor->noiseKnob->numFrames, 91);
    EXPECT_EQ (editor->glitchWidthSlider->numFrames, 97);

    // Each shadow already sits at its slider: 0 at the top (maximum), 1 at the bottom.
    struct Pair { SliderShadow* shadow; TextureSlider* slider; double expected; };
    // The expected position is 1 − value / maximum. For example, 42.5 on the 0 to 100 self-care
    // range gives 0.575, and 33.3 on the 0 to 180 desync range gives about 0.815.
    const Pair pairs[] {
        { editor->selfCareShadow.get(), editor->selfCareSlider.get(), 1.0 - 42.5 / 100.0 },
        { editor->desyncLowShadow.get(), editor->desyncLowSlider.get(), 1.0 - 33.3 / 180.0 },
        { editor->desyncMidShadow.get(), editor->desyncMidSlider.get(), 1.0 - 90.1 / 180.0 },
        { editor->desyncHighShadow.get(), editor->desyncHighSlider.get(), 1.0 - 170.2 / 180.0 },
    };
    for (const auto& p : pairs)
    {
        SCOPED_TRACE (p.slider->getComponentID());
        EXPECT_NEAR (p.shadow->position, p.expected, 1e-3);
        // The hook keeps following: the slider's value moves, the shadow moves with it.
        p.slider->setValue (p.slider->getMaximum(), juce::sendNotificationSync);
        // An exact compare, since at the maximum the formula gives exactly 0.
        EXPECT_EQ (p.shadow->position, 0.0f);
    }
}

TEST_F (EditorTest, EveryChildDrawsItsOwnArtwork)
{
    open();

    // Decodes one embedded resource through the image cache; ResourceRef pairs the data pointer
    // with its size.
    const auto decoded = [] (ResourceRef art) { return juce::ImageCache::getFromMemory (art.first, art.second); };
    // Pixel for pixel, so two pictures swapped between controls do not pass for each other.
    const auto isArt = [&] (const juce::Image& shown, ResourceRef art) -> testing::AssertionResult {
        // A resource that fails to decode is reported on its own, not mistaken for a mismatch.
        const auto expected = decoded (art);
        if (! expected.isValid())
            return testing::AssertionFailure() << "the resource does not decode";
        if (! spritecheck::samePixels (shown, expected))
            return testing::AssertionFailure() << "shows another picture (" << shown.getWidth() << " x "
                                               << shown.getHeight() << ")";
        return testing::AssertionSuccess();
    };

    // Each button has one picture for normal and hover and a second for pressed, as the checks
    // below confirm.
    struct ButtonRow { const char* id; ResourceRef normal, down; };
    const ButtonRow buttons[] {
        { "Help Button", EMBEDDED (77), EMBEDDED (78) },
        { "Buy Button", EMBEDDED (85), EMBEDDED (86) },
        { "Self Care Style", EMBEDDED (6), EMBEDDED (5) },
        { "Qualty Enable", EMBEDDED (4), EMBEDDED (3) },
        { "Glitch Maybe Button", EMBEDDED (92), EMBEDDED (91) },
    };
    for (const auto& r : buttons)
    {
        SCOPED_TRACE (r.id);
        // The dynamic_cast also checks that the child has the expected class before its images are
        // read.
        auto* button = dynamic_cast<GrellmoorImageButton*> (&child (r.id));
        ASSERT_NE (button, nullptr);
        EXPECT_TRUE (isArt (button->getNormalImage(), r.normal));
        EXPECT_TRUE (isArt (button->getOverImage(), r.normal));
        EXPECT_TRUE (isArt (button->getDownImage(), r.down));
    }

    // Plain sliders draw a single picture, so their frame count is 1.
    struct SliderRow { const char* id; ResourceRef strip; int frames; };
    const SliderRow sliders[] {
        { "Self Care Slider", EMBEDDED (75), 1 },
        { "Desync Low Slider", EMBEDDED (80), 1 },
        { "Desync Mid Slider", EMBEDDED (81), 1 },
        { "Desync High Slider", EMBEDDED (79), 1 },
        { "DLTA Knob", EMBEDDED (88), 91 },
        { "Short Knob", EMBEDDED (76), 91 },
        { "Qualty Knob", EMBEDDED (72), 91 },
        { "Distortion Knob", EMBEDDED (89), 91 },
        { "Rate Knob", EMBEDDED (90), 91 },
        { "Noise Knob", EMBEDDED (82), 91 },
        { "Decode Knob", EMBEDDED (87), 91 },
        { "Glitch Length Slider", EMBEDDED (39), 97 },
        { "Glitch Prob Slider", EMBEDDED (40), 97 },
        { "Glitch Center Slider", EMBEDDED (37), 97 },
        { "Glitch Width Slider", EMBEDDED (41), 97 },
    };
    for (const auto& r : sliders)
    {
        SCOPED_TRACE (r.id);
        auto* slider = dynamic_cast<TextureSlider*> (&child (r.id));
        ASSERT_NE (slider, nullptr);
        EXPECT_TRUE (isArt (slider->strip, r.strip));
        EXPECT_EQ (slider->numFrames, r.frames);
    }

    // A shadow keeps its picture to itself: it is read off what the shadow draws.
    struct PictureRow { const char* id; ResourceRef image; };
    const PictureRow shadows[] {
        { "Desync Low Shadow", EMBEDDED (11) },
        { "Desync Mid Shadow", EMBEDDED (11) },
        { "Desync High Shadow", EMBEDDED (11) },
        { "Self Care Shadow", EMBEDDED (10) },
    };
    for (const auto& r : shadows)
    {
        SCOPED_TRACE (r.id);
        auto* shadow = dynamic_cast<SliderShadow*> (&child (r.id));
        ASSERT_NE (shadow, nullptr);
        const auto expected = decoded (r.image);
        ASSERT_TRUE (expected.isValid());
        // The shadow exposes no image of its own, so it is rendered and the picture is looked for
        // at x 0 and the shadow's current y.
        EXPECT_TRUE (spritecheck::showsAt (spritecheck::snapshot (*shadow), expected, 0, shadow->getShadowY()));
    }

    const PictureRow overlays[] {
        { "Qualty Off Overlay", EMBEDDED (1) },
        { "Quality Tooltip Ring", EMBEDDED (9) },
        { "Glitch Disable Overlay", EMBEDDED (38) },
    };
    for (const auto& r : overlays)
    {
        SCOPED_TRACE (r.id);
        auto* image = dynamic_cast<juce::ImageComponent*> (&child (r.id));
        ASSERT_NE (image, nullptr);
        EXPECT_TRUE (isArt (image->getImage(), r.image));
    }
}

// The file describes a 300 by 200 window with the Rate Knob at (1, 2, 3, 4). The editor still
// opens at the built-in size and positions, with no error text, so a stored layout file is not
// applied while the editor is built.
TEST_F (EditorTest, ADroppedLayoutFileStillOpensTheBuiltInLayout)
{
    juce::TemporaryFile file (".json");
    ASSERT_TRUE (file.getFile().replaceWithText (R"({"FileType":"LAYOUT","Constants":{"UI WIDTH":300,"UI HEIGHT":200,"UI BORING HEIGHT":1,"UI BANNER HEIGHT":1},"Help Text":{},"Components":{"Rate Knob":{"bounds":{"x":1,"y":2,"w":3,"h":4}}}})"));
    processor.layoutFile = std::make_unique<LayoutFileRecord>();
    processor.layoutFile->path = file.getFile().getFullPathName();

    open();
    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 608, 773));
    EXPECT_EQ (editor->rateKnob->getBounds(), Rect (226, 301, 51, 48));
    EXPECT_EQ (editor->layout.layoutErrorText, "");
    EXPECT_EQ (editor->helpPanel->helpTexts.at (10), "NICE");
}

TEST_F (EditorTest, ALoadedLayoutMovesTheChildrenButNeverTheWindow)
{
    open();
    // The embedded description must contain "Constants" and "Components" objects, as the two
    // ASSERTs check.
    auto description = juce::JSON::parse (juce::String::fromUTF8 (BinaryData::temp_binary_data_36, BinaryData::temp_binary_data_36Size));
    auto* constants = description.getProperty ("Constants", {}).getDynamicObject();
    ASSERT_NE (constants, nullptr);
    constants->setProperty ("UI WIDTH", 700);
    auto* rate = description.getProperty ("Components", {}).getProperty ("Rate Knob", {}).getDynamicObject();
    ASSERT_NE (rate, nullptr);
    // With no hit box, the hit box copies the bounds, so the knob should sit at (226, 311, 37, 37)
    // with no draw offset.
    rate->removeProperty ("hitbox");

    editor->update_json_layout (juce::JSON::toString (description).toStdString());
    // update_json_layout alone is not relied on to move the children; resized() applies the new
    // placement.
    editor->resized();
    EXPECT_EQ (editor->layout.uiWidth, 700);
    // The layout records the new width, but the window keeps the size it was built with.
    EXPECT_EQ (editor->getWidth(), 608);
    EXPECT_EQ (editor->rateKnob->getBounds(), Rect (226, 311, 37, 37));
    EXPECT_EQ (editor->rateKnob->drawOffset, juce::Point<int> (0, 0));

    // A failing text puts everything back where the built-in description has it.
    editor->update_json_layout ("");
    // Parsing empty text fails, and the layout falls back to the built-in description.
    editor->resized();
    EXPECT_EQ (editor->layout.layoutErrorText, "Failed to load file, reset");
    EXPECT_EQ (editor->rateKnob->getBounds(), Rect (226, 301, 51, 48));
    // The fallback restores the hit box, and with it the (0, 10) offset worked out above.
    EXPECT_EQ (editor->rateKnob->drawOffset, juce::Point<int> (0, 10));
}

TEST_F (EditorTest, TheWindowIsDrawnFromTheEmbeddedArtwork)
{
    open();
    // Renders the editor with its children into one image the size of the background.
    const auto picture = spritecheck::snapshot (*editor);
    const auto background = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_70, BinaryData::temp_binary_data_70Size);
    ASSERT_EQ (picture.getBounds(), background.getBounds());

    // The background shows where no child is.
    for (auto at : { juce::Point<int> (5, 5), juce::Point<int> (300, 600), juce::Point<int> (20, 760), juce::Point<int> (330, 30) })
        EXPECT_EQ (picture.getPixelAt (at.x, at.y), background.getPixelAt (at.x, at.y)) << at.x << ", " << at.y;

    /** The background at r with `image` drawn over it, as the window should show it there. */
    const auto composed = [&] (Rect r, const juce::Image& image)
    {
        // Copies the background under r before drawing on it, so the cached background itself
        // stays untouched.
        auto expected = background.getClippedImage (r).createCopy();
        juce::Graphics g (expected);
        g.drawImageAt (image, 0, 0);
        return expected;
    };

    // The noise knob at its default, -38 dB, shows the frame the value picks, at its bounds.
    const auto strip = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_82, BinaryData::temp_binary_data_82Size);
    // The knob maps −90 to −6 dB onto frames 0 to 90. For −38, that is 90 × 52 / 84 ≈ 55.7,
    // truncated to frame 55.
    const int frame = (int) (90.0 * (-38.0 + 90.0) / (-6.0 + 90.0));
    ASSERT_EQ (frame, editor->noiseKnob->getFrameIndex());
    const Rect knob (226, 185, 37, 37);
    // A frame is drawn with its alpha over the background, so the comparison uses the background
    // composed with the frame.
    EXPECT_TRUE (spritecheck::showsAt (picture, composed (knob, spritecheck::frameOf (strip, 91, frame)), knob.getX(), knob.getY()));
    // A wrong frame would not pass for it.
    EXPECT_FALSE (spritecheck::showsAt (picture, composed (knob, spritecheck::frameOf (strip, 91, 0)), knob.getX(), knob.getY()));

    // Glitch is off by default: its overlay covers the glitch area.
    const auto overlay = juce::ImageCache::getFromMemory (BinaryData::temp_binary_data_38, BinaryData::temp_binary_data_38Size);
    // The overlay's bounds from the built-in description.
    const Rect glitchArea (366, 320, 204, 88);
    EXPECT_TRUE (spritecheck::showsAt (picture, composed (glitchArea, overlay), glitchArea.getX(), glitchArea.getY()));
    // Confirms the overlay actually changes those pixels, so the check above is not passing on
    // bare background.
    EXPECT_FALSE (spritecheck::showsAt (picture, background.getClippedImage (glitchArea), glitchArea.getX(), glitchArea.getY()));
}

TEST_F (EditorTest, OpensInARealWindowAtItsSize)
{
    open();
    // Puts the editor on the desktop as its own window, which creates a real peer whose size can
    // be read.
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getBounds().getWidth(), 608);
    EXPECT_EQ (peer->getBounds().getHeight(), 773);
    EXPECT_TRUE (editor->isShowing());
    EXPECT_TRUE (editor->noiseKnob->isShowing());
    // Takes the window off the desktop before the fixture destroys the editor.
    editor->removeFromDesktop();
}
