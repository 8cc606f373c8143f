/*
 * Turns a profile into state text and back. Both directions go through an 8192-byte little-endian
 * block, so the text does not depend on the machine's byte order, and decoding replaces the
 * caller's profile only in its final step.
 */
#include "engine/NoiseProfileText.h"

#include <cstring>

juce::String NoiseProfileText::encode (const StoredNoiseProfile& profile)
{
    if (! profile.present)
        return juce::MemoryBlock().toBase64Encoding();

    juce::MemoryBlock bytes (profileBytes);
    auto* out = static_cast<char*> (bytes.getData());
    for (const float value : profile.values)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (out, &bits, sizeof (bits));
        out += sizeof (bits);
    }
    return bytes.toBase64Encoding();
}

bool NoiseProfileText::decode (const juce::String& text, StoredNoiseProfile& profile)
{
    const int dot = text.indexOfChar ('.');
    // Requires the exact prefix "8192.": a missing dot gives -1, a leading one 0, and the "0." of
    // an absent profile is refused too.
    if (dot <= 0 || text.substring (0, dot) != juce::String (profileBytes))
        return false;

    juce::MemoryBlock bytes;
    if (! bytes.fromBase64Encoding (text) || bytes.getSize() != static_cast<size_t> (profileBytes))
        return false;

    // A local copy, because assign may still refuse the values.
    std::array<float, StoredNoiseProfile::numValues> values;
    const auto* in = static_cast<const char*> (bytes.getData());
    for (auto& value : values)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (in);
        std::memcpy (&value, &bits, sizeof (value));
        in += sizeof (bits);
    }
    return profile.assign (values.data(), StoredNoiseProfile::numValues);
}
