#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace testing_support
{
    // What a new user's per-user folder may hold in place of a file the
    // plug-in reads: each either blocks, exhausts memory or the stack, or
    // cannot be read, when read naively.
    struct DamagedUserFile
    {
        const char* what;
        // Puts the damaged thing at file's path; false when this platform
        // or user cannot make it (the case is then left out).
        bool (*make) (const juce::File& file);
    };

    // Every kind this platform can make: nesting far deeper than any parser
    // recursion survives, 50 MB of valid JSON, a folder, a link to itself, and
    // on POSIX systems a FIFO with no writer, a link to /dev/zero and a file
    // without read permission (not for root, who reads it anyway).
    std::vector<DamagedUserFile> damagedUserFiles();

    // The size pair and hover-tips choice every damaged settings file would
    // set if it were read: never the defaults.
    constexpr int damagedFileWidth = 1500, damagedFileHeight = 858;
}
