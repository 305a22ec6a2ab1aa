#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

#include "LayoutFileRecord.h"

/** Takes files dropped on the editor: the first one, when it is a layout description, is
    recorded for hot reload and handed to the layout loader.

    Anything else (no file, a relative path, an empty or unreadable file, a text that does not
    start with "{", invalid JSON, a "FileType" other than "LAYOUT") is ignored: the record and
    the layout on show stay as they are. The check parses the text once more than the loader
    does, which costs nothing next to a drop and keeps a file that is not meant as a layout
    from ever replacing the watched one.
*/
namespace LayoutDrop
{
    /** Loads a layout description's text into the editor. */
    using Loader = std::function<void (std::string text)>;

    /** Records and loads the first of files when it is a layout description, replacing
        record before the load (so a description that then fails to load is still watched).
        Returns whether it did. */
    bool take (const juce::StringArray& files, std::unique_ptr<LayoutFileRecord>& record, const Loader& load);

    /** Whether text is a layout description: one JSON object whose "FileType" is "LAYOUT". */
    bool isLayoutDescription (const std::string& text);
} // namespace LayoutDrop
