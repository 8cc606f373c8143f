/*
 * Runs one JUCE processor behind the CLAP plug-in callbacks. init creates the message loop,
 * processor and parameter map that the other calls rely on, so it must succeed first. Host values
 * are stored in the parameters at once and flagged; listeners hear of them later, usually through
 * onMainThread. Changes from the processor travel the other way: they are queued, then sent as
 * output events by process or a flush. Thread ids mark who is writing, so host values are not
 * echoed and audio thread changes need no flush request.
 */
#include "ClapPlugin.h"

#include "ClapExtensions.h"

#include <algorithm>

namespace
{
    template <typename Extension>
    const Extension* hostExtension (const clap_host_t& host, const char* id)
    {
        // The cast is unchecked, so Extension has to be the type that belongs to id. The result is
        // null when the host lacks the extension, and users of these pointers test for that.
        return static_cast<const Extension*> (host.get_extension (&host, id));
    }

    template <typename Event>
    bool holds (const clap_event_header_t& event) noexcept
    {
        // Tested before an event is cast to its full type, so a short one is not read past its
        // end. A larger event passes, as its known fields come first.
        return event.size >= sizeof (Event);
    }
}

// Marks the calling thread as the audio thread while process or an active
// flush runs: changes the processor makes there leave with that call, without
// a flush request.
class ClapPlugin::AudioThreadScope
{
public:
    explicit AudioThreadScope (ClapPlugin& owner) : plugin (owner)
    {
        // The id is stored before the flag is raised, because isAudioThread looks at the flag
        // first and then compares the id.
        plugin.audioThreadId = std::this_thread::get_id();
        plugin.insideAudioCall = true;
    }

    // Lowering the flag is enough; the id left behind has no effect while the flag is down.
    ~AudioThreadScope() { plugin.insideAudioCall = false; }

private:
    ClapPlugin& plugin;
};

// While the wrapper hands host values to the processor's listeners, or loads
// a host state, the parameter changes its own listener hears come from the
// host and do not go back to it.
class ClapPlugin::HostWriterScope
{
public:
    explicit HostWriterScope (ClapPlugin& owner) : plugin (owner) { plugin.hostWriterThreadId = std::this_thread::get_id(); }
    // A default id matches no running thread, so isHostWriting is false everywhere afterwards.
    // Scopes must not nest, as the inner one's end would clear the mark for the outer one too.
    ~HostWriterScope() { plugin.hostWriterThreadId = std::thread::id(); }

private:
    ClapPlugin& plugin;
};

ClapPlugin::ClapPlugin (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor)
    : clapHost (host)
{
    // The descriptor is kept by address and has to outlive the instance.
    plugin.desc = &descriptor;
    // This is the way back from the C struct to the object; of depends on it in each callback.
    plugin.plugin_data = this;
    plugin.init = clapInit;
    plugin.destroy = clapDestroy;
    plugin.activate = clapActivate;
    plugin.deactivate = clapDeactivate;
    plugin.start_processing = clapStartProcessing;
    plugin.stop_processing = clapStopProcessing;
    plugin.reset = clapReset;
    plugin.process = clapProcess;
    plugin.get_extension = clapGetExtension;
    plugin.on_main_thread = clapOnMainThread;
}

ClapPlugin::~ClapPlugin()
{
    // Without a loop init never ran, so there is no processor, editor or attachment to undo.
    if (! loop.has_value())
        return;

    {
        // The inner block ends this access before the loop is detached and destroyed.
        const ScopedMessageThreadAccess access;
        masterReference.clear();
        // The editor goes before the processor, since a JUCE editor refers to its processor until
        // it is destroyed.
        editorHost.reset();

        if (audioProcessor != nullptr)
        {
            // Unregistering first keeps the processor's destruction from calling back into this
            // half-destroyed object.
            audioProcessor->removeListener (this);
            audioProcessor.reset();
        }
    }

    (*loop)->detach (this);
    loop.reset();
}

ClapPlugin& ClapPlugin::of (const clap_plugin_t* plugin) noexcept
{
    return *static_cast<ClapPlugin*> (plugin->plugin_data);
}

//==============================================================================
bool ClapPlugin::clapInit (const clap_plugin_t* p)                { return of (p).init(); }
// The clap_plugin_t is part of the deleted object, so p is invalid from here on.
void ClapPlugin::clapDestroy (const clap_plugin_t* p)             { delete &of (p); }
void ClapPlugin::clapDeactivate (const clap_plugin_t* p)          { of (p).deactivate(); }
void ClapPlugin::clapOnMainThread (const clap_plugin_t* p)        { of (p).onMainThread(); }
bool ClapPlugin::clapStartProcessing (const clap_plugin_t*)       { return true; }

// The minimum block size is ignored: events can split a block into pieces of any length anyway, so
// just the maximum is passed on.
bool ClapPlugin::clapActivate (const clap_plugin_t* p, double sampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    return of (p).activate (sampleRate, maxFrames);
}

// The processor clears its processing state whenever the host stops
// processing, as on a reset.
void ClapPlugin::clapStopProcessing (const clap_plugin_t* p)      { of (p).processor().reset(); }
void ClapPlugin::clapReset (const clap_plugin_t* p)               { of (p).processor().reset(); }

clap_process_status ClapPlugin::clapProcess (const clap_plugin_t* p, const clap_process_t* data)
{
    return data != nullptr ? of (p).process (*data) : CLAP_PROCESS_ERROR;
}

const void* ClapPlugin::clapGetExtension (const clap_plugin_t*, const char* id)
{
    return id != nullptr ? ClapExtensions::find (id) : nullptr;
}

//==============================================================================
bool ClapPlugin::init()
{
    // The thread that calls init counts as the main thread when the host offers no thread check.
    mainThreadId = std::this_thread::get_id();

    hostThreadCheck = hostExtension<clap_host_thread_check_t> (clapHost, CLAP_EXT_THREAD_CHECK);
    hostParams = hostExtension<clap_host_params_t> (clapHost, CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state_t> (clapHost, CLAP_EXT_STATE);
    hostLatency = hostExtension<clap_host_latency_t> (clapHost, CLAP_EXT_LATENCY);
    hostGui = hostExtension<clap_host_gui_t> (clapHost, CLAP_EXT_GUI);

    JuceMessageLoop::HostSupport support;
    support.host = &clapHost;
   #ifndef _WIN32
    support.fds = hostExtension<clap_host_posix_fd_support_t> (clapHost, CLAP_EXT_POSIX_FD_SUPPORT);
   #endif
    support.timers = hostExtension<clap_host_timer_support_t> (clapHost, CLAP_EXT_TIMER_SUPPORT);

    // The loop is created and attached before message thread access is taken and before any JUCE
    // processor is built.
    loop.emplace();
    (*loop)->attach (this, support);

    const ScopedMessageThreadAccess access;
    audioProcessor.reset (createPluginFilter());
    // After this failure the destructor still finds a loop to detach and skips the missing
    // processor.
    if (audioProcessor == nullptr)
        return false;

    parameterMap = std::make_unique<ClapParameterMap> (*audioProcessor);
    // The braces start each flag as false. There is one per parameter, addressed by Entry::index.
    hostValuePending.reset (new std::atomic<bool>[static_cast<size_t> (parameterMap->size())] {});
    reportedLatency = audioProcessor->getLatencySamples();

    audioProcessor->setPlayHead (&playHead);
    // Listening starts last, because the callbacks use the parameter map, which has to exist by
    // then.
    audioProcessor->addListener (this);
    return true;
}

bool ClapPlugin::activate (double sampleRate, std::uint32_t maxFrames)
{
    const ScopedMessageThreadAccess access;

    // The lower limit of 1 matters to render: a piece size of 0 would keep its loop from ever
    // advancing.
    maxBlockFrames = std::clamp<std::uint32_t> (maxFrames, 1, largestBlock);
    playHead.prepare (sampleRate);

    // While this is set, a latency change made in prepareToPlay does not make
    // audioProcessorChanged ask for a restart; it is picked up below instead.
    activating = true;
    audioProcessor->setRateAndBufferSizeDetails (sampleRate, static_cast<int> (maxBlockFrames));
    audioProcessor->prepareToPlay (sampleRate, static_cast<int> (maxBlockFrames));
    activating = false;

    // The latency may change only while the plug-in is being activated.
    activeLatency = audioProcessor->getLatencySamples();
    // The host is told only of a difference: going from 0 to 64 samples calls changed once, and a
    // later activation that gives 64 again stays quiet.
    if (activeLatency != reportedLatency)
    {
        reportedLatency = activeLatency;
        if (hostLatency != nullptr)
            hostLatency->changed (&clapHost);
    }

    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    const ScopedMessageThreadAccess access;
    // Cleared before the resources are released, so a latency change made there does not request a
    // restart.
    active = false;
    audioProcessor->releaseResources();
}

std::uint32_t ClapPlugin::latency() const noexcept
{
    // While active the value from activation is reported, even if the processor has moved on.
    // Negative values become 0 before the unsigned cast, which would otherwise make them huge.
    return static_cast<std::uint32_t> (juce::jmax (0, active ? activeLatency : audioProcessor->getLatencySamples()));
}

//==============================================================================
// Events are applied in time order, and a parameter value takes effect at its
// own sample: the block is split there and the processor runs the pieces in
// turn, reading the new value from the first sample of the next piece.
clap_process_status ClapPlugin::process (const clap_process_t& data)
{
    const AudioThreadScope audioThread (*this);
    const auto frames = data.frames_count;

    auto* output = data.audio_outputs_count > 0 ? &data.audio_outputs[0] : nullptr;
    const auto* input = data.audio_inputs_count > 0 ? &data.audio_inputs[0] : nullptr;
    int numChannels = 0;

    // Without 32-bit output numChannels stays 0: render then does nothing, but events are still
    // applied and changes still sent.
    if (output != nullptr && output->data32 != nullptr)
    {
        // The smallest of the three counts wins. With 4 host channels and a stereo processor 2 are
        // processed, and the loop below silences the other 2.
        numChannels = juce::jmin (static_cast<int> (output->channel_count), maxChannels,
                                  audioProcessor->getChannelCountOfBus (false, 0));
        copyInputToOutput (input, *output, frames, numChannels);

        for (auto channel = static_cast<std::uint32_t> (numChannels); channel < output->channel_count; ++channel)
            std::fill (output->data32[channel], output->data32[channel] + frames, 0.0f);

        // A set bit would tell the host that a channel holds one repeated value, which is not
        // known of the processor's output.
        output->constant_mask = 0;
    }

    // Changes queued since the last call leave first; the second call at the end collects those
    // made during this block.
    sendPluginChanges (data.out_events);
    playHead.setTransport (data.transport, 0);

    std::uint32_t position = 0;
    const auto* events = data.in_events;
    const std::uint32_t eventCount = events != nullptr ? events->size (events) : 0;

    for (std::uint32_t i = 0; i < eventCount; ++i)
    {
        const auto* event = events->get (events, i);
        // Skipped before any rendering, so an event without effect does not split the block.
        if (event == nullptr || ! isHandled (*event))
            continue;

        // A late event (the list must be sorted) takes effect where processing stands.
        const auto at = juce::jlimit (position, frames, event->time);
        // Audio up to the event is rendered before the event applies. In a block of 512 with
        // events at 100 and then 60, samples 0 to 99 are rendered, the late event applies at 100
        // as well after an empty piece, and 412 samples remain.
        render (output, numChannels, position, at - position);
        position = at;
        applyEvent (*event, at);
    }

    // Renders what follows the last event, or the whole block when there was none.
    render (output, numChannels, position, frames - position);
    sendPluginChanges (data.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::copyInputToOutput (const clap_audio_buffer_t* input, clap_audio_buffer_t& output,
                                    std::uint32_t frames, int numChannels) noexcept
{
    const float* sources[maxChannels] = {};
    bool constant[maxChannels] = {};
    bool inPlace = true;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (input != nullptr && input->data32 != nullptr && channel < static_cast<int> (input->channel_count))
        {
            sources[channel] = input->data32[channel];
            constant[channel] = ((input->constant_mask >> channel) & 1u) != 0;
        }

        // Copying can be skipped only if each channel already lies in its own output buffer. A
        // constant channel is excluded because just its first sample has to be valid, and a
        // missing input is null and so never matches.
        inPlace = inPlace && sources[channel] == output.data32[channel] && ! constant[channel];
    }

    if (inPlace)
        return;

    // Frame by frame: a host may hand one channel's input buffer as another
    // channel's output, and each frame is read whole before it is written.
    for (std::uint32_t i = 0; i < frames; ++i)
    {
        // Channels without an input keep the zero from here and come out silent.
        float frame[maxChannels] = {};
        for (int channel = 0; channel < numChannels; ++channel)
            if (sources[channel] != nullptr)
                frame[channel] = sources[channel][constant[channel] ? 0 : i];

        for (int channel = 0; channel < numChannels; ++channel)
            output.data32[channel][i] = frame[channel];
    }
}

void ClapPlugin::render (clap_audio_buffer_t* output, int numChannels, std::uint32_t start, std::uint32_t length) noexcept
{
    // This return also covers a null output, which is dereferenced below.
    if (numChannels == 0)
        return;

    while (length > 0)
    {
        // No piece exceeds the size given to prepareToPlay: 1000 samples with a maximum of 512 run
        // as 512 and 488.
        const auto piece = juce::jmin (length, maxBlockFrames);
        // The buffer refers to the host's memory from start on, so the processor works in place
        // and nothing is copied back.
        juce::AudioBuffer<float> buffer (output->data32, numChannels, static_cast<int> (start), static_cast<int> (piece));
        // Set before processBlock, where the processor may ask the play head for its position.
        playHead.setPieceStart (start);
        midi.clear();

        // Never wait: a processor suspended by another thread outputs silence.
        const juce::ScopedTryLock callbackLock (audioProcessor->getCallbackLock());
        // The output already holds the input copy, so it has to be cleared explicitly to be
        // silent.
        if (callbackLock.isLocked() && ! audioProcessor->isSuspended())
            audioProcessor->processBlock (buffer, midi);
        else
            buffer.clear();

        start += piece;
        length -= piece;
    }
}

bool ClapPlugin::isHandled (const clap_event_header_t& event) const noexcept
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return false;

    if (event.type == CLAP_EVENT_PARAM_VALUE && holds<clap_event_param_value_t> (event))
    {
        const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
        // applyEvent dereferences the result of the same lookup without a test, so an unknown
        // parameter must be turned away here.
        return parameterMap->find (change.param_id, change.cookie) != nullptr;
    }

    return event.type == CLAP_EVENT_TRANSPORT && holds<clap_event_transport_t> (event);
}

void ClapPlugin::applyEvent (const clap_event_header_t& event, std::uint32_t sampleOffset) noexcept
{
    if (event.type == CLAP_EVENT_TRANSPORT)
    {
        playHead.setTransport (&reinterpret_cast<const clap_event_transport_t&> (event), sampleOffset);
        return;
    }

    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
    const auto& entry = *parameterMap->find (change.param_id, change.cookie);

    // The value itself is atomic and the processor reads it at once; the
    // parameter's listeners (parameter tree, editor) hear of it on the main
    // thread, so the audio thread takes none of their locks.
    entry.parameter->setValue (parameterMap->toNormalised (entry, change.value));
    // Raised after the value is stored, so whoever clears the flag finds this value or a newer
    // one.
    hostValuePending[static_cast<size_t> (entry.index)] = true;
    requestMainThreadWork (deliverHostValues);
}

void ClapPlugin::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out)
{
    // An active plug-in is flushed on the audio thread, an inactive one on the main thread, so the
    // scope is opened only in the first case.
    std::optional<AudioThreadScope> audioThread;
    if (active)
        audioThread.emplace (*this);

    const std::uint32_t eventCount = in != nullptr ? in->size (in) : 0;
    for (std::uint32_t i = 0; i < eventCount; ++i)
        if (const auto* event = in->get (in, i); event != nullptr && isHandled (*event))
            applyEvent (*event, 0);

    // On the main thread listeners can hear of the values right away. The callback applyEvent
    // asked for still arrives and finds these flags already cleared.
    if (! active)
    {
        const ScopedMessageThreadAccess access;
        deliverHostValuesToListeners();
    }

    sendPluginChanges (out);
}

void ClapPlugin::sendPluginChanges (const clap_output_events_t* out) noexcept
{
    if (out == nullptr)
        return;

    // Lowered before draining, so a change queued meanwhile can request another flush.
    flushRequested = false;

    pluginChanges.drain ([this, out] (const PluginChangeQueue::Change& change)
    {
        const auto& entry = parameterMap->at (change.parameterIndex);

        if (change.kind == PluginChangeQueue::Kind::value)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = entry.id;
            event.cookie = const_cast<ClapParameterMap::Entry*> (&entry);
            event.note_id = -1;
            // With -1 throughout, the value addresses the parameter as a whole and no single note,
            // port, channel or key.
            event.port_index = event.channel = event.key = -1;
            event.value = change.plainValue;
            // The result goes back to drain, which thereby learns whether the host took the event.
            return out->try_push (out, &event.header);
        }

        clap_event_param_gesture_t event {};
        const auto type = change.kind == PluginChangeQueue::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                               : CLAP_EVENT_PARAM_GESTURE_END;
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, static_cast<std::uint16_t> (type), 0 };
        event.param_id = entry.id;
        return out->try_push (out, &event.header);
    });
}

void ClapPlugin::deliverHostValuesToListeners()
{
    const HostWriterScope hostWriter (*this);

    for (int index = 0; index < parameterMap->size(); ++index)
    {
        // The flag is cleared before the value is read. A host value arriving in between raises it
        // again and is delivered next time, so none is lost.
        if (hostValuePending[static_cast<size_t> (index)].exchange (false))
        {
            auto* parameter = parameterMap->at (index).parameter;
            // Listeners get the current value, so several host values since the last delivery
            // arrive as one.
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
        }
    }
}

//==============================================================================
void ClapPlugin::saveState (juce::MemoryBlock& state)
{
    const ScopedMessageThreadAccess access;

    // The parameter tree writes what its listeners have heard of.
    deliverHostValuesToListeners();
    audioProcessor->getStateInformation (state);
}

void ClapPlugin::loadState (const juce::MemoryBlock& state)
{
    {
        const ScopedMessageThreadAccess access;
        // Parameter changes caused by the restored state are not queued for the host, which is
        // told to reread all values instead.
        const HostWriterScope hostWriter (*this);
        audioProcessor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    // The host is called after both scopes have ended, so neither is held while it reads values
    // back.
    if (hostParams != nullptr)
        hostParams->rescan (&clapHost, CLAP_PARAM_RESCAN_VALUES);
}

bool ClapPlugin::selectLayout (const juce::AudioChannelSet& channels)
{
    // A layout change would invalidate what prepareToPlay set up, so it is refused until the
    // plug-in is deactivated.
    if (active)
        return false;

    const ScopedMessageThreadAccess access;
    juce::AudioProcessor::BusesLayout layout;
    // Input and output get the same channel set, one bus each; the processor decides whether it
    // accepts that.
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);
    return audioProcessor->setBusesLayout (layout);
}

bool ClapPlugin::createEditor()
{
    const ScopedMessageThreadAccess access;
    if (editorHost == nullptr)
        editorHost = ClapEditorHost::create (*audioProcessor, clapHost, hostGui);

    return editorHost != nullptr;
}

void ClapPlugin::destroyEditor() noexcept
{
    const ScopedMessageThreadAccess access;
    editorHost.reset();
}

//==============================================================================
void ClapPlugin::onMainThread()
{
    const ScopedMessageThreadAccess access;
    // All requests are taken and zeroed in one step before the work starts, so one made during the
    // work triggers a new callback.
    const auto work = mainThreadWork.exchange (0);

    if ((work & deliverHostValues) != 0)
        deliverHostValuesToListeners();

    if ((work & markDirty) != 0 && hostState != nullptr)
        hostState->mark_dirty (&clapHost);

    // Value and info changes are merged into a single rescan call.
    clap_param_rescan_flags rescanFlags = 0;
    if ((work & rescanValues) != 0)
        rescanFlags |= CLAP_PARAM_RESCAN_VALUES;
    if ((work & rescanInfo) != 0)
        rescanFlags |= CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_TEXT;
    if (rescanFlags != 0 && hostParams != nullptr)
        hostParams->rescan (&clapHost, rescanFlags);

    messageLoop().refreshIfPending();
}

void ClapPlugin::requestMainThreadWork (MainThreadWork work) noexcept
{
    // Only the request that finds no work waiting asks for a callback, so ten parameter events in
    // a block cost one.
    if (mainThreadWork.fetch_or (work) == 0)
        clapHost.request_callback (&clapHost);
}

bool ClapPlugin::isMainThread() const noexcept
{
    // The host's own answer takes precedence over the thread remembered by init.
    if (hostThreadCheck != nullptr)
        return hostThreadCheck->is_main_thread (&clapHost);

    return std::this_thread::get_id() == mainThreadId;
}

bool ClapPlugin::isAudioThread() const noexcept
{
    return insideAudioCall && std::this_thread::get_id() == audioThreadId.load();
}

bool ClapPlugin::isHostWriting() const noexcept
{
    return std::this_thread::get_id() == hostWriterThreadId.load();
}

//==============================================================================
void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (! isHostWriting())
        queuePluginChange (PluginChangeQueue::Kind::value, parameterIndex, newValue);
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // Gestures are queued even while host values are being written, and their value of 0 is not
    // used when they are sent.
    queuePluginChange (PluginChangeQueue::Kind::gestureBegin, parameterIndex, 0.0f);
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    queuePluginChange (PluginChangeQueue::Kind::gestureEnd, parameterIndex, 0.0f);
}

// Queues one change and wakes the host if needed. The exchange on flushRequested turns a run of
// changes into a single flush request, until sendPluginChanges lowers the flag.
void ClapPlugin::queuePluginChange (PluginChangeQueue::Kind kind, int parameterIndex, float normalisedValue)
{
    if (! juce::isPositiveAndBelow (parameterIndex, parameterMap->size()))
        return;

    // CLAP events carry plain values, so the conversion is done once here and the queue holds what
    // will be sent.
    const auto plainValue = parameterMap->toPlain (parameterMap->at (parameterIndex), normalisedValue);

    // A full queue loses the change itself; the host reads every value again.
    if (! pluginChanges.push ({ kind, parameterIndex, plainValue }))
        requestMainThreadWork (rescanValues);

    // The audio thread's own changes leave with the block it is processing.
    if (! isAudioThread() && hostParams != nullptr && ! flushRequested.exchange (true))
        hostParams->request_flush (&clapHost);
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.nonParameterStateChanged)
    {
        // mark_dirty belongs to the main thread, so a change reported from elsewhere is passed on
        // to onMainThread.
        if (isMainThread() && hostState != nullptr)
            hostState->mark_dirty (&clapHost);
        else
            requestMainThreadWork (markDirty);
    }

    // An active plug-in keeps its latency; the host restarts it to take the
    // new one, which the next activation reports.
    if (details.latencyChanged && active && ! activating)
        clapHost.request_restart (&clapHost);

    if (details.parameterInfoChanged)
        requestMainThreadWork (rescanInfo);
}
