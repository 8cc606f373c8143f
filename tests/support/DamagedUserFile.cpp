/*
 * Supplies a table of named functions, each of which puts one kind of troublesome thing at a path
 * the caller chooses. A caller runs make and skips the case when it returns false.
 */
#include "tests/support/DamagedUserFile.h"

#ifndef _WIN32
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace testing_support
{
    namespace
    {
        // A settings object that a reader which took it would apply.
        juce::String settingsWith (const juce::String& padding)
        {
            // Carries the recognisable size 1500 x 858, so a test can tell from the editor whether
            // the file was applied.
            return "{\"editorWidth\": " + juce::String (damagedFileWidth) + ", \"editorHeight\": "
                   + juce::String (damagedFileHeight) + ", \"showTooltips\": false, \"padding\": \"" + padding + "\"}";
        }

        bool deepNesting (const juce::File& file)
        {
            constexpr int levels = 100000;
            return file.replaceWithText (juce::String::repeatedString ("[", levels) + juce::String::repeatedString ("]", levels));
        }

        bool hugeValidJson (const juce::File& file)
        {
            // The padding sits inside a string value, so the file is large yet still well-formed.
            return file.replaceWithText (settingsWith (juce::String::repeatedString (" ", 50 * 1024 * 1024)));
        }

        bool folder (const juce::File& file)
        {
            return file.createDirectory().wasOk();
        }

        bool linkToItself (const juce::File& file)
        {
            // Checks the link itself, since following it would never reach a target.
            return file.createSymbolicLink (file, true) && file.isSymbolicLink();
        }

       #ifndef _WIN32
        bool fifoWithoutWriter (const juce::File& file)
        {
            // Opening a FIFO for reading normally blocks until something opens it for writing.
            return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
        }

        bool linkToDevZero (const juce::File& file)
        {
            return juce::File ("/dev/zero").createSymbolicLink (file, true);
        }

        bool unreadable (const juce::File& file)
        {
            // The content is written before the permissions are removed, as mode 0 would refuse
            // the write.
            return ::geteuid() != 0 && file.replaceWithText (settingsWith ({}))
                   && ::chmod (file.getFullPathName().toRawUTF8(), 0) == 0;
        }
       #endif
    }

    std::vector<DamagedUserFile> damagedUserFiles()
    {
        return {
            { "nesting 100 000 levels deep", deepNesting },
            { "50 MB of valid JSON", hugeValidJson },
            { "a folder", folder },
            { "a link to itself", linkToItself },
           #ifndef _WIN32
            { "a FIFO without a writer", fifoWithoutWriter },
            { "a link to /dev/zero", linkToDevZero },
            { "a file without read permission", unreadable },
           #endif
        };
    }
}
