#pragma once

#include <juce_core/juce_core.h>

// The one rule that turns a preset name into a file name: saving applies it to
// the typed name, and only names it leaves unchanged are listed, loaded or
// deleted, so every listed preset is a file directly inside the presets folder
// and legal on every platform the plug-in runs on.
struct PresetFileName
{
    static constexpr const char* extension = ".tspreset";
    static constexpr int maximumLength = 100;      // characters
    static constexpr int maximumUtf8Bytes = 200;   // stays within a 255-byte file name with the extension

    // Trimmed, with path separators, characters that file systems reject and
    // control characters replaced by "_", without leading dots or tildes (no
    // hidden or home-relative names) or trailing dots, capped in length, and
    // with a reserved device name made ordinary. Empty when nothing is left.
    static juce::String fromTypedName (const juce::String& typedName);

    static bool isSafe (const juce::String& name);

    // Whether a file name ends with the extension in any case.
    static bool hasPresetExtension (const juce::String& fileName);
};
