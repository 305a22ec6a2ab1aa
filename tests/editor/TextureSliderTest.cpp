// The texture slider driven through a real window by synthesised mouse input: what reaches
// its parameter, inside which gestures, and what never does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ProcessorHarness.h"
#include "SpriteStrips.h"
#include "editor/LookAndFeel_Grellmoor.h"
#include "editor/TextureSlider.h"

namespace
{
    /** Everything the host hears from one parameter: gestures and values, in order. */
    struct ParameterLog : juce::AudioProcessorParameter::Listener
    {
        explicit ParameterLog (juce::RangedAudioParameter& p) : param (p) { param.addListener (this); }
        ~ParameterLog() override { param.removeListener (this); }

        void parameterValueChanged (int, float normalised) override
        {
            char text[32];
            std::snprintf (text, sizeof (text), "%.2f", (double) param.convertFrom0to1 (normalised));
            events.push_back (text);
        }

        void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

        juce::RangedAudioParameter& param;
        std::vector<std::string> events;
    };

    /** Stands in for the editor window: records what falls through the sliders to it. */
    struct Backdrop : juce::Component
    {
        void mouseDown (const juce::MouseEvent& e) override
        {
            ++presses;
            popupPresses += e.mods.isPopupMenu() ? 1 : 0;
        }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }

        int presses = 0;
        int popupPresses = 0;
        int wheels = 0;
    };

    constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    constexpr auto right = juce::ModifierKeys::rightButtonModifier;

    /** The editor's sliders in miniature, on a window on the desktop, fed mouse input through
        the window's peer as the windowing system would, so that the framework's own mouse
        sources (which the slider asks whether a button is down) see every press. */
    struct SliderWindow : testing::Test
    {
        SliderWindow()
        {
            // Far from the last test's clicks, so no press pairs up with them into a double-click.
            now += 10'000;

            glitchLength = make (p.glitchLengthParam, 185.0f, juce::Slider::LinearHorizontal, makeStrip (97, 122, 16), 97, { 20, 30, 122, 16 });
            glitchLength->thumbWidth = 25;
            desyncLow = make (p.desyncPhaseLowParam, 0.0f, juce::Slider::LinearVertical, makeStrip (1, 23, 40), 1, { 200, 20, 23, 140 });
            quality = make (p.tapeQualityParam, 75.0f, juce::Slider::RotaryVerticalDrag, makeStrip (91, 40, 40), 91, { 20, 80, 40, 40 });

            backdrop.setSize (300, 200);
            backdrop.addToDesktop (0);
            backdrop.setVisible (true);
        }

        ~SliderWindow() override
        {
            // The framework's mouse source outlives the window: no button may stay down in it.
            juce::ModifierKeys::currentModifiers = {};
            backdrop.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, {}, {},
                                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now += 20);
            for (auto* s : { glitchLength.get(), desyncLow.get(), quality.get() })
                if (s != nullptr)
                    s->setLookAndFeel (nullptr);
        }

        std::unique_ptr<TextureSlider> make (juce::AudioParameterFloat* param, float doubleClickDefault, juce::Slider::SliderStyle style,
                                             juce::Image strip, int frames, juce::Rectangle<int> bounds)
        {
            auto s = std::make_unique<TextureSlider> (param, doubleClickDefault, 0.1f, style);
            s->setTexture (std::move (strip), frames);
            s->setLookAndFeel (&lookAndFeel);
            backdrop.addAndMakeVisible (*s);
            s->setBounds (bounds);
            return s;
        }

        /** A host write, then the slider's next poll; the log starts after both. */
        void hostSets (TextureSlider& s, float value, ParameterLog& log)
        {
            setParameter (s.parameter, value);
            s.timerCallback();
            ASSERT_EQ ((float) s.getValue(), value);
            log.events.clear();
        }

        void send (TextureSlider& s, juce::Point<float> local, int buttons)
        {
            now += 20;
            const auto mods = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons);
            backdrop.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, s.getPosition().toFloat() + local, mods,
                                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        }
        void press (TextureSlider& s, juce::Point<float> local, int button = left) { send (s, local, button); }
        void drag (TextureSlider& s, juce::Point<float> local) { send (s, local, left); }
        void release (TextureSlider& s, juce::Point<float> local) { send (s, local, 0); }
        void click (TextureSlider& s, juce::Point<float> local)
        {
            press (s, local);
            release (s, local);
        }

        static inline juce::int64 now = 1'000'000;

        SpooletAudioProcessor p;
        LookAndFeel_Grellmoor lookAndFeel;
        Backdrop backdrop;
        std::unique_ptr<TextureSlider> glitchLength, desyncLow, quality;
    };

    using Events = std::vector<std::string>;
}

TEST_F (SliderWindow, HorizontalThumbFollowsTheMouseFromWhereItWasGrabbed)
{
    ParameterLog log (*p.glitchLengthParam);
    hostSets (*glitchLength, 10.0f, log);
    // At the minimum the 25-pixel thumb spans x 0 to 24; the track leaves it 97 pixels of travel.
    auto& s = *glitchLength;
    press (s, { 20.0f, 8.0f });   // grabbed 20 pixels into the thumb: nothing moves
    drag (s, { 21.0f, 8.0f });    // one pixel of travel: 290 / 97 = 2.99
    drag (s, { 68.5f, 8.0f });    // half the travel
    drag (s, { 400.0f, 8.0f });   // past the end holds the maximum
    drag (s, { 500.0f, 8.0f });   // and stays there without another write
    drag (s, { -300.0f, 8.0f });  // past the start holds the minimum
    release (s, { -300.0f, 8.0f });

    EXPECT_EQ (log.events, (Events { "begin", "13.00", "155.00", "300.00", "10.00", "end" }));
    EXPECT_FLOAT_EQ ((float) s.getValue(), 10.0f);
}

TEST_F (SliderWindow, VerticalThumbPutsTheMaximumAtTheTop)
{
    ParameterLog log (*p.desyncPhaseLowParam);
    hostSets (*desyncLow, 90.0f, log);
    // The 40-pixel thumb in 140 pixels travels 100; at 90 of 180 its top is at y 50.
    auto& s = *desyncLow;
    press (s, { 10.0f, 80.0f });   // 30 pixels below the thumb's top edge
    release (s, { 10.0f, 80.0f });
    EXPECT_EQ (log.events, (Events { "begin", "end" })) << "a press without a move leaves the value";
    EXPECT_FLOAT_EQ ((float) s.getValue(), 90.0f);

    log.events.clear();
    press (s, { 10.0f, 80.0f });
    drag (s, { 10.0f, 105.0f });   // thumb top at 75: a quarter up from the bottom
    drag (s, { 10.0f, 30.0f });    // thumb top at 0
    drag (s, { 10.0f, -50.0f });   // above the track: still the maximum, no write
    drag (s, { 10.0f, 500.0f });   // below the track: the minimum
    release (s, { 10.0f, 500.0f });
    EXPECT_EQ (log.events, (Events { "begin", "45.00", "180.00", "0.00", "end" }));
}

TEST_F (SliderWindow, AThumbAsLongAsItsTrackStaysPut)
{
    ParameterLog log (*p.glitchLengthParam);
    hostSets (*glitchLength, 155.0f, log);
    glitchLength->setSize (25, 16); // no travel left for the 25-pixel thumb

    press (*glitchLength, { 10.0f, 8.0f });
    drag (*glitchLength, { 40.0f, 8.0f });
    drag (*glitchLength, { -40.0f, 8.0f });
    release (*glitchLength, { -40.0f, 8.0f });

    EXPECT_EQ (log.events, (Events { "begin", "end" }));
    EXPECT_FLOAT_EQ (p.glitchLengthParam->get(), 155.0f);
}

TEST_F (SliderWindow, ClicksBesideALinearThumbFallThroughToTheWindow)
{
    ParameterLog log (*p.glitchLengthParam);
    hostSets (*glitchLength, 10.0f, log);

    click (*glitchLength, { 60.0f, 8.0f });
    press (*glitchLength, { 100.0f, 8.0f }, right);
    release (*glitchLength, { 100.0f, 8.0f });

    EXPECT_EQ (backdrop.presses, 2);
    EXPECT_EQ (backdrop.popupPresses, 1) << "a right-click beside the thumb reaches the window's menu";
    EXPECT_TRUE (log.events.empty());
    EXPECT_FLOAT_EQ ((float) glitchLength->getValue(), 10.0f);

    click (*glitchLength, { 24.0f, 15.0f }); // the thumb's last pixel still takes it
    EXPECT_EQ (backdrop.presses, 2);
    EXPECT_EQ (log.events, (Events { "begin", "end" }));
}

TEST_F (SliderWindow, KnobDragsThroughTheFrameworkInsideOneGesture)
{
    ParameterLog log (*p.tapeQualityParam);
    hostSets (*quality, 50.0f, log);

    press (*quality, { 20.0f, 20.0f });
    drag (*quality, { 20.0f, 15.0f });
    drag (*quality, { 20.0f, -5.0f }); // 25 pixels up of the 250 that span the range, beyond the knob
    release (*quality, { 20.0f, -5.0f });

    EXPECT_EQ (log.events, (Events { "begin", "52.00", "60.00", "end" }));
    EXPECT_EQ (backdrop.presses, 0);
}

TEST_F (SliderWindow, DoubleClickWritesTheDefaultWithoutAGestureAndTheSliderCatchesUpAtItsPoll)
{
    ParameterLog log (*p.glitchLengthParam);
    hostSets (*glitchLength, 100.0f, log);
    int hooks = 0;
    glitchLength->onValueChange = [&] { ++hooks; };

    // At 100 the thumb spans x 30 to 54.
    click (*glitchLength, { 40.0f, 8.0f });
    click (*glitchLength, { 40.0f, 8.0f });

    EXPECT_EQ (log.events, (Events { "begin", "end", "begin", "end", "185.00" }));
    EXPECT_EQ (p.glitchLengthParam->get(), 185.0f);
    EXPECT_FLOAT_EQ ((float) glitchLength->getValue(), 100.0f);
    EXPECT_EQ (hooks, 0);

    glitchLength->timerCallback();
    EXPECT_FLOAT_EQ ((float) glitchLength->getValue(), 185.0f);
    EXPECT_EQ (hooks, 1);
    EXPECT_EQ (log.events.size(), 5u) << "the poll never writes back";
}

TEST_F (SliderWindow, AltClickResetsThroughTheFrameworkInsideAGesture)
{
    ParameterLog log (*p.desyncPhaseLowParam);
    hostSets (*desyncLow, 90.0f, log);

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    press (*desyncLow, { 10.0f, 60.0f });
    EXPECT_EQ (log.events, (Events { "begin", "0.00", "end" }));
    EXPECT_FLOAT_EQ ((float) desyncLow->getValue(), 0.0f);

    // The reset opened no drag, so moving on with the button held changes nothing more.
    drag (*desyncLow, { 10.0f, 20.0f });
    release (*desyncLow, { 10.0f, 20.0f });
    EXPECT_EQ (log.events, (Events { "begin", "0.00", "end" }));
    EXPECT_FLOAT_EQ ((float) desyncLow->getValue(), 0.0f);
}

TEST_F (SliderWindow, HostAutomationMovesTheSliderButIsNeverEchoed)
{
    ParameterLog log (*p.glitchLengthParam);
    int hooks = 0;
    glitchLength->onValueChange = [&] { ++hooks; };

    setParameter (p.glitchLengthParam, 250.0f);
    glitchLength->timerCallback();
    glitchLength->timerCallback();
    EXPECT_FLOAT_EQ ((float) glitchLength->getValue(), 250.0f);
    EXPECT_EQ (hooks, 1);
    EXPECT_EQ (log.events, (Events { "250.00" })) << "only the host's own write";

    // A parameter step the slider's coarser interval cannot show: the poll keeps offering it,
    // but the slider's value, and so the hook, stays put.
    setParameter (p.glitchLengthParam, 12.34f);
    for (int tick = 0; tick < 3; ++tick)
        glitchLength->timerCallback();
    EXPECT_FLOAT_EQ ((float) glitchLength->getValue(), 12.3f);
    EXPECT_EQ (hooks, 2);
    EXPECT_EQ (log.events, (Events { "250.00", "12.34" }));
}

TEST_F (SliderWindow, AHeldSliderIgnoresAutomationUntilReleased)
{
    ParameterLog log (*p.glitchLengthParam);
    hostSets (*glitchLength, 300.0f, log);

    // At the maximum the thumb spans x 97 to 121.
    press (*glitchLength, { 110.0f, 8.0f });
    setParameter (p.glitchLengthParam, 40.0f);
    glitchLength->timerCallback();
    EXPECT_FLOAT_EQ ((float) glitchLength->getValue(), 300.0f) << "the user's hand wins";

    release (*glitchLength, { 110.0f, 8.0f });
    glitchLength->timerCallback();
    EXPECT_FLOAT_EQ ((float) glitchLength->getValue(), 40.0f);
    EXPECT_EQ (log.events, (Events { "begin", "40.00", "end" }));
}

TEST_F (SliderWindow, WheelTurnsNothingAndStopsThere)
{
    ParameterLog log (*p.tapeQualityParam);
    hostSets (*quality, 50.0f, log);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;

    for (auto* s : { quality.get(), glitchLength.get() })
        backdrop.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                                              s->getPosition().toFloat() + juce::Point<float> (5.0f, 5.0f), now += 20, wheel);

    EXPECT_FLOAT_EQ ((float) quality->getValue(), 50.0f);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (backdrop.wheels, 0);
}

TEST_F (SliderWindow, ASliderGoneMidDragEndsItsGesture)
{
    ParameterLog log (*p.desyncPhaseLowParam);
    hostSets (*desyncLow, 0.0f, log);

    // At the minimum the thumb's top is at y 100.
    press (*desyncLow, { 10.0f, 110.0f });
    drag (*desyncLow, { 10.0f, 60.0f });
    desyncLow->setLookAndFeel (nullptr);
    desyncLow.reset();

    EXPECT_EQ (log.events, (Events { "begin", "90.00", "end" }));
}

TEST (TextureSlider, TakesItsRangeAndTextureAsTheEditorGivesThem)
{
    SpooletAudioProcessor p;
    TextureSlider s (p.glitchCenterParam, 1200.0f, 0.1f, juce::Slider::LinearHorizontal);
    EXPECT_EQ (s.getName(), "Glitch Center");
    EXPECT_EQ (s.getMinimum(), 50.0);
    EXPECT_EQ (s.getMaximum(), 10000.0);
    EXPECT_EQ (s.getInterval(), (double) 0.1f); // the editor's interval is a float
    EXPECT_EQ (s.getDoubleClickReturnValue(), 1200.0);
    EXPECT_TRUE (s.isTimerRunning());
    EXPECT_EQ (s.getTimerInterval(), 62);

    s.setTexture (makeStrip (97, 122, 16), 97);
    EXPECT_EQ (s.frameWidth, 122);
    EXPECT_EQ (s.frameHeight, 16);
    EXPECT_EQ (s.thumbWidth, 122);
    EXPECT_EQ (s.thumbHeight, 16);

    // A null image, or no frames at all, leaves a slider with nothing to draw rather than a fault.
    s.setTexture ({}, 91);
    EXPECT_EQ (s.frameWidth, 0);
    EXPECT_EQ (s.frameHeight, 0);
    s.setTexture (makeStrip (1, 4, 4), 0);
    EXPECT_EQ (s.frameHeight, 0);
}
