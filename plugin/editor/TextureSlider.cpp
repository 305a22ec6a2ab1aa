#include "TextureSlider.h"

namespace
{
    constexpr int pollIntervalMs = 62;
}

TextureSlider::TextureSlider (juce::AudioParameterFloat* parameterToControl, float doubleClickDefault, float interval, SliderStyle style)
    : juce::Slider (parameterToControl->getName (1024)),
      parameter (parameterToControl),
      onValueChange ([] {})
{
    const auto& range = parameter->getNormalisableRange();
    setRange (range.start, range.end, interval);
    setDoubleClickReturnValue (true, doubleClickDefault, juce::ModifierKeys::altModifier);
    setTextBoxStyle (NoTextBox, false, 90, 0);
    setSliderStyle (style);
    setSliderSnapsToMousePosition (false);
    startTimer (pollIntervalMs);
}

TextureSlider::~TextureSlider()
{
    // A slider destroyed mid-drag (the host closing the window under the mouse) would leave
    // the host's gesture open, and with it the parameter in touch mode; the framework ends
    // the drag only after this part of the object is gone.
    if (dragOpen)
        parameter->endChangeGesture();
}

void TextureSlider::setTexture (juce::Image image, int frames)
{
    strip = std::move (image);
    numFrames = frames;
    frameWidth = strip.getWidth();
    frameHeight = frames > 0 ? strip.getHeight() / frames : 0;
    thumbWidth = frameWidth;
    thumbHeight = frameHeight;
}

juce::Rectangle<int> TextureSlider::getThumbBounds()
{
    const auto p = (float) valueToProportionOfLength (getValue());
    if (getSliderStyle() == LinearHorizontal)
        return { (int) (p * (float) (getWidth() - thumbWidth)), 0, thumbWidth, thumbHeight };
    return { 0, (int) ((1.0f - p) * (float) (getHeight() - thumbHeight)), thumbWidth, thumbHeight };
}

int TextureSlider::getFrameIndex()
{
    return (int) ((double) (numFrames - 1) * valueToProportionOfLength (getValue()));
}

juce::Rectangle<int> TextureSlider::getFrameArea (int k) const noexcept
{
    return { 0, k * frameHeight, frameWidth, frameHeight };
}

void TextureSlider::mouseDown (const juce::MouseEvent& e)
{
    if (isLinear())
    {
        const auto thumb = getThumbBounds();
        grabOffset = getSliderStyle() == LinearHorizontal ? (int) (e.position.x - (float) thumb.getX())
                                                          : (int) (e.position.y - (float) thumb.getY());
    }
    juce::Slider::mouseDown (e);
}

void TextureSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isLinear())
    {
        juce::Slider::mouseDrag (e);
        return;
    }

    // Only inside the framework's drag: after an Alt-click reset or on a disabled slider the
    // framework opens none, and a move then must neither change the value nor write the
    // parameter outside a gesture (the rotary styles behave so through the framework).
    if (! dragOpen)
        return;

    const bool horizontal = getSliderStyle() == LinearHorizontal;
    const int travel = trackLength - (horizontal ? thumbWidth : thumbHeight);
    // A thumb as long as its track has nowhere to go; dividing by its travel would give NaN.
    if (travel <= 0)
        return;

    const float t = (horizontal ? e.position.x : e.position.y) - (float) grabOffset - (float) trackStart;
    auto q = (double) t / (double) travel;
    if (! horizontal)
        q = 1.0 - q; // the top of a vertical track is the maximum
    q = juce::jlimit (0.0, 1.0, q);

    const auto v = juce::jlimit (getMinimum(), getMaximum(), proportionOfLengthToValue (q));
    setValue (snapValue (v, absoluteDrag), juce::sendNotificationSync);
}

void TextureSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Straight into the parameter; the slider itself catches up at its next poll.
    writeParameter ((float) getDoubleClickReturnValue());
}

void TextureSlider::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    // The wheel neither turns the control nor scrolls whatever lies behind it.
}

bool TextureSlider::hitTest (int x, int y)
{
    if (isLinear())
        return getThumbBounds().contains (x, y);
    return juce::Component::hitTest (x, y);
}

void TextureSlider::resized()
{
    juce::Slider::resized();
    const auto track = getLookAndFeel().getSliderLayout (*this).sliderBounds;
    if (isHorizontal())
    {
        trackStart = track.getX();
        trackLength = track.getWidth();
    }
    else if (isVertical())
    {
        trackStart = track.getY();
        trackLength = track.getHeight();
    }
}

void TextureSlider::startedDragging()
{
    dragOpen = true;
    parameter->beginChangeGesture();
}

void TextureSlider::stoppedDragging()
{
    dragOpen = false;
    parameter->endChangeGesture();
}

void TextureSlider::valueChanged()
{
    if (isHeldByMouse())
        writeParameter ((float) getValue());
    onValueChange();
}

void TextureSlider::timerCallback()
{
    const float target = parameter->get();
    if (target == (float) getValue())
        return;
    // A slider in the user's hand is never overridden; the difference settles after release.
    if (isHeldByMouse())
        return;
    setValue ((double) target, juce::sendNotificationAsync);
}

bool TextureSlider::isLinear() const noexcept
{
    const auto style = getSliderStyle();
    return style == LinearHorizontal || style == LinearVertical;
}

bool TextureSlider::isHeldByMouse() const
{
    return isMouseButtonDown (false);
}

void TextureSlider::writeParameter (float value)
{
    // Through the base class: the float parameter hides its setter.
    juce::AudioProcessorParameter& p = *parameter;
    const float normalised = parameter->convertTo0to1 (value);
    p.setValue (normalised);
    p.sendValueChangedMessageToListeners (normalised);
}
