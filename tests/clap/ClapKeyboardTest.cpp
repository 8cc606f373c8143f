/*
 * Drives the embedded editor with synthetic mouse and key input and checks which window holds the
 * keyboard afterwards, and what ends up in the presets folder. On X11 a fixture opens the editor
 * in a test host's window, waits until the picture stands still and records the window's screen
 * position, to which click spots are added. Waiting goes through the host's main loop, because the
 * plug-in's events are dispatched there. Windows runs the same rules in a single test, and a build
 * with neither reports one skipped test. The tests share the settings file and the presets folder
 * on disk, so these are prepared before the editor is created.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#if TAMSIO_TEST_HAVE_X11
 #include "tests/support/EditorClickSpots.h"
 #include "tests/support/x11/XTestInput.h"
#elif defined (_WIN32)
 #include "tests/support/EditorClickSpots.h"
 #include "tests/support/win32/Win32Input.h"
 #include <windows.h>
#endif

using namespace clap_test;

#if TAMSIO_TEST_HAVE_X11
namespace
{
    using namespace editor_click_spots;
    // The parent window and the captured picture take the size that belongs to the click spots, so
    // a spot's coordinates can be used as offsets from the window's origin.
    constexpr int editorWidth = editor_click_spots::width, editorHeight = editor_click_spots::height;

    // The environment variable has to be set before the tests run: std::getenv returns null for an
    // unset one, and a path cannot be built from null.
    std::filesystem::path productFolder()
    {
        return std::filesystem::path (std::getenv ("TAMSIO_APPLICATION_DATA")) / "Tamsio";
    }

    std::filesystem::path presetsFolder() { return productFolder() / "Presets"; }

    // Reads the bytes as they are, without newline translation. A file that cannot be opened gives
    // an empty string, not an error.
    std::string contentOf (const std::filesystem::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The plug-in's editor embedded in a window of the test host, driven by
    // X input as a user drives it.
    class ClapKeyboard : public ::testing::Test
    {
    protected:
        // The settings and the empty presets folder come before the instance, since the editor
        // reads its size when it opens. The wait for a still picture comes last, so that the first
        // click meets a drawn editor.
        void SetUp() override
        {
            std::filesystem::create_directories (productFolder());
            // The stream is a temporary, so the file is closed and complete at the end of this
            // statement, before the editor reads it.
            std::ofstream (productFolder() / "ui_settings.json", std::ios::trunc)
                << "{\"editorWidth\": 1140, \"editorHeight\": 652, \"showTooltips\": true}";
            std::filesystem::remove_all (presetsFolder());

            // A skip here leaves the instance null. GoogleTest then passes over the test body but
            // still calls TearDown, which therefore checks the pointer.
            if (! input.available() || ! parent.exists())
                GTEST_SKIP() << "no X display with the XTest extension";

            instance = std::make_unique<PluginInstance> (host);
            ASSERT_TRUE (instance->gui->create (instance->plugin, platformWindowApi, false));
            ASSERT_TRUE (parent.embed (*instance));
            // Taken once for the whole test; clicks and captures add it to their own offsets, so
            // the window must stay where it is.
            origin = input.rootPositionOf (parent.nativeId());
            ASSERT_TRUE (waitForStillPicture()) << "the editor never showed";
        }

        // The loop runs once more after the editor is destroyed, to dispatch what that left
        // behind, and it needs the plug-in alive; the instance goes after it. Removing the presets
        // keeps a saved name from reaching the next test.
        void TearDown() override
        {
            if (instance != nullptr)
            {
                instance->gui->hide (instance->plugin);
                instance->gui->destroy (instance->plugin);
                host.runMainLoop (instance->plugin, 50);
                instance.reset();
            }
            std::filesystem::remove_all (presetsFolder());
        }

        // With no condition the loop runs for the given time; with one, the time is the upper
        // limit.
        void run (int milliseconds, const std::function<bool()>& until = {})
        {
            host.runMainLoop (instance->plugin, milliseconds, until);
        }

        std::vector<std::uint32_t> picture() const
        {
            return input.capture (origin.first, origin.second, editorWidth, editorHeight);
        }

        // The wait is handed our own waitFor, so the host's loop keeps turning between looks at
        // the picture. Without that the editor could not paint while it is being watched.
        bool waitForStillPicture()
        {
            return input.waitForStillArea (origin.first, origin.second, editorWidth, editorHeight,
                                           [&] (const std::function<bool()>& still) { return waitFor (still); });
        }

        void clickAt (const Spot& spot)
        {
            input.click (origin.first + spot.x, origin.second + spot.y);
            run (100);
        }

        // The pointer leaves the editor, so no hover tip shows in a picture.
        void moveAway() { input.moveTo (origin.first + editorWidth + 40, origin.second + editorHeight + 40); }

        // The host has the keyboard when the focus is on the parent window itself, the editor when
        // it is on a window inside it. The two exclude each other, and both are false while the
        // focus is elsewhere.
        bool hostHasTheKeyboard() const { return input.inputFocus() == parent.nativeId(); }
        bool editorHasTheKeyboard() const
        {
            return input.focusIsWithin (parent.nativeId()) && input.inputFocus() != parent.nativeId();
        }

        // The result is that of the condition's last evaluation inside the loop, so it stays false
        // when 15 seconds pass without success.
        bool waitFor (const std::function<bool()>& condition)
        {
            bool met = false;
            run (15000, [&] { return met = condition(); });
            return met;
        }

        // The menu must be drawn before the second click can hit its entry. A failed ASSERT leaves
        // this helper but not the test that called it.
        void openSaveDialog()
        {
            clickAt (presetTrigger);
            ASSERT_TRUE (waitForStillPicture());
            clickAt (saveAsUserPreset);
            ASSERT_TRUE (waitFor ([&] { return editorHasTheKeyboard(); })) << "the name field did not take the keyboard";
        }

        // The flagged "a" key comes first so that the typed name replaces whatever the field
        // holds. Nothing is awaited after Return, as the outcome may be a file or a question; the
        // caller waits for the one it expects.
        void saveTyped (const std::string& name)
        {
            openSaveDialog();
            input.key ("a", true);
            input.type (name);
            input.key ("Return");
        }

        // Members are destroyed in reverse order, so the instance is declared after the host and
        // the window it uses.
        XTestInput input;
        TestHost host;
        HostWindow parent { editorWidth, editorHeight };
        std::unique_ptr<PluginInstance> instance;
        std::pair<int, int> origin;
    };
}

TEST_F (ClapKeyboard, SpaceAndReturnAfterClicksGoToTheHostAndChangeNothingInTheEditor)
{
    for (const auto& spot : { previousPreset, nextPreset, fineTune, masterPill, fineTune })
    {
        clickAt (spot);
        moveAway();
        EXPECT_TRUE (waitFor ([&] { return hostHasTheKeyboard(); })) << "after a click on " << spot.what;
        ASSERT_TRUE (waitForStillPicture());
        const auto before = picture();

        input.key ("space");
        input.key ("Return");
        // That nothing happens cannot be waited for, so the keys get a fixed time to show an
        // effect before the pictures are compared.
        run (400);
        ASSERT_TRUE (waitForStillPicture());
        EXPECT_TRUE (picture() == before) << "a key changed the editor after a click on " << spot.what;
    }
}

TEST_F (ClapKeyboard, TypingANameIntoTheSaveDialogAndReturnWritesThatPreset)
{
    saveTyped ("Take Two");
    const auto file = presetsFolder() / "Take Two.tspreset";
    EXPECT_TRUE (waitFor ([&] { return std::filesystem::exists (file); })) << "the typed name was not saved";
    EXPECT_TRUE (waitFor ([&] { return hostHasTheKeyboard(); })) << "the keyboard was not given back";

    // Editing keys reach the field: Home and Delete take the first letter,
    // End, Left and BackSpace the one before the last.
    openSaveDialog();
    input.key ("a", true);
    input.type ("Take Two");
    // Traced: "Take Two" becomes "ake Two", then the caret stops before the final "o" and
    // BackSpace removes the "w", leaving "ake To".
    for (const char* key : { "Home", "Delete", "End", "Left", "BackSpace" })
        input.key (key);
    input.key ("Return");
    EXPECT_TRUE (waitFor ([&] { return std::filesystem::exists (presetsFolder() / "ake To.tspreset"); }));
}

TEST_F (ClapKeyboard, EscapeCancelsTheDialogAndGivesTheKeyboardBack)
{
    openSaveDialog();
    input.type ("Lost");
    input.key ("Escape");
    EXPECT_TRUE (waitFor ([&] { return hostHasTheKeyboard(); }));
    run (300);
    // The folder may not exist, because SetUp removed it. That is tested first, as is_empty throws
    // for a missing path.
    EXPECT_TRUE (! std::filesystem::exists (presetsFolder()) || std::filesystem::is_empty (presetsFolder()))
        << "a cancelled dialog wrote a preset";
}

TEST_F (ClapKeyboard, AnExistingPresetIsReplacedOnlyAfterTheUserSaysSo)
{
    std::filesystem::create_directories (presetsFolder());
    const auto file = presetsFolder() / "My Broadcast Voice.tspreset";
    // The marker text is no preset, so any save over the file shows up as changed content.
    std::ofstream (file) << "the user's own preset";

    // The name differs from the file's in case alone and must still raise the question. If it did
    // not, Return would write a second file, and the count at the end would be 2.
    saveTyped ("my broadcast voice");
    ASSERT_TRUE (waitForStillPicture());
    input.key ("Escape");  // Cancel
    EXPECT_TRUE (waitFor ([&] { return hostHasTheKeyboard(); }));
    run (300);
    EXPECT_EQ (contentOf (file), "the user's own preset");

    saveTyped ("My Broadcast Voice");
    ASSERT_TRUE (waitForStillPicture());
    input.key ("Return");  // Replace
    EXPECT_TRUE (waitFor ([&] { return contentOf (file) != "the user's own preset"; }));
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (presetsFolder()), {}), 1);
}
#elif defined (_WIN32)
// The same rules on Windows, in one test so that no other keyboard test runs
// beside it: a click leaves the keyboard with the host's window, the name
// field takes it while the dialog is open and gives it back when it closes.
TEST (ClapKeyboard, OnWindowsOnlyTheNameFieldTakesTheKeyboardFromTheHost)
{
    using namespace editor_click_spots;
    const auto product = std::filesystem::path (std::getenv ("TAMSIO_APPLICATION_DATA")) / "Tamsio";
    std::filesystem::create_directories (product);
    std::ofstream (product / "ui_settings.json", std::ios::trunc)
        << "{\"editorWidth\": 1140, \"editorHeight\": 652, \"showTooltips\": true}";
    std::filesystem::remove_all (product / "Presets");

    TestHost host;
    PluginInstance instance (host);
    ASSERT_TRUE (instance.gui->create (instance.plugin, platformWindowApi, false));
    const HostWindow parent (1240, 760);
    ASSERT_TRUE (parent.exists());
    ASSERT_TRUE (parent.embed (instance));
    const auto hostWindow = reinterpret_cast<HWND> (parent.nativeId());
    // The keyboard starts at the host's window, so a later change of focus comes from the clicks.
    SetForegroundWindow (hostWindow);
    SetFocus (hostWindow);
    host.runMainLoop (instance.plugin, 1500);

    // The client area's corner (0, 0) turned into screen coordinates, which the clicks are given
    // in.
    POINT origin {};
    ClientToScreen (hostWindow, &origin);
    Win32Input input;
    const auto clickAt = [&] (const Spot& spot)
    {
        input.click (origin.x + spot.x, origin.y + spot.y);
        host.runMainLoop (instance.plugin, 500);
    };
    // The condition is evaluated once more after the loop, so the answer describes the state at
    // the return.
    const auto waitFor = [&] (const std::function<bool()>& condition)
    {
        host.runMainLoop (instance.plugin, 15000, condition);
        return condition();
    };
    const auto hostHasTheKeyboard = [&] { return input.inputFocus() == parent.nativeId(); };
    const auto fieldHasTheKeyboard = [&] { return input.focusIsWithin (parent.nativeId()) && ! hostHasTheKeyboard(); };

    clickAt (fineTune);
    EXPECT_TRUE (waitFor (hostHasTheKeyboard)) << "a click on FINE-TUNE kept the keyboard";

    clickAt (presetTrigger);
    clickAt (saveAsUserPreset);
    ASSERT_TRUE (waitFor (fieldHasTheKeyboard)) << "the name field did not take the keyboard";
    input.key ("a", true);
    input.type ("Win Take");
    input.key ("Return");
    EXPECT_TRUE (waitFor ([&] { return std::filesystem::exists (product / "Presets" / "Win Take.tspreset"); }));
    EXPECT_TRUE (waitFor (hostHasTheKeyboard)) << "the keyboard was not given back";

    instance.gui->hide (instance.plugin);
    instance.gui->destroy (instance.plugin);
    host.runMainLoop (instance.plugin, 50);
    std::filesystem::remove_all (product / "Presets");
}
#else
// Keeps the suite visible in such a build, as a skip with its reason.
TEST (ClapKeyboard, NeedsAnXDisplay)
{
    GTEST_SKIP() << "built without X11: the keyboard tests drive an X display";
}
#endif
