#include "engine/UserFileReader.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
    // Reads up to one byte more than the limit, so a file that grew after its
    // size was taken is refused rather than cut short.
    template <typename ReadFunction>
    std::optional<juce::MemoryBlock> readAtMost (size_t maximumBytes, ReadFunction&& readSome)
    {
        juce::MemoryBlock content (maximumBytes + 1);
        size_t total = 0;
        while (total < content.getSize())
        {
            const auto bytesRead = readSome (static_cast<char*> (content.getData()) + total, content.getSize() - total);
            if (bytesRead < 0)
                return {};
            if (bytesRead == 0)
                break;
            total += static_cast<size_t> (bytesRead);
        }

        if (total > maximumBytes)
            return {};
        content.setSize (total);
        return content;
    }

   #if JUCE_WINDOWS
    // Windows keeps no FIFOs or devices among the files of a folder: the
    // framework's checks before opening (an existing file of a bounded size)
    // are enough.
    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maximumBytes)
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return {};
        return readAtMost (maximumBytes, [&stream] (char* destination, size_t numBytes)
        {
            return static_cast<juce::int64> (stream.read (destination, static_cast<int> (numBytes)));
        });
    }
   #else
    // Opened without blocking, so a FIFO or a device opens at once; what was
    // opened is then checked, since the path may have changed meanwhile.
    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maximumBytes)
    {
        const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return {};

        std::optional<juce::MemoryBlock> content;
        struct stat status {};
        if (::fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode)
            && static_cast<juce::uint64> (status.st_size) <= maximumBytes)
            content = readAtMost (maximumBytes, [descriptor] (char* destination, size_t numBytes)
            {
                return static_cast<juce::int64> (::read (descriptor, destination, numBytes));
            });

        ::close (descriptor);
        return content;
    }
   #endif
}

std::optional<juce::MemoryBlock> UserFileReader::read (const juce::File& file, size_t maximumBytes)
{
    if (file == juce::File() || ! file.existsAsFile()
        || static_cast<juce::uint64> (file.getSize()) > maximumBytes)
        return {};
    return readRegularFile (file, maximumBytes);
}

std::optional<juce::String> UserFileReader::readText (const juce::File& file, size_t maximumBytes)
{
    const auto content = read (file, maximumBytes);
    if (! content)
        return {};
    return juce::String::createStringFromData (content->getData(), static_cast<int> (content->getSize()));
}
