#include "editor/update/UpdateChecker.h"

#include "editor/update/MakerSites.h"
#include "editor/update/ManifestFetcher.h"
#include "editor/update/UpdateManifest.h"
#include "editor/update/VersionNumber.h"
#include "engine/UserFolders.h"
#include "engine/WholeFileWriter.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

struct UpdateChecker::SharedState
{
    std::atomic<bool> checking { false };
    std::atomic<bool> updateAvailable { false };

    // The callbacks the running check answers; a request that arrives while
    // it runs joins them.
    std::mutex callbackLock;
    std::vector<UpdateCheckCallback> waiting;

    ManifestFetcher fetcher;
};

// The worker's own copies: nothing of the checker but the shared state.
struct UpdateChecker::Request
{
    std::shared_ptr<SharedState> shared;
    juce::String currentVersion;
    juce::String manifestUrl;
    UpdateUrlRules fetchRules;
};

struct UpdateChecker::Outcome
{
    bool ok = false;
    bool updateAvailable = false;
    juce::String latestVersion;
    juce::String downloadUrl;
};

UpdateChecker::UpdateChecker()
    : shared (std::make_shared<SharedState>()),
     #if TAMSIO_UPDATE_TEST_ACCESS
      // A test build asks no server outside this machine, whichever test opens
      // an editor: until a test names its local server, every check fails.
      manifestUrl(),
     #else
      manifestUrl (MakerSites::manifestUrl()),
     #endif
      fetchRules (UpdateUrlRules::makersHosts()),
      checking (shared->checking),
      updateAvailable (shared->updateAvailable)
{
}

UpdateChecker::~UpdateChecker()
{
    stop();
}

void UpdateChecker::startCheck (const juce::String& currentVersion, UpdateCheckCallback callback)
{
    {
        const std::lock_guard<std::mutex> lock (shared->callbackLock);
        if (shared->fetcher.isCancelled())
            return;
        if (callback)
            shared->waiting.push_back (std::move (callback));
        if (shared->checking.exchange (true))
            return;
    }
    launchWorker (currentVersion);
}

void UpdateChecker::launchWorker (const juce::String& currentVersion)
{
    // The previous worker has released the claim and is at most posting its
    // callbacks.
    if (worker.joinable())
        worker.join();

    try
    {
       #if TAMSIO_UPDATE_TEST_ACCESS
        if (std::exchange (failNextWorkerStartForTesting, false))
            throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
       #endif
        worker = std::thread (runCheck, Request { shared, currentVersion, manifestUrl, fetchRules });
    }
    catch (const std::system_error&)
    {
        // Answered as a failed check, so the claim is released and a later
        // request can run.
        finish (*shared, {});
    }
}

void UpdateChecker::stop()
{
    shared->fetcher.cancel();
    if (worker.joinable())
        worker.join();
}

juce::File UpdateChecker::getLastCheckFile()
{
    return UserFolders::existing (UserFolders::updateCheck()).getChildFile ("last_update_check.txt");
}

void UpdateChecker::runCheck (Request request)
{
    auto& state = *request.shared;
    const auto outcome = check (state, request);

    if (outcome.ok)
    {
        const auto text = juce::String (juce::Time::currentTimeMillis());
        WholeFileWriter::replaceWithData (getLastCheckFile(), text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    finish (state, outcome);
}

UpdateChecker::Outcome UpdateChecker::check (SharedState& state, const Request& request)
{
    const auto body = state.fetcher.fetch (request.manifestUrl, request.fetchRules);
    if (! body)
        return {};

    // Download links are held to the maker's own hosts in every build.
    const auto manifest = UpdateManifest::parse (*body, UpdateUrlRules::makersHosts());
    if (! manifest.ok || state.fetcher.isCancelled())
        return {};

    return { true, VersionNumber::isNewer (manifest.latestVersion, request.currentVersion),
             manifest.latestVersion, manifest.downloadUrl };
}

void UpdateChecker::finish (SharedState& state, const Outcome& outcome)
{
    state.updateAvailable = outcome.updateAvailable;

    std::vector<UpdateCheckCallback> callbacks;
    {
        const std::lock_guard<std::mutex> lock (state.callbackLock);
        callbacks.swap (state.waiting);
        state.checking = false;
    }

    // A stopped checker's processor is going away, and so are its editors.
    if (state.fetcher.isCancelled())
        return;

    for (auto& callback : callbacks)
        juce::MessageManager::callAsync ([callback = std::move (callback), outcome]
                                         { callback (outcome.ok, outcome.updateAvailable, outcome.latestVersion, outcome.downloadUrl); });
}

#if TAMSIO_UPDATE_TEST_ACCESS
void UpdateChecker::useLocalServerForTesting (const juce::String& origin)
{
    manifestUrl = origin + "/plugins/tamsio/latest.json";
    fetchRules = UpdateUrlRules ({ MakerSites::downloadHost(), MakerSites::webHost(), "127.0.0.1" });
    fetchRules.allowPlainHttpOrigin (origin);
}
#endif
