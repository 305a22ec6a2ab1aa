#pragma once

// What the editor's tests watch from the outside: the pages it would open and what the host
// hears from the processor.
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

#include "editor/WebLinks.h"

/** Replaces the browser for its lifetime and keeps every page that would have opened. */
struct LinkLog
{
    LinkLog() : previous (WebLinks::opener())
    {
        WebLinks::opener() = [this] (const juce::URL& url) { opened.push_back (url.toString (true).toStdString()); };
    }
    ~LinkLog() { WebLinks::opener() = previous; }

    WebLinks::Opener previous;
    std::vector<std::string> opened;
};

/** Listens to a processor as the host does and writes down gestures and values, in order:
    "begin 13", "13=1", "end 13" (parameter index, normalised value). */
struct HostLog : juce::AudioProcessorListener
{
    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back (std::to_string (index) + "=" + juce::String (value).toStdString());
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::vector<std::string> events;
};
