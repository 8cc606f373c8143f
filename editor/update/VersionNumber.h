#pragma once

#include <juce_core/juce_core.h>

// Dotted version texts such as "3.10.0".
struct VersionNumber
{
    // True when latest names a later version than current. Both are split at
    // every dot and compared token by token, each token read as the integer
    // its leading digits spell (after blanks and a sign), 0 without digits or
    // when the text has fewer tokens: so 3.10 > 3.9.3, 3.9.3.0 = 3.9.3 and
    // "4.0-beta" counts as 4.0.
    static bool isNewer (const juce::String& latest, const juce::String& current);

    // True for one to four dot-separated runs of decimal digits, at most 32
    // characters in all: the only versions a manifest may name.
    static bool isWellFormed (const juce::String& text);

    static constexpr int maximumParts = 4;
    static constexpr int maximumLength = 32;
};
