/*
 * Checks a dropped file before it replaces the watched layout: take stamps the first file, reads
 * its text and asks isLayoutDescription, and only after that passes does it replace the record and
 * call the loader.
 */
#include "LayoutDrop.h"

#include <nlohmann/json.hpp>

bool LayoutDrop::isLayoutDescription (const std::string& text)
{
    // A cheap test before parsing; text with leading whitespace is rejected here.
    if (text.empty() || text.front() != '{')
        return false;

    // With false as the third argument, invalid JSON gives a discarded value instead of an
    // exception.
    const auto document = nlohmann::json::parse (text, nullptr, false);
    if (document.is_discarded() || ! document.is_object())
        return false;

    const auto fileType = document.find ("FileType");
    // A missing, non-string or different FileType rejects the text.
    return fileType != document.end() && fileType->is_string() && fileType->get_ref<const std::string&>() == "LAYOUT";
}

bool LayoutDrop::take (const juce::StringArray& files, std::unique_ptr<LayoutFileRecord>& record, const Loader& load)
{
    if (files.isEmpty() || ! juce::File::isAbsolutePath (files[0]))
        return false;

    // Stamped before it is read: a save landing in between then shows as a change next tick.
    const juce::File file (files[0]);
    const auto stamp = LayoutFileRecord::examine (file.getFullPathName());
    auto text = file.loadFileAsString().toStdString();
    if (! isLayoutDescription (text))
        return false;

    record = std::make_unique<LayoutFileRecord> (LayoutFileRecord::of (file.getFullPathName(), stamp));
    // The text is moved into the loader, so it is not used again after this call.
    load (std::move (text));
    return true;
}
