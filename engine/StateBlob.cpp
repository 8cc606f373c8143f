#include "engine/StateBlob.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace
{
    constexpr int headerSize = 8;

    // The end of a construct that starts at `from`: just past `terminator`, or
    // `end` when it never comes.
    const char* skipPast (const char* from, const char* end, const char* terminator) noexcept
    {
        const auto* terminatorEnd = terminator + std::strlen (terminator);
        const auto* found = std::search (from, end, terminator, terminatorEnd);
        return found == end ? end : found + (terminatorEnd - terminator);
    }

    bool startsWith (const char* from, const char* end, const char* prefix) noexcept
    {
        const auto length = static_cast<std::ptrdiff_t> (std::strlen (prefix));
        return end - from >= length && std::memcmp (from, prefix, static_cast<size_t> (length)) == 0;
    }

    // Follows the element structure the way the parser will (comments, CDATA,
    // declarations and quoted attribute values hide their contents) and
    // reports whether any element lies deeper than `limit`.
    bool nestsDeeperThan (const char* text, const char* end, int limit) noexcept
    {
        int depth = 0;
        const char* p = text;

        while (p < end)
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith (p, end, "<!--"))           p = skipPast (p + 4, end, "-->");
            else if (startsWith (p, end, "<![CDATA[")) p = skipPast (p + 9, end, "]]>");
            else if (startsWith (p, end, "<?"))        p = skipPast (p + 2, end, "?>");
            else if (startsWith (p, end, "<!"))        p = skipPast (p + 2, end, ">");
            else if (startsWith (p, end, "</"))
            {
                depth = std::max (0, depth - 1);
                p = skipPast (p + 2, end, ">");
            }
            else
            {
                if (++depth > limit)
                    return true;

                char quote = 0;
                for (++p; p < end; ++p)
                {
                    if (quote != 0)
                    {
                        if (*p == quote)
                            quote = 0;
                    }
                    else if (*p == '"' || *p == '\'')
                    {
                        quote = *p;
                    }
                    else if (*p == '>')
                    {
                        if (p[-1] == '/')
                            --depth;
                        ++p;
                        break;
                    }
                }
            }
        }

        return false;
    }

    // The parser keeps a repeated attribute and the value tree then reads the
    // first copy but writes back the last, so such a blob (which no
    // conforming XML parser accepts) would not restore as it was saved.
    // The attributes are taken as the value tree will take them, in one pass:
    // the element's own access by index walks its list from the start.
    bool hasRepeatedAttribute (const juce::XmlElement& element)
    {
        juce::NamedValueSet attributes;
        attributes.setFromXmlAttributes (element);

        // Identifiers are pooled: equal names share one text.
        std::unordered_set<const void*> names;
        for (int i = 0; i < attributes.size(); ++i)
            if (! names.insert (attributes.getName (i).getCharPointer().getAddress()).second)
                return true;

        for (const auto* child : element.getChildIterator())
            if (hasRepeatedAttribute (*child))
                return true;
        return false;
    }

    bool hasDocumentTypeDefinition (const char* text, const char* end) noexcept
    {
        static constexpr char doctype[] = "<!DOCTYPE";
        return std::search (text, end, doctype, doctype + sizeof (doctype) - 1) != end;
    }
}

std::unique_ptr<juce::XmlElement> StateBlob::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize || sizeInBytes > maximumBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return {};

    // The text ends at the length, the end of the data or the first zero byte.
    const char* text = bytes + headerSize;
    const char* end = text + std::min (length, sizeInBytes - headerSize);
    end = std::find (text, end, '\0');
    const auto textBytes = static_cast<int> (end - text);

    if (! juce::CharPointer_UTF8::isValidString (text, textBytes)
        || hasDocumentTypeDefinition (text, end)
        || nestsDeeperThan (text, end, maximumNesting))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, textBytes));
    if (xml == nullptr || hasRepeatedAttribute (*xml))
        return {};
    return xml;
}
