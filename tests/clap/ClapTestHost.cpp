/*
 * Loads a CLAP plug-in module and plays the host's side for it, so that tests can drive the
 * plug-in and see what it asks for. The module is loaded on first use; a plug-in is then created
 * from its factory, activated, fed audio blocks and parameter events, and destroyed before the
 * module is unloaded. Calls from the plug-in arrive through C function tables that find their
 * TestHost by the host_data pointer and record each request there. Descriptors, timers and
 * main-thread callbacks registered that way are served only while runMainLoop runs. The last part
 * makes test signals and a native parent window for the plug-in's editor, with one variant for
 * each platform.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <poll.h>
 #if TAMSIO_TEST_HAVE_X11
  #include <X11/Xlib.h>
 #endif
#endif

namespace clap_test
{
    bool quickRun = false;

    namespace
    {
        // Both pointers stay null until moduleEntry() loads the module, and unloadModule() sets
        // them back to null, so a later call loads it again.
        void* moduleHandle = nullptr;
        const clap_plugin_entry_t* entry = nullptr;

        // The TestHost constructor stores its own address in host_data. The object must therefore
        // stay where it is for as long as a plug-in holds the clap_host_t.
        TestHost& hostOf (const clap_host_t* host)
        {
            return *static_cast<TestHost*> (host->host_data);
        }

        // Host extensions, each recording what the plug-in asks.
        const clap_host_thread_check_t threadCheck {
            [] (const clap_host_t* h) { return std::this_thread::get_id() == hostOf (h).mainThread; },
            [] (const clap_host_t* h) { return std::this_thread::get_id() != hostOf (h).mainThread; },
        };

        // A rescan must come from the main thread and its flags are kept in order. A flush request
        // is merely counted, with no thread check and no flush in return, so a test that wants one
        // calls PluginInstance::flush itself.
        const clap_host_params_t hostParams {
            [] (const clap_host_t* h, clap_param_rescan_flags flags)
            {
                hostOf (h).checkMainThread();
                hostOf (h).paramRescans.push_back (flags);
            },
            [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
            [] (const clap_host_t* h) { ++hostOf (h).flushRequests; },
        };

        const clap_host_state_t hostState {
            [] (const clap_host_t* h)
            {
                hostOf (h).checkMainThread();
                ++hostOf (h).dirtyMarks;
            },
        };

        const clap_host_latency_t hostLatency {
            [] (const clap_host_t* h)
            {
                hostOf (h).checkMainThread();
                ++hostOf (h).latencyChanges;
            },
        };

        // A resize request is recorded before it is answered, so refused sizes appear in
        // resizeRequests too. Requests to show or hide the window are turned down.
        const clap_host_gui_t hostGui {
            [] (const clap_host_t*) {},
            [] (const clap_host_t* h, std::uint32_t width, std::uint32_t height)
            {
                hostOf (h).resizeRequests.emplace_back (width, height);
                return ! hostOf (h).refusesResizes;
            },
            [] (const clap_host_t*) { return false; },
            [] (const clap_host_t*) { return false; },
            [] (const clap_host_t*, bool) {},
        };

        // The three entries register, modify and unregister a descriptor. Modifying or
        // unregistering one that isn't in the map returns false.
        const clap_host_posix_fd_support_t hostFds {
            [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
            {
                auto& host = hostOf (h);
                host.checkMainThread();
                // With refusesRegistrations set, the emplace is skipped and nothing is stored.
                // Otherwise emplace reports false for a descriptor already present and leaves its
                // old flags as they were.
                return ! host.refusesRegistrations && host.fds.emplace (fd, flags).second;
            },
            [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
            {
                auto& host = hostOf (h);
                const auto found = host.fds.find (fd);
                if (found == host.fds.end())
                    return false;
                found->second = flags;
                return true;
            },
            [] (const clap_host_t* h, int fd) { return hostOf (h).fds.erase (fd) == 1; },
        };

        const clap_host_timer_support_t hostTimers {
            [] (const clap_host_t* h, std::uint32_t periodMs, clap_id* timerId)
            {
                auto& host = hostOf (h);
                host.checkMainThread();
                if (host.refusesRegistrations)
                    return false;
                *timerId = host.nextTimerId++;
                // The first due time is now, not one period ahead, so a new timer fires on the
                // next pass of runMainLoop.
                host.timers[*timerId] = { periodMs, std::chrono::steady_clock::now() };
                return true;
            },
            [] (const clap_host_t* h, clap_id timerId) { return hostOf (h).timers.erase (timerId) == 1; },
        };

        // The tables have static storage, so the plug-in may keep the returned pointers. An
        // unknown id gives null, which in CLAP means that the host lacks the extension.
        const void* getHostExtension (const clap_host_t* h, const char* id)
        {
            auto& host = hostOf (h);
            const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

            if (is (CLAP_EXT_THREAD_CHECK)) return &threadCheck;
            if (is (CLAP_EXT_PARAMS)) return &hostParams;
            if (is (CLAP_EXT_STATE)) return &hostState;
            if (is (CLAP_EXT_LATENCY)) return &hostLatency;
            if (is (CLAP_EXT_GUI)) return &hostGui;
           #ifndef _WIN32
            // Without offersEventLoop the plug-in sees neither descriptor nor timer support and
            // has to manage without the host's loop. Descriptors are not offered on Windows in
            // either case.
            if (is (CLAP_EXT_POSIX_FD_SUPPORT) && host.offersEventLoop) return &hostFds;
           #endif
            if (is (CLAP_EXT_TIMER_SUPPORT) && host.offersEventLoop) return &hostTimers;
            return nullptr;
        }

        // The list's ctx points at this very object, so a copied or moved InputEvents would still
        // read from the old one. Callers build it in place. The plug-in receives pointers into the
        // vector, so all events must be added before the list is handed over, since growing it
        // moves them.
        struct InputEvents
        {
            std::vector<clap_event_param_value_t> events;
            clap_input_events_t list {
                this,
                [] (const clap_input_events_t* l) { return static_cast<std::uint32_t> (static_cast<const InputEvents*> (l->ctx)->events.size()); },
                [] (const clap_input_events_t* l, std::uint32_t index)
                {
                    return &static_cast<const InputEvents*> (l->ctx)->events[index].header;
                },
            };

            void add (std::uint32_t time, clap_id id, double value)
            {
                clap_event_param_value_t event {};
                // The size covers the whole event, not just its header, and the time is a sample
                // offset within the block, not a position in the song.
                event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                event.param_id = id;
                // In CLAP, -1 is the wildcard for note, port, channel and key, so the value
                // applies to the parameter as a whole and not to a single voice.
                event.note_id = -1;
                event.port_index = event.channel = event.key = -1;
                event.value = value;
                events.push_back (event);
            }
        };

        // Events are appended to a vector owned by the caller, so they add up over several blocks
        // until the owner clears it. As with InputEvents, ctx ties the list to this object's
        // address.
        struct OutputEvents
        {
            std::vector<OutputEvent>& collected;
            clap_output_events_t list {
                this,
                [] (const clap_output_events_t* l, const clap_event_header_t* event)
                {
                    auto& self = *static_cast<OutputEvents*> (l->ctx);
                    // The event belongs to the plug-in and is valid only during the call, so its
                    // fields are copied. Event types not handled below keep the invalid id and the
                    // value 0.
                    OutputEvent recorded { event->type, event->time, CLAP_INVALID_ID, 0.0 };

                    if (event->type == CLAP_EVENT_PARAM_VALUE)
                    {
                        // The header is the first member of each CLAP event struct, so once the
                        // type is known the pointer can be cast to the full event.
                        const auto& value = *reinterpret_cast<const clap_event_param_value_t*> (event);
                        recorded.paramId = value.param_id;
                        recorded.value = value.value;
                    }
                    else if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END)
                    {
                        recorded.paramId = reinterpret_cast<const clap_event_param_gesture_t*> (event)->param_id;
                    }

                    self.collected.push_back (recorded);
                    return true;
                },
            };
        };

        // A stream over a byte vector, read or written in small pieces, the
        // way hosts hand state over in chunks.
        struct ByteStream
        {
            std::vector<std::uint8_t>& bytes;
            std::size_t readPosition = 0;
            // A writer must look at the returned count and call again for the rest. Saving 2500
            // bytes in one go takes three calls, which accept 1000, 1000 and 500 bytes.
            static constexpr std::uint64_t pieceSize = 1000;

            clap_ostream_t out {
                this,
                [] (const clap_ostream_t* s, const void* data, std::uint64_t size) -> std::int64_t
                {
                    auto& self = *static_cast<ByteStream*> (s->ctx);
                    const auto n = std::min (size, pieceSize);
                    const auto* first = static_cast<const std::uint8_t*> (data);
                    self.bytes.insert (self.bytes.end(), first, first + n);
                    return static_cast<std::int64_t> (n);
                },
            };

            clap_istream_t in {
                this,
                [] (const clap_istream_t* s, void* data, std::uint64_t size) -> std::int64_t
                {
                    auto& self = *static_cast<ByteStream*> (s->ctx);
                    // The third bound is what is still unread. At the end it makes n zero, which
                    // CLAP defines as end of stream. Reading 2500 bytes with a large buffer gives
                    // 1000, 1000, 500 and then 0.
                    const auto n = std::min ({ size, pieceSize, static_cast<std::uint64_t> (self.bytes.size() - self.readPosition) });
                    std::memcpy (data, self.bytes.data() + self.readPosition, n);
                    self.readPosition += n;
                    return static_cast<std::int64_t> (n);
                },
            };
        };
    }

    //==========================================================================
    namespace
    {
       #ifdef _WIN32
        void* openModule (const char* path)   { return LoadLibraryA (path); }
        void* findSymbol (void* module, const char* name)
        {
            return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (module), name));
        }
        void closeModule (void* module)       { FreeLibrary (static_cast<HMODULE> (module)); }
        // GetLastError holds the code of the thread's latest failure, so this has to be called
        // straight after the failed load, before another system call replaces it.
        std::string loadError()               { return "error " + std::to_string (GetLastError()); }
       #else
        // RTLD_NOW resolves all functions at once, so a missing symbol fails here with a message
        // and not later in the middle of a test. RTLD_LOCAL keeps the module's symbols from
        // serving libraries loaded afterwards.
        void* openModule (const char* path)   { return dlopen (path, RTLD_NOW | RTLD_LOCAL); }
        void* findSymbol (void* module, const char* name) { return dlsym (module, name); }
        void closeModule (void* module)       { dlclose (module); }
        // dlerror returns the text once and then clears it, giving null if there was no error.
        // Call this only after a failed load.
        std::string loadError()               { return dlerror(); }
       #endif
    }

    // The first call loads the module and runs its init, and later calls return the stored entry.
    // There is no lock, so the first call must not race with another thread.
    const clap_plugin_entry_t& moduleEntry()
    {
        if (entry == nullptr)
        {
            moduleHandle = openModule (TAMSIO_CLAP_MODULE);
            if (moduleHandle == nullptr)
                throw std::runtime_error (std::string ("cannot load ") + TAMSIO_CLAP_MODULE + ": " + loadError());

            entry = static_cast<const clap_plugin_entry_t*> (findSymbol (moduleHandle, "clap_entry"));
            // CLAP wants init to succeed before the entry is asked for a factory. It receives the
            // module's path, from which a plug-in can find files beside it.
            if (entry == nullptr || ! entry->init (TAMSIO_CLAP_MODULE))
                throw std::runtime_error ("the module has no usable clap_entry");
        }

        return *entry;
    }

    const clap_plugin_factory_t& pluginFactory()
    {
        return *static_cast<const clap_plugin_factory_t*> (moduleEntry().get_factory (CLAP_PLUGIN_FACTORY_ID));
    }

    // Destroy all plug-in instances first, because their code and function tables live in the
    // module. For the same reason deinit runs before the library is closed.
    void unloadModule()
    {
        if (entry != nullptr)
            entry->deinit();
        if (moduleHandle != nullptr)
            closeModule (moduleHandle);

        entry = nullptr;
        moduleHandle = nullptr;
    }

    //==========================================================================
    TestHost::TestHost (bool withEventLoop)
        : offersEventLoop (withEventLoop)
    {
        host.clap_version = CLAP_VERSION;
        host.host_data = this;
        host.name = "Tamsio test host";
        host.vendor = "Orlenby";
        host.url = "";
        host.version = "1";
        host.get_extension = getHostExtension;
        host.request_restart = [] (const clap_host_t* h) { ++hostOf (h).restartRequests; };
        host.request_process = [] (const clap_host_t*) {};
        // The request may come from any thread, so on_main_thread is not called here. The flag
        // leaves that to runMainLoop. Three requests before the next pass raise callbackRequests
        // by three but lead to one call.
        host.request_callback = [] (const clap_host_t* h)
        {
            ++hostOf (h).callbackRequests;
            hostOf (h).callbackPending = true;
        };
    }

    // A violation is counted and not thrown, since an exception must not travel through the
    // plug-in's C interface. Tests can check the count afterwards.
    void TestHost::checkMainThread()
    {
        if (std::this_thread::get_id() != mainThread)
            ++threadRuleViolations;
    }

    // Runs until the time is up or the condition holds. The condition is checked before each pass,
    // so if it's already true nothing is dispatched at all. An empty function means that time
    // alone decides.
    void TestHost::runMainLoop (const clap_plugin_t* plugin, int milliseconds, const std::function<bool()>& until)
    {
        // Either pointer is null if the plug-in lacks the extension. They are used only for
        // descriptors and timers it has registered, so a plug-in that registers one must also
        // offer the matching extension.
        const auto* fdSupport = static_cast<const clap_plugin_posix_fd_support_t*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));
        const auto* timerSupport = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (std::chrono::steady_clock::now() < end && ! (until && until()))
        {
           #ifdef _WIN32
            // A Windows host's main thread runs the Win32 message loop of its
            // windows, the plug-in's among them.
            (void) fdSupport;
            MSG message;
            // Takes every waiting message of this thread, not just those of one window, so the
            // plug-in's own child windows are served as well.
            while (PeekMessage (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessage (&message);
            }
            // Sleeps until new input arrives, but for 2 ms at most, so that timers, callbacks and
            // the end condition are looked at often.
            MsgWaitForMultipleObjects (0, nullptr, FALSE, 2, QS_ALLINPUT);
           #else
            std::vector<pollfd> descriptors;
            // A descriptor registered without the read flag is polled with no events, for which
            // poll still reports errors and hang-ups.
            for (const auto& [fd, flags] : fds)
                descriptors.push_back ({ fd, static_cast<short> ((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0), 0 });

            // With no descriptors this is simply a 2 ms sleep, which keeps the loop from spinning.
            poll (descriptors.data(), descriptors.size(), 2);

            // The loop walks the polled copy because on_fd may register or unregister descriptors,
            // which would upset an iteration over the map. The lookup in fds skips one that an
            // earlier callback in this pass has removed.
            for (const auto& d : descriptors)
                if (d.revents != 0 && fds.count (d.fd) != 0)
                    fdSupport->on_fd (plugin, d.fd, CLAP_POSIX_FD_READ);
           #endif

            const auto now = std::chrono::steady_clock::now();
            // Due ids are collected first, since on_timer may add or remove timers while the map
            // would still be iterated.
            std::vector<clap_id> due;
            for (auto& [id, timer] : timers)
                if (now >= timer.due)
                {
                    // Counted from now and not from the old due time, so a late pass causes no
                    // burst. With a 10 ms period, a timer due at 100 and seen at 125 fires once
                    // and is next due at 135.
                    timer.due = now + std::chrono::milliseconds (timer.periodMs);
                    due.push_back (id);
                }

            for (auto id : due)
                timerSupport->on_timer (plugin, id);

            // The flag is cleared before the call, so a request made inside on_main_thread stays
            // pending and is served on the next pass.
            if (callbackPending.exchange (false))
                plugin->on_main_thread (plugin);
        }
    }

    //==========================================================================
    PluginInstance::PluginInstance (TestHost& hostToUse, const char* pluginId)
        : host (hostToUse)
    {
        plugin = pluginFactory().create_plugin (&pluginFactory(), host.clapHost(), pluginId);
        if (plugin == nullptr)
            throw std::runtime_error ("the factory created no plug-in");
        // CLAP allows extensions to be queried only once init has been called, so the lookups
        // below have to follow it.
        if (! plugin->init (plugin))
            throw std::runtime_error ("the plug-in failed to initialise");

        // Each pointer is null if the plug-in doesn't offer the extension, so a test must check
        // for one that is optional before it uses it.
        const auto extension = [this] (const char* id) { return plugin->get_extension (plugin, id); };
        params = static_cast<const clap_plugin_params_t*> (extension (CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state_t*> (extension (CLAP_EXT_STATE));
        latency = static_cast<const clap_plugin_latency_t*> (extension (CLAP_EXT_LATENCY));
        audioPorts = static_cast<const clap_plugin_audio_ports_t*> (extension (CLAP_EXT_AUDIO_PORTS));
        audioPortsConfig = static_cast<const clap_plugin_audio_ports_config_t*> (extension (CLAP_EXT_AUDIO_PORTS_CONFIG));
        gui = static_cast<const clap_plugin_gui_t*> (extension (CLAP_EXT_GUI));
        fdSupport = static_cast<const clap_plugin_posix_fd_support_t*> (extension (CLAP_EXT_POSIX_FD_SUPPORT));
        timerSupport = static_cast<const clap_plugin_timer_support_t*> (extension (CLAP_EXT_TIMER_SUPPORT));
        testAccess = static_cast<const tamsio_clap_test_access_t*> (extension (TAMSIO_CLAP_EXT_TEST_ACCESS));
    }

    // CLAP requires a plug-in to be inactive when destroyed. The host is held by reference and
    // must outlive this object.
    PluginInstance::~PluginInstance()
    {
        deactivate();
        plugin->destroy (plugin);
    }

    // Deactivates first, so a test can call this repeatedly to change the rate or block size.
    // Later blocks may hold from 1 to maxFrames samples.
    void PluginInstance::activate (double rate, std::uint32_t maxFrames)
    {
        deactivate();
        if (! plugin->activate (plugin, rate, 1, maxFrames))
            throw std::runtime_error ("activation failed");

        active = true;
        // Kept because processBlock needs it to turn sample positions into transport time.
        sampleRate = rate;
    }

    // Does nothing when inactive, so the destructor and activate() can call it unconditionally.
    // Processing must stop before deactivation, the reverse of the order in which they began.
    void PluginInstance::deactivate()
    {
        if (! active)
            return;

        if (processing)
            plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
        active = processing = false;
    }

    // Needs an activated plug-in, and at least as many output channels as input channels, each
    // holding the given number of frames. blockStart is the block's position in the whole signal,
    // to which the changes refer.
    clap_process_status PluginInstance::processBlock (const Signal& input, Signal& output, std::uint32_t frames,
                                                      const std::vector<ParamChange>& changes, std::uint64_t blockStart,
                                                      Buffers buffers, std::uint64_t constantMask)
    {
        // Processing starts with the first block after activation and stays on until deactivate().
        if (! processing)
        {
            processing = plugin->start_processing (plugin);
            if (! processing)
                throw std::runtime_error ("start_processing failed");
        }

        const auto numChannels = static_cast<std::uint32_t> (input.size());
        // The plug-in works on a copy, so the caller's input stays intact even when processing in
        // place overwrites the buffer.
        std::vector<std::vector<float>> inputCopy (input);
        std::vector<float*> inputPointers, outputPointers;
        for (std::uint32_t c = 0; c < numChannels; ++c)
        {
            inputPointers.push_back (inputCopy[c].data());
            // In place, input and output point to the same samples, and the result is copied to
            // the caller after the call.
            outputPointers.push_back (buffers == Buffers::inPlace ? inputCopy[c].data() : output[c].data());
        }

        // One port with 32-bit samples only, as the null 64-bit pointer shows. A set bit in
        // constantMask tells the plug-in that all samples of that channel are equal in this block.
        clap_audio_buffer_t in { inputPointers.data(), nullptr, numChannels, 0, constantMask };
        clap_audio_buffer_t out { outputPointers.data(), nullptr, numChannels, 0, 0 };

        // Changes outside this block are skipped, and the rest become offsets. With blockStart 512
        // and 256 frames, a change at 600 gets time 88, while one at 768 belongs to the next
        // block. The stable sort keeps changes at the same sample in the order given, so the last
        // one still wins.
        InputEvents inEvents;
        for (const auto& change : changes)
            if (change.sample >= blockStart && change.sample < blockStart + frames)
                inEvents.add (static_cast<std::uint32_t> (change.sample - blockStart), change.id, change.value);

        // A host hands its events over in time order.
        std::stable_sort (inEvents.events.begin(), inEvents.events.end(),
                          [] (const auto& a, const auto& b) { return a.header.time < b.header.time; });

        OutputEvents outEvents { outputEvents };

        clap_event_transport_t transport {};
        if (transportPlaying)
        {
            constexpr double tempo = 120.0;
            // The position follows from blockStart. At 48000 Hz, sample 24000 is 0.5 seconds,
            // which at 120 beats per minute is beat 1.
            const double seconds = static_cast<double> (blockStart) / sampleRate;
            transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
            transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
                            | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
            // CLAP stores seconds and beats as fixed-point integers, hence the scaling factors.
            // Rounding avoids a result one step too low where the double falls just short.
            transport.song_pos_seconds = static_cast<clap_sectime> (std::llround (seconds * CLAP_SECTIME_FACTOR));
            transport.song_pos_beats = static_cast<clap_beattime> (std::llround (seconds * tempo / 60.0 * CLAP_BEATTIME_FACTOR));
            transport.tempo = tempo;
            transport.tsig_num = transport.tsig_denom = 4;
        }

        clap_process_t process {};
        // A null transport tells a CLAP plug-in that the host is free-running and has no timeline.
        process.transport = transportPlaying ? &transport : nullptr;
        process.steady_time = static_cast<std::int64_t> (blockStart);
        process.frames_count = frames;
        process.audio_inputs = &in;
        process.audio_outputs = &out;
        process.audio_inputs_count = 1;
        process.audio_outputs_count = 1;
        process.in_events = &inEvents.list;
        process.out_events = &outEvents.list;

        const auto status = plugin->process (plugin, &process);

        if (buffers == Buffers::inPlace)
            for (std::uint32_t c = 0; c < numChannels; ++c)
                output[c] = inputCopy[c];

        return status;
    }

    // Feeds the signal through in blocks, the last one shorter if need be: 1000 samples at a block
    // size of 256 give 256, 256, 256 and 232. The input needs at least one channel, with all of
    // them equally long. blockSize must be above zero, or the loop would not advance, and no
    // larger than the maxFrames given to activate().
    Signal PluginInstance::run (const Signal& input, std::uint32_t blockSize,
                                const std::vector<ParamChange>& changes, Buffers buffers)
    {
        const auto length = input.front().size();
        Signal output (input.size(), std::vector<float> (length));

        for (std::size_t start = 0; start < length; start += blockSize)
        {
            const auto frames = static_cast<std::uint32_t> (std::min<std::size_t> (blockSize, length - start));
            Signal blockIn (input.size()), blockOut (input.size(), std::vector<float> (frames));
            for (std::size_t c = 0; c < input.size(); ++c)
                blockIn[c].assign (input[c].begin() + static_cast<std::ptrdiff_t> (start),
                                   input[c].begin() + static_cast<std::ptrdiff_t> (start + frames));

            // An unexpected status marks the test as failed but lets the run go on, so the output
            // still has its full length.
            EXPECT_EQ (processBlock (blockIn, blockOut, frames, changes, start, buffers), CLAP_PROCESS_CONTINUE);

            for (std::size_t c = 0; c < input.size(); ++c)
                std::copy (blockOut[c].begin(), blockOut[c].end(), output[c].begin() + static_cast<std::ptrdiff_t> (start));
        }

        return output;
    }

    // Passes the changes without audio. Their sample positions are ignored: all get time 0 and
    // apply in the order given.
    void PluginInstance::flush (const std::vector<ParamChange>& changes)
    {
        InputEvents inEvents;
        for (const auto& change : changes)
            inEvents.add (0, change.id, change.value);

        OutputEvents outEvents { outputEvents };
        params->flush (plugin, &inEvents.list, &outEvents.list);
    }

    double PluginInstance::value (clap_id id) const
    {
        double result = 0.0;
        // If the plug-in rejects the id, the test is marked as failed and the caller gets 0.0.
        EXPECT_TRUE (params->get_value (plugin, id, &result)) << "id " << id;
        return result;
    }

    std::vector<std::uint8_t> PluginInstance::saveState() const
    {
        std::vector<std::uint8_t> bytes;
        ByteStream stream { bytes };
        EXPECT_TRUE (state->save (plugin, &stream.out));
        return bytes;
    }

    // The stream needs a vector it may modify, so it gets a copy. The plug-in's answer is returned
    // and not checked here, which lets tests feed in damaged data and expect a refusal.
    bool PluginInstance::loadState (const std::vector<std::uint8_t>& bytes) const
    {
        auto copy = bytes;
        ByteStream stream { copy };
        return state->load (plugin, &stream.in);
    }

    //==========================================================================
    clap_id idOf (const std::string& parameterId)
    {
        // The numeric ids are written out and not asked of the plug-in, so they have to agree with
        // those it uses. An unknown name makes at() throw std::out_of_range.
        static const std::map<std::string, clap_id> ids {
            { "masterActive", 0x1b754a1d }, { "declickOn", 0x5011853b }, { "declickSens", 0x45d013e5 },
            { "declickReduce", 0x49701ce8 }, { "declickHf", 0x560ad2e8 }, { "declickListen", 0x5c6892fd },
            { "denoiseOn", 0x5fe6c255 }, { "denoiseDepth", 0x0c47fba1 }, { "eqOn", 0x4776a93e },
            { "eqClean", 0x024be868 }, { "eqDeMud", 0x31efb106 }, { "eqPresence", 0x627a9982 },
            { "eqAir", 0x0e0dc6fd }, { "eqHpfHz", 0x0c3de82d }, { "eqDeMudDb", 0x024c8dcc },
            { "eqPresenceDb", 0x071d9d70 }, { "eqAirDb", 0x75ccdb1b }, { "auto", 0x123fa396 },
            { "levelMode", 0x1a338b6a }, { "targetRms", 0x02c4fe7e }, { "compDensity", 0x552fd68e },
            { "compAttack", 0x48835ae6 }, { "compRelease", 0x4f86414b }, { "gateOn", 0x24a4472b },
            { "gateThreshold", 0x5a818c5d }, { "gateRange", 0x2833dd3f }, { "gateRelease", 0x275b3bb3 },
            { "deessOn", 0x4403489e }, { "deessFreq", 0x7149c7a5 }, { "deessAmount", 0x420bb907 },
            { "deessWidth", 0x5b20dcf5 }, { "deessListen", 0x2aff58cc }, { "outputOn", 0x44d1f0ed },
            { "ceiling", 0x39e59880 }, { "limiterSpeed", 0x7c3c22de }, { "outputTrim", 0x42c73e10 },
            { "monoCheck", 0x04c0eefa },
        };

        return ids.at (parameterId);
    }

    // Uses a flush, so it works without processing a block. Parameters outside this list, such as
    // masterActive and monoCheck, keep their values.
    void switchStagesOff (PluginInstance& instance)
    {
        std::vector<ParamChange> off;
        for (const char* id : { "declickOn", "denoiseOn", "eqOn", "auto", "gateOn", "deessOn", "outputOn" })
            off.push_back ({ 0, idOf (id), 0.0 });

        instance.flush (off);
    }

    Signal noise (int numChannels, std::size_t numSamples, float amplitude, unsigned seed)
    {
        // A fixed seed makes the signal repeatable with the same standard library. One generator
        // fills the channels one after the other, so they differ from each other.
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
        Signal signal (static_cast<std::size_t> (numChannels), std::vector<float> (numSamples));
        for (auto& channel : signal)
            for (auto& sample : channel)
                sample = distribution (generator);
        return signal;
    }

    //==========================================================================
    bool HostWindow::embed (const PluginInstance& instance) const
    {
        // The editor must already have been created through the gui extension, and this window
        // must exist. If set_parent fails, show isn't called and the result is false.
        const auto window = clapWindow();
        return instance.gui->set_parent (instance.plugin, &window) && instance.gui->show (instance.plugin);
    }

   #ifdef _WIN32
    const char* const platformWindowApi = CLAP_WINDOW_API_WIN32;

    struct HostWindow::Native
    {
        HWND window = nullptr;
    };

    HostWindow::HostWindow (std::uint32_t width, std::uint32_t height)
    {
        // The system's STATIC class saves registering a window class. WS_CLIPCHILDREN keeps this
        // window from painting over the embedded editor. The given size includes the frame and
        // title bar, so the area inside is smaller.
        auto* window = CreateWindowExW (0, L"STATIC", L"Tamsio test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                                        0, 0, static_cast<int> (width), static_cast<int> (height),
                                        nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
        // If creation failed, native stays null. The destructor copes with that, but the accessors
        // below need a window.
        if (window != nullptr)
            native.reset (new Native { window });
    }

    // DestroyWindow also destroys child windows, and it works only on the thread that created the
    // window.
    HostWindow::~HostWindow()
    {
        if (native != nullptr)
            DestroyWindow (native->window);
    }

    clap_window_t HostWindow::clapWindow() const
    {
        clap_window_t result {};
        result.api = CLAP_WINDOW_API_WIN32;
        result.win32 = native->window;
        return result;
    }

    std::uintptr_t HostWindow::nativeId() const { return reinterpret_cast<std::uintptr_t> (native->window); }

    unsigned int HostWindow::numChildren() const
    {
        unsigned int count = 0;
        // Walks the direct children by their sibling order. Windows nested deeper are not counted.
        for (auto child = GetWindow (native->window, GW_CHILD); child != nullptr; child = GetWindow (child, GW_HWNDNEXT))
            ++count;
        return count;
    }
   #elif TAMSIO_TEST_HAVE_X11
    const char* const platformWindowApi = CLAP_WINDOW_API_X11;

    struct HostWindow::Native
    {
        Display* display = nullptr;
        Window window = 0;
        XErrorHandler previousHandler = nullptr;
    };

    HostWindow::HostWindow (std::uint32_t width, std::uint32_t height)
    {
        // Without a reachable X server this returns null and native stays empty, so a test must
        // not ask for the window's id or children.
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        // As hosts do, X errors are not fatal here: on a bare X server without a
        // window manager some window-manager atoms the framework sets are missing.
        native.reset (new Native { display, 0, XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; }) });
        // The error handler is already in place here, so an X error from this call on doesn't end
        // the process.
        native->window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, 0, 0);
        XMapWindow (display, native->window);
        XSync (display, False);  // the window exists for the framework's own connection too
    }

    // The connection is closed before the old handler returns, so errors that surface while
    // closing are still ignored. The handler applies to the whole process, so overlapping
    // HostWindows must be destroyed in reverse order of creation.
    HostWindow::~HostWindow()
    {
        if (native == nullptr)
            return;
        XDestroyWindow (native->display, native->window);
        XCloseDisplay (native->display);
        XSetErrorHandler (native->previousHandler);
    }

    clap_window_t HostWindow::clapWindow() const
    {
        clap_window_t result {};
        result.api = CLAP_WINDOW_API_X11;
        result.x11 = native->window;
        return result;
    }

    std::uintptr_t HostWindow::nativeId() const { return native->window; }

    unsigned int HostWindow::numChildren() const
    {
        // Xlib allocates the list of children and the caller must free it. It is null when there
        // are none, and count then stays 0. Only direct children are listed.
        Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (native->display, native->window, &root, &parentOfParent, &children, &count);
        if (children != nullptr)
            XFree (children);
        return count;
    }
   #else
    // Without a window system to use, the same interface remains so that tests still build: no
    // window is made, the id and the number of children are 0, and clapWindow() returns an empty
    // struct.
    const char* const platformWindowApi = CLAP_WINDOW_API_X11;

    struct HostWindow::Native {};
    HostWindow::HostWindow (std::uint32_t, std::uint32_t) {}
    HostWindow::~HostWindow() = default;
    clap_window_t HostWindow::clapWindow() const { return {}; }
    unsigned int HostWindow::numChildren() const { return 0; }
    std::uintptr_t HostWindow::nativeId() const { return 0; }
   #endif
}
