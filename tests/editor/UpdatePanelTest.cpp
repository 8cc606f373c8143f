/*
 * Tests the update panel alone, inside a real editor window, and with the check an editor may
 * start on opening. Alone, the panel is driven through setState while its links and closes are
 * recorded. In an editor, a request goes through the processor's checker to a local HTTP server,
 * and the answer reaches the panel's state and the gear's badge while messages are pumped, so
 * tests wait before reading them. The time of the last check is kept in a file, which the opening
 * tests set or delete before they create an editor.
 */
#include "editor/TamsioEditor.h"
#include "editor/controls/UiScale.h"
#include "editor/panels/UpdateModalOverlay.h"
#include "editor/update/MakerSites.h"
#include "tests/editor/support/ActionTestDoubles.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/editor/support/MouseGestures.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testing_support::LocalHttpServer;
using testing_support::pumpMessages;
using testing_support::runPendingMessages;

namespace
{
    const juce::String manifestPath = "/plugins/tamsio/latest.json";

    // Gives an address on the host whose links the panel opens as they are; a link elsewhere, like
    // the example.net one below, is replaced by the downloads page.
    juce::String maker (const juce::String& path) { return "https://" + MakerSites::webHost() + path; }

    // A panel on its own, with its opener and closer recorded.
    struct RecordedPanel
    {
        RecordedPanel()
        {
            // toString (false) leaves out query parameters, so the tests compare bare addresses.
            panel.onOpenLink = [this] (const juce::URL& link) { opened.push_back (link.toString (false)); };
            panel.setBounds (0, 0, 1140, 652);
        }

        void click (juce::Button& button) { testing_support::click (button); }

        // This count and the list stand before panel, so they exist before, and outlive, the panel
        // whose callbacks write to them.
        int closes = 0;
        std::vector<juce::String> opened;
        UpdateModalOverlay panel { [this] { ++closes; } };
    };

    LocalHttpServer::Response manifest (const std::string& json, int delayMs = 0) { return LocalHttpServer::json (json, delayMs); }
}

// One panel passes through the four states in turn, so anything left over from the state before
// fails the next case: CheckFailed must hide the changelog link that UpdateAvailable has just
// shown.
TEST (UpdatePanel, EachStateHasItsTextsButtonAndLink)
{
    struct Case
    {
        UpdateModalState state;
        const char* title;
        const char* body;
        const char* button;
        bool changelog;
    };
    const Case cases[] = {
        { UpdateModalState::Checking, "Checking for Updates...", "Current version: v3.9.3", "Close", false },
        { UpdateModalState::UpToDate, "You're Up to Date!", "You are running the latest version of Tamsio (v3.9.3).", "OK", true },
        { UpdateModalState::UpdateAvailable, "Update Available: v3.10.0",
          "A newer version of Tamsio is ready to download.\nYou are currently running v3.9.3.", "Download v3.10.0 ->", true },
        { UpdateModalState::CheckFailed, "Couldn't Check for Updates",
          "Could not reach the update server.\nVisit My Downloads anytime to check manually.", "Open My Downloads", false },
    };

    RecordedPanel recorded;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        // Every state is given the offered version, but only UpdateAvailable may show it; Checking
        // and UpToDate name the running v3.9.3.
        recorded.panel.setState (c.state, "3.10.0", maker ("/tamsio/get/3.10.0"));
        EXPECT_EQ (recorded.panel.getTitle(), c.title);
        EXPECT_EQ (recorded.panel.getBody(), c.body);
        EXPECT_EQ (recorded.panel.mainButton.getButtonText(), c.button);
        EXPECT_EQ (recorded.panel.changelogLink.isVisible(), c.changelog);
        // fromUTF8 is needed because these two bytes form one character outside ASCII, which
        // juce::String's plain char constructor does not accept.
        EXPECT_EQ (recorded.panel.closeButton.getButtonText(), juce::String::fromUTF8 ("\xc3\x97"));
        EXPECT_EQ (recorded.panel.changelogLink.getButtonText(), "View Changelog");
    }
}

// The given link is followed only in UpdateAvailable and only on the maker's host. Each case ends
// with exactly one close, whether or not a page was opened.
TEST (UpdatePanel, TheMainButtonOpensOnlyADownloadPageThenCloses)
{
    struct Case
    {
        const char* what;
        UpdateModalState state;
        juce::String url;
        std::vector<juce::String> opened;
    };
    const Case cases[] = {
        { "checking only closes", UpdateModalState::Checking, maker ("/x"), {} },
        { "up to date only closes", UpdateModalState::UpToDate, maker ("/x"), {} },
        { "an update opens the manifest's link", UpdateModalState::UpdateAvailable, maker ("/tamsio/get/3.10.0"), { maker ("/tamsio/get/3.10.0") } },
        { "an update without a link opens the downloads page", UpdateModalState::UpdateAvailable, "", { MakerSites::downloadsPage() } },
        { "a link on another host gives the downloads page", UpdateModalState::UpdateAvailable, "https://example.net/x", { MakerSites::downloadsPage() } },
        { "a failed check opens the downloads page whatever the link", UpdateModalState::CheckFailed, maker ("/tamsio/get/3.10.0"), { MakerSites::downloadsPage() } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both records add up over clicks, so a panel shared by the cases would already count 2
        // closes in the second one.
        RecordedPanel recorded;
        recorded.panel.setState (c.state, "3.10.0", c.url);
        recorded.click (recorded.panel.mainButton);
        EXPECT_EQ (recorded.opened, c.opened);
        EXPECT_EQ (recorded.closes, 1);
    }
}

TEST (UpdatePanel, TheChangelogLinkOpensItsPageAndKeepsThePanelOpen)
{
    RecordedPanel recorded;
    recorded.panel.setState (UpdateModalState::UpToDate, "3.9.3", "");
    recorded.click (recorded.panel.changelogLink);

    EXPECT_EQ (recorded.opened, std::vector<juce::String> { MakerSites::changelogPage() });
    EXPECT_EQ (recorded.closes, 0);

    recorded.click (recorded.panel.closeButton);
    EXPECT_EQ (recorded.closes, 1);
    EXPECT_TRUE (recorded.opened.size() == 1) << "the close button opens nothing";
}

// The card is centred: at 1140 x 652, x = (1140 - 410) / 2 = 365 and y = (652 - 248) / 2 = 202.
// The close button keeps a scaled gap to the card's top right corner: its right edge 737 + 28 =
// 765 is 10 short of 775, and the gap is 8 at width 940 and 15 at 1680.
TEST (UpdatePanel, TheCardAndCloseButtonFollowTheScale)
{
    struct Case { int width, height; juce::Rectangle<int> card, close; };
    // The small size does not shrink in proportion to the width: 410 x 940 / 1140 would be about
    // 338, but the card stays 348 wide, about 0.85 of 410. The large one does grow so: 410 x 1680
    // / 1140 is about 604.
    const Case cases[] = {
        { 1140, 652, { 365, 202, 410, 248 }, { 737, 212, 28, 28 } },
        { 940, 538, { 296, 163, 348, 211 }, { 612, 171, 24, 24 } },
        { 1680, 960, { 538, 297, 604, 365 }, { 1086, 312, 41, 41 } },
    };

    // uiScale is global, so it is put back for the tests that follow. The loop keeps to EXPECT,
    // which carries on after a failure; an ASSERT would return early and leave the last scale set.
    const float savedScale = uiScale;
    for (const auto& c : cases)
    {
        uiScale = uiScaleForWidth (c.width);
        UpdateModalOverlay panel ({});
        panel.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (panel.cardBounds, c.card) << c.width;
        EXPECT_EQ (panel.closeButton.getBounds(), c.close) << c.width;
    }
    uiScale = savedScale;
}

// Calling an empty std::function throws, so the panel has to test its closer before using it. The
// main button still opens its page and the close button adds nothing, which leaves one address.
TEST (UpdatePanel, AnEmptyCloserMakesEveryClosingStepDoNothingMore)
{
    UpdateModalOverlay panel ({});
    std::vector<juce::String> opened;
    panel.onOpenLink = [&opened] (const juce::URL& link) { opened.push_back (link.toString (false)); };
    panel.setBounds (0, 0, 1140, 652);
    panel.setState (UpdateModalState::CheckFailed, "", "");

    testing_support::click (panel.mainButton);
    testing_support::click (panel.closeButton);

    EXPECT_EQ (opened, std::vector<juce::String> { MakerSites::downloadsPage() });
}

namespace
{
    // The editor in a window, its processor's checker pointed at a local
    // server and the panel's pages recorded instead of opened.
    class UpdatePanelInEditor : public ::testing::Test
    {
    protected:
        // The window is already open here, since open is built with the fixture. OpenEditor
        // records a fresh check first, so no automatic request leaves before the checker is
        // pointed at the local server.
        void SetUp() override
        {
            TAMSIO_SKIP_WITHOUT_DISPLAY();
            open.processor().updateChecker.useLocalServerForTesting (server.origin());
            panel().onOpenLink = [this] (const juce::URL& link) { opened.push_back (link.toString (false)); };
        }

        TamsioEditor& editor() { return EditorTestAccess::of (open.editor()); }
        UpdateModalOverlay& panel() { return *EditorTestAccess::updateOverlay (editor()); }
        IconButton& gear() { return EditorTestAccess::settingsButton (editor()); }

        // A requested check goes out however recent the last one is: OpenEditor has just recorded
        // one, and the tests still get the server's answers.
        void requestCheck() { EditorTestAccess::checkForUpdatesRequested (editor()); }

        // Waits for the checker to be idle as well as for the state. A request made during a check
        // is answered by that check, so a loop that went on too early could get the previous
        // case's answer.
        bool waitForState (UpdateModalState state)
        {
            return testing_support::pumpMessagesUntil ([&] { return panel().state == state && ! open.processor().updateChecker.checking.load(); });
        }

        // Declared first and so destroyed last, after the processor whose checker talks to it.
        LocalHttpServer server;
        testing_support::OpenEditor open;
        std::vector<juce::String> opened;
    };
}

TEST_F (UpdatePanelInEditor, ARequestedCheckShowsCheckingThenItsResultAndLightsTheBadge)
{
    // The delay holds the answer back while the lines below look at the Checking state.
    server.respond (manifestPath, manifest (R"({"version": "3.10.0", "windows_download_url": ")" + maker ("/tamsio/get/3.10.0").toStdString() + R"("})", 300));

    requestCheck();
    EXPECT_TRUE (panel().isVisible());
    EXPECT_EQ (panel().state, UpdateModalState::Checking);
    EXPECT_EQ (panel().getBounds(), editor().getLocalBounds());

    ASSERT_TRUE (waitForState (UpdateModalState::UpdateAvailable));
    EXPECT_TRUE (gear().badge);
    EXPECT_EQ (panel().mainButton.getButtonText(), "Download v3.10.0 ->");

    testing_support::MouseGestures mouse (editor());
    // The button's bounds are relative to the panel; they serve as editor positions because the
    // panel covers the editor from its top left corner.
    mouse.click (panel().mainButton.getBounds().getCentre());
    runPendingMessages();
    EXPECT_EQ (opened, std::vector<juce::String> { maker ("/tamsio/get/3.10.0") });
    EXPECT_FALSE (panel().isVisible()) << "the download button closes the panel";
}

// 3.10.0 is newer than the running 3.9.3 only when the parts are compared as numbers, 10 against
// 9; compared as text, "1" sorts before "9" and the update would be missed.
TEST_F (UpdatePanelInEditor, ResultsMoveThePanelToTheirStates)
{
    struct Case { const char* what; LocalHttpServer::Response response; UpdateModalState state; bool badge; };
    LocalHttpServer::Response notFound;
    notFound.status = 404;
    // The 404 case follows the newer version on purpose of order: the badge is lit by then, so
    // expecting false shows that a failed check puts it out.
    const Case cases[] = {
        { "the running version", manifest (R"({"version": "3.9.3"})"), UpdateModalState::UpToDate, false },
        { "a newer version", manifest (R"({"version": "3.10.0"})"), UpdateModalState::UpdateAvailable, true },
        { "no manifest", notFound, UpdateModalState::CheckFailed, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        server.respond (manifestPath, c.response);
        requestCheck();
        ASSERT_TRUE (waitForState (c.state));
        EXPECT_EQ (gear().badge, c.badge);
    }
}

// A juce::Rectangle contains its left and top edges but not its right and bottom ones. With the
// 1140 x 652 card, the top left point 365, 202 is inside, while getBottomRight() gives 775, 450,
// one past the last pixel at 774, 449.
TEST_F (UpdatePanelInEditor, ClicksOnTheDimmedLayerCloseAndOnTheCardDoNot)
{
    server.respond (manifestPath, manifest (R"({"version": "3.9.3"})"));
    requestCheck();
    ASSERT_TRUE (waitForState (UpdateModalState::UpToDate));

    testing_support::MouseGestures mouse (editor());
    const auto card = panel().cardBounds;
    mouse.click (card.getTopLeft());
    mouse.click (card.getCentre().withY (card.getY() + 16));
    runPendingMessages();
    EXPECT_TRUE (panel().isVisible()) << "the card's left and top edges and its empty area";

    mouse.click (card.getBottomRight());
    runPendingMessages();
    EXPECT_FALSE (panel().isVisible()) << "the card's bottom right corner lies outside";

    // The click before closed the panel, so a new request has to show it again. The next click, at
    // x = 20, is well to the left of the card.
    requestCheck();
    ASSERT_TRUE (waitForState (UpdateModalState::UpToDate));
    mouse.click ({ 20, 600 });
    runPendingMessages();
    EXPECT_FALSE (panel().isVisible());
    EXPECT_TRUE (opened.empty());
}

// The overlays close while the request is under way. The late answer is still written to the
// hidden panel, where waitForState reads it, but must not show the panel again.
TEST_F (UpdatePanelInEditor, AResultAfterThePanelWasClosedReachesOnlyTheBadgeAndThePanelsState)
{
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})", 300));
    requestCheck();
    EditorTestAccess::closeAllOverlays (editor());

    ASSERT_TRUE (waitForState (UpdateModalState::UpdateAvailable));
    EXPECT_FALSE (panel().isVisible());
    EXPECT_TRUE (gear().badge);
}

TEST_F (UpdatePanelInEditor, EachStateAsTheWindowShowsIt)
{
    LocalHttpServer::Response notFound;
    notFound.status = 404;
    const std::string newer = R"({"version": "3.10.0", "windows_download_url": ")" + maker ("/tamsio/get/3.10.0").toStdString() + R"("})";

    struct Case { UpdateModalState state; LocalHttpServer::Response response; const char* name; };
    // Checking comes last because its answer is held for 60 s; a case after it would meet a check
    // still running.
    const Case cases[] = {
        { UpdateModalState::UpToDate, manifest (R"({"version": "3.9.3"})"), "update-up-to-date-1140x652" },
        { UpdateModalState::UpdateAvailable, manifest (newer), "update-available-1140x652" },
        { UpdateModalState::CheckFailed, notFound, "update-failed-1140x652" },
        { UpdateModalState::Checking, manifest (newer, 60000), "update-checking-1140x652" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.respond (manifestPath, c.response);
        requestCheck();
        // waitForState needs an idle checker, which this case never has in time; requestCheck has
        // set the Checking state before it returns.
        if (c.state != UpdateModalState::Checking)
            ASSERT_TRUE (waitForState (c.state));
        EXPECT_TRUE (open.writeSnapshot (c.name).existsAsFile());
        // writeSnapshot runs pending messages before it draws, so the state is read again to show
        // that the picture has the right one.
        EXPECT_EQ (panel().state, c.state);
    }
}

namespace
{
    // An editor opened on a processor whose checker asks the local server, as
    // a host opens it, without a window.
    struct EditorOnLocalServer
    {
        // The checker is redirected before the editor exists, because opening the editor can start
        // a check at once.
        explicit EditorOnLocalServer (LocalHttpServer& server)
        {
            processor.updateChecker.useLocalServerForTesting (server.origin());
            editor.reset (processor.createEditorIfNeeded());
        }

        // The processor is told first, so that it forgets its active editor before that is
        // deleted; the processor itself goes last.
        ~EditorOnLocalServer()
        {
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }

        TamsioEditor& tamsioEditor() { return EditorTestAccess::of (*editor); }

        TamsioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    // Stores a time as decimal milliseconds, the form OpenEditor writes too. For 23 hours that is
    // now - 82,800,000, short of a day's 86,400,000; 25 hours give 90,000,000 and are past it.
    void recordCheckAgo (juce::int64 ms)
    {
        UpdateChecker::getLastCheckFile().replaceWithText (juce::String (juce::Time::currentTimeMillis() - ms));
    }

    constexpr juce::int64 hourMs = 3600 * 1000;
}

TEST (UpdateCheckAtOpening, StartsOnlyWhenTheLastCheckIsADayOld)
{
    LocalHttpServer server;
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})"));

    recordCheckAgo (23 * hourMs);
    {
        EditorOnLocalServer open (server);
        // Time for a wrongly started check to reach the server; a count read at once would be 0
        // either way.
        pumpMessages (200);
        EXPECT_EQ (server.requestCount(), 0);
        EXPECT_FALSE (EditorTestAccess::settingsButton (open.tamsioEditor()).badge);
    }

    recordCheckAgo (25 * hourMs);
    {
        EditorOnLocalServer open (server);
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return EditorTestAccess::settingsButton (open.tamsioEditor()).badge; }));
        EXPECT_EQ (server.requestCount(), 1);
        EXPECT_TRUE (open.processor.updateChecker.updateAvailable.load());

        // A later editor of the same processor shows the result at once.
        open.processor.editorBeingDeleted (open.editor.get());
        // createEditorIfNeeded returns the active editor if there is one. Without the
        // editorBeingDeleted call it would return the old editor, which reset would then delete
        // while keeping its pointer.
        open.editor.reset (open.processor.createEditorIfNeeded());
        EXPECT_TRUE (EditorTestAccess::settingsButton (open.tamsioEditor()).badge);
        EXPECT_EQ (server.requestCount(), 1) << "the check just made is recent";
    }
}

// With no record of a last check the editor starts one on opening. The 400 ms delay keeps it
// running when the request comes, and the single request counted shows that both were served by
// one answer.
TEST (UpdateCheckAtOpening, ARequestDuringItIsAnsweredWithItsResult)
{
    LocalHttpServer server;
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})", 400));
    UpdateChecker::getLastCheckFile().deleteFile();

    EditorOnLocalServer open (server);
    auto& editor = open.tamsioEditor();
    ASSERT_TRUE (open.processor.updateChecker.checking.load()) << "the automatic check runs";

    EditorTestAccess::checkForUpdatesRequested (editor);
    auto& panel = *EditorTestAccess::updateOverlay (editor);
    EXPECT_EQ (panel.state, UpdateModalState::Checking);

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return panel.state == UpdateModalState::UpdateAvailable; }));
    EXPECT_EQ (server.requestCount(), 1);
    EXPECT_TRUE (EditorTestAccess::settingsButton (editor).badge);
}

TEST (UpdateCheckAtOpening, AResultAfterTheEditorClosedChangesNothing)
{
    LocalHttpServer server;
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})", 300));
    UpdateChecker::getLastCheckFile().deleteFile();

    auto open = std::make_unique<EditorOnLocalServer> (server);
    EditorTestAccess::checkForUpdatesRequested (open->tamsioEditor());
    // The checker belongs to the processor, which open keeps alive to the end of the test, so this
    // reference stays valid after the editor is gone.
    auto& checker = open->processor.updateChecker;
    open->processor.editorBeingDeleted (open->editor.get());
    open->editor.reset();

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! checker.checking.load(); }));
    // Lets messages queued with the result run too, since one that still reached for the deleted
    // editor would do its harm only here.
    pumpMessages (50);
    EXPECT_TRUE (checker.updateAvailable.load()) << "the processor keeps the result for the next editor";
}
