/*
 * Moves a noise profile between 2048 floats in memory and a headerless little-endian file. Reading
 * rejects by size before it touches the caller's array, and writing builds the whole image in
 * memory before handing it over in one call.
 */
#include "engine/NoiseProfileFile.h"
#include "engine/WholeFileWriter.h"

#include <array>

namespace
{
    // 8192 bytes of values plus a remainder too short to be another float: 8195 bytes pass, 8196
    // do not.
    constexpr juce::int64 largestProfileFile = NoiseProfileFile::profileBytes + 3;
}

bool NoiseProfileFile::read (const juce::File& file, float* destination)
{
    const auto size = file.getSize();
    if (size < profileBytes || size > largestProfileFile)
        return false;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;

    // The file may have changed since its size was taken: read one byte more
    // than the largest accepted file and check what actually arrived.
    std::array<char, static_cast<size_t> (largestProfileFile) + 1> bytes;
    const auto numRead = stream.read (bytes.data(), static_cast<int> (bytes.size()));
    if (numRead < profileBytes || numRead > largestProfileFile)
        return false;

    // Past the last check, so a refused file has left destination as it was.
    for (int i = 0; i < numValues; ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (bytes.data() + 4 * i);
        std::memcpy (destination + i, &bits, sizeof (float));
    }
    return true;
}

bool NoiseProfileFile::write (const juce::File& file, const float* values)
{
    std::array<char, static_cast<size_t> (profileBytes)> bytes;
    for (int i = 0; i < numValues; ++i)
    {
        juce::uint32 bits;
        std::memcpy (&bits, values + i, sizeof (float));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (bytes.data() + 4 * i, &bits, sizeof (bits));
    }

    return WholeFileWriter::replaceWithData (file, bytes.data(), bytes.size());
}
