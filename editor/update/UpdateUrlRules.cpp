/*
 * Decides whether an address may be fetched or opened, by comparing text and without any network
 * access. The length and character checks come first, so the host is picked out of plain ASCII
 * only.
 */
#include "editor/update/UpdateUrlRules.h"

#include "editor/update/MakerSites.h"

namespace
{
    bool isSafeCharacter (juce::juce_wchar c)
    {
        // Leaves printable ASCII without spaces, quotes, backslashes or angle brackets. Some URL
        // parsers read a backslash as a slash and would find a different host.
        return c > 0x20 && c < 0x7f && juce::String ("\"'`\\<>").indexOfChar (c) < 0;
    }

    bool isPort (const juce::String& text)
    {
        // An empty text fails, so a colon with no digits after it is refused.
        return text.isNotEmpty() && text.length() <= 5 && text.containsOnly ("0123456789");
    }
}

UpdateUrlRules::UpdateUrlRules (juce::StringArray allowedHosts) : hosts (std::move (allowedHosts)) {}

UpdateUrlRules UpdateUrlRules::makersHosts()
{
    return UpdateUrlRules ({ MakerSites::downloadHost(), MakerSites::webHost() });
}

bool UpdateUrlRules::allows (const juce::String& url) const
{
    if (url.isEmpty() || url.getNumBytesAsUTF8() > static_cast<size_t> (maximumLength))
        return false;

    for (auto c = url.getCharPointer(); ! c.isEmpty(); ++c)
        if (! isSafeCharacter (*c))
            return false;

    return isUnderPlainHttpOrigin (url) || hasAllowedHttpsAuthority (url);
}

bool UpdateUrlRules::hasAllowedHttpsAuthority (const juce::String& url) const
{
    const juce::String scheme = "https://";
    if (! url.startsWithIgnoreCase (scheme))
        return false;

    // The authority runs to the first slash, query or fragment mark; with no
    // '@' allowed in it, the host is everything before an optional port.
    const auto rest = url.substring (scheme.length());
    // From "Host:443/x" the authority is "Host:443", the host "Host" and the port "443".
    const int end = rest.indexOfAnyOf ("/?#");
    const auto authority = end < 0 ? rest : rest.substring (0, end);
    if (authority.containsChar ('@'))
        return false;

    const int colon = authority.indexOfChar (':');
    const auto host = colon < 0 ? authority : authority.substring (0, colon);
    if (colon >= 0 && ! isPort (authority.substring (colon + 1)))
        return false;

    // The whole name must match, ignoring case, so a subdomain of a listed host is refused.
    return host.isNotEmpty() && hosts.contains (host, true);
}

bool UpdateUrlRules::isUnderPlainHttpOrigin (const juce::String& url) const
{
    for (const auto& origin : plainHttpOrigins)
        if (url.startsWith (origin + "/"))
            return true;
    return false;
}

#if TAMSIO_UPDATE_TEST_ACCESS
void UpdateUrlRules::allowPlainHttpOrigin (const juce::String& origin)
{
    // Give the origin without a trailing slash, as the comparison adds its own.
    plainHttpOrigins.addIfNotAlreadyThere (origin);
}
#endif
