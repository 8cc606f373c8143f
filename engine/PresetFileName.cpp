#include "engine/PresetFileName.h"

namespace
{
    bool isRejectedCharacter (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f)
               || juce::String ("<>:\"/\\|?*").containsChar (c);
    }

    // Windows keeps these for devices, with any extension and in any case;
    // opening one there reaches the device (a console waits for input).
    bool isReservedDeviceName (const juce::String& stem)
    {
        static const juce::StringArray reserved = []
        {
            juce::StringArray names { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
            const auto superscripts = juce::String (juce::CharPointer_UTF8 ("\xc2\xb9\xc2\xb2\xc2\xb3"));
            for (const auto* device : { "COM", "LPT" })
            {
                for (char digit = '0'; digit <= '9'; ++digit)
                    names.add (device + juce::String::charToString (digit));
                for (int i = 0; i < superscripts.length(); ++i)
                    names.add (device + juce::String::charToString (superscripts[i]));
            }
            return names;
        }();
        return reserved.contains (stem.trimEnd(), true);
    }

    // No white space at either end, no leading dot or tilde, no trailing dot.
    juce::String stripEnds (juce::String name)
    {
        for (;;)
        {
            auto stripped = name.trim().trimCharactersAtStart (".~").trimCharactersAtEnd (".");
            if (stripped == name)
                return name;
            name = stripped;
        }
    }

    constexpr int maximumPasses = 8;
}

juce::String PresetFileName::fromTypedName (const juce::String& typedName)
{
    const auto trimmed = typedName.trim();
    juce::String name;
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        name += isRejectedCharacter (c) ? juce::juce_wchar ('_') : c;
    }

    // Each step can expose what an earlier one removes (a cut that ends in a
    // space, a device name that appears once its padding goes), so the steps
    // repeat until the name holds still: the rule then leaves its own results
    // unchanged.
    for (int pass = 0; pass < maximumPasses; ++pass)
    {
        const auto previous = name;
        name = stripEnds (name);

        if (name.length() > maximumLength)
            name = name.substring (0, maximumLength);
        while (name.getNumBytesAsUTF8() > static_cast<size_t> (maximumUtf8Bytes))
            name = name.dropLastCharacters (1);
        name = stripEnds (name);

        const auto stem = name.upToFirstOccurrenceOf (".", false, false);
        if (isReservedDeviceName (stem))
            name = stem + "_" + name.substring (stem.length());

        if (name == previous)
            break;
    }

    return name;
}

bool PresetFileName::isSafe (const juce::String& name)
{
    return name.isNotEmpty() && fromTypedName (name) == name;
}

bool PresetFileName::hasPresetExtension (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (extension);
}
