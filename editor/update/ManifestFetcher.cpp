/*
 * Downloads a small text in a loop of single requests, each with its own stream, until one gives a
 * body, fails or runs out of redirects. One deadline, set at the start, covers all the requests
 * and the reading of the body. The streamLock guards activeStream, the pointer through which
 * cancel reaches a blocked stream, while the cancelled flag is also polled between steps.
 */
#include "editor/update/ManifestFetcher.h"

namespace
{
    bool isRedirect (int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    // "scheme://authority" of an absolute address.
    juce::String originOf (const juce::String& url)
    {
        // Relies on the address having passed the rules, so "://" is present; for https the search
        // for the end starts at index 8.
        const int authorityStart = url.indexOf ("://") + 3;
        const int end = url.indexOfAnyOf ("/?#", authorityStart);
        return end < 0 ? url : url.substring (0, end);
    }

    // Absolute locations stand as they are and a path is taken on the same
    // origin; anything else is left for the rules to refuse.
    juce::String redirectTarget (const juce::String& from, const juce::String& location)
    {
        const auto trimmed = location.trim();
        if (trimmed.startsWithChar ('/') && ! trimmed.startsWith ("//"))
            return originOf (from) + trimmed;
        return trimmed;
    }

    bool isPast (juce::uint32 deadlineMs)
    {
        // The signed difference survives the counter's wrap to zero: with a deadline of 5 and a
        // counter of 4294967290 it is -11, so not past.
        return static_cast<juce::int32> (juce::Time::getMillisecondCounter() - deadlineMs) >= 0;
    }
}

ManifestFetcher::ActiveStream::ActiveStream (ManifestFetcher& ownerToJoin, juce::WebInputStream& stream)
    : owner (ownerToJoin)
{
    // The flag is tested under the lock that cancel holds while setting it, so either cancel finds
    // this stream or the stream is never opened.
    const std::lock_guard<std::mutex> lock (owner.streamLock);
    if (owner.cancelled)
        return;
    owner.activeStream = &stream;
    open = true;
}

ManifestFetcher::ActiveStream::~ActiveStream()
{
    const std::lock_guard<std::mutex> lock (owner.streamLock);
    owner.activeStream = nullptr;
}

void ManifestFetcher::cancel()
{
    const std::lock_guard<std::mutex> lock (streamLock);
    cancelled = true;
    if (activeStream != nullptr)
        activeStream->cancel();
}

std::optional<juce::String> ManifestFetcher::fetch (const juce::String& firstUrl, const UpdateUrlRules& rules)
{
    const auto deadlineMs = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (totalTimeoutMs);
    auto url = firstUrl;

    // With a limit of 5 this makes up to six requests; a redirect from the sixth ends the loop
    // with nothing.
    for (int request = 0; request <= maximumRedirects; ++request)
    {
        if (! rules.allows (url) || isPast (deadlineMs))
            return {};

        juce::WebInputStream stream (juce::URL (url), false);
        stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        // Must be declared after stream: it is then destroyed first and clears the pointer while
        // the stream still exists.
        const ActiveStream active (*this, stream);
        if (! active.isOpen() || ! stream.connect (nullptr) || cancelled)
            return {};

        const int status = stream.getStatusCode();
        if (isRedirect (status))
        {
            url = redirectTarget (url, stream.getResponseHeaders()["Location"]);
            continue;
        }
        if (status != 200)
            return {};
        return readBody (stream, deadlineMs);
    }
    return {};
}

std::optional<juce::String> ManifestFetcher::readBody (juce::WebInputStream& stream, juce::uint32 deadlineMs) const
{
    // An unknown length is reported as -1 and passes here, so the loop counts the bytes as well.
    if (stream.getTotalLength() > maximumBodyBytes)
        return {};

    // Small reads, so that the deadline and a cancel are looked at often
    // even when the server sends slowly.
    constexpr int chunkBytes = 1024;
    char chunk[chunkBytes];
    juce::MemoryOutputStream body;

    while (! stream.isExhausted())
    {
        if (cancelled || isPast (deadlineMs))
            return {};

        const int bytesRead = stream.read (chunk, chunkBytes);
        if (bytesRead <= 0)
            break;
        if (body.getDataSize() + static_cast<size_t> (bytesRead) > static_cast<size_t> (maximumBodyBytes))
            return {};
        body.write (chunk, static_cast<size_t> (bytesRead));
    }

    // A broken or cancelled read can end the loop like a normal end, so a partial body is dropped
    // here.
    if (stream.isError() || cancelled)
        return {};
    return body.toUTF8();
}
