#pragma once

#include <juce_core/juce_core.h>

// A ".tsnoise" file: the 2048 noise powers of a profile as little-endian
// 32-bit floats, without a header.
class NoiseProfileFile
{
public:
    static constexpr int numValues = 2048;
    static constexpr juce::int64 profileBytes = 4 * numValues;

    // Reads exactly numValues floats into destination. Only files of
    // profileBytes plus a remainder of at most 3 bytes (which is ignored) can
    // hold a profile: a larger file, or anything but a regular file
    // (UserFileReader), is refused before anything is read; a shorter one is
    // read and then refused.
    static bool read (const juce::File& file, float* destination);

    // Writes numValues floats through a temporary file that replaces the
    // target only once every byte is written.
    static bool write (const juce::File& file, const float* values);
};
