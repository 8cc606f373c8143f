#pragma once

#include "engine/StoredNoiseProfile.h"

#include <juce_core/juce_core.h>

// A noise profile as the state's "noiseProfile" text: the profile's 32-bit
// floats as little-endian bytes in JUCE's MemoryBlock base64 form, the byte
// count in decimal, a ".", then the characters.
struct NoiseProfileText
{
    static constexpr int profileBytes = StoredNoiseProfile::numValues * 4;

    // "0." for a profile that is not present.
    static juce::String encode (const StoredNoiseProfile& profile);

    // Decodes a text that carries exactly one profile's bytes with usable
    // values. Any other text leaves the profile unchanged and returns false;
    // the byte count is checked before anything is decoded, so a text never
    // makes this allocate more than one profile.
    static bool decode (const juce::String& text, StoredNoiseProfile& profile);
};
