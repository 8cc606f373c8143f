#include "editor/update/LastCheckFile.h"

bool LastCheckFile::recordsRecentCheck (const juce::File& file, juce::int64 nowMs)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    // Compared without subtracting the stored time, which may be any number.
    const auto checkedMs = file.loadFileAsString().trim().getLargeIntValue();
    return checkedMs <= nowMs && checkedMs >= nowMs - checkIntervalMs;
}
