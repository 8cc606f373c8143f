/*
 * Checks open, write, flush and size in turn before the swap; the TemporaryFile destructor deletes
 * what is left.
 */
#include "engine/WholeFileWriter.h"

bool WholeFileWriter::replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    if (numBytes == 0 || target.isDirectory())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the swap, which an open handle could block on
        // Windows.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;
        out.flush();
        if (! out.getStatus().wasOk())
            return false;
    }

    return temporary.getFile().getSize() == static_cast<juce::int64> (numBytes)
           && temporary.overwriteTargetFileWithTemporary();
}
