/*
 * Moves the processor's state through the host's streams. Saving collects the whole blob before
 * writing, and loading reads to the end of the stream before the instance sees a byte, so a
 * failed, oversized or empty read leaves the current state as it was.
 */
#include "ClapExtensions.h"
#include "ClapPlugin.h"

namespace
{
    // A state far beyond anything the processor writes is not read to the end.
    constexpr std::size_t largestState = 64u * 1024u * 1024u;

    // The processor's blob exactly, without framing of our own.
    bool save (const clap_plugin_t* plugin, const clap_ostream_t* stream)
    {
        if (stream == nullptr)
            return false;

        juce::MemoryBlock state;
        ClapPlugin::of (plugin).saveState (state);

        const auto* bytes = static_cast<const char*> (state.getData());
        std::size_t written = 0;
        while (written < state.getSize())
        {
            // The stream may take fewer bytes than offered, so each pass resumes after the
            // accepted part. Zero counts as failure, since retrying it could loop forever.
            const auto result = stream->write (stream, bytes + written, state.getSize() - written);
            if (result <= 0)
                return false;
            written += static_cast<std::size_t> (result);
        }

        return true;
    }

    bool load (const clap_plugin_t* plugin, const clap_istream_t* stream)
    {
        if (stream == nullptr)
            return false;

        juce::MemoryBlock state;
        char chunk[4096];
        for (;;)
        {
            const auto result = stream->read (stream, chunk, sizeof (chunk));
            // The sign is tested first, so a negative result never reaches the cast. A total of
            // exactly 64 MiB still passes.
            if (result < 0 || state.getSize() + static_cast<std::size_t> (result) > largestState)
                return false;
            if (result == 0)
                break;
            state.append (chunk, static_cast<std::size_t> (result));
        }

        if (state.isEmpty())
            return false;

        ClapPlugin::of (plugin).loadState (state);
        return true;
    }
}

const clap_plugin_state_t ClapExtensions::state { save, load };
