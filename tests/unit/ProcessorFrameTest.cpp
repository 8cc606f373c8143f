/*
 * Checks the processor as a host meets it: bus layouts, fixed properties, latency, bypass, odd
 * block sizes, transport changes and change notifications. The audio tests mostly send noise
 * through a harness and compare the output with the same noise shifted by the reported latency, so
 * a wrong latency and a wrong signal both fail. Settings that must hold from the first sample are
 * made before the harness is prepared again. Transport resets are observed through the waveform
 * flush flag, and notifications through a counting listener that needs the message loop to run for
 * deferred ones.
 */
#include "tests/support/ProcessorHarness.h"
#include "tests/support/StateChangeCounter.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using testing_support::ProcessorHarness;

namespace
{
    // With every stage switched off the chain only delays, apart from the
    // rounding of the de-clicker's resynthesis while it fades to its dry line
    // after the preparation.
    constexpr float stagesOffTolerance = 1.0e-6f;

    // With a delay of 3, samples 0 to 2 must be zero and sample 3 must equal input sample 0. The
    // last inputs, still inside the delay at the end, are not compared. The delay must not be
    // negative, and the default tolerance asks for exact equality. A failed assertion leaves only
    // this helper; the calling test goes on.
    void expectDelayedBy (const std::vector<float>& out, const std::vector<float>& in, int delay, float tolerance = 0.0f)
    {
        ASSERT_EQ (out.size(), in.size());
        for (size_t i = 0; i < out.size(); ++i)
        {
            const float expected = i >= static_cast<size_t> (delay) ? in[i - static_cast<size_t> (delay)] : 0.0f;
            ASSERT_NEAR (out[i], expected, tolerance) << "sample " << i;
        }
    }

    // Without an input the layout has an empty input bus list, which differs from a disabled bus,
    // and the first argument is ignored.
    juce::AudioProcessor::BusesLayout layoutOf (juce::AudioChannelSet in, juce::AudioChannelSet out, bool withInput = true)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (withInput)
            layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }
}

TEST (ProcessorFrame, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { const char* what; juce::AudioProcessor::BusesLayout layout; bool accepted; };
    const Case cases[] = {
        { "mono in, mono out", layoutOf (Set::mono(), Set::mono()), true },
        { "stereo in, stereo out", layoutOf (Set::stereo(), Set::stereo()), true },
        { "mono in, stereo out", layoutOf (Set::mono(), Set::stereo()), false },
        { "stereo in, mono out", layoutOf (Set::stereo(), Set::mono()), false },
        { "no input bus", layoutOf (Set::stereo(), Set::stereo(), false), false },
        { "one channel that is not the centre", layoutOf (Set::channelSetWithChannels ({ juce::AudioChannelSet::left }), Set::channelSetWithChannels ({ juce::AudioChannelSet::left })), false },
        { "surround", layoutOf (Set::create5point1(), Set::create5point1()), false },
        { "quadraphonic", layoutOf (Set::quadraphonic(), Set::quadraphonic()), false },
    };

    TamsioProcessor processor;
    // JUCE compares the number of buses with the processor's own before it asks about the channel
    // sets, so the row without an input bus is refused on the count alone.
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (c.layout), c.accepted) << c.what;
}

TEST (ProcessorFrame, FreshProcessorBasics)
{
    TamsioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tamsio");
    // Latency is known only after preparation, so other tests read it once the harness is
    // prepared.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    // With no bypass parameter, a host bypasses through processBlockBypassed, which has its own
    // test below.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.editorWidth, 1140);
    EXPECT_EQ (processor.editorHeight, 652);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (ProcessorFrame, ProgramsReportTheCurrentPresetName)
{
    TamsioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // There is a single program, yet indexes outside it must also give the preset name instead of
    // failing.
    for (const int index : { 0, 1, 7, -1 })
        EXPECT_EQ (processor.getProgramName (index), "INIT - Default");

    processor.currentPresetName = "Warm Narration";
    // Neither call may have an effect: the name comes from currentPresetName alone, and the
    // program index stays 0.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Something else");
    EXPECT_EQ (processor.getProgramName (0), "Warm Narration");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (ProcessorFrame, BlockSizesAndRatesAllGiveTheSameDelayedPassThrough)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        // Half a second is 22050 samples at the lowest rate, far more than the latency there, so
        // real signal is compared and not just the leading silence.
        const auto input = testing_support::whiteNoise (static_cast<int> (rate * 0.5), 0.5f, 11);
        for (const int blockSize : { 1, 7, 64, 512, 4096, 32768 })
        {
            ProcessorHarness harness (2, rate, blockSize);
            harness.switchStagesOff();
            // The constructor has already prepared the processor with the stages at their earlier
            // settings. Preparing again starts the run with them off.
            harness.prepare (rate, blockSize);
            const int latency = harness.processor.getLatencySamples();
            const auto out = harness.runMono (input, blockSize);
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
            expectDelayedBy (out[0], input, latency, stagesOffTolerance);
            expectDelayedBy (out[1], input, latency, stagesOffTolerance);
        }
    }
}

TEST (ProcessorFrame, BlocksLongerThanAnnouncedComeOutRight)
{
    // Announced 512, sent 65536: the rings were not sized for it.
    const auto input = testing_support::whiteNoise (65536 * 3, 0.5f, 12);
    ProcessorHarness harness (2, 48000.0, 512);
    harness.switchStagesOff();
    harness.prepare (48000.0, 512);
    // Each block is 128 times the announced size. Sending three also checks that the delay carries
    // on correctly from one oversized block to the next.
    const auto out = harness.runMono (input, 65536);
    expectDelayedBy (out[0], input, harness.processor.getLatencySamples(), stagesOffTolerance);
}

TEST (ProcessorFrame, BlockBeforePreparationPassesThroughUnchanged)
{
    TamsioProcessor processor;
    auto buffer = testing_support::toBuffer (testing_support::whiteNoise (256, 0.5f, 13), 2);
    // processBlock works in place, so the comparison needs a copy taken beforehand.
    const juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), original.getSample (channel, i));
}

TEST (ProcessorFrame, ZeroLengthBlockChangesNothing)
{
    const auto input = testing_support::whiteNoise (4096, 0.5f, 14);
    ProcessorHarness reference (2);
    ProcessorHarness withEmptyBlock (2);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    // Only one of the two harnesses gets the empty block. No stage is switched off here, so if it
    // advanced any state that affects the sound, the exact comparison below would show it.
    withEmptyBlock.processor.processBlock (empty, midi);

    EXPECT_EQ (withEmptyBlock.runMono (input, 256), reference.runMono (input, 256));
}

TEST (ProcessorFrame, MonoLayoutDelaysItsSingleChannel)
{
    const auto input = testing_support::whiteNoise (24000, 0.5f, 15);
    ProcessorHarness harness (1);
    harness.switchStagesOff();
    // With the master off as well, the output is expected to match bit for bit, so no tolerance is
    // passed below.
    harness.setParameter ("masterActive", 0.0f);
    harness.prepare (48000.0, 512);
    const auto out = harness.runMono (input, 512);
    ASSERT_EQ (out.size(), 1u);
    expectDelayedBy (out[0], input, harness.processor.getLatencySamples());
}

TEST (ProcessorFrame, MasterOffAfterPreparationIsDryFromTheFirstBlock)
{
    const auto input = testing_support::whiteNoise (4800, 0.5f, 16);
    ProcessorHarness harness (2);
    // The individual stages keep their settings here; the master switch alone has to give the
    // exact delayed input, with no fade from processed sound at the start.
    harness.setParameter ("masterActive", 0.0f);
    harness.prepare (48000.0, 512);
    const auto out = harness.runMono (input, 512);
    expectDelayedBy (out[0], input, harness.processor.getLatencySamples());
}

TEST (ProcessorFrame, ExtraOutputChannelsAreSilent)
{
    TamsioProcessor processor;
    // prepareToPlay does not store the rate and block size in the JUCE base class, so they are set
    // first, as a host wrapper does.
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (3, 64);
    buffer.clear();
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (channel, i, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (2, i), 0.0f);
}

TEST (ProcessorFrame, HostBypassOutputsTheInputDelayedByTheLatency)
{
    const auto input = testing_support::whiteNoise (20000, 0.5f, 17);
    // 20000 samples make 60 blocks of 333 and a last one of 20. The size 65536 sends everything in
    // one block, far beyond the announced 512.
    for (const int blockSize : { 1, 333, 65536 })
    {
        ProcessorHarness harness (2, 48000.0, 512);
        juce::AudioBuffer<float> block (2, blockSize);
        std::vector<float> out (input.size());
        juce::MidiBuffer midi;
        for (size_t start = 0; start < input.size(); start += static_cast<size_t> (blockSize))
        {
            const int length = static_cast<int> (std::min<size_t> (static_cast<size_t> (blockSize), input.size() - start));
            // The last argument keeps the allocated memory when the block shrinks. The old
            // contents are not kept, so both channels are filled again after this call.
            block.setSize (2, length, false, false, true);
            block.copyFrom (0, 0, input.data() + start, length);
            block.copyFrom (1, 0, input.data() + start, length);
            harness.processor.processBlockBypassed (block, midi);
            std::copy_n (block.getReadPointer (1), length, out.data() + start);
        }
        SCOPED_TRACE (blockSize);
        expectDelayedBy (out, input, harness.processor.getLatencySamples());
    }
}

TEST (ProcessorFrame, TransportEdgesResetTheProcessingStateOnce)
{
    struct Step { bool answers; bool playing; std::optional<juce::int64> position; bool resets; const char* what; };
    const int block = 512;
    // The steps depend on their order, as each position is judged against the previous one plus a
    // block. After 1024 the expected position is 1536, and 9728 is exactly 8192 ahead, which is
    // still allowed. The next expected position is 10240, and 18433 is 8193 ahead, so it resets.
    // Starting and stopping also reset, but only on the block where the state changes.
    const Step steps[] = {
        { true, false, 0, false, "stopped at the start" },
        { true, true, 0, true, "playback starts" },
        { true, true, 512, false, "playback goes on" },
        { true, true, 1024, false, "playback goes on" },
        { true, true, 1024 + 512 + 8192, false, "a small skip forward" },
        { true, true, 1024 + 512 + 8192 + 512 + 8192 + 1, true, "a jump beyond the tolerance" },
        { true, true, 100, true, "a jump backwards" },
        { true, true, 612, false, "playback goes on" },
        { true, false, 1124, true, "playback stops" },
        { true, false, 1124, false, "still stopped" },
        { false, false, std::nullopt, false, "no answer counts as stopped" },
    };

    ProcessorHarness harness (2);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (const auto& step : steps)
    {
        harness.playHead.answers = step.answers;
        harness.playHead.playing = step.playing;
        harness.playHead.timeInSamples = step.position;
        // Lowered before each block, or the flag from an earlier reset would be mistaken for a new
        // one.
        harness.processor.waveformFlushRequested = false; // as the editor's drain would
        buffer.clear();
        harness.processor.processBlock (buffer, midi);
        EXPECT_EQ (harness.processor.waveformFlushRequested.load(), step.resets) << step.what;
    }
}

TEST (ProcessorFrame, WithoutAPlayHeadNothingResets)
{
    ProcessorHarness harness (2);
    harness.processor.setPlayHead (nullptr);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
    {
        harness.processor.waveformFlushRequested = false;
        harness.processor.processBlock (buffer, midi);
        ASSERT_FALSE (harness.processor.waveformFlushRequested.load());
    }
}

TEST (ProcessorFrame, NotificationsFromOtherThreadsCoalesceIntoOne)
{
    TamsioProcessor processor;
    testing_support::StateChangeCounter listener;
    processor.addListener (&listener);

    std::thread audio ([&processor] {
        for (int i = 0; i < 50; ++i)
            processor.notifyHostStateChanged();
    });
    // Joining first means all 50 calls are done before any message is handled. The count is still
    // zero because calls from another thread are left for the message loop.
    audio.join();
    EXPECT_EQ (listener.stateChanges, 0);

    testing_support::pumpMessagesUntil ([&] { return listener.stateChanges > 0; });
    EXPECT_EQ (listener.stateChanges, 1);

    processor.notifyHostStateChanged(); // on the message thread: at once
    EXPECT_EQ (listener.stateChanges, 2);

    // Called directly, as a late update would be. The immediate notification above must leave
    // nothing pending, or the listener would be told twice.
    processor.handleAsyncUpdate(); // nothing pending: nobody is told
    EXPECT_EQ (listener.stateChanges, 2);
    // The listener is declared after the processor and so destroyed first; it has to be removed
    // while it still exists.
    processor.removeListener (&listener);
}

TEST (ProcessorFrame, EndOfAGestureMarksTheHostStateChanged)
{
    TamsioProcessor processor;
    testing_support::StateChangeCounter listener;
    processor.addListener (&listener);

    auto* parameter = processor.valueTreeState.getParameter ("gateRange");
    parameter->beginChangeGesture();
    EXPECT_EQ (listener.stateChanges, 0);
    parameter->endChangeGesture();
    // Checked without running the message loop, so the notification has to arrive within
    // endChangeGesture itself.
    EXPECT_EQ (listener.stateChanges, 1);
    processor.removeListener (&listener);
}

TEST (ProcessorFrame, GestureEndDuringARestoreIsNotReported)
{
    TamsioProcessor processor;
    testing_support::StateChangeCounter listener;
    processor.addListener (&listener);

    // A restore moves parameters with gestures of its own; none of them may
    // mark the project modified.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Moves the value away from the saved state, so that the restore has something to change.
    processor.valueTreeState.getParameter ("gateRange")->setValueNotifyingHost (0.9f);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Gives deferred notifications time to arrive; without this, a count of zero would only rule
    // out immediate ones.
    testing_support::pumpMessages (20);
    EXPECT_EQ (listener.stateChanges, 0);

    auto* parameter = processor.valueTreeState.getParameter ("gateRange");
    // The suppression must end with the restore: an ordinary gesture afterwards counts again.
    parameter->beginChangeGesture();
    parameter->endChangeGesture();
    EXPECT_EQ (listener.stateChanges, 1);
    processor.removeListener (&listener);
}

TEST (ProcessorFrame, ReportsTheChainLatencyOfItsRate)
{
    // De-click 352 + denoise 2048 + leveler compressor 5 ms + limiter 2.5 ms +
    // de-esser 1.5 ms + pause gate 4 ms, each rounded at the rate.
    struct Case { double rate; int latency; };
    // At 44100 Hz, 5 ms is 220.5 samples and rounds to 221. At 48000 Hz the parts are 2400 + 240 +
    // 120 + 72 + 192 = 3024. The 8000 Hz row expects that same figure, not the 2504 that the sum
    // would give at its own rate.
    for (const auto c : { Case { 44100.0, 2400 + 221 + 110 + 66 + 176 }, Case { 48000.0, 3024 }, Case { 8000.0, 3024 } })
    {
        ProcessorHarness harness (2, c.rate, 512);
        EXPECT_EQ (harness.processor.getLatencySamples(), c.latency) << c.rate;
    }
}
