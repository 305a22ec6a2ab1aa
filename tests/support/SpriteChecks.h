// Pixel and repaint probes for the editor's sprite widgets.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace spritecheck
{
/** The component painted into a fresh transparent image of its own size. */
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds());
}

/** Frame k of a vertical strip of `frames` equal frames. */
inline juce::Image frameOf (const juce::Image& strip, int frames, int k)
{
    const int h = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, k * h, strip.getWidth(), h });
}

/** Whether `part` appears pixel for pixel in `whole` with its top-left corner at (x, y). */
inline bool showsAt (const juce::Image& whole, const juce::Image& part, int x, int y)
{
    if (! whole.getBounds().contains (part.getBounds() + juce::Point<int> (x, y)))
        return false;

    const juce::Image::BitmapData w (whole, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData p (part, juce::Image::BitmapData::readOnly);
    for (int py = 0; py < part.getHeight(); ++py)
        for (int px = 0; px < part.getWidth(); ++px)
            if (w.getPixelColour (x + px, y + py).getARGB() != p.getPixelColour (px, py).getARGB())
                return false;
    return true;
}

/** Whether two images of one size are equal pixel for pixel. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return a.getBounds() == b.getBounds() && showsAt (a, b, 0, 0);
}

/** The smallest rectangle holding every pixel that differs between two images of one size. */
inline juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> area;
    bool any = false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y).getARGB() != db.getPixelColour (x, y).getARGB())
            {
                const juce::Rectangle<int> p (x, y, 1, 1);
                area = any ? area.getUnion (p) : p;
                any = true;
            }
    return area;
}

/** Counts the repaints a component asks for: installed as its cached image, which JUCE tells
    of every repaint of a visible component. Remove it before taking a snapshot. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    /** Installs a counter on `c` (made visible, since hidden components never repaint). */
    static RepaintCounter& attachTo (juce::Component& c)
    {
        c.setVisible (true);
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);
        counter->count = 0;   // installing it repaints once
        return *counter;
    }

    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}
};
} // namespace spritecheck
