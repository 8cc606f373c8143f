#pragma once

#include <juce_core/juce_core.h>

// "last_update_check.txt" as the editor reads it at opening: the time of the
// last successful update check, in milliseconds since 1970 (UTC), as decimal
// text.
struct LastCheckFile
{
    static constexpr juce::int64 checkIntervalMs = 86400000;  // one day

    // True when the file records a check at most a day before now, so opening
    // an editor starts none. A missing file, an empty path, anything but a
    // short regular file (UserFileReader), text that does not start with a
    // number, an older time, and a time after now (a clock once set wrong)
    // all count as no recent check.
    static bool recordsRecentCheck (const juce::File& file, juce::int64 nowMs);
};
