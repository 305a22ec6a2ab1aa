#include "PluginProcessor.h"

#include "StateNumbers.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace
{
    const char* const stateTag = "TORVEK_XML";

    // The framework's binary wrapper: magic, text length, text, terminating zero.
    constexpr juce::uint32 stateMagic = 0x21324356;
    constexpr int stateHeaderBytes = 8;

    /** One attribute of the state element: which parameter it holds and what a blob that
        lacks it sets. The fallbacks are the reader's own and not the defaults. */
    struct StateAttribute
    {
        int parameterIndex;
        float fallback;
    };

    // In write order; the attribute names come from the parameter table.
    constexpr std::array<StateAttribute, numParameters> STATE_ATTRIBUTES { {
        { 11, 100.0f },   // sanity
        { 7, 0.5f },      // desync_phase_low
        { 8, 0.5f },      // desync_phase_mid
        { 9, 0.5f },      // desync_phase_high
        { 6, 0.5f },      // desync_amount
        { 12, 0.5f },     // decode
        { 1, 0.5f },      // tape_quality
        { 2, 0.0f },      // tape_dist
        { 5, 33.0f },     // wow_speed
        { 4, -60.0f },    // noise
        { 13, 0.0f },     // glitch_enable
        { 14, 20.0f },    // glitch_length
        { 16, 10000.0f }, // glitch_center
        { 17, 20000.0f }, // glitch_width
        { 15, 10.0f },    // glitch_reset_prob
        { 3, 0.0f },      // short
        { 0, 0.0f },      // tape_filter_bypass
        { 10, 0.0f },     // self_care_direction
    } };

    /** True when the bytes are well-formed UTF-8 (no stray or missing continuation bytes,
        no overlong forms, surrogates or code points past U+10FFFF). */
    bool isUtf8 (std::string_view bytes) noexcept
    {
        struct Lead { unsigned char mask, value; size_t extra; juce::uint32 smallest; };
        constexpr Lead leads[] = { { 0xe0, 0xc0, 1, 0x80 }, { 0xf0, 0xe0, 2, 0x800 }, { 0xf8, 0xf0, 3, 0x10000 } };

        for (size_t i = 0; i < bytes.size();)
        {
            const auto first = (unsigned char) bytes[i];
            if (first < 0x80)
            {
                ++i;
                continue;
            }

            const Lead* lead = nullptr;
            for (const auto& l : leads)
                if ((first & l.mask) == l.value)
                    lead = &l;
            if (lead == nullptr || bytes.size() - i <= lead->extra)
                return false;

            auto codePoint = (juce::uint32) (first & (unsigned char) ~lead->mask);
            for (size_t k = 1; k <= lead->extra; ++k)
            {
                const auto next = (unsigned char) bytes[i + k];
                if ((next & 0xc0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < lead->smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;
            i += lead->extra + 1;
        }

        return true;
    }

    /** The text of a blob as the framework's reader takes it, or nothing for a blob that
        is not one of ours. The text ends at the stated length, the data's end or the
        first zero byte, whichever comes first. It must be UTF-8: the framework's reader
        trusts every lead byte and would step past the end of a text cut inside a
        character. */
    std::optional<juce::String> textOfBlob (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= stateHeaderBytes)
            return std::nullopt;
        if (juce::ByteOrder::littleEndianInt (data) != stateMagic)
            return std::nullopt;

        const auto statedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (statedLength <= 0)
            return std::nullopt;

        const auto* text = static_cast<const char*> (data) + stateHeaderBytes;
        const auto available = (size_t) juce::jmin (statedLength, sizeInBytes - stateHeaderBytes);
        const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
        const auto length = zero != nullptr ? (size_t) (zero - text) : available;
        if (! isUtf8 ({ text, length }))
            return std::nullopt;
        return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length));
    }

    /** False for the texts that the framework's XML parser mishandles; our writer makes
        none of them.
        - A document type declaration: its entities are expanded recursively and without
          bound, so a few bytes exhaust the stack.
        - A processing instruction after the start of the first element: followed by text
          inside an element, it sends the parser into an endless loop.
        - An ampersand followed by '<', never well-formed: the parser takes the text up to
          the next ';' for markup and parses it again, and an unfinished character
          reference at its end makes the parser read past it.
        - A text that does not end with '>' (white space aside): the parser hands back the
          element of a text cut off inside its start or end tag, with the attributes read
          so far, while every whole element ends with '>'. */
    bool isWholeAndSafeToParse (std::string_view text)
    {
        constexpr auto none = std::string_view::npos;

        if (text.find ("<!DOCTYPE") != none || text.find ("&<") != none)
            return false;

        for (auto open = text.find ('<'); open != none; open = text.find ('<', open + 1))
        {
            const char next = open + 1 < text.size() ? text[open + 1] : '\0';
            if (next != '?' && next != '!')
            {
                if (text.find ("<?", open) != none)
                    return false;
                break;
            }
        }

        const auto last = text.find_last_not_of (" \t\n\r");
        return last != none && text[last] == '>';
    }

    /** The state element of a blob's text, or null when the text is not whole and well
        formed or its root is not the state element (tag compared without regard to case). */
    std::unique_ptr<juce::XmlElement> parseStateElement (const juce::String& text)
    {
        if (! isWholeAndSafeToParse ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }))
            return nullptr;

        auto xml = juce::XmlDocument (text).getDocumentElement();
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateTag))
            return nullptr;
        return xml;
    }

    /** First attribute of exactly this name, or null. */
    const juce::String* findAttribute (const juce::XmlElement& xml, const char* name)
    {
        for (int i = 0; i < xml.getNumAttributes(); ++i)
            if (xml.getAttributeName (i) == name)
                return &xml.getAttributeValue (i);
        return nullptr;
    }
}

//==============================================================================
void SpooletAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);

    for (const auto& attribute : STATE_ATTRIBUTES)
    {
        const auto& row = PARAMETER_SPECS[(size_t) attribute.parameterIndex];
        auto* p = parameters[(size_t) attribute.parameterIndex];

        if (row.choices != nullptr)
            xml.setAttribute (row.stateAttribute, static_cast<juce::AudioParameterChoice*> (p)->getIndex());
        else
            xml.setAttribute (row.stateAttribute, (double) static_cast<juce::AudioParameterFloat*> (p)->get());
    }

    copyXmlToBinary (xml, destData);
}

void SpooletAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = textOfBlob (data, sizeInBytes);
    if (! text.has_value())
        return;

    const auto xml = parseStateElement (*text);
    if (xml == nullptr)
        return;

    for (const auto& attribute : STATE_ATTRIBUTES)
    {
        const auto& row = PARAMETER_SPECS[(size_t) attribute.parameterIndex];
        auto& p = *parameters[(size_t) attribute.parameterIndex];
        const auto* valueText = findAttribute (*xml, row.stateAttribute);

        if (row.choices != nullptr)
        {
            const int index = valueText != nullptr ? StateNumbers::readInt (valueText->toRawUTF8()) : 0;
            if (index != static_cast<juce::AudioParameterChoice&> (p).getIndex())
                p.setValueNotifyingHost (p.convertTo0to1 ((float) index));
        }
        else
        {
            // A NaN would pass the range untouched and reach the chain: it counts as missing.
            double read = valueText != nullptr ? StateNumbers::readDouble (valueText->toRawUTF8()) : (double) attribute.fallback;
            if (std::isnan (read))
                read = attribute.fallback;

            const auto value = (float) read;
            if (value != static_cast<juce::AudioParameterFloat&> (p).get())
                p.setValueNotifyingHost (p.convertTo0to1 (value));
        }
    }
}
