#include "editor/update/LastCheckFile.h"
#include "engine/UserFileReader.h"

namespace
{
    // A time is 13 digits; room for white space around it, not for more.
    constexpr size_t maximumFileBytes = 256;
}

bool LastCheckFile::recordsRecentCheck (const juce::File& file, juce::int64 nowMs)
{
    const auto text = UserFileReader::readText (file, maximumFileBytes);
    if (! text)
        return false;

    // Compared without subtracting the stored time, which may be any number.
    const auto checkedMs = text->trim().getLargeIntValue();
    return checkedMs <= nowMs && checkedMs >= nowMs - checkIntervalMs;
}
