/*
 * Checks which command a launcher would run for a link or a folder, using a test double that
 * records argument lists in launches. Accepted input gives one list of two entries, the opener and
 * its target, and refused input leaves launches empty.
 */
#include "tests/editor/support/ActionTestDoubles.h"

#include <gtest/gtest.h>

namespace
{
    TEST (UrlLauncher, HandsTheOpenerOneArgumentAndNoShellString)
    {
        std::vector<juce::StringArray> launches;
        testing_support::RecordingUrlLauncher launcher (launches);
        // The name holds a quote, a semicolon, an ampersand, backticks and $(), which a shell
        // would interpret. The folder is really created because openFolder refuses one that does
        // not exist.
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("it's here; $(x) & `y`");
        ASSERT_TRUE (folder.createDirectory());

        EXPECT_TRUE (launcher.openLink (juce::URL ("https://example.org/a?b=c&d=e")));
        EXPECT_TRUE (launcher.openFolder (folder));

        ASSERT_EQ (launches.size(), 2u);
        EXPECT_EQ (launches[0], juce::StringArray ("xdg-open", "https://example.org/a?b=c&d=e"));
        EXPECT_EQ (launches[1], juce::StringArray ("xdg-open", folder.getFullPathName()))
            << "quotes and shell characters reach the opener untouched";
        folder.deleteRecursively();
    }

    TEST (UrlLauncher, RefusesWhatIsNotAPlainHttpsLinkOrAnExistingFolder)
    {
        std::vector<juce::StringArray> launches;
        testing_support::RecordingUrlLauncher launcher (launches);

        for (const char* link : { "http://example.org/", "file:///etc/passwd", "javascript:alert(1)", "https://",
                                  "https://example.org/a b", "-https://example.org/" })
            EXPECT_FALSE (launcher.openLink (juce::URL (link))) << link;
        EXPECT_FALSE (launcher.openFolder (juce::File ("/no/such/folder/anywhere")));
        EXPECT_TRUE (launches.empty());
    }
}
