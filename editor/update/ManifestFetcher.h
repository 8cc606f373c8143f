#pragma once

#include "editor/update/UpdateUrlRules.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <optional>

// Fetches the update manifest for one worker thread, treating the server's
// answer as outside input: only a 200 response is read, and at most
// maximumBodyBytes of it; redirects are followed by hand, at most
// maximumRedirects of them and each only to an address the rules allow.
// Another thread may cancel the fetch at any time; the stream is cancelled
// and the fetch returns soon after.
class ManifestFetcher
{
public:
    // Worker thread: the body as text, or nothing when the fetch failed or
    // was cancelled.
    std::optional<juce::String> fetch (const juce::String& url, const UpdateUrlRules& rules);

    // Any thread: ends a running fetch and refuses every later one.
    void cancel();
    bool isCancelled() const noexcept { return cancelled.load(); }

    static constexpr int maximumBodyBytes = 64 * 1024;
    static constexpr int maximumRedirects = 5;
    static constexpr int connectionTimeoutMs = 5000;
    // A server that trickles its answer is given up on after this long.
    static constexpr int totalTimeoutMs = 20000;

private:
    // Makes a stream reachable by cancel for as long as it is open.
    class ActiveStream
    {
    public:
        ActiveStream (ManifestFetcher& owner, juce::WebInputStream& stream);
        ~ActiveStream();
        bool isOpen() const noexcept { return open; }

    private:
        ManifestFetcher& owner;
        bool open = false;
        JUCE_DECLARE_NON_COPYABLE (ActiveStream)
    };

    std::optional<juce::String> readBody (juce::WebInputStream& stream, juce::uint32 deadlineMs) const;

    std::mutex streamLock;
    juce::WebInputStream* activeStream = nullptr;
    std::atomic<bool> cancelled { false };
};
