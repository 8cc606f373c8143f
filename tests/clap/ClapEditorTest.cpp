#include "ClapTestHost.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/support/EditorWindowSizes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>


using namespace clap_test;

namespace
{
    using Size = std::pair<std::uint32_t, std::uint32_t>;

    // The per-user settings file every instance reads when it opens its
    // editor, in the test run's throw-away application-data folder.
    void storeWindowSize (int width, int height)
    {
        const std::filesystem::path folder = std::filesystem::path (std::getenv ("TAMSIO_APPLICATION_DATA")) / "Tamsio";
        std::filesystem::create_directories (folder);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the caller creates an editor that reads it.
        std::ofstream (folder / "ui_settings.json", std::ios::trunc)
            << "{\"editorWidth\": " << width << ", \"editorHeight\": " << height << ", \"showTooltips\": true}";
    }

    class ClapEditorWindow : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // The file outlives the test, so this brings later editors back to 1140 x 652; the
            // second test counts on that size without storing it.
            storeWindowSize (1140, 652);
            EXPECT_EQ (host.threadRuleViolations.load(), 0) << "main-thread host calls came from another thread";
        }

        static Size sizeOf (PluginInstance& instance)
        {
            Size size {};
            EXPECT_TRUE (instance.gui->get_size (instance.plugin, &size.first, &size.second));
            return size;
        }

        static Size adjusted (PluginInstance& instance, Size wanted)
        {
            EXPECT_TRUE (instance.gui->adjust_size (instance.plugin, &wanted.first, &wanted.second));
            return wanted;
        }

        // The editor created and embedded in parent; false, with no editor
        // left, on a display the test cannot reach.
        static bool openEmbedded (PluginInstance& instance, const HostWindow& parent)
        {
            EXPECT_TRUE (instance.gui->create (instance.plugin, platformWindowApi, false));
            if (parent.exists())
            {
                EXPECT_TRUE (parent.embed (instance));
                return true;
            }
            instance.gui->destroy (instance.plugin);
            return false;
        }

        void closeEmbedded (PluginInstance& instance)
        {
            instance.gui->hide (instance.plugin);
            instance.gui->destroy (instance.plugin);
            host.runMainLoop (instance.plugin, 50);
        }

        TestHost host;
    };
}

TEST_F (ClapEditorWindow, OpensAtTheStoredSizeAndResizesOnlyAtItsAspectRatioWithinItsLimits)
{
    for (const auto& c : editor_window_sizes::storedSizes)
    {
        storeWindowSize (c.storedWidth, c.storedHeight);
        PluginInstance instance (host);
        ASSERT_NE (instance.gui, nullptr);
        ASSERT_TRUE (instance.gui->create (instance.plugin, platformWindowApi, false));
        EXPECT_EQ (sizeOf (instance), Size (c.openedWidth, c.openedHeight)) << c.storedWidth << ": " << c.why;
        instance.gui->destroy (instance.plugin);
    }

    PluginInstance instance (host);
    ASSERT_TRUE (instance.gui->create (instance.plugin, platformWindowApi, false));
    EXPECT_TRUE (instance.gui->can_resize (instance.plugin));

    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (instance.gui->get_resize_hints (instance.plugin, &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    // 1140 / 4 = 285 and 652 / 4 = 163: the ratio in its lowest terms.
    EXPECT_EQ (Size (hints.aspect_ratio_width, hints.aspect_ratio_height), Size (285, 163)) << "1140 : 652";

    struct Adjustment { Size wanted, adjusted; const char* why; };
    // The ratio is 285 : 163. For 1500 x 700 the height gives 700 * 285 / 163 = 1223.9, so 1224
    // wide; for 1000 x 900 the width gives 1000 * 163 / 285 = 571.9, so 572 high. The largest size
    // is a case of its own: a width of 1680 would round to 961, yet 960 is expected.
    const Adjustment adjustments[] = {
        { { 1140, 652 }, { 1140, 652 }, "a size on the ratio stays" },
        { { 1360, 778 }, { 1360, 778 }, "likewise" },
        { { 1680, 960 }, { 1680, 960 }, "the largest size is the limits' own" },
        { { 1500, 700 }, { 1224, 700 }, "too flat: the width follows the height" },
        { { 1000, 900 }, { 1000, 572 }, "too tall: the height follows the width" },
        { { 4000, 3000 }, { 1680, 960 }, "above the limits" },
        { { 100, 100 }, { 940, 538 }, "below the limits" },
    };
    for (const auto& a : adjustments)
        EXPECT_EQ (adjusted (instance, a.wanted), a.adjusted) << a.wanted.first << " x " << a.wanted.second << ": " << a.why;
    for (const auto& request : editor_window_sizes::hostRequests)
    {
        const auto size = adjusted (instance, { request.width, request.height });
        EXPECT_TRUE (editor_window_sizes::keepsTheRules ((int) size.first, (int) size.second)) << request.why;
    }

    instance.gui->destroy (instance.plugin);
}

TEST_F (ClapEditorWindow, TakesTheHostsSizeOnceTheOpeningsRestoreIsOver)
{
    PluginInstance instance (host);
    ASSERT_TRUE (instance.gui->create (instance.plugin, platformWindowApi, false));
    const auto openedAt = std::chrono::steady_clock::now();
    const HostWindow parent (1700, 1000);
    if (! parent.exists())
    {
        instance.gui->destroy (instance.plugin);
        GTEST_SKIP() << testing_support::missingDisplayMessage();
    }

    ASSERT_TRUE (parent.embed (instance));
    host.runMainLoop (instance.plugin, 20000, [&] { return parent.numChildren() > 0; });

    // Right after opening, the editor asks for its opening size back.
    // A loaded machine runs the editor's timer late, so the loop waits for
    // the correction rather than a fixed time.
    ASSERT_TRUE (instance.gui->set_size (instance.plugin, 1360, 778));
    host.runMainLoop (instance.plugin, 20000, [&] { return sizeOf (instance) == Size (1140, 652); });
    EXPECT_EQ (sizeOf (instance), Size (1140, 652));
    ASSERT_FALSE (host.resizeRequests.empty());
    EXPECT_EQ (host.resizeRequests.back(), Size (1140, 652));

    // The restore ends at the editor's first tick after its 1500 ms window;
    // the host cannot see that tick, so the loop runs the window twice over
    // (ticks come every 33 ms, far later only on a stalled machine).
    const auto restoreOver = openedAt + 2 * std::chrono::milliseconds (1500);
    host.runMainLoop (instance.plugin, 20000, [&] { return std::chrono::steady_clock::now() >= restoreOver; });

    // Later the host's size stays, and the editor asks for nothing.
    const auto requestsBefore = host.resizeRequests.size();
    ASSERT_TRUE (instance.gui->set_size (instance.plugin, 1360, 778));
    host.runMainLoop (instance.plugin, 300);
    EXPECT_EQ (sizeOf (instance), Size (1360, 778));
    EXPECT_EQ (host.resizeRequests.size(), requestsBefore);

    EXPECT_FALSE (instance.gui->set_size (instance.plugin, 1500, 700)) << "a size off the ratio is adjusted";
    EXPECT_EQ (sizeOf (instance), Size (1224, 700));

    closeEmbedded (instance);
}

// A host that refuses the editor's own resize keeps its window as it was: the
// editor goes back to the host's size instead of drawing beside the window,
// and that size is what it shows.
TEST_F (ClapEditorWindow, AResizeTheHostRefusesLeavesTheEditorAtTheHostsSize)
{
    host.refusesResizes = true;
    PluginInstance instance (host);
    const HostWindow parent (1700, 1000);
    if (! openEmbedded (instance, parent))
        GTEST_SKIP() << testing_support::missingDisplayMessage();

    // Within the opening's restore the editor asks for its opening size back.
    ASSERT_TRUE (instance.gui->set_size (instance.plugin, 1360, 778));
    host.runMainLoop (instance.plugin, 15000, [&] { return ! host.resizeRequests.empty(); });
    ASSERT_FALSE (host.resizeRequests.empty());
    EXPECT_EQ (host.resizeRequests.front(), Size (1140, 652));
    host.runMainLoop (instance.plugin, 2000);
    EXPECT_EQ (sizeOf (instance), Size (1360, 778)) << "the editor kept a size the host refused";

    closeEmbedded (instance);
}
