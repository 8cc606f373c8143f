#pragma once

#include "editor/update/UpdateUrlRules.h"

#include <juce_core/juce_core.h>

// What the download server's manifest says, checked as the outside input it
// is: a JSON object, nested no deeper than BoundedJson takes, whose "version"
// is a well-formed version number, and whose "windows_download_url" is taken
// only when the link rules allow it (the downloads page stands in for it
// otherwise).
struct UpdateManifest
{
    bool ok = false;
    juce::String latestVersion;
    juce::String downloadUrl;

    static UpdateManifest parse (const juce::String& body, const UpdateUrlRules& linkRules);
};
