#include "editor/update/MakerSites.h"
#include "editor/update/UpdateUrlRules.h"

#include <gtest/gtest.h>

TEST (UpdateUrlRules, TheMakersPagesUseTheBuildsHosts)
{
    EXPECT_EQ (MakerSites::manifestUrl(), "https://" + MakerSites::downloadHost() + "/plugins/tamsio/latest.json");
    EXPECT_EQ (MakerSites::downloadsPage(), "https://" + MakerSites::webHost() + "/tamsio/downloads");
    EXPECT_EQ (MakerSites::changelogPage(), "https://" + MakerSites::webHost() + "/tamsio/changelog");

    const auto rules = UpdateUrlRules::makersHosts();
    EXPECT_TRUE (rules.allows (MakerSites::manifestUrl()));
    EXPECT_TRUE (rules.allows (MakerSites::downloadsPage()));
    EXPECT_TRUE (rules.allows (MakerSites::changelogPage()));
}

TEST (UpdateUrlRules, OnlyHttpsOnTheMakersHostsWithNothingAmbiguous)
{
    const juce::String web = MakerSites::webHost();
    const juce::String download = MakerSites::downloadHost();

    struct Case { juce::String url; bool allowed; const char* why; };
    const Case cases[] = {
        { "https://" + web + "/tamsio/download/3.10.0", true, "the web site" },
        { "https://" + download + "/files/Tamsio-3.10.0.exe", true, "the download server" },
        { "https://" + web.toUpperCase() + "/x", true, "host names have no case" },
        { "HTTPS://" + web + "/x", true, "nor does the scheme" },
        { "https://" + web, true, "no path" },
        { "https://" + web + ":443/x", true, "an explicit port" },
        { "https://" + web + "?from=panel", true, "a query at once" },
        { "http://" + web + "/x", false, "plain http" },
        { "ftp://" + web + "/x", false, "another scheme" },
        { "//" + web + "/x", false, "no scheme" },
        { "https://example.net/x", false, "another host" },
        { "https://" + web + ".example.net/x", false, "the maker's name as a sub-domain of another host" },
        { "https://example.net/" + web, false, "the maker's name in the path" },
        { "https://" + web + "@example.net/x", false, "a user part that hides the real host" },
        { "https://user@" + web + "/x", false, "any user part" },
        { "https://" + web + ":x/x", false, "a port that is not a number" },
        { "https://" + web + ":/x", false, "an empty port" },
        { "https://" + web + "\\@example.net/x", false, "a backslash" },
        { "https://" + web + "/a b", false, "a blank" },
        { "https://" + web + "/a\"b", false, "a double quote" },
        { "https://" + web + "/a'b", false, "a single quote" },
        { "https://" + web + "/a\tb", false, "a tab" },
        { "https://" + web + "/a\nb", false, "a line break" },
        { "https://" + web + "/<script>", false, "angle brackets" },
        { "https://" + web + juce::String::fromUTF8 ("/caf\xc3\xa9"), false, "text beyond ASCII" },
        { "https://" + web + "/" + juce::String::repeatedString ("a", 2048 - 9 - web.length()), true, "2 KiB in all" },
        { "https://" + web + "/" + juce::String::repeatedString ("a", 2049 - 9 - web.length()), false, "more than 2 KiB" },
        { "", false, "empty" },
        { "https://", false, "no host" },
    };

    const auto rules = UpdateUrlRules::makersHosts();
    for (const auto& c : cases)
        EXPECT_EQ (rules.allows (c.url), c.allowed) << c.url << ": " << c.why;
}

TEST (UpdateUrlRules, APlainHttpTestOriginCoversOnlyItself)
{
    auto rules = UpdateUrlRules::makersHosts();
    rules.allowPlainHttpOrigin ("http://127.0.0.1:40123");

    EXPECT_TRUE (rules.allows ("http://127.0.0.1:40123/plugins/tamsio/latest.json"));
    EXPECT_FALSE (rules.allows ("http://127.0.0.1:40124/plugins/tamsio/latest.json"));
    EXPECT_FALSE (rules.allows ("http://127.0.0.1:401234/x"));
    EXPECT_FALSE (rules.allows ("http://127.0.0.1:40123@example.net/x"));
    EXPECT_FALSE (rules.allows ("http://" + MakerSites::webHost() + "/x"));
}
