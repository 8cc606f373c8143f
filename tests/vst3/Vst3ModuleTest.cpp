#include "tests/editor/support/DisplayAvailability.h"
#include "tests/support/EditorWindowSizes.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#if TAMSIO_TEST_HAVE_XTEST
 #include "tests/support/EditorClickSpots.h"
 #include "tests/support/x11/XTestInput.h"
#endif

namespace juce
{
    // Declared by hand because JUCE keeps this function out of its public headers, so the
    // signature has to match the linked JUCE. Called with true it returns false on an empty queue
    // instead of blocking, which lets the loops below keep checking their deadlines.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // The parameters as a VST3 host shows them: name, default text.
    struct HostParameterRow
    {
        const char* name;
        const char* defaultText;
    };

    // The order counts: row i is compared with the host's parameter i. There are 37 rows, and the
    // loops below use that number, so a parameter added to the module needs a row here and new
    // counts there.
    const HostParameterRow hostParameters[] = {
        { "Active", "On" }, { "De-Click", "On" }, { "De-Click Sensitivity", "55%" },
        { "De-Click Reduce", "24.0 dB" }, { "De-Click HF Focus", "10%" }, { "De-Click Listen Delta", "Off" },
        { "Denoise", "Off" }, { "Denoise Depth", "40%" }, { "Tone EQ", "On" }, { "Clean HPF", "On" },
        { "De-Mud", "Off" }, { "Presence", "Off" }, { "Air", "Off" }, { "HPF Cutoff", "80 Hz" },
        { "De-Mud Cut", "-2.5 dB" }, { "Presence Gain", "+1.5 dB" }, { "Air Shelf", "+1.5 dB" },
        { "Level Active", "On" }, { "Level Mode", "PODCAST" }, { "Target Loudness", "-16.0 dB" },
        { "Comp Density", "45%" }, { "Comp Attack", "8.0 ms" }, { "Comp Release", "180 ms" },
        { "Pause Cleanup", "On" }, { "Pause Threshold", "-42.0 dB" }, { "Pause Range", "18.0 dB" },
        { "Pause Release", "130 ms" }, { "De-Ess", "Off" }, { "De-Ess Frequency", "6.0 kHz" },
        { "De-Ess Amount", "45%" }, { "De-Ess Width", "65%" }, { "De-Ess Listen S", "Off" },
        { "Output Limiter", "On" }, { "True-Peak Ceiling", "-1.0 dBTP" }, { "Limiter Speed", "AUTO" },
        { "Output Trim", "0.0 dB" }, { "Mono Check", "Off" },
    };

    // Every stage's own switch: with all of them off the chain only delays,
    // apart from the rounding of the de-clicker's resynthesis while it fades
    // to its dry line after the preparation.
    constexpr float stagesOffTolerance = 1.0e-6f;
    const char* const stageSwitches[] = { "De-Click", "Denoise", "Tone EQ", "Level Active",
                                          "Pause Cleanup", "De-Ess", "Output Limiter", "Mono Check" };

    // Runs the host's message loop, which also runs the module's timers and
    // window events, until done answers true or timeoutMs have passed (long
    // enough for a loaded machine); returns done's last answer.
    bool runLoopUntil (const std::function<bool()>& done, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        while (! done() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        return done();
    }

    // Runs the host's message loop until nothing is waiting in it.
    void runPendingMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    class Vst3Module : public ::testing::Test
    {
    protected:
        // Takes the first type found in the bundle. If none is found, an empty description comes
        // back, so the description test fails on its fields and load() fails to create an
        // instance.
        static juce::PluginDescription describe()
        {
            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, TAMSIO_VST3_BUNDLE);
            return types.isEmpty() ? juce::PluginDescription() : *types[0];
        }

        // May return null: the expectation here records JUCE's error text but does not stop the
        // test, so callers assert on the result before using it.
        static std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int blockSize = 512)
        {
            juce::VST3PluginFormat format;
            juce::String error;
            auto instance = format.createInstanceFromDescription (describe(), rate, blockSize, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        // Matches the whole displayed name, case included; 100 is only the maximum length asked
        // for. A miss fails the test here and returns null, which a caller still has to handle.
        static juce::AudioProcessorParameter* find (juce::AudioPluginInstance& instance, const juce::String& name)
        {
            for (auto* parameter : instance.getParameters())
                if (parameter->getName (100) == name)
                    return parameter;
            ADD_FAILURE() << "no parameter " << name;
            return nullptr;
        }

        // Takes the host's normalised scale from 0 to 1, not the displayed unit: 0.7 for "HPF
        // Cutoff" is a position in its range, not a frequency. An unknown name changes nothing, as
        // find() has already recorded the failure.
        static void set (juce::AudioPluginInstance& instance, const juce::String& name, float normalised)
        {
            if (auto* parameter = find (instance, name))
                parameter->setValueNotifyingHost (normalised);
        }

        // Has to come before reading the latency or rendering, since the latency is only known
        // after activation. The channel layout is not set here: the instance keeps the one it was
        // loaded with, which render() fills as two channels.
        static void prepareStereo (juce::AudioPluginInstance& instance, double rate, int blockSize)
        {
            instance.setRateAndBufferSizeDetails (rate, blockSize);
            instance.prepareToPlay (rate, blockSize);
            waitForLatencyReport (instance);
        }

        // The module reports the latency its activation computed through the
        // host's run loop, as a restart request: run the loop until it arrives
        // (a module without latency simply waits out the time limit, long
        // enough for a loaded machine).
        static void waitForLatencyReport (juce::AudioPluginInstance& instance)
        {
            runLoopUntil ([&] { return instance.getLatencySamples() != 0; });
        }

        // Runs a stereo signal through in blocks and returns the left output.
        static std::vector<float> render (juce::AudioPluginInstance& instance, const std::vector<float>& left,
                                          const std::vector<float>& right, int blockSize)
        {
            std::vector<float> out (left.size());
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            for (size_t start = 0; start < left.size(); start += static_cast<size_t> (blockSize))
            {
                const int length = static_cast<int> (std::min<size_t> (static_cast<size_t> (blockSize), left.size() - start));
                // The last block may be shorter: 48000 samples in blocks of 512 make 93 full
                // blocks and one of 384. Resizing keeps the allocation and leaves old samples in
                // place, which is fine because both channels are overwritten next. The right input
                // must be at least as long as the left.
                block.setSize (2, length, false, false, true);
                block.copyFrom (0, 0, left.data() + start, length);
                block.copyFrom (1, 0, right.data() + start, length);
                instance.processBlock (block, midi);
                std::copy_n (block.getReadPointer (0), length, out.data() + start);
            }
            return out;
        }

        // The same seed gives the same signal, so a failure can be repeated; different seeds give
        // the two channels different content.
        static std::vector<float> noise (size_t length, unsigned seed)
        {
            std::mt19937 generator (seed);
            std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
            std::vector<float> out (length);
            for (auto& sample : out)
                sample = distribution (generator);
            return out;
        }

        // With a delay of 3024, samples 0 to 3023 must be silent and sample 3024 must match in[0].
        // The default tolerance of 0 demands equal values. The assertion leaves only this helper
        // at the first mismatch, which avoids a message for each later sample.
        static void expectDelayedBy (const std::vector<float>& out, const std::vector<float>& in, int delay, float tolerance = 0.0f)
        {
            for (size_t i = 0; i < out.size(); ++i)
            {
                const float expected = i >= static_cast<size_t> (delay) ? in[i - static_cast<size_t> (delay)] : 0.0f;
                ASSERT_NEAR (out[i], expected, tolerance) << "sample " << i;
            }
        }
    };
}

TEST_F (Vst3Module, DescribesItselfAsTheTamsioEffect)
{
    const auto description = describe();
    EXPECT_EQ (description.name, "Tamsio");
    EXPECT_EQ (description.manufacturerName, "Orlenby");
    EXPECT_EQ (description.version, "3.9.3");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.category, "Fx|Dynamics|Restoration");
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (Vst3Module, HostSeesTheParametersThenTheWrapperBypass)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    // Fatal on purpose, as the lines below index up to 37 without a further check.
    ASSERT_EQ (parameters.size(), 38);

    for (int i = 0; i < 37; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (100), hostParameters[i].name);
        // Formats the default value rather than the current one, so the check does not depend on
        // the state the instance starts in.
        EXPECT_EQ (parameters[i]->getText (parameters[i]->getDefaultValue(), 100), hostParameters[i].defaultText)
            << hostParameters[i].name;
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }
    EXPECT_EQ (parameters[37]->getName (100), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), parameters[37]);
}

TEST_F (Vst3Module, AcceptsMonoAndStereoOnly)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    using Set = juce::AudioChannelSet;
    // Input and output must have the same width: mono to stereo is refused just like 5.1.
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
}

TEST_F (Vst3Module, AudioComesOutDelayedByTheReportedLatency)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    // Switched off before the preparation, so that rendering starts with the stages already off.
    for (auto* name : stageSwitches)
        set (*instance, name, 0.0f);
    prepareStereo (*instance, 48000.0, 512);

    const int latency = instance->getLatencySamples();
    // 3024 samples are 63 ms at 48 kHz. A change to the module's delay has to be matched here.
    EXPECT_EQ (latency, 3024);
    const auto left = noise (48000, 1);
    const auto right = noise (48000, 2);
    expectDelayedBy (render (*instance, left, right, 512), left, latency, stagesOffTolerance);
}

TEST_F (Vst3Module, MasterOffFadesToTheDelayedDryInput)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    prepareStereo (*instance, 48000.0, 512);
    set (*instance, "Active", 0.0f);

    const int latency = instance->getLatencySamples();
    const auto left = noise (48000, 3);
    const auto out = render (*instance, left, left, 512);

    // 15 ms time constant: after half a second the output is the dry signal.
    const std::vector<float> tail (out.begin() + 24000, out.end());
    // With a latency of 3024 this covers input samples 20976 to 44975, again 24000 of them. Half a
    // second is about 33 time constants, so what remains of the fade is far below the tolerance.
    const std::vector<float> dry (left.begin() + 24000 - latency, left.end() - latency);
    expectDelayedBy (tail, dry, 0, 1e-5f);
}

TEST_F (Vst3Module, HostBypassKeepsTheReportedLatency)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    prepareStereo (*instance, 48000.0, 512);
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);

    const int latency = instance->getLatencySamples();
    const auto left = noise (24000, 4);
    const auto out = render (*instance, left, left, 512);

    // The bypass value reaches the plug-in with the first block; compared from
    // where both the bypass and the delayed input have arrived.
    const int from = std::max (512, latency);
    // For a latency of 3024, comparison starts at output sample 3024 against input sample 0. With
    // a latency below 512 it would start at 512, after the first block.
    const std::vector<float> settled (out.begin() + from, out.end());
    const std::vector<float> dry (left.begin() + from - latency, left.end() - latency);
    expectDelayedBy (settled, dry, 0);
}

TEST_F (Vst3Module, StateRoundTripsThroughTheHost)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    set (*first, "HPF Cutoff", 0.7f);
    set (*first, "Level Mode", 1.0f);
    set (*first, "De-Ess", 1.0f);
    prepareStereo (*first, 48000.0, 512);
    // One block is processed before the state is read, so the values set above have gone through
    // the audio path; the output itself is not needed.
    render (*first, noise (512, 5), noise (512, 6), 512);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // Compares the displayed texts, so a difference too small to show does not count. The
    // wrapper's bypass at index 37 is left out.
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ (second->getParameters()[i]->getText (second->getParameters()[i]->getValue(), 100),
                   first->getParameters()[i]->getText (first->getParameters()[i]->getValue(), 100))
            << hostParameters[i].name;
}

namespace
{
    // The host's state with the module's own bytes in it (its component
    // state, base64 text in the element "IComponent") changed.
    juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState,
                                          const std::function<void (juce::MemoryBlock&)>& change)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return {};

        juce::MemoryBlock state;
        state.fromBase64Encoding (component->getAllSubText());
        change (state);
        component->deleteAllTextElements();
        component->addTextElement (state.toBase64Encoding());

        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        return changed;
    }
}

// The module's state ends in the wrapper's private record: a zero size, the
// record, its size as 8 bytes and the identifier "JUCEPrivateData". A size
// that does not fit inside the state in front of it refuses the state whole.
TEST_F (Vst3Module, AStateWhosePrivateRecordSizeDoesNotFitIsRefusedWhole)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    set (*first, "HPF Cutoff", 0.7f);
    const auto savedCutoff = find (*first, "HPF Cutoff")->getCurrentValueAsText();
    juce::MemoryBlock hostState;
    first->getStateInformation (hostState);

    constexpr juce::uint64 identifierBytes = 15, sizeBytes = 8;
    juce::uint64 stateBytes = 0, writtenSize = 0;
    withComponentState (hostState, [&] (juce::MemoryBlock& state)
    {
        stateBytes = state.getSize();
        writtenSize = juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (state.getData()) + stateBytes - identifierBytes - sizeBytes);
    });
    ASSERT_GT (writtenSize, 0u);
    const auto inFront = stateBytes - identifierBytes - sizeBytes;

    struct Case { const char* what; juce::uint64 size; bool loads; };
    const Case cases[] = {
        { "the size as written", writtenSize, true },
        { "0: no record, the rest read as the state", 0, true },
        { "-1", ~juce::uint64 (0), false },
        { "INT64_MAX", static_cast<juce::uint64> (std::numeric_limits<juce::int64>::max()), false },
        { "2^32", juce::uint64 (1) << 32, false },
        { "the state's length", stateBytes, false },
        { "one more than the state's length", stateBytes + 1, false },
        { "everything in front of the size: no room for the zero before it", inFront, false },
        { "one byte more than fits", inFront - sizeBytes + 1, false },
        { "all that fits: nothing is left for the state", inFront - sizeBytes, false },
    };

    for (const auto& c : cases)
    {
        const auto damaged = withComponentState (hostState, [&] (juce::MemoryBlock& state)
        {
            auto size = juce::ByteOrder::swapIfBigEndian (c.size);
            state.copyFrom (&size, static_cast<int> (inFront), sizeof (size));
        });
        ASSERT_FALSE (damaged.isEmpty());

        auto second = load();
        ASSERT_NE (second, nullptr);
        second->setStateInformation (damaged.getData(), static_cast<int> (damaged.getSize()));
        EXPECT_EQ (find (*second, "HPF Cutoff")->getCurrentValueAsText(), c.loads ? savedCutoff : juce::String ("80 Hz"))
            << c.what;
    }
}

TEST_F (Vst3Module, AFreshInstanceRestoredFromTheHostsStateSoundsTheSame)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    set (*first, "HPF Cutoff", 0.3f);
    set (*first, "Level Mode", 0.0f);
    set (*first, "Output Trim", 0.2f);
    set (*first, "True-Peak Ceiling", 0.5f);
    set (*first, "De-Ess", 1.0f);
    // Read before any preparation or block, unlike in the round-trip test, so the settings have to
    // be in the state without audio having run.
    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    prepareStereo (*first, 48000.0, 256);
    prepareStereo (*second, 48000.0, 256);
    ASSERT_EQ (second->getLatencySamples(), first->getLatencySamples());
    const auto left = noise (24000, 7);
    const auto right = noise (24000, 8);
    // Each instance renders once, because a second pass would begin with the delayed end of the
    // first. The comparison is sample for sample, with no tolerance.
    const auto restored = render (*second, left, right, 256);
    EXPECT_EQ (restored, render (*first, left, right, 256));

    // The settings reach the sound: a default instance sounds different.
    auto plain = load();
    ASSERT_NE (plain, nullptr);
    prepareStereo (*plain, 48000.0, 256);
    EXPECT_NE (render (*plain, left, right, 256), restored);
}

namespace
{
    // The module reads the per-user settings file when its editor opens, from
    // the test run's throw-away application-data folder.
    void storeWindowSize (int width, int height)
    {
        const juce::File folder = juce::File (juce::SystemStats::getEnvironmentVariable ("TAMSIO_APPLICATION_DATA", {}))
                                      .getChildFile ("Tamsio");
        folder.createDirectory();
        // Replaces the whole file, so nothing from an earlier call survives. It has to be written
        // before the editor opens to have an effect.
        folder.getChildFile ("ui_settings.json")
            .replaceWithText ("{\"editorWidth\": " + juce::String (width) + ", \"editorHeight\": " + juce::String (height)
                              + ", \"showTooltips\": true}");
    }

    using Size = juce::Point<int>;
    Size sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

    // The module's editor shown as a host shows it, in a top-level window.
    struct ShownEditor
    {
        explicit ShownEditor (juce::AudioPluginInstance& instance)
            : editor (instance.createEditorIfNeeded()), openedAtMs (juce::Time::getMillisecondCounter())
        {
            if (editor == nullptr)
                return;
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        // The framework's embedding answers each move of the module's window
        // with a message to itself that it does not take back when it is
        // deleted; like a real host, which keeps an editor open far longer,
        // the test gives those messages time to arrive and run first. Nothing
        // is checked meanwhile.
        ~ShownEditor()
        {
            constexpr juce::uint32 settleMs = 400;
            const auto settled = juce::Time::getMillisecondCounter() + settleMs;
            runLoopUntil ([settled] { return juce::Time::getMillisecondCounter() >= settled; });
            editor.reset();
            runPendingMessages();
        }

        // The module's editor sets its opening size back on its ticks for
        // 1500 ms after it opened, and stops at its first tick after that; a
        // host cannot see that tick, so the loop runs the window twice over
        // (ticks come every 33 ms, far later only on a stalled machine).
        void waitOutTheOpeningsRestore() const
        {
            constexpr juce::uint32 restoreWindowMs = 1500;
            const auto over = openedAtMs + 2 * restoreWindowMs;
            runLoopUntil ([over] { return juce::Time::getMillisecondCounter() >= over; });
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        const juce::uint32 openedAtMs;
    };
}

TEST_F (Vst3Module, EditorOpensAtTheStoredSizeInARealWindow)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    for (const auto& c : editor_window_sizes::storedSizes)
    {
        storeWindowSize (c.storedWidth, c.storedHeight);
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        {
            ShownEditor shown (*instance);
            ASSERT_NE (shown.editor, nullptr);
            const Size opened (c.openedWidth, c.openedHeight);
            runLoopUntil ([&] { return sizeOf (*shown.editor) == opened; });
            EXPECT_EQ (sizeOf (*shown.editor), opened) << c.storedWidth << ": " << c.why;
        }
    }
    storeWindowSize (1140, 652);
}

TEST_F (Vst3Module, HostResizingKeepsTheEditorsAspectRatioAndLimits)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    ShownEditor shown (*instance);
    ASSERT_NE (shown.editor, nullptr);
    shown.waitOutTheOpeningsRestore();

    // The host window asks the module for the nearest size it allows and
    // takes it within its own resize, so the size is read right after each request.
    for (const auto& request : editor_window_sizes::hostRequests)
    {
        shown.editor->setSize (request.width, request.height);
        const auto size = sizeOf (*shown.editor);
        EXPECT_TRUE (editor_window_sizes::keepsTheRules (size.x, size.y)) << request.why << ": " << size.toString();
    }
    EXPECT_EQ (sizeOf (*shown.editor), Size (1360, 778)) << "the last request was on the ratio";
    runPendingMessages();
    EXPECT_EQ (sizeOf (*shown.editor), Size (1360, 778)) << "the module keeps the host's size once its restore is over";
}

#if TAMSIO_TEST_HAVE_XTEST
namespace
{
    using namespace editor_click_spots;

    // Runs the host's message loop for this long: for a check that a key or
    // click changed nothing meanwhile.
    void runLoop (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
        runLoopUntil ([end] { return juce::Time::getMillisecondCounter() >= end; });
    }

    juce::File presetsFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("TAMSIO_APPLICATION_DATA", {}))
            .getChildFile ("Tamsio").getChildFile ("Presets");
    }

    // The module's editor in the host's window, driven by X input as a user
    // drives it.
    class Vst3Keyboard : public Vst3Module
    {
    protected:
        void SetUp() override
        {
            storeWindowSize (1140, 652);
            presetsFolder().deleteRecursively();
            if (! input.available())
                GTEST_SKIP() << "no X display with the XTest extension";

            instance = load();
            ASSERT_NE (instance, nullptr);
            shown = std::make_unique<ShownEditor> (*instance);
            ASSERT_NE (shown->editor, nullptr);
            ASSERT_TRUE (runLoopUntil ([&] { return sizeOf (*shown->editor) == Size (1140, 652); }));
            origin = shown->editor->getScreenPosition();
            ASSERT_TRUE (waitForStillPicture()) << "the editor never showed";
            shown->editor->addKeyListener (&hostKeys);
        }

        void TearDown() override
        {
            if (shown != nullptr && shown->editor != nullptr)
                shown->editor->removeKeyListener (&hostKeys);
            shown.reset();
            instance.reset();
            presetsFolder().deleteRecursively();
        }

        std::vector<std::uint32_t> picture() const { return input.capture (origin.x, origin.y, width, height); }

        bool waitForStillPicture()
        {
            return input.waitForStillArea (origin.x, origin.y, width, height,
                                           [] (const std::function<bool()>& still) { return runLoopUntil (still); });
        }

        void clickAt (const Spot& spot)
        {
            input.click (origin.x + spot.x, origin.y + spot.y);
            runLoop (100);
        }

        void openSaveDialog()
        {
            clickAt (presetTrigger);
            ASSERT_TRUE (waitForStillPicture());
            clickAt (saveAsUserPreset);
            ASSERT_TRUE (waitForStillPicture());
            ASSERT_TRUE (runLoopUntil ([&] { return moduleHasTheKeyboard(); })) << "the name field did not take the keyboard";
        }

        // The host's window that the module's window was attached inside:
        // what the framework's hosting embeds it with.
        unsigned long embeddingWindow() const
        {
            for (auto* child : shown->editor->getChildren())
                if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
                    return embedding->getHostWindowID();
            return 0;
        }

        // Keys for the host go to its own top-level window, the one that
        // holds the embedding window.
        bool hostHasTheKeyboard() const
        {
            return input.inputFocus() == reinterpret_cast<unsigned long> (shown->editor->getPeer()->getNativeHandle());
        }
        bool moduleHasTheKeyboard() const
        {
            return input.focusIsWithin (embeddingWindow()) && input.inputFocus() != embeddingWindow();
        }

        // The keys that reach the host's window.
        struct KeysOfTheHost : juce::KeyListener
        {
            bool keyPressed (const juce::KeyPress&, juce::Component*) override
            {
                ++presses;
                return true;
            }
            int presses = 0;
        };

        XTestInput input;
        KeysOfTheHost hostKeys;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::unique_ptr<ShownEditor> shown;
        juce::Point<int> origin;
    };
}

TEST_F (Vst3Keyboard, SpaceAndReturnAfterClicksChangeNothingInTheEditor)
{
    for (const auto& spot : { previousPreset, nextPreset, fineTune, masterPill, fineTune })
    {
        clickAt (spot);
        EXPECT_TRUE (runLoopUntil ([&] { return hostHasTheKeyboard(); })) << "after a click on " << spot.what;
        // The pointer is still over the editor, where a window that asks X
        // for keys would catch them.
        const auto pressesBefore = hostKeys.presses;
        input.key ("space");
        EXPECT_TRUE (runLoopUntil ([&] { return hostKeys.presses > pressesBefore; }))
            << "Space did not reach the host after a click on " << spot.what;

        input.moveTo (origin.x + 1200, origin.y + 700);  // no hover tip in the pictures
        ASSERT_TRUE (waitForStillPicture());
        const auto before = picture();

        input.key ("space");
        input.key ("Return");
        runLoop (400);
        ASSERT_TRUE (waitForStillPicture());
        EXPECT_TRUE (picture() == before) << "a key changed the editor after a click on " << spot.what;
    }
}

TEST_F (Vst3Keyboard, TypingANameIntoTheSaveDialogAndReturnWritesThatPreset)
{
    openSaveDialog();
    input.key ("a", true);
    input.type ("Take Two");
    runLoop (200);
    EXPECT_TRUE (moduleHasTheKeyboard()) << "the field lost the keyboard while it was being edited";
    for (const char* key : { "Home", "Delete", "End", "Left", "BackSpace" })
        input.key (key);
    input.key ("Return");
    EXPECT_TRUE (runLoopUntil ([] { return presetsFolder().getChildFile ("ake To.tspreset").existsAsFile(); }))
        << "the typed name was not saved";
    EXPECT_TRUE (runLoopUntil ([&] { return hostHasTheKeyboard(); })) << "the keyboard was not given back";

    // Back with the host: a Return acts on nothing in the editor.
    input.moveTo (origin.x + 1200, origin.y + 700);
    ASSERT_TRUE (waitForStillPicture());
    const auto before = picture();
    input.key ("Return");
    runLoop (400);
    ASSERT_TRUE (waitForStillPicture());
    EXPECT_TRUE (picture() == before);
}

TEST_F (Vst3Keyboard, AnExistingPresetIsReplacedOnlyAfterTheUserSaysSo)
{
    const auto file = presetsFolder().getChildFile ("My Broadcast Voice.tspreset");
    presetsFolder().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("the user's own preset"));

    openSaveDialog();
    input.key ("Return");  // the offered name is that preset's
    ASSERT_TRUE (waitForStillPicture());
    input.key ("Escape");  // Cancel
    EXPECT_TRUE (runLoopUntil ([&] { return hostHasTheKeyboard(); })) << "the keyboard was not given back";
    runLoop (400);
    EXPECT_EQ (file.loadFileAsString(), "the user's own preset");

    openSaveDialog();
    input.key ("Return");
    ASSERT_TRUE (waitForStillPicture());
    input.key ("Return");  // Replace
    EXPECT_TRUE (runLoopUntil ([&] { return file.loadFileAsString() != "the user's own preset"; }));
}
#endif
