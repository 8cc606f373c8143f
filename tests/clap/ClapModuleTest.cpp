/*
 * Loads the plug-in as a CLAP host would and checks its contract: descriptor, parameters, audio,
 * state, events, message loop and editor. Most audio tests switch the processing stages off, so
 * that the chain becomes a plain delay, and compare the output with the input shifted by the
 * reported latency. Parameter tests go by one table that holds the expected order, ranges and
 * defaults. The test host counts requests, dirty marks, registrations and calls from the wrong
 * thread, and the tests read those counters after running its main loop. Latency is read after
 * activation, since it may change with the sample rate.
 */
#include "ClapTestHost.h"
#include "tests/editor/support/DisplayAvailability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>


using namespace clap_test;

namespace
{
    // A toggle and a choice are both reported to the host as stepped enumerations; a number
    // carries neither flag.
    enum class Kind { toggle, choice, number };

    // One expected parameter. Its position in the table is the index the host sees, while its CLAP
    // id is derived from the id text through idOf, so reordering rows changes the index but not
    // the id.
    struct ParameterRow
    {
        const char* id;
        const char* name;
        Kind kind;
        double minimum, maximum, defaultValue;  // plain values, in the parameter's own units
    };

    // The parameters in host order, as a CLAP host sees them.
    const ParameterRow parameterTable[] = {
        { "masterActive", "Active", Kind::toggle, 0, 1, 1 },
        { "declickOn", "De-Click", Kind::toggle, 0, 1, 1 },
        { "declickSens", "De-Click Sensitivity", Kind::number, 0, 1, 0.55 },
        { "declickReduce", "De-Click Reduce", Kind::number, 6, 36, 24 },
        { "declickHf", "De-Click HF Focus", Kind::number, 0, 1, 0.1 },
        { "declickListen", "De-Click Listen Delta", Kind::toggle, 0, 1, 0 },
        { "denoiseOn", "Denoise", Kind::toggle, 0, 1, 0 },
        { "denoiseDepth", "Denoise Depth", Kind::number, 0, 1, 0.4 },
        { "eqOn", "Tone EQ", Kind::toggle, 0, 1, 1 },
        { "eqClean", "Clean HPF", Kind::toggle, 0, 1, 1 },
        { "eqDeMud", "De-Mud", Kind::toggle, 0, 1, 0 },
        { "eqPresence", "Presence", Kind::toggle, 0, 1, 0 },
        { "eqAir", "Air", Kind::toggle, 0, 1, 0 },
        { "eqHpfHz", "HPF Cutoff", Kind::number, 50, 150, 80 },
        { "eqDeMudDb", "De-Mud Cut", Kind::number, -6, 0, -2.5 },
        { "eqPresenceDb", "Presence Gain", Kind::number, 0, 4.5, 1.5 },
        { "eqAirDb", "Air Shelf", Kind::number, 0, 4.5, 1.5 },
        { "auto", "Level Active", Kind::toggle, 0, 1, 1 },
        { "levelMode", "Level Mode", Kind::choice, 0, 3, 1 },
        { "targetRms", "Target Loudness", Kind::number, -24, -10, -16 },
        { "compDensity", "Comp Density", Kind::number, 0, 1, 0.45 },
        { "compAttack", "Comp Attack", Kind::number, 2, 30, 8 },
        { "compRelease", "Comp Release", Kind::number, 60, 400, 180 },
        { "gateOn", "Pause Cleanup", Kind::toggle, 0, 1, 1 },
        { "gateThreshold", "Pause Threshold", Kind::number, -70, -20, -42 },
        { "gateRange", "Pause Range", Kind::number, 0, 48, 18 },
        { "gateRelease", "Pause Release", Kind::number, 40, 250, 130 },
        { "deessOn", "De-Ess", Kind::toggle, 0, 1, 0 },
        { "deessFreq", "De-Ess Frequency", Kind::number, 2500, 11000, 6000 },
        { "deessAmount", "De-Ess Amount", Kind::number, 0, 1, 0.45 },
        { "deessWidth", "De-Ess Width", Kind::number, 0, 1, 0.65 },
        { "deessListen", "De-Ess Listen S", Kind::toggle, 0, 1, 0 },
        { "outputOn", "Output Limiter", Kind::toggle, 0, 1, 1 },
        { "ceiling", "True-Peak Ceiling", Kind::number, -6, -0.1, -1 },
        { "limiterSpeed", "Limiter Speed", Kind::choice, 0, 2, 0 },
        { "outputTrim", "Output Trim", Kind::number, -6, 6, 0 },
        { "monoCheck", "Mono Check", Kind::toggle, 0, 1, 0 },
    };

    // An absolute difference per sample, not a relative one, which leaves room for rounding and
    // nothing more.
    constexpr float exactEnough = 1.0e-6f;

    // The output is the input delayed by latency samples, from sample `from` on.
    ::testing::AssertionResult isDelayedCopy (const Signal& input, const Signal& output, std::uint32_t latency, std::size_t from)
    {
        std::size_t mismatches = 0;
        std::string first;

        // The start is never below the latency, as n - latency is unsigned and would wrap. The
        // comparison is written as a negated "within tolerance" so that a NaN, for which any
        // comparison is false, counts as a mismatch.
        for (std::size_t c = 0; c < input.size(); ++c)
            for (std::size_t n = std::max<std::size_t> (from, latency); n < output[c].size(); ++n)
                if (! (std::abs (output[c][n] - input[c][n - latency]) <= exactEnough))
                    if (mismatches++ == 0)
                        first = "channel " + std::to_string (c) + " sample " + std::to_string (n) + ": "
                                + std::to_string (output[c][n]) + " instead of " + std::to_string (input[c][n - latency]);

        // An empty range also ends here as a success, so callers must pass signals longer than
        // both from and the latency; testLength provides that.
        if (mismatches == 0)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << mismatches << " samples differ, first at " << first;
    }

    // Stage switches crossfade; comparisons start once they have settled.
    std::size_t settleSamples (double sampleRate) { return static_cast<std::size_t> (0.25 * sampleRate); }

    // Settling time, latency and a stretch to compare. At 48000 Hz that is 12000 samples plus the
    // latency plus 12000 more, or 2400 more in a quick run, so something is left to compare
    // whatever the latency.
    std::size_t testLength (double sampleRate, std::uint32_t latency)
    {
        return settleSamples (sampleRate) + latency + static_cast<std::size_t> ((quickRun ? 0.05 : 0.25) * sampleRate);
    }

    std::size_t countOf (const std::vector<OutputEvent>& events, std::uint16_t type)
    {
        return static_cast<std::size_t> (std::count_if (events.begin(), events.end(), [type] (const OutputEvent& e) { return e.type == type; }));
    }

    // The aliases below are this same class under other names, which gives each topic its own
    // suite name in the test report. GoogleTest builds a new fixture for each test, so the host's
    // counters start afresh.
    class ClapModuleTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Instances local to the test body are gone by now, so wrong-thread calls made during
            // their destruction are counted as well.
            EXPECT_EQ (host.threadRuleViolations.load(), 0) << "main-thread host calls came from another thread";
        }

        TestHost host;
    };

    using ClapParameters = ClapModuleTest;
    using ClapAudio = ClapModuleTest;
    using ClapState = ClapModuleTest;
    using ClapEvents = ClapModuleTest;
    using ClapMessageLoop = ClapModuleTest;
    using ClapEditor = ClapModuleTest;
}

//==============================================================================
TEST (ClapModule, DescribesOnePluginWithTheProductValues)
{
    const auto& factory = pluginFactory();
    // With one plug-in, index 0 is the last valid index and index 1 must give null.
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);

    const auto* descriptor = factory.get_plugin_descriptor (&factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (descriptor->clap_version));
    EXPECT_STREQ (descriptor->id, "com.orlenby.tamsio");
    EXPECT_STREQ (descriptor->name, "Tamsio");
    EXPECT_STREQ (descriptor->vendor, "Orlenby");
    EXPECT_STREQ (descriptor->version, "3.9.3");
    EXPECT_STREQ (descriptor->description, "Tamsio");
    EXPECT_STREQ (descriptor->url, "");
    EXPECT_STREQ (descriptor->manual_url, "");
    EXPECT_STREQ (descriptor->support_url, "");

    // The feature list has no count; a null pointer ends it. The comparison below includes the
    // order.
    std::vector<std::string> features;
    for (auto** feature = descriptor->features; *feature != nullptr; ++feature)
        features.emplace_back (*feature);
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "utility", "restoration", "mastering" }));

    EXPECT_EQ (moduleEntry().get_factory ("clap.no-such-factory"), nullptr);
}

TEST_F (ClapModuleTest, RefusesAnUnknownPluginId)
{
    // The first id continues the real one and the second is cut short, so a comparison of prefixes
    // in either direction would be caught.
    const auto& factory = pluginFactory();
    EXPECT_EQ (factory.create_plugin (&factory, host.clapHost(), "com.orlenby.tamsio2"), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, host.clapHost(), "com.orlenby"), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, host.clapHost(), ""), nullptr);
}

//==============================================================================
TEST_F (ClapParameters, ThirtySevenParametersWithStableIdsAndTheirInfo)
{
    PluginInstance instance (host);
    ASSERT_EQ (instance.params->count (instance.plugin), std::size (parameterTable));

    // Collects the ids to show that no two rows share one: a duplicate would leave the set smaller
    // than the table.
    std::set<clap_id> ids;
    for (std::uint32_t index = 0; index < std::size (parameterTable); ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);

        clap_param_info_t info {};
        ASSERT_TRUE (instance.params->get_info (instance.plugin, index, &info));
        ids.insert (info.id);

        // CLAP hosts store automation and values by id, so a changed id would cut existing
        // projects off from the parameter even though its name and index stay the same.
        EXPECT_EQ (info.id, idOf (row.id));
        EXPECT_STREQ (info.name, row.name);
        EXPECT_STREQ (info.module, "");
        EXPECT_NE (info.cookie, nullptr);
        EXPECT_NEAR (info.min_value, row.minimum, 1e-6);
        EXPECT_NEAR (info.max_value, row.maximum, 1e-6);
        EXPECT_NEAR (info.default_value, row.defaultValue, 1e-6);
        // A new instance must already stand at the default that it reports.
        EXPECT_NEAR (instance.value (info.id), row.defaultValue, 1e-6);

        // The flags are compared as a whole, so an extra flag fails just as a missing one does.
        const std::uint32_t discrete = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
        EXPECT_EQ (info.flags, CLAP_PARAM_IS_AUTOMATABLE | (row.kind == Kind::number ? 0u : discrete));
    }

    EXPECT_EQ (ids.size(), std::size (parameterTable)) << "two parameters share an id";

    clap_param_info_t info {};
    // Valid indices run from 0 to 36, so 37 is the first beyond the end. The id 12345 belongs to
    // no parameter.
    EXPECT_FALSE (instance.params->get_info (instance.plugin, 37, &info));
    double value = 0.0;
    EXPECT_FALSE (instance.params->get_value (instance.plugin, 12345, &value));
}

TEST_F (ClapParameters, TextsComeFromTheProcessorAndParseBack)
{
    // The values are chosen so that their texts lose no digits, because each text is also parsed
    // back: "6.5 kHz" must give 6500 and "55%" must give 0.55.
    struct Case { const char* id; double value; const char* text; };
    const Case cases[] = {
        { "masterActive", 0, "Off" },
        { "masterActive", 1, "On" },
        { "levelMode", 0, "ACX" },
        { "levelMode", 2, "COMMERCIAL" },
        { "limiterSpeed", 2, "SMOOTH" },
        { "declickReduce", 24, "24.0 dB" },
        { "eqDeMudDb", -2.5, "-2.5 dB" },
        { "eqPresenceDb", 0, "+0.0 dB" },
        { "eqHpfHz", 120, "120 Hz" },
        { "compAttack", 8.5, "8.5 ms" },
        { "gateRelease", 130, "130 ms" },
        { "ceiling", -0.1, "-0.1 dBTP" },
        { "outputTrim", 1.5, "+1.5 dB" },
        { "outputTrim", -1.5, "-1.5 dB" },
        { "declickSens", 0.55, "55%" },
        { "deessFreq", 6500, "6.5 kHz" },
    };

    PluginInstance instance (host);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " " + c.text);
        char text[CLAP_NAME_SIZE] {};
        ASSERT_TRUE (instance.params->value_to_text (instance.plugin, idOf (c.id), c.value, text, sizeof (text)));
        EXPECT_STREQ (text, c.text);

        // The start value lies outside the ranges of the parameters used here, so a conversion
        // that reports success without writing a result fails the comparison.
        double parsed = -1000.0;
        ASSERT_TRUE (instance.params->text_to_value (instance.plugin, idOf (c.id), c.text, &parsed));
        EXPECT_NEAR (parsed, c.value, 1e-4);
    }

    // A host buffer too small for the text gets as much as fits, terminated.
    char small[5];
    // Filled with a non-zero character so that a missing terminator is not hidden by a zero that
    // was there before. Of "-2.5 dB", four characters and the terminator fit into the five bytes.
    std::memset (small, 'x', sizeof (small));
    ASSERT_TRUE (instance.params->value_to_text (instance.plugin, idOf ("eqDeMudDb"), -2.5, small, sizeof (small)));
    EXPECT_STREQ (small, "-2.5");

    char text[16];
    EXPECT_FALSE (instance.params->value_to_text (instance.plugin, 12345, 0.0, text, sizeof (text)));
}

TEST_F (ClapParameters, FlushAppliesValuesWhileNotProcessing)
{
    PluginInstance instance (host);
    // All four events carry time 0, so only their order decides between the two ceiling values.
    // The 2.7 tells truncation from rounding, which would give 3.
    instance.flush ({ { 0, idOf ("ceiling"), -3.0 }, { 0, idOf ("levelMode"), 2.7 }, { 0, idOf ("ceiling"), -4.5 },
                      { 0, idOf ("eqHpfHz"), 500.0 } });

    EXPECT_NEAR (instance.value (idOf ("ceiling")), -4.5, 1e-6);   // the later of two values wins
    EXPECT_NEAR (instance.value (idOf ("levelMode")), 2.0, 1e-6);  // stepped values are truncated
    EXPECT_NEAR (instance.value (idOf ("eqHpfHz")), 150.0, 1e-6);  // beyond the range: its end
    EXPECT_TRUE (instance.outputEvents.empty()) << "host changes are not sent back to the host";
}

//==============================================================================
TEST_F (ClapAudio, PassesAudioThroughDelayedByTheReportedLatencyAtEveryRateAndBlockSize)
{
    // The block sizes include single samples and sizes that are not powers of two; a quick run
    // keeps the two extremes.
    const std::vector<double> rates = quickRun ? std::vector<double> { 48000 } : std::vector<double> { 44100, 48000, 96000 };
    const std::vector<std::uint32_t> blockSizes = quickRun ? std::vector<std::uint32_t> { 1, 4096 }
                                                           : std::vector<std::uint32_t> { 1, 7, 64, 500, 4096 };
    // One instance serves all combinations, so each activation must also cope with what an earlier
    // rate and block size left behind.
    PluginInstance instance (host);
    switchStagesOff (instance);
    instance.transportPlaying = true;

    for (auto rate : rates)
    {
        for (auto blockSize : blockSizes)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, blocks of " + std::to_string (blockSize));
            instance.activate (rate, blockSize);
            // Read again after each activation, because both the signal's length and the shift in
            // the comparison depend on it.
            const auto latency = instance.latency->get (instance.plugin);

            const auto input = noise (2, testLength (rate, latency), 0.5f);
            const auto output = instance.run (input, blockSize);
            EXPECT_TRUE (isDelayedCopy (input, output, latency, settleSamples (rate)));
        }
    }
}

TEST_F (ClapAudio, LatencyChangesAreAnnouncedWhileActivating)
{
    PluginInstance instance (host);
    std::uint32_t lastLatency = instance.latency->get (instance.plugin);
    // The expected count is built from the latencies actually seen, with no fixed numbers for each
    // rate. The second 96000 is there to show that activating again with an unchanged latency
    // announces nothing.
    int expectedAnnouncements = 0;

    for (double rate : { 48000.0, 44100.0, 96000.0, 96000.0 })
    {
        instance.activate (rate, 512);
        const auto latency = instance.latency->get (instance.plugin);
        if (latency != lastLatency)
            ++expectedAnnouncements;
        lastLatency = latency;

        EXPECT_EQ (host.latencyChanges, expectedAnnouncements) << rate << " Hz";
    }

    // In CLAP the latency may change during activation; a change at another time would need a
    // restart, so none may be requested here.
    EXPECT_EQ (host.restartRequests.load(), 0);
}

TEST_F (ClapAudio, ParameterEventsAtSampleOffsetsKeepTheAudioExact)
{
    PluginInstance instance (host);
    switchStagesOff (instance);
    instance.activate (48000, 512);
    const auto latency = instance.latency->get (instance.plugin);

    // Values that leave the pass-through alone, at the first, second and last
    // sample of blocks, two at one sample, and inside blocks.
    const auto settle = settleSamples (48000);
    std::vector<ParamChange> changes;
    const auto length = testLength (48000, latency);
    // Takes every seventh block and only blocks that lie fully inside the signal, so the offset
    // 511 always exists. Block 7, for example, starts at sample 3584 and its last change falls on
    // 4095.
    for (std::uint64_t block = 0; (block + 1) * 512 <= length; block += 7)
    {
        const auto start = block * 512;
        changes.push_back ({ start, idOf ("ceiling"), -2.0 });
        changes.push_back ({ start + 1, idOf ("eqHpfHz"), 100.0 });
        changes.push_back ({ start + 200, idOf ("targetRms"), -20.0 });
        changes.push_back ({ start + 200, idOf ("targetRms"), -12.0 });
        changes.push_back ({ start + 511, idOf ("ceiling"), -3.5 });
        changes.push_back ({ start + 300, 12345, 1.0 });  // no such parameter: ignored
    }

    const auto input = noise (2, length, 0.5f, 3);
    const auto output = instance.run (input, 512, changes);

    EXPECT_TRUE (isDelayedCopy (input, output, latency, settle));
    // These are the values of the last changes: -3.5 comes at offset 511, after the -2.0 at offset
    // 0, and -12 is the second of the two changes at offset 200.
    EXPECT_NEAR (instance.value (idOf ("ceiling")), -3.5, 1e-6);
    EXPECT_NEAR (instance.value (idOf ("eqHpfHz")), 100.0, 1e-6);
    EXPECT_NEAR (instance.value (idOf ("targetRms")), -12.0, 1e-6);
    EXPECT_TRUE (instance.outputEvents.empty());
}

TEST_F (ClapAudio, InPlaceAndOutOfPlaceBuffersGiveTheSameOutput)
{
    // The stages keep their default settings here, so the processing does more than delay the
    // signal.
    PluginInstance outOfPlace (host), inPlace (host);
    const auto input = noise (2, 48000 / (quickRun ? 10 : 2), 0.3f, 5);

    outOfPlace.activate (48000, 256);
    inPlace.activate (48000, 256);
    const auto a = outOfPlace.run (input, 256, {}, Buffers::outOfPlace);
    const auto b = inPlace.run (input, 256, {}, Buffers::inPlace);

    // Compared exactly, without a tolerance. A NaN in the output would fail too, as it is not
    // equal to itself.
    EXPECT_EQ (a, b);
}

TEST_F (ClapAudio, ConstantAndSilentInputsFollowTheConstantMask)
{
    PluginInstance instance (host);
    switchStagesOff (instance);
    instance.activate (48000, 480);
    const auto latency = instance.latency->get (instance.plugin);

    // Only the first sample of a constant channel counts; the rest is garbage.
    const auto runConstant = [&] (float value, std::uint64_t mask)
    {
        // The NaN makes a wrong read visible: if the chain took more than the first sample of a
        // channel, the NaN would travel into the output and fail the comparison.
        Signal block (2, std::vector<float> (480, std::nanf ("")));
        block[0][0] = block[1][0] = value;
        Signal output (2, std::vector<float> (480));
        // Each block overwrites the output, so what is returned is the last block, after the
        // stages have settled and the delay has filled with the constant.
        for (std::uint64_t start = 0; start < testLength (48000, latency); start += 480)
            instance.processBlock (block, output, 480, {}, start, Buffers::outOfPlace, mask);
        return output;
    };

    // The silent run follows on the same instance without a reset, so the 0.25 of the first run
    // must have left the delay by the time its last block is checked.
    for (float value : { 0.25f, 0.0f })
    {
        const auto output = runConstant (value, 0b11);
        for (const auto& channel : output)
            for (auto sample : channel)
                ASSERT_NEAR (sample, value, exactEnough) << "constant " << value;
    }
}

TEST_F (ClapAudio, ResetClearsWhatTheChainHolds)
{
    PluginInstance instance (host);
    switchStagesOff (instance);
    instance.activate (48000, 512);
    const auto latency = instance.latency->get (instance.plugin);

    // Fills the delay with noise, so that there is something for the reset to clear.
    instance.run (noise (2, testLength (48000, latency), 0.5f, 4), 512);
    instance.plugin->reset (instance.plugin);

    // The silence is longer than the latency. Noise left in the delay would come out within the
    // first latency samples and break the exact comparison.
    const Signal silence (2, std::vector<float> (latency + 1024));
    EXPECT_EQ (instance.run (silence, 512), silence);
}

TEST_F (ClapAudio, MonoConfigurationRunsOneChannelInAndOut)
{
    PluginInstance instance (host);
    ASSERT_NE (instance.audioPortsConfig, nullptr);
    ASSERT_EQ (instance.audioPortsConfig->count (instance.plugin), 2u);

    // Checks what holds for either direction and either layout, and returns what differs. A null
    // port type is turned into an empty text, since a std::string cannot be built from null.
    const auto portWidth = [&] (bool isInput)
    {
        clap_audio_port_info_t info {};
        EXPECT_EQ (instance.audioPorts->count (instance.plugin, isInput), 1u);
        EXPECT_TRUE (instance.audioPorts->get (instance.plugin, 0, isInput, &info));
        EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_IS_MAIN, CLAP_AUDIO_PORT_IS_MAIN);
        // Input and output ids are separate in CLAP and may coincide. The main input and output
        // are expected to share one id and to name each other as the pair that may use a single
        // buffer.
        EXPECT_EQ (info.in_place_pair, info.id);
        return std::make_pair (info.channel_count, std::string (info.port_type != nullptr ? info.port_type : ""));
    };

    using Width = std::pair<std::uint32_t, std::string>;
    EXPECT_EQ (portWidth (true), (Width { 2, "stereo" }));
    EXPECT_EQ (portWidth (false), (Width { 2, "stereo" }));

    for (std::uint32_t index = 0; index < 2; ++index)
    {
        clap_audio_ports_config_t config {};
        ASSERT_TRUE (instance.audioPortsConfig->get (instance.plugin, index, &config));
        EXPECT_EQ (config.main_input_channel_count, config.main_output_channel_count);
        EXPECT_EQ (config.main_input_channel_count, index == 0 ? 2u : 1u);
        EXPECT_TRUE (config.has_main_input && config.has_main_output);
    }

    // A configuration is looked up by index but selected by its id.
    clap_audio_ports_config_t mono {};
    ASSERT_TRUE (instance.audioPortsConfig->get (instance.plugin, 1, &mono));
    ASSERT_TRUE (instance.audioPortsConfig->select (instance.plugin, mono.id));
    // The refused selection comes after the mono one on purpose: the widths checked next show that
    // it did not disturb the layout already chosen.
    EXPECT_FALSE (instance.audioPortsConfig->select (instance.plugin, 99));
    EXPECT_EQ (portWidth (true), (Width { 1, "mono" }));
    EXPECT_EQ (portWidth (false), (Width { 1, "mono" }));

    switchStagesOff (instance);
    instance.activate (48000, 256);
    // CLAP allows a new layout only while the plug-in is deactivated.
    EXPECT_FALSE (instance.audioPortsConfig->select (instance.plugin, 0)) << "no new layout while active";

    const auto latency = instance.latency->get (instance.plugin);
    const auto input = noise (1, testLength (48000, latency), 0.5f, 7);
    EXPECT_TRUE (isDelayedCopy (input, instance.run (input, 256), latency, settleSamples (48000)));
}

//==============================================================================
TEST_F (ClapState, SavedStateLoadsIntoASecondInstanceExactly)
{
    PluginInstance first (host), second (host);
    // All five values differ from their defaults, so a load that did nothing could not pass for a
    // correct one.
    first.flush ({ { 0, idOf ("ceiling"), -3.0 }, { 0, idOf ("levelMode"), 3 }, { 0, idOf ("eqHpfHz"), 120 },
                   { 0, idOf ("deessOn"), 1 }, { 0, idOf ("outputTrim"), -2.5 } });
    const auto state = first.saveState();

    // The processor's binary XML blob, with no framing around it.
    ASSERT_GT (state.size(), 9u);
    // Puts four bytes together with the lowest first, independent of the machine's byte order: 1,
    // 0, 0, 0 gives 1. Each byte is widened before its shift.
    const auto word = [&] (std::size_t at) { return std::uint32_t (state[at]) | std::uint32_t (state[at + 1]) << 8
                                                    | std::uint32_t (state[at + 2]) << 16 | std::uint32_t (state[at + 3]) << 24; };
    EXPECT_EQ (word (0), 0x21324356u);
    // The second word counts the bytes between the two words and the closing zero, so a state of
    // 209 bytes would hold 200 here.
    EXPECT_EQ (word (4), state.size() - 9);
    EXPECT_EQ (state.back(), 0);

    ASSERT_TRUE (second.loadState (state));
    for (const auto& row : parameterTable)
        EXPECT_EQ (second.value (idOf (row.id)), first.value (idOf (row.id))) << row.id;
    // Saving again must give the same bytes, which also covers anything in the state that is not a
    // parameter.
    EXPECT_EQ (second.saveState(), state);
    EXPECT_TRUE (second.outputEvents.empty());

    // Equal parameter values alone do not show that the loaded settings reached the processing, so
    // both instances run the same noise and must agree exactly.
    const auto input = noise (2, 48000 / (quickRun ? 10 : 2), 0.3f, 9);
    first.activate (48000, 512);
    second.activate (48000, 512);
    EXPECT_EQ (first.run (input, 512), second.run (input, 512));
}

TEST_F (ClapState, ABrokenStateChangesNothing)
{
    PluginInstance instance (host);
    // Moves one value off its default, so that a load which reset the parameters would show in the
    // saved state.
    instance.flush ({ { 0, idOf ("ceiling"), -3.0 } });
    const auto before = instance.saveState();

    EXPECT_FALSE (instance.loadState ({})) << "an empty stream holds no state";
    // The length word says 1 and a lone "x" follows, which is no readable state. The load reports
    // success all the same; the rule checked is that the state saved afterwards is unchanged.
    EXPECT_TRUE (instance.loadState ({ 'V', 'C', '2', '!', 1, 0, 0, 0, 'x' }));
    EXPECT_EQ (instance.saveState(), before);
}

//==============================================================================
TEST_F (ClapEvents, PluginMadeChangesReachTheHostAsGesturesWhileIdleOrProcessing)
{
    PluginInstance instance (host);
    ASSERT_NE (instance.testAccess, nullptr);
    const auto id = idOf ("targetRms");

    // Expects exactly one gesture, with its begin, value and end in the order in which they were
    // queued, and then empties the list so that the next call sees new events alone.
    const auto expectGesture = [&] (double value)
    {
        ASSERT_EQ (instance.outputEvents.size(), 3u);
        EXPECT_EQ (instance.outputEvents[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ (instance.outputEvents[1].type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_EQ (instance.outputEvents[2].type, CLAP_EVENT_PARAM_GESTURE_END);
        for (const auto& event : instance.outputEvents)
            EXPECT_EQ (event.paramId, id);
        EXPECT_NEAR (instance.outputEvents[1].value, value, 1e-5);
        instance.outputEvents.clear();
    };

    // Not processing: the plug-in asks for a flush and sends the events there.
    ASSERT_TRUE (instance.testAccess->change_parameter (instance.plugin, id, -20.0));
    // At least one, not exactly one: a gesture consists of three changes, and the number of
    // requests made for them is left open.
    EXPECT_GE (host.flushRequests.load(), 1);
    instance.flush();
    expectGesture (-20.0);
    EXPECT_GE (host.dirtyMarks, 1) << "a finished gesture marks the project modified";

    // Processing: the events leave with the next block.
    instance.activate (48000, 256);
    const Signal silence (2, std::vector<float> (256));
    // One block runs before the change, so that the instance is already processing when the change
    // is made.
    instance.run (silence, 256);
    ASSERT_TRUE (instance.testAccess->change_parameter (instance.plugin, id, -13.5));
    instance.run (silence, 256);
    expectGesture (-13.5);

    EXPECT_NEAR (instance.value (id), -13.5, 1e-5);
    EXPECT_FALSE (instance.testAccess->change_parameter (instance.plugin, 12345, 0.0));
}

TEST_F (ClapEvents, HostValuesReachTheProcessorsListenersWithoutComingBack)
{
    PluginInstance instance (host);
    instance.activate (48000, 128);
    const Signal silence (2, std::vector<float> (128));
    // Offset 5 puts the change inside the block, and 30 differs from the default of 18, so the
    // value found later can only come from this event.
    instance.run (silence, 128, { { 5, idOf ("gateRange"), 30.0 } });

    // The parameter tree hears of the value on the main thread; the state
    // written afterwards holds it.
    host.runMainLoop (instance.plugin, 20000, [&] { return ! host.callbackPending; });
    // A second instance loads the saved state, which shows that the value got as far as the state
    // and not merely into what get_value returns.
    PluginInstance other (host);
    ASSERT_TRUE (other.loadState (instance.saveState()));
    EXPECT_NEAR (other.value (idOf ("gateRange")), 30.0, 1e-6);

    // One more block gives an echoed change the chance to appear. A value set by the host must
    // neither return as an event nor mark the project modified.
    instance.run (silence, 128);
    EXPECT_TRUE (instance.outputEvents.empty());
    EXPECT_EQ (host.dirtyMarks, 0);
}

//==============================================================================
#ifndef _WIN32
TEST_F (ClapMessageLoop, JuceDescriptorsAndOneTimerAreRegisteredWithOneHostAtATime)
{
    TestHost secondHost;
    // Held by pointer so that it can be destroyed while the second instance still lives.
    auto first = std::make_unique<PluginInstance> (host);
    EXPECT_FALSE (host.fds.empty()) << "JUCE's message queue descriptor";
    EXPECT_EQ (host.timers.size(), 1u);

    {
        PluginInstance second (secondHost);
        // The first instance's host already drives the shared loop, so the second host is asked
        // for nothing yet.
        EXPECT_TRUE (secondHost.fds.empty());
        EXPECT_TRUE (secondHost.timers.empty());

        // The departure must remove the registrations from the first host and make them anew with
        // the second; otherwise the remaining instance would receive no events.
        first.reset();
        EXPECT_TRUE (host.fds.empty());
        EXPECT_TRUE (host.timers.empty());
        EXPECT_FALSE (secondHost.fds.empty()) << "handed on to the remaining instance's host";
        EXPECT_EQ (secondHost.timers.size(), 1u);
    }

    // With the last instance gone, nothing may stay registered.
    EXPECT_TRUE (secondHost.fds.empty());
    EXPECT_TRUE (secondHost.timers.empty());
    // The fixture checks its own host at the end, so the second host has to be checked here.
    EXPECT_EQ (secondHost.threadRuleViolations.load(), 0);
}
#else
// Windows has no descriptors to watch: the plug-in neither offers nor asks for
// posix-fd-support, and only its timer goes from host to host.
TEST_F (ClapMessageLoop, OneTimerAndNoDescriptorsAreRegisteredWithOneHostAtATime)
{
    TestHost secondHost;
    auto first = std::make_unique<PluginInstance> (host);
    // The timer is the one means of driving events that is left here, so its extension must be
    // offered while the descriptor one must not.
    EXPECT_EQ (first->fdSupport, nullptr);
    EXPECT_NE (first->timerSupport, nullptr);
    EXPECT_EQ (host.timers.size(), 1u);

    {
        PluginInstance second (secondHost);
        EXPECT_TRUE (secondHost.timers.empty());

        // The timer has to leave the first host together with its instance and turn up at the
        // second.
        first.reset();
        EXPECT_TRUE (host.timers.empty());
        EXPECT_EQ (secondHost.timers.size(), 1u) << "handed on to the remaining instance's host";
    }

    EXPECT_TRUE (secondHost.timers.empty());
    EXPECT_TRUE (host.fds.empty() && secondHost.fds.empty());
    EXPECT_EQ (secondHost.threadRuleViolations.load(), 0);
}
#endif

TEST_F (ClapMessageLoop, AsynchronousUpdatesRunWithOrWithoutAHostEventLoop)
{
    // The third case offers the event-loop extensions but turns each registration down, so updates
    // must still arrive although the offered loop cannot be used.
    struct Case { const char* what; bool offersEventLoop; bool refusesRegistrations; };
    const Case cases[] = {
        { "host event loop", true, false },
        { "no host event loop: JUCE's own message thread, or on Windows the host's message loop", false, false },
        { "a host loop that refuses every registration", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestHost loopHost (c.offersEventLoop);
        loopHost.refusesRegistrations = c.refusesRegistrations;
        PluginInstance instance (loopHost);

        instance.testAccess->post_state_change (instance.plugin);
        // A mark at this point would mean that the change was announced from inside the call.
        EXPECT_EQ (loopHost.dirtyMarks, 0) << "announced later, from the message loop";

        loopHost.runMainLoop (instance.plugin, 20000, [&] { return loopHost.dirtyMarks > 0; });
        // Exactly one mark for one change. The thread count after it matters most where JUCE runs
        // a thread of its own, as the host must still be called on its main thread.
        EXPECT_EQ (loopHost.dirtyMarks, 1);
        EXPECT_EQ (loopHost.threadRuleViolations.load(), 0);
    }
}

//==============================================================================
TEST_F (ClapModuleTest, TwoInstancesRunIndependently)
{
    auto first = std::make_unique<PluginInstance> (host);
    PluginInstance second (host);
    switchStagesOff (*first);
    switchStagesOff (second);
    first->flush ({ { 0, idOf ("ceiling"), -5.0 } });
    // The other instance stays at the default of -1, so parameter values are not shared.
    EXPECT_NEAR (second.value (idOf ("ceiling")), -1.0, 1e-6);

    // Different rates, so that a rate or latency kept in common by the two instances would spoil
    // at least one of the comparisons.
    first->activate (48000, 300);
    second.activate (44100, 300);
    const auto firstLatency = first->latency->get (first->plugin);
    const auto secondLatency = second.latency->get (second.plugin);

    // Sized for the higher rate and the longer latency, which is enough for both instances. The
    // different noise seeds make audio that crosses from one instance to the other show up as a
    // mismatch.
    const auto length = testLength (48000, std::max (firstLatency, secondLatency));
    const auto inputA = noise (2, length, 0.5f, 11), inputB = noise (2, length, 0.5f, 12);
    Signal outputA (2, std::vector<float> (length)), outputB (2, std::vector<float> (length));

    // Interleaved blocks, as a host running two tracks does.
    for (std::size_t start = 0; start < length; start += 300)
    {
        // The last block holds only what is left, so it may be shorter than 300 frames.
        const auto frames = static_cast<std::uint32_t> (std::min<std::size_t> (300, length - start));
        for (auto [instance, input, output] : { std::tuple (first.get(), &inputA, &outputA), std::tuple (&second, &inputB, &outputB) })
        {
            Signal in (2), out (2, std::vector<float> (frames));
            for (int c = 0; c < 2; ++c)
                in[c].assign ((*input)[c].begin() + static_cast<std::ptrdiff_t> (start),
                              (*input)[c].begin() + static_cast<std::ptrdiff_t> (start + frames));
            instance->processBlock (in, out, frames, {}, start, Buffers::outOfPlace);
            for (int c = 0; c < 2; ++c)
                std::copy (out[c].begin(), out[c].end(), (*output)[c].begin() + static_cast<std::ptrdiff_t> (start));
        }
    }

    EXPECT_TRUE (isDelayedCopy (inputA, outputA, firstLatency, settleSamples (48000)));
    EXPECT_TRUE (isDelayedCopy (inputB, outputB, secondLatency, settleSamples (48000)));

    // One instance going leaves the other working.
    first.reset();
    // The second instance was not activated again and still holds the end of its earlier signal.
    // That tail comes out within the first latency samples, which the comparison leaves out.
    const auto input = noise (2, testLength (44100, secondLatency), 0.5f, 13);
    EXPECT_TRUE (isDelayedCopy (input, second.run (input, 300), secondLatency, settleSamples (44100)));
    EXPECT_NEAR (second.value (idOf ("ceiling")), -1.0, 1e-6);
}

//==============================================================================
TEST_F (ClapEditor, ShowsTheProcessorsEditorEmbeddedInAHostWindow)
{
    PluginInstance instance (host);
    ASSERT_NE (instance.gui, nullptr);
    EXPECT_TRUE (instance.gui->is_api_supported (instance.plugin, platformWindowApi, false));
    // Embedding in the host's window is supported, while a floating window is refused, even for
    // the platform's own window type.
    EXPECT_FALSE (instance.gui->is_api_supported (instance.plugin, platformWindowApi, true));
    EXPECT_FALSE (instance.gui->is_api_supported (instance.plugin, CLAP_WINDOW_API_WAYLAND, false));
    // Both variables start with the wrong answer, so a call that reports success without filling
    // them in fails.
    const char* preferredApi = nullptr;
    bool preferredFloating = true;
    ASSERT_TRUE (instance.gui->get_preferred_api (instance.plugin, &preferredApi, &preferredFloating));
    EXPECT_STREQ (preferredApi, platformWindowApi);
    EXPECT_FALSE (preferredFloating);

    const auto descriptorsBefore = host.fds.size();
    ASSERT_TRUE (instance.gui->create (instance.plugin, platformWindowApi, false));
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE (instance.gui->get_size (instance.plugin, &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    clap_gui_resize_hints_t hints {};
    EXPECT_TRUE (instance.gui->get_resize_hints (instance.plugin, &hints));
    const bool resizable = instance.gui->can_resize (instance.plugin);
    // The hints and can_resize must tell the host the same thing.
    EXPECT_EQ (hints.can_resize_horizontally || hints.can_resize_vertically, resizable);
    if (hints.preserve_aspect_ratio)
        EXPECT_NEAR (double (hints.aspect_ratio_width) / hints.aspect_ratio_height, double (width) / height, 0.01);

    // An odd request that need not keep the aspect ratio. An editor that cannot be resized must
    // answer with its present size; the result is otherwise not checked here.
    std::uint32_t adjustedWidth = width + 40, adjustedHeight = height + 30;
    ASSERT_TRUE (instance.gui->adjust_size (instance.plugin, &adjustedWidth, &adjustedHeight));
    if (! resizable)
        EXPECT_EQ (std::make_pair (adjustedWidth, adjustedHeight), std::make_pair (width, height));

    const HostWindow parent (width, height);
    if (! parent.exists())
    {
        // The skip returns from the test at once, so the editor is destroyed before it.
        instance.gui->destroy (instance.plugin);
        GTEST_SKIP() << testing_support::missingDisplayMessage();
    }

    ASSERT_TRUE (parent.embed (instance));

    // The framework's window shows up once the host's main loop has run its
    // events (on X11 the framework talks to the server on a connection of its
    // own).
    host.runMainLoop (instance.plugin, 20000, [&] { return parent.numChildren() > 0; });
    EXPECT_EQ (parent.numChildren(), 1u) << "the editor's window inside the host's";
   #ifndef _WIN32
    // The count was taken with the instance alive but before the editor existed, so the growth
    // comes from opening the editor.
    EXPECT_GT (host.fds.size(), descriptorsBefore) << "the framework's X connection joins the host's loop";
   #else
    (void) descriptorsBefore;
   #endif

    EXPECT_TRUE (instance.gui->hide (instance.plugin));
    instance.gui->destroy (instance.plugin);
    // The window disappears only as the main loop runs, so the loop turns before the child windows
    // are counted. Once the editor is destroyed there is no size to report, and get_size must
    // fail.
    host.runMainLoop (instance.plugin, 20000, [&] { return parent.numChildren() == 0; });
    EXPECT_FALSE (instance.gui->get_size (instance.plugin, &width, &height));
    EXPECT_EQ (parent.numChildren(), 0u) << "the editor's window goes with the editor";
}
