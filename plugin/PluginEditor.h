#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EditorTables.h"
#include "editor/EditorLayout.h"
#include "editor/GlitchNumber.h"
#include "editor/GrellmoorImageButton.h"
#include "editor/HelpPanel.h"
#include "editor/LookAndFeel_Grellmoor.h"
#include "editor/QualtyReadout.h"
#include "editor/SanityDisplay.h"
#include "editor/SanityText.h"
#include "editor/SliderShadow.h"
#include "editor/Tank.h"
#include "editor/TextureSlider.h"
#include "editor/ToolTip.h"

class SpooletAudioProcessor;

/** TORVEK's window: 55 sprite-drawn children placed by component ID from a layout
    description, every control bound to its parameter.

    Nothing is pushed to it: the sliders poll their own parameters and the 16 ms tick pulls
    the rest. Members are declared so that their reverse destruction order is safe with an
    empty destructor: the look-and-feel outlives every slider, each child leaves the window
    while the window still exists, and the buttons go before the editor stops listening.
*/
class SpooletAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer,
                                    public juce::Button::Listener,
                                    public juce::FileDragAndDropTarget
{
public:
    explicit SpooletAudioProcessorEditor (SpooletAudioProcessor& p);
    ~SpooletAudioProcessorEditor() override;

    /** The background artwork behind the children. */
    void paint (juce::Graphics& g) override;
    /** The layout error text, in red at the top left, over the children. */
    void paintOverChildren (juce::Graphics& g) override;
    /** Places every direct child by its component ID from the layout maps. */
    void resized() override;
    /** A right press on the window itself opens the context menu. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** The 16 ms tick: reloads a changed layout file, pulls the choice parameters into their
        toggles, runs help mode and feeds the displays from their sliders. */
    void timerCallback() override;
    /** Help switches help mode, Buy opens the shop, a toggle writes its choice parameter. */
    void buttonClicked (juce::Button* button) override;
    /** Any non-empty list: what the files hold is only known once they are dropped. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    /** Takes the first file when it is a layout description, and watches it from then on. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

    /** Serves the item the context menu returned (0 when it was dismissed). */
    void menuItemChosen (int id);

    /** Loads a layout description (the built-in one when text fails) into the maps and the
        help panel's texts; places nothing, so callers call resized() afterwards. */
    void update_json_layout (std::string text);
    /** Shows the glitch sliders and readouts and hides the disable overlay exactly when the
        "Glitch Maybe" toggle is on; optionally repaints the whole editor. */
    void updateGlitchVis (bool repaintEditor);

    SpooletAudioProcessor& processorRef;
    /** Look-and-feel of the sliders only; the editor and its other children keep the default. */
    LookAndFeel_Grellmoor lookAndFeel;
    /** The maps, window constants and error text of the last layout load. */
    EditorLayout layout;
    juce::Image backgroundImage;

    std::unique_ptr<QualtyReadout> qualtyReadout;
    std::unique_ptr<Tank> tank;
    std::unique_ptr<TextureSlider> selfCareSlider;
    GrellmoorImageButton selfCareStyleButton;
    GrellmoorImageButton qualtyEnableButton;
    std::unique_ptr<TextureSlider> desyncLowSlider, desyncMidSlider, desyncHighSlider, dltaKnob, shortKnob,
                                   qualtyKnob, distortionKnob, rateKnob, noiseKnob, decodeKnob;
    GrellmoorImageButton glitchMaybeButton;
    std::unique_ptr<TextureSlider> glitchLengthSlider, glitchCenterSlider, glitchWidthSlider, glitchProbSlider;
    std::unique_ptr<juce::ImageComponent> glitchDisableOverlay;
    std::unique_ptr<GlitchNumber> glitchLengthReadout, glitchProbReadout, glitchCenterReadout, glitchWidthReadout;
    std::unique_ptr<SliderShadow> desyncLowShadow, desyncMidShadow, desyncHighShadow, selfCareShadow;
    /** The embedded display typeface at height 10, for the sanity text and the bubbles. */
    juce::Font displayFont;
    /** The version label's font. */
    juce::Font labelFont;
    GrellmoorImageButton helpButton;
    GrellmoorImageButton buyButton;
    std::unique_ptr<SanityDisplay> sanityDisplay;
    std::unique_ptr<SanityText> sanityText;
    std::unique_ptr<juce::Label> buildString;
    /** Value bubbles of help mode, element i for help readout i. */
    std::vector<std::unique_ptr<ToolTip>> toolTips;
    std::unique_ptr<HelpPanel> helpPanel;
    juce::ImageComponent qualityTooltipRing;
    /** Help readout under the mouse in help mode, -1 for none. */
    std::int32_t hoveredReadout = -1;
    juce::ImageComponent qualtyOffOverlay;

private:
    /** Loads the dropped layout file again when it changed on disk since it was last read; a
        file that exists but cannot be read fails to load like a broken description. */
    void reloadChangedLayoutFile();
    /** Sets the toggles from their parameters, switches the glitch group and the quality
        overlay with them, and feeds the glitch readouts; returns whether glitch is on. */
    bool followChoiceParameters();
    /** Feeds the self-care screen, the quality meter and the tank from their sliders. */
    void feedDisplays();

    /** Makes a slider by its recipe, binds it and adds it on top; a shadow follows its value. */
    std::unique_ptr<TextureSlider> makeSlider (juce::AudioParameterFloat* parameter, float doubleClickDefault,
                                               float interval, juce::Slider::SliderStyle style,
                                               ResourceRef texture, int frames, const char* id,
                                               SliderShadow* shadow = nullptr, double skewMidPoint = 0.0,
                                               int thumbWidth = 0);
    /** Sets up a button by its recipe, without notifying anyone of its first state, and adds it on top. */
    void addButton (GrellmoorImageButton& button, ResourceRef upImage, ResourceRef downImage, bool toggles,
                    bool wantsFocus, bool initialToggle, const char* id);
    /** Gives a non-control child its ID, lets clicks through it where it takes none, and adds it. */
    void addOther (juce::Component& child, const char* id, bool visible, bool takesClicks);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpooletAudioProcessorEditor)
};
