#pragma once

#include <juce_core/juce_core.h>

// Writes a file whole: the bytes go to a hidden temporary file beside the
// target, which replaces the target only once every byte is on disk. Unlike
// the framework's replaceWithData, a failed or short write reports false and
// leaves the previous file as it was.
struct WholeFileWriter
{
    static bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);
};
