#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reads a file the user or another program may have put anything at: the
// per-user settings, the update check's record, preset and noise-profile
// files. Only a regular file (a link counts as what it points to) of at most
// a given size is read; a folder, a FIFO, a device or a larger file is
// refused without reading a byte, and never blocks the caller.
struct UserFileReader
{
    // The file's whole content, or nothing when it is not such a file or
    // cannot be read whole.
    static std::optional<juce::MemoryBlock> read (const juce::File& file, size_t maximumBytes);

    // The same as text: UTF-8, or UTF-16 when it starts with its byte-order mark.
    static std::optional<juce::String> readText (const juce::File& file, size_t maximumBytes);
};
