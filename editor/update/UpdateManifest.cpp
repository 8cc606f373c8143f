/*
 * Turns the manifest text into a version and a link, in steps that each return a result with ok
 * false on failure. The nesting count comes before the parser, and the version is checked before
 * the link is looked at.
 */
#include "editor/update/UpdateManifest.h"

#include "editor/update/MakerSites.h"
#include "editor/update/VersionNumber.h"

namespace
{
    // The deepest nesting of arrays and objects outside string literals.
    int nestingDepth (const juce::String& text)
    {
        int depth = 0, deepest = 0;
        bool inString = false, escaped = false;
        // Brackets inside strings don't count: {"a":"[["} has depth 1 and {"a":[1]} has depth 2.
        // The escaped flag keeps \" from ending a string early.
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        {
            const auto character = *c;
            if (inString)
            {
                if (escaped)
                    escaped = false;
                else if (character == '\\')
                    escaped = true;
                else if (character == '"')
                    inString = false;
            }
            else if (character == '"')
                inString = true;
            else if (character == '[' || character == '{')
                deepest = juce::jmax (deepest, ++depth);
            else if (character == ']' || character == '}')
                --depth;
        }
        return deepest;
    }
}

UpdateManifest UpdateManifest::parse (const juce::String& body, const UpdateUrlRules& linkRules)
{
    if (nestingDepth (body) > maximumNesting)
        return {};

    juce::var parsed;
    if (juce::JSON::parse (body, parsed).failed())
        return {};

    // Valid JSON may also be an array or a bare value, which has no properties to read. The object
    // belongs to parsed.
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr || ! parsed.isObject())
        return {};

    const auto version = object->getProperty ("version").toString();
    if (! VersionNumber::isWellFormed (version))
        return {};

    const auto link = object->getProperty ("windows_download_url").toString();
    // A missing link reads as empty text, which the rules refuse, so the manifest still counts as
    // ok.
    return { true, version, linkRules.allows (link) ? link : MakerSites::downloadsPage() };
}
