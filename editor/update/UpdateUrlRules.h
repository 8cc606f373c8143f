#pragma once

#include <juce_core/juce_core.h>

// Which web addresses the update check may fetch, follow a redirect to, or
// hand to the browser: https on one of a fixed set of hosts, at most 2 KiB of
// printable ASCII, with no user part and no character (blank, quote,
// backslash, angle bracket) that a browser or an HTTP stack might read
// differently from these rules.
class UpdateUrlRules
{
public:
    explicit UpdateUrlRules (juce::StringArray allowedHosts);

    // The maker's download server and web site.
    static UpdateUrlRules makersHosts();

    bool allows (const juce::String& url) const;

   #if TAMSIO_UPDATE_TEST_ACCESS
    // Test builds only: addresses under this plain-http origin (such as
    // "http://127.0.0.1:40123") count as secure, for a server that a test runs.
    void allowPlainHttpOrigin (const juce::String& origin);
   #endif

    static constexpr int maximumLength = 2048;

private:
    bool isUnderPlainHttpOrigin (const juce::String& url) const;
    bool hasAllowedHttpsAuthority (const juce::String& url) const;

    juce::StringArray hosts;
    juce::StringArray plainHttpOrigins;
};
