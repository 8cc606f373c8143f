#pragma once

#include "plugin/clap/ClapAbiAdditions.h"
#include "plugin/clap/ClapTestAccess.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A small CLAP host of our own: it loads the built module with dlopen and
// drives plug-ins the way a host does, recording what they ask of it.
namespace clap_test
{
    // One vector of samples per channel.
    using Signal = std::vector<std::vector<float>>;

    // The module, loaded once per process and initialised through its entry.
    const clap_plugin_entry_t& moduleEntry();
    const clap_plugin_factory_t& pluginFactory();
    void unloadModule();

    // Set by the test main: shorter signals and fewer cases (for valgrind).
    extern bool quickRun;

    class TestHost
    {
    public:
        // A host with an event loop offers timer-support and, where there are
        // descriptors (not on Windows), posix-fd-support.
        explicit TestHost (bool offersEventLoop = true);

        const clap_host_t* clapHost() const noexcept { return &host; }

        // Runs the host's main loop for the plug-in for up to this long, or
        // until the condition holds: ready descriptors, due timers, requested
        // main-thread callbacks.
        void runMainLoop (const clap_plugin_t* plugin, int milliseconds, const std::function<bool()>& until = {});

        bool offersEventLoop;
        bool refusesRegistrations = false; // offers its loop, then refuses every timer and descriptor
        bool refusesResizes = false;       // answers every resize request of the plug-in with false
        std::thread::id mainThread = std::this_thread::get_id();

        std::atomic<int> callbackRequests { 0 }, flushRequests { 0 }, restartRequests { 0 };
        std::atomic<bool> callbackPending { false };
        int dirtyMarks = 0;
        int latencyChanges = 0;
        std::vector<std::uint32_t> paramRescans;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
        std::map<int, clap_posix_fd_flags_t> fds;

        struct Timer
        {
            std::uint32_t periodMs;
            std::chrono::steady_clock::time_point due;
        };
        std::map<clap_id, Timer> timers;
        clap_id nextTimerId = 1;

        // Host calls marked [main-thread] by the ABI that came from elsewhere.
        std::atomic<int> threadRuleViolations { 0 };
        void checkMainThread();

    private:
        clap_host_t host {};
    };

    // A parameter value the host sends at an absolute sample of a run.
    struct ParamChange
    {
        std::uint64_t sample;
        clap_id id;
        double value;
    };

    // An event the plug-in sent to the host.
    struct OutputEvent
    {
        std::uint16_t type;
        std::uint32_t time;
        clap_id paramId;
        double value;
    };

    enum class Buffers { outOfPlace, inPlace };

    // One plug-in instance created through the factory, with its extensions.
    class PluginInstance
    {
    public:
        explicit PluginInstance (TestHost& host, const char* pluginId = "com.orlenby.tamsio");
        ~PluginInstance();

        PluginInstance (const PluginInstance&) = delete;
        PluginInstance& operator= (const PluginInstance&) = delete;

        const clap_plugin_t* plugin = nullptr;
        const clap_plugin_params_t* params = nullptr;
        const clap_plugin_state_t* state = nullptr;
        const clap_plugin_latency_t* latency = nullptr;
        const clap_plugin_audio_ports_t* audioPorts = nullptr;
        const clap_plugin_audio_ports_config_t* audioPortsConfig = nullptr;
        const clap_plugin_gui_t* gui = nullptr;
        const clap_plugin_posix_fd_support_t* fdSupport = nullptr;
        const clap_plugin_timer_support_t* timerSupport = nullptr;
        const tamsio_clap_test_access_t* testAccess = nullptr;

        void activate (double sampleRate, std::uint32_t maxFrames);
        void deactivate();
        bool isActive() const noexcept { return active; }

        // Runs the input through in blocks of blockSize (the last one shorter),
        // with the changes sent as events at their samples, and returns the
        // output; what the plug-in sends back collects in outputEvents.
        Signal run (const Signal& input, std::uint32_t blockSize,
                    const std::vector<ParamChange>& changes = {}, Buffers buffers = Buffers::outOfPlace);

        // One process call on a prepared block.
        clap_process_status processBlock (const Signal& input, Signal& output, std::uint32_t frames,
                                          const std::vector<ParamChange>& changes, std::uint64_t blockStart,
                                          Buffers buffers, std::uint64_t constantMask = 0);

        // Sends values without audio through params->flush.
        void flush (const std::vector<ParamChange>& changes = {});

        double value (clap_id id) const;
        std::vector<std::uint8_t> saveState() const;
        bool loadState (const std::vector<std::uint8_t>& bytes) const;

        std::vector<OutputEvent> outputEvents;

        // When set, every block carries a playing transport whose position
        // follows the blocks; otherwise the host runs free.
        bool transportPlaying = false;

    private:
        TestHost& host;
        bool active = false;
        bool processing = false;
        double sampleRate = 48000.0;
    };

    // The stable CLAP id of a parameter ID string, as the table in the tests pins it.
    clap_id idOf (const std::string& parameterId);

    // Every stage switch off ("...On", "auto"), so the chain passes its input
    // through, delayed by its latency.
    void switchStagesOff (PluginInstance& instance);

    Signal noise (int numChannels, std::size_t numSamples, float amplitude, unsigned seed = 1);

    // The platform's window API for embedded editors.
    extern const char* const platformWindowApi;

    // A top-level window of the host's own, in which the editor embeds; on a
    // display the test cannot reach, none.
    class HostWindow
    {
    public:
        HostWindow (std::uint32_t width, std::uint32_t height);
        ~HostWindow();

        HostWindow (const HostWindow&) = delete;
        HostWindow& operator= (const HostWindow&) = delete;

        bool exists() const noexcept { return native != nullptr; }

        // Makes this window the parent of the instance's editor and shows it.
        bool embed (const PluginInstance& instance) const;

        // The windows directly inside this one.
        unsigned int numChildren() const;

        // The platform's handle of the window (an X11 window id, an HWND).
        std::uintptr_t nativeId() const;

    private:
        clap_window_t clapWindow() const;

        struct Native;
        std::unique_ptr<Native> native;
    };
}
