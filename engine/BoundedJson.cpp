/*
 * Measures bracket depth in a plain loop, without recursion, and lets the framework's parser run
 * only on text within the limit.
 */
#include "engine/BoundedJson.h"

namespace
{
    // The deepest nesting of arrays and objects outside string literals,
    // which the parser also takes in single quotes.
    int nestingDepth (const juce::String& text)
    {
        int depth = 0, deepest = 0;
        juce::juce_wchar quote = 0;
        bool escaped = false;
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        {
            const auto character = *c;
            if (quote != 0)
            {
                // The character after a backslash is consumed unseen, so an escaped quote does not
                // end the literal and a bracket after it still counts as text.
                if (escaped)
                    escaped = false;
                else if (character == '\\')
                    escaped = true;
                else if (character == quote)
                    quote = 0;
            }
            else if (character == '"' || character == '\'')
                quote = character;
            else if (character == '[' || character == '{')
                deepest = juce::jmax (deepest, ++depth);
            else if (character == ']' || character == '}')
                --depth;
        }
        return deepest;
    }
}

juce::var BoundedJson::parse (const juce::String& text)
{
    juce::var parsed;
    // The depth test must stay on the left: the || stops there, so the recursive parser never
    // starts on text that is too deep.
    if (nestingDepth (text) > maximumNesting || juce::JSON::parse (text, parsed).failed())
        return {};
    return parsed;
}
