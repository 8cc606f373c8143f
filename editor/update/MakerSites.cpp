/*
 * Builds each address from a build-time host name and a fixed path, always with https, the scheme
 * UpdateUrlRules asks of the maker's hosts.
 */
#include "editor/update/MakerSites.h"

juce::String MakerSites::downloadHost() { return TAMSIO_DOWNLOAD_HOST; }

juce::String MakerSites::webHost() { return TAMSIO_WEB_HOST; }

juce::String MakerSites::manifestUrl() { return "https://" + downloadHost() + "/plugins/tamsio/latest.json"; }

juce::String MakerSites::downloadsPage() { return "https://" + webHost() + "/tamsio/downloads"; }

juce::String MakerSites::changelogPage() { return "https://" + webHost() + "/tamsio/changelog"; }
