#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The plug-in state as hosts and preset files store it: the parameter tree as
// JUCE's binary XML (magic number, 32-bit little-endian length, the XML text on
// one line, a zero byte).
// The framework's copyXmlToBinary writes it; this reads it back.
struct StateBlob
{
    // The XML held by a blob, or nullptr when the bytes are not one or are
    // more than maximumBytes. Reads only within the given bytes and refuses
    // text that JUCE's parser cannot take safely or faithfully: invalid UTF-8,
    // a document type definition (its entities expand recursively), elements
    // nested deeper than any state (the parser recurses once per level) and
    // repeated attributes.
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    static constexpr juce::uint32 magicNumber = 0x21324356;
    // A state with a noise profile is about 20 kB; a larger blob is refused
    // unread, so no host project or preset file makes a load slow. Below it,
    // every step of a load takes time linear in the blob's size.
    static constexpr int maximumBytes = 1024 * 1024;
    static constexpr int maximumNesting = 32;
};
