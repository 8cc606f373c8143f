#include "editor/update/VersionNumber.h"

#include <cstdint>
#include <limits>

namespace
{
    // The token's leading integer, saturated at the 64-bit limits (no version
    // part comes near them, and saturation keeps an absurd one ordered).
    std::int64_t leadingInteger (const juce::String& token)
    {
        auto text = token.getCharPointer();
        while (text.isWhitespace())
            ++text;

        const bool negative = *text == '-';
        if (*text == '-' || *text == '+')
            ++text;

        constexpr auto limit = std::numeric_limits<std::int64_t>::max();
        std::int64_t value = 0;
        for (; text.isDigit(); ++text)
        {
            const auto digit = static_cast<std::int64_t> (*text - '0');
            value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        }
        return negative ? -value : value;
    }

    juce::StringArray tokensOf (const juce::String& version)
    {
        return juce::StringArray::fromTokens (version, ".", "");
    }
}

bool VersionNumber::isNewer (const juce::String& latest, const juce::String& current)
{
    const auto latestTokens = tokensOf (latest);
    const auto currentTokens = tokensOf (current);
    const int count = juce::jmax (latestTokens.size(), currentTokens.size());

    // StringArray answers an empty text for an index past its end, which
    // reads as 0.
    for (int i = 0; i < count; ++i)
    {
        const auto a = leadingInteger (latestTokens[i]);
        const auto b = leadingInteger (currentTokens[i]);
        if (a != b)
            return a > b;
    }
    return false;
}

bool VersionNumber::isWellFormed (const juce::String& text)
{
    if (text.isEmpty() || text.length() > maximumLength)
        return false;

    const auto parts = tokensOf (text);
    if (parts.size() > maximumParts)
        return false;

    for (const auto& part : parts)
        if (part.isEmpty() || ! part.containsOnly ("0123456789"))
            return false;
    return true;
}
