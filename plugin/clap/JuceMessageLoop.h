#pragma once

#include "ClapAbiAdditions.h"

#include <clap/ext/timer-support.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <optional>
#include <vector>

namespace juce { class MessageThread; }

// JUCE's message loop inside a CLAP host, shared by every plug-in instance of
// the process (held through a juce::SharedResourcePointer from init to
// destroy, which also keeps JUCE itself initialised while any instance lives).
//
// When a host offers timer-support or posix-fd-support, its main thread becomes
// JUCE's message thread: JUCE's event-loop file descriptors and one timer are
// registered with that host (with one instance's host at a time, handed on when
// that instance goes), and the host's callbacks dispatch JUCE's events. A host
// without either gets what a JUCE plug-in does anyway on Linux: JUCE's own
// message thread, which main-thread calls then lock out while they run (see
// ScopedMessageThreadAccess).
//
// On Windows there are no descriptors and no message thread of JUCE's own: the
// host's main thread is always JUCE's message thread, and the host's Win32
// message loop dispatches the messages of JUCE's hidden window. A timer, where
// the host offers timer-support, also dispatches them, for a host whose loop
// runs dry of them (a modal loop of its own, a loop with a message filter).
class JuceMessageLoop
{
public:
    struct HostSupport
    {
        const clap_host_t* host = nullptr;
        const clap_host_posix_fd_support_t* fds = nullptr;
        const clap_host_timer_support_t* timers = nullptr;

        bool drivesEvents() const noexcept { return fds != nullptr || timers != nullptr; }
    };

    JuceMessageLoop();
    ~JuceMessageLoop();

    // [main-thread] An instance's arrival and departure; key identifies it.
    void attach (const void* key, const HostSupport& support);
    void detach (const void* key);

    // [main-thread] The host's reactor callbacks.
    void dispatchFd (int fd);
    void dispatchTimer (const void* key, clap_id timerId);

    // [main-thread] Applies a change of JUCE's descriptor set that was
    // announced on another thread.
    void refreshIfPending();

    // True while JUCE runs its own message thread instead of the host's.
    static bool ownThreadIsRunning() noexcept;

private:
    class DescriptorWatcher;

    struct Client
    {
        const void* key;
        HostSupport support;
    };

    // What is registered with the host of the driving client.
    struct Connection
    {
        Client client;
        std::vector<int> fds;
        std::optional<clap_id> timer;
    };

    void chooseMessageThread();
    void connectFirstDrivingClient();
    void disconnect();
    void syncDescriptors();
    void descriptorsChanged();
    static void claimMessageThread();
    static void dispatchPendingEvents();

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
   #if JUCE_LINUX || JUCE_BSD
    std::unique_ptr<juce::MessageThread> ownThread;
   #endif
    std::vector<Client> clients;
    std::optional<Connection> connection;
    std::atomic<bool> refreshPending { false };
    std::unique_ptr<DescriptorWatcher> watcher;
};

// Held by every main-thread entry point while it uses JUCE: it locks JUCE's own
// message thread out while that runs, and costs nothing when the host's main
// thread is JUCE's message thread.
class ScopedMessageThreadAccess
{
public:
    ScopedMessageThreadAccess();

private:
    std::optional<juce::MessageManagerLock> lock;
};
