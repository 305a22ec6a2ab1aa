#include "HelpMode.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "EditorTables.h"
#include "HelpPanel.h"
#include "ToolTip.h"

namespace
{
constexpr int qualityReadout = 0;

/** The glitch controls' readouts, which show nothing while glitch is off. */
bool isGlitchReadout (int h) noexcept
{
    return h >= 11 && h <= 14;
}
} // namespace

const std::unordered_map<std::string, HelpMode::btwords>& HelpMode::button_words()
{
    // The words name the parameter's state: "Qualty Enable" is on while quality is off.
    static const std::unordered_map<std::string, btwords> words {
        { "Qualty Enable", { "ENABLED", "DISABLED" } },
        { "Glitch Maybe Button", { "NICE", "NICE" } },
        { "Self Care Style", { "DIE", "NAP" } },
    };
    return words;
}

int HelpMode::findHovered (const std::unordered_map<std::string, juce::Rectangle<int>>& hoverAreas, juce::Point<int> point)
{
    for (int i = 0; i < NUM_HELP_READOUTS; ++i)
    {
        const auto area = hoverAreas.find (HELP_READOUTS[i].componentId);
        if (area != hoverAreas.end() && area->second.contains (point))
            return i;
    }
    return -1;
}

juce::String HelpMode::bubbleText (int h, const juce::Component* control)
{
    if (auto* slider = dynamic_cast<const juce::Slider*> (control))
    {
        // Wide all the way, so the units' degree, delta and other signs arrive unchanged;
        // the classic locale keeps the point and leaves digits ungrouped.
        std::wostringstream text;
        text.imbue (std::locale::classic());
        text << std::fixed << std::setprecision (HELP_READOUTS[h].decimals) << slider->getValue()
             << HELP_READOUTS[h].unitSuffix;
        return juce::String (text.str().c_str());
    }

    if (auto* button = dynamic_cast<const juce::Button*> (control))
    {
        const auto& words = button_words();
        const auto row = words.find (button->getComponentID().toStdString());
        if (row == words.end())
            return {};
        const auto& word = button->getToggleState() ? row->second.whenOn : row->second.whenOff;
        return juce::String::fromUTF8 (word.data(), (int) word.size());
    }

    return {};
}

void HelpMode::step (const Parts& parts, int& hoveredReadout, juce::Point<int> pointer, bool buttonDown, bool glitchEnabled)
{
    if (! buttonDown)
        hoveredReadout = findHovered (parts.hoverAreas, pointer);

    const int h = hoveredReadout;
    bool showing = false;

    if (h >= 0)
    {
        auto& bubble = *parts.bubbles[(size_t) h];
        // Every step, so the bubble follows a control that is being dragged or automated.
        bubble.text = bubbleText (h, parts.editor.findChildWithID (HELP_READOUTS[h].componentId));
        bubble.repaint();

        if (glitchEnabled || ! isGlitchReadout (h))
        {
            auto& marker = h == qualityReadout ? parts.ring : static_cast<juce::Component&> (bubble);
            if (! marker.isVisible())
                marker.setVisible (true);
            parts.panel.setTopic (h);
            showing = true;
        }
    }

    for (int i = 0; i < (int) parts.bubbles.size(); ++i)
        if (i != h && parts.bubbles[(size_t) i]->isVisible())
            parts.bubbles[(size_t) i]->setVisible (false);
    if (h != qualityReadout && parts.ring.isVisible())
        parts.ring.setVisible (false);

    if (! showing)
        parts.panel.setTopic (DEFAULT_HELP_PAGE);
    if (! parts.panel.isVisible())
        parts.panel.setVisible (true);
}
