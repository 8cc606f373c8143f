/*
 * Converts a profile between floats in memory and little-endian bytes on disk, with the same swap
 * in both directions, so a file reads alike on machines of either byte order.
 */
#include "engine/NoiseProfileFile.h"
#include "engine/UserFileReader.h"
#include "engine/WholeFileWriter.h"

#include <array>

namespace
{
    // 8192 bytes of values plus 3, so the reader accepts at most 8195 bytes.
    constexpr juce::int64 largestProfileFile = NoiseProfileFile::profileBytes + 3;
}

bool NoiseProfileFile::read (const juce::File& file, float* destination)
{
    const auto bytes = UserFileReader::read (file, static_cast<size_t> (largestProfileFile));
    if (! bytes || bytes->getSize() < static_cast<size_t> (profileBytes))
        return false;

    // Relies on the size check above: each pass takes four bytes at 4 * i with no bounds test of
    // its own.
    for (int i = 0; i < numValues; ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes->getData()) + 4 * i);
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
