#pragma once

#include "ClapAbiAdditions.h"
#include "ClapEditorHost.h"
#include "ClapParameterMap.h"
#include "ClapPlayHead.h"
#include "JuceMessageLoop.h"
#include "PluginChangeQueue.h"

#include <clap/ext/latency.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/plugin.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

// One CLAP plug-in instance around one processor, which it drives only
// through the plain juce::AudioProcessor interface. It owns the clap_plugin_t
// the host holds, the processor, the parameter map and the editor, and carries
// changes between the processor and the host in both directions.
//
// Threads: the host's main thread makes every call marked [main-thread] by the
// ABI, its audio thread process, reset and start/stop processing. Audio-thread
// calls take no lock that any other thread holds for long (only try-locks and
// the plug-in's own lock-free queues), and main-thread calls never wait for the
// audio thread.
class ClapPlugin final : private juce::AudioProcessorListener
{
public:
    ClapPlugin (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor);
    ~ClapPlugin() override;

    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }
    static ClapPlugin& of (const clap_plugin_t* plugin) noexcept;

    // What the extensions use; main thread unless said otherwise.
    juce::AudioProcessor& processor() noexcept                { return *audioProcessor; }
    const ClapParameterMap& parameters() const noexcept       { return *parameterMap; }
    const clap_host_t& host() const noexcept                  { return clapHost; }
    JuceMessageLoop& messageLoop() noexcept                   { return **loop; }
    bool isActive() const noexcept                            { return active; }
    std::uint32_t latency() const noexcept;

    // [active ? audio-thread : main-thread]
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out);

    void saveState (juce::MemoryBlock& state);
    void loadState (const juce::MemoryBlock& state);

    // Main bus of equal width in and out; only while deactivated.
    bool selectLayout (const juce::AudioChannelSet& channels);

    bool createEditor();
    void destroyEditor() noexcept;
    ClapEditorHost* editor() noexcept                         { return editorHost.get(); }

private:
    // Work the audio thread or another thread leaves for the host's main thread.
    enum MainThreadWork : std::uint32_t
    {
        deliverHostValues = 1u << 0,
        markDirty = 1u << 1,
        rescanValues = 1u << 2,
        rescanInfo = 1u << 3,
    };

    class AudioThreadScope;
    class HostWriterScope;

    static bool clapInit (const clap_plugin_t*);
    static void clapDestroy (const clap_plugin_t*);
    static bool clapActivate (const clap_plugin_t*, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    static void clapDeactivate (const clap_plugin_t*);
    static bool clapStartProcessing (const clap_plugin_t*);
    static void clapStopProcessing (const clap_plugin_t*);
    static void clapReset (const clap_plugin_t*);
    static clap_process_status clapProcess (const clap_plugin_t*, const clap_process_t*);
    static const void* clapGetExtension (const clap_plugin_t*, const char* id);
    static void clapOnMainThread (const clap_plugin_t*);

    bool init();
    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    clap_process_status process (const clap_process_t& data);
    void onMainThread();

    void copyInputToOutput (const clap_audio_buffer_t* input, clap_audio_buffer_t& output,
                            std::uint32_t frames, int numChannels) noexcept;
    void render (clap_audio_buffer_t* output, int numChannels, std::uint32_t start, std::uint32_t length) noexcept;
    bool isHandled (const clap_event_header_t& event) const noexcept;
    void applyEvent (const clap_event_header_t& event, std::uint32_t sampleOffset) noexcept;
    void sendPluginChanges (const clap_output_events_t* out) noexcept;
    void deliverHostValuesToListeners();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    void queuePluginChange (PluginChangeQueue::Kind kind, int parameterIndex, float normalisedValue);
    void requestMainThreadWork (MainThreadWork work) noexcept;
    bool isMainThread() const noexcept;
    bool isAudioThread() const noexcept;
    bool isHostWriting() const noexcept;

    // The largest piece handed to the processor at once; longer host blocks
    // are cut into pieces of this size.
    static constexpr std::uint32_t largestBlock = 65536;
    static constexpr int maxChannels = 2;

    const clap_host_t& clapHost;
    clap_plugin_t plugin;

    const clap_host_thread_check_t* hostThreadCheck = nullptr;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_gui_t* hostGui = nullptr;

    std::optional<juce::SharedResourcePointer<JuceMessageLoop>> loop;
    std::unique_ptr<juce::AudioProcessor> audioProcessor;
    std::unique_ptr<ClapParameterMap> parameterMap;
    std::unique_ptr<ClapEditorHost> editorHost;
    ClapPlayHead playHead;
    juce::MidiBuffer midi;

    std::thread::id mainThreadId;
    std::atomic<std::thread::id> audioThreadId {};
    std::atomic<bool> insideAudioCall { false };
    std::atomic<std::thread::id> hostWriterThreadId {};

    std::atomic<bool> active { false };
    std::atomic<bool> activating { false };
    std::uint32_t maxBlockFrames = 1;
    int reportedLatency = 0;
    int activeLatency = 0;

    PluginChangeQueue pluginChanges;
    std::atomic<bool> flushRequested { false };
    std::unique_ptr<std::atomic<bool>[]> hostValuePending;
    std::atomic<std::uint32_t> mainThreadWork { 0 };

    // Messages posted for an instance find out whether it still exists.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ClapPlugin)
    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
