#pragma once

#include <juce_core/juce_core.h>

// JSON that comes from outside (a server, a file anyone can edit), parsed only
// when its arrays and objects nest at most maximumNesting deep: the
// framework's parser recurses once per level, so deeper text would exhaust
// the stack before it could be refused.
struct BoundedJson
{
    static constexpr int maximumNesting = 16;

    // The parsed value; a void one when the text is not JSON or nests deeper.
    static juce::var parse (const juce::String& text);
};
