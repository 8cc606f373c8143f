/*
 * Runs the update checker against small HTTP servers on the local machine and checks the answer it
 * gives, its badge flag and the file that records the last successful check. A check works in the
 * background and its callback arrives through the message loop, so the tests pump messages until
 * the answer is there and the checker is free again. The fixture writes a stale time into the
 * record file before each test, which makes any later rewrite visible. The last tests destroy a
 * whole processor in the middle of a check, or use a checker that was given no server.
 */
#include "editor/update/MakerSites.h"
#include "editor/update/UpdateChecker.h"
#include "engine/TamsioProcessor.h"
#include "engine/UserFolders.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    using testing_support::LocalHttpServer;

    // The path the checker asks for on whichever server it is given; a route under another path is
    // reached through a redirect.
    const juce::String manifestPath = "/plugins/tamsio/latest.json";
    // Milliseconds since 1970, as the checker writes them, are far larger than this, so a
    // rewritten record cannot look like the stale one.
    const juce::String staleRecord = "1000";

    struct Answer
    {
        // Counts the callbacks instead of just noting one, so that a second answer to the same
        // request is noticed.
        int calls = 0;
        bool ok = false;
        bool updateAvailable = false;
        juce::String latestVersion;
        juce::String downloadUrl;
    };

    // Callbacks own their record, so one that arrives after its test has
    // given up writes nowhere it should not.
    UpdateCheckCallback recordInto (std::shared_ptr<Answer> answer)
    {
        // The lambda holds a share of the record, so the record lives as long as the callback
        // does. The old count is read before the whole record is replaced, which keeps the number
        // of calls while the other fields take the newest answer.
        return [answer] (bool ok, bool available, juce::String latest, juce::String url)
        {
            *answer = { answer->calls + 1, ok, available, latest, url };
        };
    }

    using testing_support::pumpMessagesUntil;

    LocalHttpServer::Response reply (int status, const std::string& body)
    {
        LocalHttpServer::Response response;
        response.status = status;
        response.body = body;
        return response;
    }

    LocalHttpServer::Response manifest (const std::string& json, int delayMs = 0) { return LocalHttpServer::json (json, delayMs); }

    LocalHttpServer::Response withoutLength (LocalHttpServer::Response response)
    {
        // Without a stated length the client cannot refuse a large body up front and has to apply
        // its limit while reading.
        response.sendLength = false;
        return response;
    }

    LocalHttpServer::Response redirectTo (const juce::String& location)
    {
        // The target may be a path on the same server, a full address or empty; the table below
        // uses each of these.
        auto response = reply (302, "");
        response.location = location;
        return response;
    }

    // A processor whose check of the server at origin is running until the
    // test destroys the processor, as a host does.
    struct CheckBeingDestroyed
    {
        explicit CheckBeingDestroyed (const juce::String& origin)
        {
            // The server has to be named before the check starts. Both members have initialisers,
            // so they exist by the time this body runs.
            processor->updateChecker.useLocalServerForTesting (origin);
            processor->updateChecker.startCheck ("3.9.3", recordInto (answer));
        }

        // How long the destruction took; the messages it may have posted are
        // then delivered.
        juce::uint32 destroyProcessor()
        {
            // The time covers the destruction alone. The 100 ms of pumping afterwards give a late
            // callback the chance to arrive, so that a call count of zero means something.
            const auto start = juce::Time::getMillisecondCounter();
            processor.reset();
            const auto destructionMs = juce::Time::getMillisecondCounter() - start;
            testing_support::pumpMessages (100);
            return destructionMs;
        }

        // Shared with the callback, so it can still be read after the processor is gone.
        std::shared_ptr<Answer> answer = std::make_shared<Answer>();
        std::unique_ptr<TamsioProcessor> processor = std::make_unique<TamsioProcessor>();
    };

    class UpdateCheck : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The record file is the same for all tests, so it is put back to the stale value each
            // time; otherwise a rewrite by an earlier test would count for this one.
            checker.useLocalServerForTesting (server.origin());
            recordFile().replaceWithText (staleRecord);
        }

        static juce::File recordFile() { return UpdateChecker::getLastCheckFile(); }

        std::shared_ptr<Answer> check (UpdateChecker& target)
        {
            // The second wait matters as much as the first: the answer can arrive before the
            // checker gives up its claim, and a check started in between would join the old one
            // instead of asking the server again. A timeout is recorded as a failure and the
            // record is still returned, with zero calls.
            auto answer = std::make_shared<Answer>();
            target.startCheck ("3.9.3", recordInto (answer));
            EXPECT_TRUE (pumpMessagesUntil ([&] { return answer->calls > 0; })) << "no answer";
            EXPECT_TRUE (pumpMessagesUntil ([&] { return ! target.checking.load(); }));
            return answer;
        }

        std::shared_ptr<Answer> check() { return check (checker); }

        bool recordWasRewritten() const { return recordFile().loadFileAsString() != staleRecord; }

        // Declared before the checker and so destroyed after it: the server is still there while
        // the checker shuts down.
        LocalHttpServer server;
        UpdateChecker checker;
    };

    struct ManifestCase
    {
        // One row of the table: the routes to serve, then the expected success, badge and download
        // link. A failed check is expected to give an empty link.
        const char* what;
        std::vector<std::pair<juce::String, LocalHttpServer::Response>> routes;
        bool ok;
        bool available;
        juce::String downloadUrl;
    };

    std::vector<std::pair<juce::String, LocalHttpServer::Response>> redirectChain (int redirects, const std::string& finalBody)
    {
        // Two redirects give the manifest path to /hop1, /hop1 to /hop2, and /hop2 to the body.
        // With zero redirects the body sits directly at the manifest path.
        std::vector<std::pair<juce::String, LocalHttpServer::Response>> routes;
        juce::String path = manifestPath;
        for (int i = 1; i <= redirects; ++i)
        {
            const auto next = "/hop" + juce::String (i);
            routes.push_back ({ path, redirectTo (next) });
            path = next;
        }
        routes.push_back ({ path, manifest (finalBody) });
        return routes;
    }
}

TEST_F (UpdateCheck, EachManifestGivesItsResultBadgeAndRecord)
{
    const juce::String site = "https://" + MakerSites::webHost();
    const auto downloads = MakerSites::downloadsPage();
    // 3.10.0 is newer than 3.9.3 when compared number by number but older when compared as text,
    // so the table also pins the kind of comparison.
    const std::string newer = R"({"version": "3.10.0", "windows_download_url": ")" + (site + "/tamsio/get/3.10.0").toStdString() + R"("})";
    // Valid JSON with a newer version, so that nothing but its size can make the check fail.
    const std::string tenMegabytes = R"({"version": "3.10.0", "padding": ")" + std::string (10 * 1024 * 1024, 'x') + R"("})";

    // A link that is missing, empty, not text, on another host or not https does not fail the
    // check: the version still counts and the downloads page takes the link's place. A version
    // that is missing or malformed, a body that is not a JSON object, an error status or too large
    // a body fails the whole check. Five redirects are followed and a sixth is not, and a redirect
    // must stay on the same server.
    const ManifestCase cases[] = {
        { "the running version", { { manifestPath, manifest (R"({"version": "3.9.3", "windows_download_url": ""})") } }, true, false, downloads },
        { "a newer version with an empty link", { { manifestPath, manifest (R"({"version": "3.10.0", "windows_download_url": ""})") } }, true, true, downloads },
        { "a newer version without a link", { { manifestPath, manifest (R"({"version": "3.10.0"})") } }, true, true, downloads },
        { "a newer version with its link", { { manifestPath, manifest (newer) } }, true, true, site + "/tamsio/get/3.10.0" },
        { "a link on another host", { { manifestPath, manifest (R"({"version": "3.10.0", "windows_download_url": "https://example.net/Tamsio.exe"})") } }, true, true, downloads },
        { "a link over plain http", { { manifestPath, manifest (R"({"version": "3.10.0", "windows_download_url": ")" + ("http://" + MakerSites::webHost() + "/x").toStdString() + R"("})") } }, true, true, downloads },
        { "a link that is not text", { { manifestPath, manifest (R"({"version": "3.10.0", "windows_download_url": {"href": "x"}})") } }, true, true, downloads },
        { "an older version", { { manifestPath, manifest (R"({"version": "3.9.2"})") } }, true, false, downloads },
        { "an empty version with a link", { { manifestPath, manifest (R"({"version": "", "windows_download_url": ")" + (site + "/x").toStdString() + R"("})") } }, false, false, "" },
        { "no version", { { manifestPath, manifest (R"({"latest": "3.10.0"})") } }, false, false, "" },
        { "a version with a suffix", { { manifestPath, manifest (R"({"version": "4.0-beta"})") } }, false, false, "" },
        { "a version of five parts", { { manifestPath, manifest (R"({"version": "3.10.0.0.1"})") } }, false, false, "" },
        { "an HTML page", { { manifestPath, manifest ("<html><body>Moved</body></html>") } }, false, false, "" },
        { "a JSON array", { { manifestPath, manifest (R"([{"version": "3.10.0"}])") } }, false, false, "" },
        { "deeply nested JSON", { { manifestPath, manifest (R"({"version": "3.10.0", "x": )" + std::string (20000, '[') + std::string (20000, ']') + "}") } }, false, false, "" },
        { "a 404 with a JSON body", { { manifestPath, reply (404, R"({"version": "3.10.0"})") } }, false, false, "" },
        { "a 10 MB body of stated length", { { manifestPath, manifest (tenMegabytes) } }, false, false, "" },
        { "a 10 MB body of no stated length", { { manifestPath, withoutLength (manifest (tenMegabytes)) } }, false, false, "" },
        { "a redirect on the same server", redirectChain (1, R"({"version": "3.10.0"})"), true, true, downloads },
        { "five redirects", redirectChain (5, R"({"version": "3.10.0"})"), true, true, downloads },
        { "six redirects", redirectChain (6, R"({"version": "3.10.0"})"), false, false, "" },
        { "a redirect to another host", { { manifestPath, redirectTo ("https://example.net/latest.json") } }, false, false, "" },
        { "a redirect without a target", { { manifestPath, redirectTo ("") } }, false, false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row gets its own server and checker, so that neither routes nor the badge carry
        // over from the row before.
        LocalHttpServer caseServer;
        for (const auto& route : c.routes)
            caseServer.respond (route.first, route.second);
        recordFile().replaceWithText (staleRecord);

        UpdateChecker caseChecker;
        caseChecker.useLocalServerForTesting (caseServer.origin());
        const auto answer = check (caseChecker);

        // Exactly one callback per request, whether the check succeeds or fails. The version text
        // is filled in on success alone, and the record is rewritten under the same condition.
        EXPECT_EQ (answer->calls, 1);
        EXPECT_EQ (answer->ok, c.ok);
        EXPECT_EQ (answer->updateAvailable, c.available);
        EXPECT_EQ (caseChecker.updateAvailable.load(), c.available) << "the badge";
        EXPECT_EQ (answer->downloadUrl, c.downloadUrl);
        EXPECT_EQ (answer->latestVersion.isNotEmpty(), c.ok);
        EXPECT_EQ (recordWasRewritten(), c.ok) << "the record of the last check";
    }
}

TEST_F (UpdateCheck, ARedirectToPlainHttpIsNotFollowed)
{
    // The target would answer with a newer version, were it ever asked.
    LocalHttpServer plainTarget;
    plainTarget.respond (manifestPath, manifest (R"({"version": "3.10.0"})"));
    server.respond (manifestPath, redirectTo (plainTarget.origin() + manifestPath));

    const auto answer = check();

    EXPECT_FALSE (answer->ok);
    EXPECT_FALSE (checker.updateAvailable.load());
    EXPECT_FALSE (recordWasRewritten());
    // The counts tell a refused redirect from one that was followed and then failed: the first
    // server was asked once and the target not at all.
    EXPECT_EQ (server.requestCount(), 1);
    EXPECT_EQ (plainTarget.requestCount(), 0);
}

TEST_F (UpdateCheck, TheRecordHoldsTheTimeOfTheLastSuccessfulCheck)
{
    server.respond (manifestPath, manifest (R"({"version": "3.9.3"})"));
    // The two times bracket the check, so the recorded one must lie between them, both ends
    // included.
    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (check()->ok);
    const auto after = juce::Time::currentTimeMillis();

    const auto text = recordFile().loadFileAsString();
    // An empty file would pass the digits test too, but it reads as 0 and then fails the
    // comparison with the time before the check.
    EXPECT_TRUE (text.containsOnly ("0123456789")) << text;
    EXPECT_GE (text.getLargeIntValue(), before);
    EXPECT_LE (text.getLargeIntValue(), after);

    // The record must lie under the temporary directory, so that running the tests leaves the
    // user's own record alone.
    const auto folder = UserFolders::applicationData().getChildFile ("Orlenby").getChildFile ("Tamsio");
    EXPECT_EQ (recordFile(), folder.getChildFile ("last_update_check.txt"));
    EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))) << "a throw-away folder";
}

TEST_F (UpdateCheck, TheBadgeFollowsTheLastFinishedCheck)
{
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})"));
    EXPECT_TRUE (check()->updateAvailable);
    EXPECT_TRUE (checker.updateAvailable.load());

    // Answering the same path again replaces the earlier reply, so one server can play several
    // states in a row.
    server.respond (manifestPath, reply (404, ""));
    EXPECT_FALSE (check()->ok);
    EXPECT_FALSE (checker.updateAvailable.load()) << "a failed check clears it";

    // The badge is raised once more first, so that its clearing below comes from the answer with
    // the running version and not from the failed check.
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})"));
    EXPECT_TRUE (check()->updateAvailable);
    server.respond (manifestPath, manifest (R"({"version": "3.9.3"})"));
    EXPECT_TRUE (check()->ok);
    EXPECT_FALSE (checker.updateAvailable.load());
}

TEST_F (UpdateCheck, NothingListeningFailsTheCheck)
{
    UpdateChecker unreachable;
    // No test server listens on port 1, so the connection itself fails and no HTTP answer is
    // involved.
    unreachable.useLocalServerForTesting ("http://127.0.0.1:1");

    const auto answer = check (unreachable);

    EXPECT_FALSE (answer->ok);
    EXPECT_FALSE (unreachable.updateAvailable.load());
    EXPECT_FALSE (recordWasRewritten());
}

TEST_F (UpdateCheck, AWorkerThatCannotStartReleasesTheClaim)
{
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})"));
    // The flag holds for one start: the second check below runs without the test clearing it.
    checker.failNextWorkerStartForTesting = true;

    // The caller still gets its one answer although no worker ran. Waiting for it would otherwise
    // time out, and a claim that stayed set would block the later check.
    const auto failed = check();
    EXPECT_FALSE (failed->ok);
    EXPECT_FALSE (checker.checking.load());
    EXPECT_EQ (server.requestCount(), 0);

    const auto next = check();
    EXPECT_TRUE (next->ok) << "a later check runs";
    EXPECT_TRUE (next->updateAvailable);
    EXPECT_EQ (server.requestCount(), 1);
}

TEST_F (UpdateCheck, ARequestWhileACheckRunsIsAnsweredByThatCheck)
{
    // The 400 ms delay keeps the first check running while the second request comes in right
    // behind it.
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})", 400));

    // The editor's automatic check, then the settings panel's request.
    auto automatic = std::make_shared<Answer>();
    auto requested = std::make_shared<Answer>();
    // The flag is already set when startCheck returns, before any message is pumped. That is how
    // the second call can tell that a check is under way.
    checker.startCheck ("3.9.3", recordInto (automatic));
    EXPECT_TRUE (checker.checking.load());
    checker.startCheck ("3.9.3", recordInto (requested));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return automatic->calls > 0 && requested->calls > 0; }));
    // After both answers the loop runs on for a while, so that a callback delivered twice would
    // raise the count above 1.
    pumpMessagesUntil ([&] { return ! checker.checking.load(); });
    testing_support::pumpMessages (50);

    EXPECT_EQ (server.requestCount(), 1) << "one worker";
    for (const auto& answer : { automatic, requested })
    {
        EXPECT_EQ (answer->calls, 1);
        EXPECT_TRUE (answer->ok);
        EXPECT_TRUE (answer->updateAvailable);
        EXPECT_EQ (answer->latestVersion, "3.10.0");
    }

    // The claim is free again, so this request reaches the server and brings the count from 1 to
    // 2.
    EXPECT_TRUE (check()->ok) << "once it is done, the next request starts a new check";
    EXPECT_EQ (server.requestCount(), 2);
}

TEST_F (UpdateCheck, TheProcessorDestroyedDuringASlowResponseEndsTheCheck)
{
    server.respond (manifestPath, manifest (R"({"version": "3.10.0"})", 60000));

    CheckBeingDestroyed check (server.origin());
    // Waiting for the request makes sure that the destruction meets a check that is waiting for
    // its response, not one that has yet to connect.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requestCount() > 0; })) << "the request reached the server";

    // Far below the response's 60 s, with room for a loaded machine or a sanitizer.
    EXPECT_LT (check.destroyProcessor(), 20000u) << "the stream is cancelled, not waited out";
    // The callback must not run once the processor is gone, and a cancelled check leaves the
    // record as it was.
    EXPECT_EQ (check.answer->calls, 0);
    EXPECT_FALSE (recordWasRewritten());
}

// The server takes the connection and reads the client's TLS greeting as the
// start of a request that never ends, so the handshake waits for an answer.
TEST_F (UpdateCheck, TheProcessorDestroyedDuringAHandshakeThatIsNeverAnsweredEndsTheCheckAtOnce)
{
    CheckBeingDestroyed check (server.httpsOrigin());
    // Connections are counted here and not requests, because the handshake is not completed and no
    // request arrives.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.connectionCount() > 0; })) << "the connection reached the server";
    // Well into the handshake, past the client's first short waits.
    testing_support::pumpMessages (500);

    // Waited out, the 5 s connection time-out would leave at least 4 s here;
    // a cancelled one takes far less, even on a loaded machine or a sanitizer.
    EXPECT_LT (check.destroyProcessor(), 3000u) << "the handshake is cancelled, not waited out to the connection time-out";
    EXPECT_EQ (check.answer->calls, 0);
    EXPECT_EQ (server.requestCount(), 0) << "no request got through";
    EXPECT_FALSE (recordWasRewritten());
}

TEST_F (UpdateCheck, ATestBuildAsksNoServerUntilATestNamesOne)
{
    // This checker is given no server, unlike the one in the fixture. The check still has to
    // answer, as a failure, and must leave the record alone.
    UpdateChecker unconfigured;
    const auto answer = check (unconfigured);

    EXPECT_FALSE (answer->ok);
    EXPECT_FALSE (recordWasRewritten());
}
