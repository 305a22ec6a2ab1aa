#include "WebLinks.h"

WebLinks::Opener& WebLinks::opener()
{
    // A link that cannot be opened leaves nothing to undo, so the result is dropped.
    static Opener current = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return current;
}

void WebLinks::open (const juce::URL& url)
{
    if (auto& o = opener())
        o (url);
}
