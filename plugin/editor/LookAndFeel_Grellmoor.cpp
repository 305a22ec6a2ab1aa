/*
 * Draws TextureSlider sprite frames in place of the framework's slider graphics and supplies the
 * embedded typeface for every font. Both slider draw methods cast to TextureSlider and return
 * without drawing for any other slider. drawFrame copies the rectangle of the slider's current
 * frame index from its strip into a destination, so the frame shown comes from the slider itself,
 * not from the position or angle arguments.
 */
#include "LookAndFeel_Grellmoor.h"

#include "BinaryData.h"
#include "TextureSlider.h"

namespace
{
    void drawFrame (juce::Graphics& g, TextureSlider& s, juce::Rectangle<int> destination)
    {
        // The source frame is stretched when the destination's size differs from it.
        const auto source = s.getFrameArea (s.getFrameIndex());
        g.drawImage (s.strip, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
    }
}

LookAndFeel_Grellmoor::~LookAndFeel_Grellmoor() = default;

juce::Typeface::Ptr LookAndFeel_Grellmoor::getTypefaceForFont (const juce::Font&)
{
    // The requested font is ignored; every font maps to the same embedded data.
    return juce::Typeface::createSystemTypefaceFor (BinaryData::temp_binary_data_71,
                                                    (size_t) BinaryData::temp_binary_data_71Size);
}

void LookAndFeel_Grellmoor::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto* s = dynamic_cast<TextureSlider*> (&slider);
    if (s == nullptr)
        return;

    // The slider's own style decides, as its hit test and drag do.
    const auto style = s->getSliderStyle();
    // Other linear styles draw nothing. A vertical slider draws its whole strip unscaled, moved
    // down by the top edge of getThumbBounds.
    if (style == juce::Slider::LinearHorizontal)
        drawFrame (g, *s, { x, y, width, height });
    else if (style == juce::Slider::LinearVertical)
        g.drawImageAt (s->strip, x, y + s->getThumbBounds().getY());
}

void LookAndFeel_Grellmoor::drawRotarySlider (juce::Graphics& g, int x, int y, int, int,
                                              float, float, float, juce::Slider& slider)
{
    // The framework's width and height are ignored: the size and offset come from the slider's
    // frame fields.
    if (auto* s = dynamic_cast<TextureSlider*> (&slider))
        drawFrame (g, *s, { x + s->drawOffset.x, y + s->drawOffset.y, s->frameWidth, s->frameHeight });
}

int LookAndFeel_Grellmoor::getSliderThumbRadius (juce::Slider&)
{
    // With a radius of 0, the framework's slider position spans the full length with no end
    // margin.
    return 0;
}
