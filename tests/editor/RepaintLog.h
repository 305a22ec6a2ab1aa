#pragma once

// Sees every repaint a window asks of its native window, without any windowing system: the
// window is put on the desktop through a stand-in peer that writes the areas down.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A native window that paints nothing and keeps every area it was asked to repaint. */
class RepaintLog : public juce::ComponentPeer
{
public:
    RepaintLog (juce::Component& c, int flags) : juce::ComponentPeer (c, flags) {}

    /** Areas asked for since the last clear, in the window's coordinates. */
    std::vector<juce::Rectangle<int>> areas;

    /** Repaints that covered the whole window. */
    int wholeWindow() const
    {
        int n = 0;
        for (const auto& a : areas)
            n += a.contains (component.getLocalBounds()) ? 1 : 0;
        return n;
    }

    /** Repaints that touched r. */
    int touching (juce::Rectangle<int> r) const
    {
        int n = 0;
        for (const auto& a : areas)
            n += a.intersects (r) ? 1 : 0;
        return n;
    }

    void repaint (const juce::Rectangle<int>& area) override { areas.push_back (area); }
    void performAnyPendingRepaintsNow() override {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "none" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

/** Puts component C on the desktop through a RepaintLog instead of a native window. */
template <typename C>
struct WithRepaintLog : C
{
    using C::C;

    juce::ComponentPeer* createNewPeer (int peerStyle, void*) override
    {
        log = new RepaintLog (*this, peerStyle);
        return log;
    }

    /** Shows the component on the desktop; every later repaint reaches `log`. */
    RepaintLog& show()
    {
        this->addToDesktop (0);
        this->setVisible (true);
        log->areas.clear();
        return *log;
    }

    RepaintLog* log = nullptr;
};
