/*
 * Feeds test signals block by block through a processor set up as a host would, and reads back its
 * audio, parameters, state and waveform records. The constructor fixes the bus layout and play
 * head before it prepares the processor; both forms of run() end in one loop that copies a block
 * in, processes it in place and copies it out. The processor keeps its state between runs, so a
 * second run() continues where the first ended unless prepare() is called. The free functions work
 * on any processor, with or without the harness.
 */
#include "tests/support/ProcessorHarness.h"
#include "engine/UserFolders.h"

#include <gtest/gtest.h>

namespace testing_support
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
    {
        // An empty result stands for a host that gives no position at all, which differs from a
        // stopped transport.
        if (! answers)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        // Left unset in the info when the test gives no time, so the processor sees a position
        // without a sample time.
        if (timeInSamples.has_value())
            info.setTimeInSamples (*timeInSamples);
        return info;
    }

    ProcessorHarness::ProcessorHarness (int numChannels, double sampleRate, int maximumBlockSize)
        : channels (numChannels)
    {
        // One channel gives mono buses, any other count stereo.
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.setPlayHead (&playHead);
        prepare (sampleRate, maximumBlockSize);
    }

    void ProcessorHarness::prepare (double sampleRate, int maximumBlockSize)
    {
        // prepareToPlay alone does not store the rate and block size that the base class reports
        // through getSampleRate() and getBlockSize(), so they are set first.
        processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor.prepareToPlay (sampleRate, maximumBlockSize);
    }

    void ProcessorHarness::setParameter (const char* id, float valueInParameterUnits)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        // The host interface takes 0 to 1, hence the conversion from the parameter's own units.
        // The id must name an existing parameter, as the pointer is used unchecked.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInParameterUnits));
    }

    void ProcessorHarness::switchStagesOff()
    {
        for (auto* id : { "declickOn", "denoiseOn", "eqOn", "auto", "gateOn", "deessOn", "outputOn", "monoCheck" })
            setParameter (id, 0.0f);
    }

    std::vector<std::vector<float>> ProcessorHarness::run (const std::vector<std::vector<float>>& input, int blockSize,
                                                           const BlockObserver& afterEachBlock)
    {
        return run (input, [blockSize] { return blockSize; }, afterEachBlock);
    }

    std::vector<std::vector<float>> ProcessorHarness::run (const std::vector<std::vector<float>>& input,
                                                           const std::function<int()>& nextBlockSize,
                                                           const BlockObserver& afterEachBlock)
    {
        // The first channel sets the length, so input must hold at least one vector, and one of at
        // least this length for each of the harness's channels.
        const int total = static_cast<int> (input.front().size());
        std::vector<std::vector<float>> output (input.size(), std::vector<float> (static_cast<size_t> (total)));
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midi;

        for (int start = 0, blockIndex = 0; start < total; ++blockIndex)
        {
            // A size of 0 or less becomes 1, so the loop always advances, and the last block is
            // cut to what remains: 1000 samples in blocks of 512 run as 512 and 488.
            const int length = juce::jmin (juce::jmax (1, nextBlockSize()), total - start);
            // The last argument keeps the allocated memory when a block is smaller than an earlier
            // one; old content need not survive, as every channel is overwritten next.
            block.setSize (channels, length, false, false, true);
            for (int channel = 0; channel < channels; ++channel)
                block.copyFrom (channel, 0, input[static_cast<size_t> (channel)].data() + start, length);

            if (hostBypass)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            for (int channel = 0; channel < channels; ++channel)
                std::copy_n (block.getReadPointer (channel), length, output[static_cast<size_t> (channel)].data() + start);

            // Called once the block's output is stored, so an observer can change parameters or
            // the play head for the next block.
            if (afterEachBlock)
                afterEachBlock (blockIndex);
            start += length;
        }
        return output;
    }

    std::vector<std::vector<float>> ProcessorHarness::runMono (const std::vector<float>& input, int blockSize,
                                                               const BlockObserver& afterEachBlock)
    {
        // Puts the same signal into every channel.
        return run (std::vector<std::vector<float>> (static_cast<size_t> (channels), input), blockSize, afterEachBlock);
    }

    std::vector<WaveformRecord> ProcessorHarness::drainWaveform()
    {
        constexpr int recordsPerTick = 64;
        std::vector<WaveformRecord> records;
        WaveformRecord tick[recordsPerTick];
        // A count of 0 means the FIFO is empty and ends the loop; a partly filled tick adds just
        // its first count records.
        while (const int count = processor.drainWaveformRecords (tick, recordsPerTick))
            records.insert (records.end(), tick, tick + count);
        return records;
    }

    HostStateChangeCounter::HostStateChangeCounter (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        // The listener stays registered until the destructor removes it, so the processor must
        // outlive the counter.
        processor.addListener (this);
    }

    HostStateChangeCounter::~HostStateChangeCounter()
    {
        processor.removeListener (this);
    }

    void HostStateChangeCounter::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
    {
        // Other changes reported through the same callback, such as a new latency, are not
        // counted.
        if (details.nonParameterStateChanged)
            ++count;
    }

    float parameterValue (TamsioProcessor& processor, const char* id)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    juce::StringArray parameterIds (TamsioProcessor& processor)
    {
        juce::StringArray ids;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ids.add (ranged->getParameterID());
        return ids;
    }

    std::vector<float> allParameterValues (TamsioProcessor& processor)
    {
        std::vector<float> values;
        // Skips the same parameters as parameterIds(), so value i belongs to ID i.
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
        return values;
    }

    void moveEveryParameterOffDefault (TamsioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            // Works on the 0 to 1 scale: a default of 0.2 moves to 0.93, one of 0.5 to 0.07, and a
            // switch flips.
            const float defaultValue = parameter->getDefaultValue();
            parameter->setValueNotifyingHost (parameter->isBoolean() ? 1.0f - defaultValue
                                                                     : (defaultValue < 0.5f ? 0.93f : 0.07f));
        }
    }

    juce::MemoryBlock stateOf (TamsioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void removeProductFolder()
    {
        const auto applicationData = UserFolders::applicationData();
        // Deletes only when the application-data folder lies below the system's temporary
        // directory, so a run without a redirected folder cannot wipe a user's real settings.
        if (! applicationData.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
        {
            ADD_FAILURE() << "the application-data folder " << applicationData.getFullPathName()
                          << " is not a throw-away one; nothing removed";
            // ADD_FAILURE records the failure without leaving the function, so this return is what
            // prevents the deletion.
            return;
        }
        UserFolders::product().deleteRecursively();
    }
}
