#pragma once

#include "editor/update/UpdateUrlRules.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The outcome of one update check: ok, whether an update is available, the
// latest version and the page to download it from. Called on the message
// thread, at most once per request.
using UpdateCheckCallback = std::function<void (bool ok, bool updateAvailable, juce::String latestVersion, juce::String downloadUrl)>;

// The processor's update check: fetches the maker's manifest on a worker
// thread of its own, compares its version with the running one, records the
// time of every successful check in "last_update_check.txt", and hands the
// outcome to the message thread. One worker runs at a time; the checker
// cancels and joins it when it stops, so no worker outlives its processor.
class UpdateChecker
{
public:
    UpdateChecker();
    ~UpdateChecker();

    // Message thread; returns at once. Starts a check, or, while one is
    // running, has the running check answer this callback too. After stop,
    // the callback is dropped.
    void startCheck (const juce::String& currentVersion, UpdateCheckCallback callback);

    // Message thread: cancels a running check and waits for its worker to
    // end; its callbacks are dropped and no later check starts.
    void stop();

    // The per-user record of the last successful check; creates its folder.
    static juce::File getLastCheckFile();

   #if TAMSIO_UPDATE_TEST_ACCESS
    // Test builds only, where a check fails at once until this names a server:
    // fetch the manifest from a plain-http server on this machine, at origin
    // (such as "http://127.0.0.1:40123") under the real path; 127.0.0.1
    // counts as one of the maker's hosts for redirects.
    void useLocalServerForTesting (const juce::String& origin);
    // Test builds only: the next worker fails to start as when the system
    // has no thread to give.
    bool failNextWorkerStartForTesting = false;
   #endif

private:
    struct SharedState;
    struct Request;
    struct Outcome;

    static void runCheck (Request request);
    static Outcome check (SharedState& state, const Request& request);
    static void finish (SharedState& state, const Outcome& outcome);
    void launchWorker (const juce::String& currentVersion);

    // What a worker shares with its checker, reference counted.
    std::shared_ptr<SharedState> shared;
    std::thread worker;
    juce::String manifestUrl;
    UpdateUrlRules fetchRules;

public:
    // Flags of the shared state: true from the moment a check is claimed
    // until its worker is done; the outcome of the last finished check
    // (false after a failed one).
    std::atomic<bool>& checking;
    std::atomic<bool>& updateAvailable;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};
