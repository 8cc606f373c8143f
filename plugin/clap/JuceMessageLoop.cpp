// JUCE's own Linux message thread class needs the X11 declarations of
// juce_gui_basics; they stay inside this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "JuceMessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#elif JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
namespace juce { extern HWND juce_messageWindowHandle; }
#endif

#include <algorithm>

namespace
{
    // Fast enough to drive an editor's 33 ms timer when the host polls no
    // descriptors; with descriptors registered it only catches stragglers.
    constexpr std::uint32_t timerPeriodMs = 16;

    // Bounds one timer tick, so a descriptor that never calms down cannot hold
    // the host's main thread.
    constexpr int maxDispatchRounds = 64;

    std::atomic<bool> ownThreadRunning { false };

    std::vector<int> juceDescriptors()
    {
       #if JUCE_LINUX || JUCE_BSD
        return juce::LinuxEventLoopInternal::getRegisteredFds();
       #else
        return {};
       #endif
    }

    bool contains (const std::vector<int>& values, int value)
    {
        return std::find (values.begin(), values.end(), value) != values.end();
    }
}

#if JUCE_LINUX || JUCE_BSD
class JuceMessageLoop::DescriptorWatcher : private juce::LinuxEventLoopInternal::Listener
{
public:
    explicit DescriptorWatcher (JuceMessageLoop& loopToTell) : loop (loopToTell)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~DescriptorWatcher() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    }

private:
    void fdCallbacksChanged() override { loop.descriptorsChanged(); }

    JuceMessageLoop& loop;
};
#else
class JuceMessageLoop::DescriptorWatcher
{
public:
    explicit DescriptorWatcher (JuceMessageLoop&) {}
};
#endif

JuceMessageLoop::JuceMessageLoop()
    : watcher (std::make_unique<DescriptorWatcher> (*this))
{
}

JuceMessageLoop::~JuceMessageLoop()
{
    watcher.reset();
    disconnect();
   #if JUCE_LINUX || JUCE_BSD
    ownThread.reset();
   #endif
    ownThreadRunning = false;
}

bool JuceMessageLoop::ownThreadIsRunning() noexcept
{
    return ownThreadRunning;
}

void JuceMessageLoop::attach (const void* key, const HostSupport& support)
{
    clients.push_back ({ key, support });
    chooseMessageThread();
    connectFirstDrivingClient();
}

void JuceMessageLoop::detach (const void* key)
{
    if (connection.has_value() && connection->client.key == key)
        disconnect();

    clients.erase (std::remove_if (clients.begin(), clients.end(), [key] (const Client& c) { return c.key == key; }),
                   clients.end());
    chooseMessageThread();
    connectFirstDrivingClient();
}

void JuceMessageLoop::chooseMessageThread()
{
    const bool hostDrives = std::any_of (clients.begin(), clients.end(),
                                         [] (const Client& c) { return c.support.drivesEvents(); });

   #if JUCE_LINUX || JUCE_BSD
    if (hostDrives)
    {
        if (ownThread != nullptr && ownThread->isRunning())
            ownThread->stop();
        ownThreadRunning = false;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        return;
    }

    if (clients.empty())
        return;

    // Created once and only stopped and started afterwards: destroying it
    // stops JUCE's message dispatch for good.
    if (ownThread == nullptr)
        ownThread = std::make_unique<juce::MessageThread>();
    else if (! ownThread->isRunning())
        ownThread->start();

    ownThreadRunning = true;
   #else
    // The host's main thread, whose Win32 loop dispatches JUCE's messages,
    // whether or not the host also gives a timer.
    juce::ignoreUnused (hostDrives);
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
   #endif
}

void JuceMessageLoop::connectFirstDrivingClient()
{
    if (connection.has_value())
        return;

    const auto driving = std::find_if (clients.begin(), clients.end(),
                                       [] (const Client& c) { return c.support.drivesEvents(); });
    if (driving == clients.end())
        return;

    connection = Connection { *driving, {}, {} };

    const auto& support = driving->support;
    if (support.timers != nullptr)
    {
        clap_id timerId = CLAP_INVALID_ID;
        if (support.timers->register_timer (support.host, timerPeriodMs, &timerId))
            connection->timer = timerId;
    }

    syncDescriptors();

    // A host that offers its loop but takes neither the timer nor a descriptor
    // cannot drive JUCE's events: it counts as a host without that support.
    if (! connection->timer.has_value() && connection->fds.empty())
    {
        const auto* refusingKey = connection->client.key;
        connection.reset();
        for (auto& client : clients)
            if (client.key == refusingKey)
            {
                client.support.fds = nullptr;
                client.support.timers = nullptr;
            }
        chooseMessageThread();
        connectFirstDrivingClient();
    }
}

void JuceMessageLoop::disconnect()
{
    if (! connection.has_value())
        return;

    const auto& support = connection->client.support;
    if (support.fds != nullptr)
        for (auto fd : connection->fds)
            support.fds->unregister_fd (support.host, fd);

    if (support.timers != nullptr && connection->timer.has_value())
        support.timers->unregister_timer (support.host, *connection->timer);

    connection.reset();
}

void JuceMessageLoop::syncDescriptors()
{
    refreshPending = false;

    if (! connection.has_value() || connection->client.support.fds == nullptr)
        return;

    const auto& support = connection->client.support;
    const auto wanted = juceDescriptors();
    std::vector<int> registered;

    for (auto fd : connection->fds)
    {
        if (contains (wanted, fd))
            registered.push_back (fd);
        else
            support.fds->unregister_fd (support.host, fd);
    }

    for (auto fd : wanted)
        if (! contains (registered, fd) && support.fds->register_fd (support.host, fd, CLAP_POSIX_FD_READ))
            registered.push_back (fd);

    connection->fds = std::move (registered);
}

void JuceMessageLoop::descriptorsChanged()
{
    // The host's descriptor calls belong to its main thread; from anywhere else
    // the change waits for the next main-thread callback.
    if (juce::MessageManager::existsAndIsCurrentThread() && ! ownThreadRunning)
        syncDescriptors();
    else
        refreshPending = true;
}

void JuceMessageLoop::refreshIfPending()
{
    if (refreshPending)
        syncDescriptors();
}

void JuceMessageLoop::dispatchFd (int fd)
{
    claimMessageThread();
    refreshIfPending();

   #if JUCE_LINUX || JUCE_BSD
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
   #else
    juce::ignoreUnused (fd);
   #endif
}

void JuceMessageLoop::dispatchTimer (const void* key, clap_id timerId)
{
    if (! connection.has_value() || connection->client.key != key || connection->timer != timerId)
        return;

    claimMessageThread();
    refreshIfPending();
    dispatchPendingEvents();
}

void JuceMessageLoop::claimMessageThread()
{
    // A host may move its main thread between calls; JUCE follows it.
    if (! ownThreadRunning)
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void JuceMessageLoop::dispatchPendingEvents()
{
   #if JUCE_LINUX || JUCE_BSD
    for (int round = 0; round < maxDispatchRounds; ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
   #elif JUCE_WINDOWS
    // Only the messages of JUCE's hidden window: the host's own stay in its
    // queue for its loop, so no host window is re-entered from its timer.
    MSG message;
    for (int round = 0; round < maxDispatchRounds; ++round)
    {
        if (juce::juce_messageWindowHandle == nullptr
            || ! PeekMessage (&message, juce::juce_messageWindowHandle, 0, 0, PM_REMOVE))
            break;
        DispatchMessage (&message);
    }
   #endif
}

ScopedMessageThreadAccess::ScopedMessageThreadAccess()
{
    if (JuceMessageLoop::ownThreadIsRunning() && ! juce::MessageManager::existsAndIsCurrentThread())
        lock.emplace();
}
