#include "PluginEditor.h"

#include "BinaryData.h"
#include "EditorTables.h"
#include "LayoutFileRecord.h"
#include "PluginProcessor.h"
#include "editor/ChoiceToggles.h"
#include "editor/EditorMenu.h"
#include "editor/HelpMode.h"
#include "editor/LayoutDrop.h"
#include "editor/WebLinks.h"

#include <utility>

namespace
{
    /** The version label: the build, then the plug-in format the host loaded us as. */
    juce::String versionText (juce::AudioProcessor::WrapperType type)
    {
        using P = juce::AudioProcessor;
        static const std::pair<P::WrapperType, const char*> formatNames[] {
            { P::wrapperType_VST, "VST" },
            { P::wrapperType_VST3, "VST3" },
            { P::wrapperType_AudioUnit, "AU" },
            { P::wrapperType_AudioUnitv3, "AU" },
            { P::wrapperType_AAX, "AAX" },
        };

        juce::String text ("v1.01.252 ");
        for (const auto& [wrapper, name] : formatNames)
            if (wrapper == type)
                text << name;
        return text;
    }

    /** Decoded once per process through the framework's cache, keyed by the resource. */
    juce::Image imageOf (ResourceRef resource)
    {
        return juce::ImageCache::getFromMemory (resource.first, resource.second);
    }

    constexpr int tickIntervalMs = 16;
    constexpr float fontHeight = 10.0f;
    /** The glitch strips' frames are 122 wide; the part the mouse can grab is narrower. */
    constexpr int glitchThumbWidth = 25;

    /** A slider's value within its own range, 0 to 1, worked out in double precision. */
    float normalisedValue (const juce::Slider& s)
    {
        return (float) ((s.getValue() - s.getMinimum()) / (s.getMaximum() - s.getMinimum()));
    }
}

SpooletAudioProcessorEditor::SpooletAudioProcessorEditor (SpooletAudioProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    // The layout load writes the panel's help texts, so the panel comes first.
    helpPanel = std::make_unique<HelpPanel>();

    // Always the built-in description: a file dropped on an earlier editor is loaded again
    // only once it changes.
    layout.layoutErrorText.clear();
    update_json_layout (EditorLayout::builtInText());

    const auto font = EMBEDDED (71);
    displayFont = juce::Font (juce::Typeface::createSystemTypefaceFor (font.first, (size_t) font.second));
    displayFont.setHeight (fontHeight);
    labelFont = juce::Font ("arial", fontHeight, juce::Font::plain);

    // The children, bottom of the z-order first.
    const auto desyncShadow = imageOf (EMBEDDED (11));
    desyncLowShadow = std::make_unique<SliderShadow> (desyncShadow);
    addOther (*desyncLowShadow, "Desync Low Shadow", true, true);
    desyncMidShadow = std::make_unique<SliderShadow> (desyncShadow);
    addOther (*desyncMidShadow, "Desync Mid Shadow", true, true);
    desyncHighShadow = std::make_unique<SliderShadow> (desyncShadow);
    addOther (*desyncHighShadow, "Desync High Shadow", true, true);
    selfCareShadow = std::make_unique<SliderShadow> (imageOf (EMBEDDED (10)));
    addOther (*selfCareShadow, "Self Care Shadow", true, true);

    addButton (helpButton, EMBEDDED (77), EMBEDDED (78), true, false, p.helpVisible, "Help Button");
    addButton (buyButton, EMBEDDED (85), EMBEDDED (86), false, false, false, "Buy Button");

    selfCareSlider = makeSlider (p.sanityParam, 100.0f, 0.1f, juce::Slider::LinearVertical, EMBEDDED (75), 1,
                                 "Self Care Slider", selfCareShadow.get());
    addButton (selfCareStyleButton, EMBEDDED (6), EMBEDDED (5), true, true,
               p.selfCareDirectionParam->getIndex() == 0, "Self Care Style");
    addButton (qualtyEnableButton, EMBEDDED (4), EMBEDDED (3), true, true,
               p.tapeFilterBypassParam->getIndex() == 1, "Qualty Enable");

    desyncLowSlider = makeSlider (p.desyncPhaseLowParam, 0.0f, 0.1f, juce::Slider::LinearVertical, EMBEDDED (80), 1,
                                  "Desync Low Slider", desyncLowShadow.get());
    desyncMidSlider = makeSlider (p.desyncPhaseMidParam, 0.0f, 0.1f, juce::Slider::LinearVertical, EMBEDDED (81), 1,
                                  "Desync Mid Slider", desyncMidShadow.get());
    desyncHighSlider = makeSlider (p.desyncPhaseHighParam, 0.0f, 0.1f, juce::Slider::LinearVertical, EMBEDDED (79), 1,
                                   "Desync High Slider", desyncHighShadow.get());

    constexpr auto rotary = juce::Slider::RotaryVerticalDrag;
    dltaKnob = makeSlider (p.desyncAmountParam, 15.26f, 0.01f, rotary, EMBEDDED (88), 91, "DLTA Knob");
    // Double-clicking Short turns it off, although its default (and a reset) is 1.
    shortKnob = makeSlider (p.shortParam, 0.0f, 0.01f, rotary, EMBEDDED (76), 91, "Short Knob");
    qualtyKnob = makeSlider (p.tapeQualityParam, 75.0f, 0.01f, rotary, EMBEDDED (72), 91, "Qualty Knob");
    distortionKnob = makeSlider (p.tapeDistParam, 4.53f, 0.01f, rotary, EMBEDDED (89), 91, "Distortion Knob");
    rateKnob = makeSlider (p.wowSpeedParam, 0.2f, 0.01f, rotary, EMBEDDED (90), 91, "Rate Knob");
    noiseKnob = makeSlider (p.noiseParam, -38.0f, 0.01f, rotary, EMBEDDED (82), 91, "Noise Knob");
    decodeKnob = makeSlider (p.decodeParam, 0.0f, 0.01f, rotary, EMBEDDED (87), 91, "Decode Knob");

    addButton (glitchMaybeButton, EMBEDDED (92), EMBEDDED (91), true, true,
               p.glitchEnableParam->getIndex() == 1, "Glitch Maybe Button");

    constexpr auto horizontal = juce::Slider::LinearHorizontal;
    glitchLengthSlider = makeSlider (p.glitchLengthParam, 185.0f, 0.1f, horizontal, EMBEDDED (39), 97,
                                     "Glitch Length Slider", nullptr, 0.0, glitchThumbWidth);
    glitchProbSlider = makeSlider (p.glitchResetProbParam, 10.0f, 0.1f, horizontal, EMBEDDED (40), 97,
                                   "Glitch Prob Slider", nullptr, 0.0, glitchThumbWidth);
    // The skew shapes only the slider's own travel; the parameter's normalisation stays linear.
    glitchCenterSlider = makeSlider (p.glitchCenterParam, 1200.0f, 0.1f, horizontal, EMBEDDED (37), 97,
                                     "Glitch Center Slider", nullptr, 1000.0, glitchThumbWidth);
    glitchWidthSlider = makeSlider (p.glitchWidthParam, 3000.0f, 0.1f, horizontal, EMBEDDED (41), 97,
                                    "Glitch Width Slider", nullptr, 5000.0, glitchThumbWidth);

    sanityDisplay = std::make_unique<SanityDisplay>();
    addOther (*sanityDisplay, "Sanity Screen", true, false);
    sanityText = std::make_unique<SanityText> (displayFont);
    addOther (*sanityText, "Sanity Text", true, false);
    qualtyReadout = std::make_unique<QualtyReadout>();
    addOther (*qualtyReadout, "Qualty Readout", true, false);
    qualtyOffOverlay.setImage (imageOf (EMBEDDED (1)));
    addOther (qualtyOffOverlay, "Qualty Off Overlay", false, false);
    qualityTooltipRing.setImage (imageOf (EMBEDDED (9)));
    addOther (qualityTooltipRing, "Quality Tooltip Ring", false, true);
    tank = std::make_unique<Tank>();
    addOther (*tank, "Tank", true, false);

    glitchLengthReadout = std::make_unique<GlitchNumber> (0u);
    addOther (*glitchLengthReadout, "Glitch Length Readout", true, true);
    glitchProbReadout = std::make_unique<GlitchNumber> (1u);
    addOther (*glitchProbReadout, "Glitch Prob Readout", true, true);
    glitchCenterReadout = std::make_unique<GlitchNumber> (2u);
    addOther (*glitchCenterReadout, "Glitch Center Readout", true, true);
    glitchWidthReadout = std::make_unique<GlitchNumber> (3u);
    addOther (*glitchWidthReadout, "Glitch Width Readout", true, true);

    buildString = std::make_unique<juce::Label> ("Build String", versionText (p.wrapperType));
    buildString->setJustificationType (juce::Justification::right);
    buildString->setFont (labelFont);
    buildString->setColour (juce::Label::textColourId, juce::Colours::white);
    addOther (*buildString, "Build String", true, false);

    glitchDisableOverlay = std::make_unique<juce::ImageComponent>();
    glitchDisableOverlay->setImage (imageOf (EMBEDDED (38)));
    addOther (*glitchDisableOverlay, "Glitch Disable Overlay", true, true);

    addOther (*helpPanel, "Help Panel", false, false);

    toolTips.resize (NUM_HELP_READOUTS);
    for (int i = 0; i < NUM_HELP_READOUTS; ++i)
    {
        toolTips[(size_t) i] = std::make_unique<ToolTip> (displayFont);
        addOther (*toolTips[(size_t) i], HELP_READOUTS[i].tooltipId, false, false);
    }

    // The first size: the framework calls resized(), which places every child.
    setSize (layout.uiWidth, layout.uiHeight);
    backgroundImage = imageOf (EMBEDDED (70));
    // The background artwork is opaque and covers the whole window, so nothing behind the
    // window ever needs painting.
    setOpaque (backgroundImage.isValid() && backgroundImage.getBounds().contains (getLocalBounds()));
    hoveredReadout = -1;
    updateGlitchVis (false);
    startTimer (tickIntervalMs);
}

SpooletAudioProcessorEditor::~SpooletAudioProcessorEditor() = default;

std::unique_ptr<TextureSlider> SpooletAudioProcessorEditor::makeSlider (juce::AudioParameterFloat* parameter,
                                                                        float doubleClickDefault, float interval,
                                                                        juce::Slider::SliderStyle style,
                                                                        ResourceRef texture, int frames,
                                                                        const char* id, SliderShadow* shadow,
                                                                        double skewMidPoint, int thumbWidth)
{
    auto slider = std::make_unique<TextureSlider> (parameter, doubleClickDefault, interval, style);
    slider->setTexture (imageOf (texture), frames);
    if (skewMidPoint > 0.0)
        slider->setSkewFactorFromMidPoint (skewMidPoint);
    slider->setLookAndFeel (&lookAndFeel);
    if (thumbWidth > 0)
        slider->thumbWidth = thumbWidth;

    // The slider's own poll, once now, so that the window opens showing the parameter.
    slider->timerCallback();
    slider->setComponentID (id);

    if (shadow != nullptr)
    {
        auto& s = *slider;
        s.onValueChange = [shadow, &s] { shadow->followSlider (s); };
        s.onValueChange();
    }

    addAndMakeVisible (*slider);
    return slider;
}

void SpooletAudioProcessorEditor::addButton (GrellmoorImageButton& button, ResourceRef upImage, ResourceRef downImage,
                                             bool toggles, bool wantsFocus, bool initialToggle, const char* id)
{
    const auto up = imageOf (upImage);
    const auto down = imageOf (downImage);
    const auto none = juce::Colours::transparentWhite;
    button.setImages (true, false, true, up, 1.0f, none, up, 1.0f, none, down, 1.0f, none, 0.0f);

    button.setClickingTogglesState (toggles);
    // Buttons take the keyboard focus by default; only the two that change no parameter refuse it.
    if (! wantsFocus)
        button.setWantsKeyboardFocus (false);
    button.setToggleState (initialToggle, juce::dontSendNotification);
    button.addListener (this);
    button.setComponentID (id);
    addAndMakeVisible (button);
}

void SpooletAudioProcessorEditor::addOther (juce::Component& child, const char* id, bool visible, bool takesClicks)
{
    child.setComponentID (id);
    if (! takesClicks)
        child.setInterceptsMouseClicks (false, false);
    if (visible)
        addAndMakeVisible (child);
    else
        addChildComponent (child);
}

void SpooletAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto background = juce::ResizableWindow::backgroundColourId;
    auto& lf = getLookAndFeel();
    g.fillAll (lf.isColourSpecified (background) ? lf.findColour (background) : juce::Colours::black);

    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);
}

void SpooletAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (layout.layoutErrorText.empty())
        return;

    g.setColour (juce::Colour (0xffff0000));
    g.drawText (juce::String (layout.layoutErrorText), juce::Rectangle<int> (0, 0, 300, 50),
                juce::Justification::verticallyCentred, true);
}

void SpooletAudioProcessorEditor::resized()
{
    for (auto* child : getChildren())
    {
        const auto placement = layout.place (*child);

        if (auto* slider = dynamic_cast<TextureSlider*> (child))
        {
            slider->hitbox = placement.hitbox;
            slider->drawOffset = placement.drawOffset;
        }
        else if (auto* button = dynamic_cast<GrellmoorImageButton*> (child))
        {
            button->hitbox = placement.hitbox;
        }
    }
}

void SpooletAudioProcessorEditor::update_json_layout (std::string text)
{
    layout.update_json_layout (std::move (text), helpPanel->helpTexts);
}

void SpooletAudioProcessorEditor::updateGlitchVis (bool repaintEditor)
{
    const bool on = glitchMaybeButton.getToggleState();
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             glitchLengthSlider.get(), glitchCenterSlider.get(), glitchWidthSlider.get(), glitchProbSlider.get(),
             glitchLengthReadout.get(), glitchProbReadout.get(), glitchCenterReadout.get(), glitchWidthReadout.get() })
        c->setVisible (on);
    glitchDisableOverlay->setVisible (! on);

    if (repaintEditor)
        repaint();
}

void SpooletAudioProcessorEditor::timerCallback()
{
    reloadChangedLayoutFile();
    const bool glitchOn = followChoiceParameters();

    if (helpButton.getToggleState())
        HelpMode::step ({ *this, layout.layoutHoverAreas, toolTips, qualityTooltipRing, *helpPanel }, hoveredReadout,
                        getLocalPoint (nullptr, juce::Desktop::getMousePosition()),
                        juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(), glitchOn);
    else if (helpPanel->isVisible())
        helpPanel->setVisible (false); // bubbles and ring stay as they are until help mode runs again

    feedDisplays();
}

void SpooletAudioProcessorEditor::reloadChangedLayoutFile()
{
    auto* file = processorRef.layoutFile.get();
    if (file == nullptr || file->path.isEmpty())
        return;

    const auto changed = file->changedStamp();
    if (! changed.has_value())
        return;

    // Stamped before it is read: a save that lands during the read shows as a change on the
    // next tick instead of going unseen. A file that exists but cannot be read (a folder in
    // its place, no read access, a read error) reads as an empty text, which fails like a
    // broken save: the built-in layout and the error text, and no new attempt until it changes.
    file->setStamp (changed);
    update_json_layout (juce::File (file->path).loadFileAsString().toStdString());
    resized();
    repaint();
}

bool SpooletAudioProcessorEditor::followChoiceParameters()
{
    for (const auto& toggle : CHOICE_TOGGLES)
        (this->*toggle.button).setToggleState (toggle.isOnFor ((processorRef.*toggle.parameter)->getIndex()),
                                               juce::dontSendNotification);

    // The group switches, and the window repaints, only on the first tick after a change.
    const bool glitchOn = glitchMaybeButton.getToggleState();
    if (glitchOn)
    {
        glitchLengthReadout->SetValue ((float) glitchLengthSlider->getValue());
        glitchProbReadout->SetValue ((float) glitchProbSlider->getValue());
        glitchCenterReadout->SetValue ((float) glitchCenterSlider->getValue());
        glitchWidthReadout->SetValue ((float) glitchWidthSlider->getValue());
    }
    if (glitchLengthSlider->isVisible() != glitchOn)
        updateGlitchVis (true);

    const bool qualityOff = qualtyEnableButton.getToggleState();
    if (qualtyOffOverlay.isVisible() != qualityOff)
        qualtyOffOverlay.setVisible (qualityOff);

    return glitchOn;
}

void SpooletAudioProcessorEditor::feedDisplays()
{
    // The screen repaints on its own timer; the meter and the tank only when their input moved.
    sanityDisplay->level = normalisedValue (*selfCareSlider);
    qualtyReadout->feed (normalisedValue (*qualtyKnob));
    tank->feed ({ normalisedValue (*desyncMidSlider), normalisedValue (*dltaKnob), normalisedValue (*desyncHighSlider),
                  normalisedValue (*rateKnob), normalisedValue (*desyncLowSlider) });
}

void SpooletAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    // Plug-ins are built without modal loops, so the menu cannot block here as a modal show
    // would: its result is served when it closes, as a modal show would have returned it.
    // The menu closes with the editor, and a result arriving after that is dropped.
    EditorMenu::build (processorRef.helpVisible, lookAndFeel)
        .showMenuAsync (juce::PopupMenu::Options().withDeletionCheck (*this).withMousePosition(),
                        [editor = juce::Component::SafePointer<SpooletAudioProcessorEditor> (this)] (int id) {
                            if (editor != nullptr)
                                editor->menuItemChosen (id);
                        });
}

void SpooletAudioProcessorEditor::menuItemChosen (int id)
{
    EditorMenu::serve (id, processorRef, [this] {
        // Exactly what a click on the Help button does.
        helpButton.setToggleState (! helpButton.getToggleState(), juce::dontSendNotification);
        buttonClicked (&helpButton);
    });
}

void SpooletAudioProcessorEditor::buttonClicked (juce::Button* b)
{
    if (b == &buyButton)
    {
        WebLinks::open (MERCH_URL);
        return;
    }

    if (b == &helpButton)
    {
        processorRef.helpVisible = helpButton.getToggleState();
        helpPanel->setVisible (processorRef.helpVisible);
        repaint();
        return;
    }

    for (const auto& toggle : CHOICE_TOGGLES)
        if (b == &(this->*toggle.button))
            writeChoiceInGesture (*(processorRef.*toggle.parameter), toggle.indexFor (b->getToggleState()));
}

bool SpooletAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ! files.isEmpty();
}

void SpooletAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    LayoutDrop::take (files, processorRef.layoutFile, [this] (std::string text) {
        update_json_layout (std::move (text));
        resized();
        repaint();
    });
}

void SpooletAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int) {}

void SpooletAudioProcessorEditor::fileDragExit (const juce::StringArray&) {}
