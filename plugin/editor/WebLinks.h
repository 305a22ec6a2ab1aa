#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The editor's one way out to a web browser: the context menu's credits and the Buy button.

    Every link goes through a replaceable opener, so tests see which page would open without
    launching anything. The opener is shared by every editor of the process and is only used
    on the message thread.
*/
namespace WebLinks
{
    /** Shows a page; whether that worked is of no interest to the editor. */
    using Opener = std::function<void (const juce::URL&)>;

    /** The opener in use; by default the system's browser. */
    Opener& opener();

    /** Opens url through the opener in use. */
    void open (const juce::URL& url);
} // namespace WebLinks
