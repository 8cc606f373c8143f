#pragma once

#include <juce_core/juce_core.h>

// The maker's web addresses, formed from the build's two host names: the
// download server that publishes the update manifest and the web site with
// the downloads and changelog pages.
struct MakerSites
{
    static juce::String downloadHost();
    static juce::String webHost();

    static juce::String manifestUrl();
    static juce::String downloadsPage();
    static juce::String changelogPage();
};
