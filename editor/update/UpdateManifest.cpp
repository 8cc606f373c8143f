/*
 * Turns a manifest body into a version and a link: a bad version fails the whole parse, while a
 * bad link is merely replaced.
 */
#include "editor/update/UpdateManifest.h"

#include "editor/update/MakerSites.h"
#include "editor/update/VersionNumber.h"
#include "engine/BoundedJson.h"

UpdateManifest UpdateManifest::parse (const juce::String& body, const UpdateUrlRules& linkRules)
{
    const auto parsed = BoundedJson::parse (body);
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr || ! parsed.isObject())
        return {};

    // A missing key reads as an empty text, which isWellFormed turns down.
    const auto version = object->getProperty ("version").toString();
    if (! VersionNumber::isWellFormed (version))
        return {};

    const auto link = object->getProperty ("windows_download_url").toString();
    return { true, version, linkRules.allows (link) ? link : MakerSites::downloadsPage() };
}
