#pragma once

#include "engine/TamsioProcessor.h"

#include <functional>
#include <optional>
#include <vector>

namespace testing_support
{
    // A play head whose answer a test sets block by block.
    struct ScriptedPlayHead : juce::AudioPlayHead
    {
        bool answers = false;
        bool playing = false;
        std::optional<juce::int64> timeInSamples;

        juce::Optional<PositionInfo> getPosition() const override;
    };

    // Drives one processor the way a host does: layout, preparation, blocks.
    class ProcessorHarness
    {
    public:
        explicit ProcessorHarness (int numChannels = 2, double sampleRate = 48000.0, int maximumBlockSize = 512);

        TamsioProcessor processor;
        ScriptedPlayHead playHead;
        bool hostBypass = false; // run() then calls processBlockBypassed, as a host's bypass does

        void prepare (double sampleRate, int maximumBlockSize);
        void setParameter (const char* id, float valueInParameterUnits);

        // Every stage's own switch off: the chain then only delays.
        void switchStagesOff();

        // Runs a signal (one vector per channel) through in blocks of blockSize
        // and returns the output, one vector per channel; afterEachBlock, when
        // given, is called after every block with the block's index.
        using BlockObserver = std::function<void (int blockIndex)>;
        std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input, int blockSize,
                                             const BlockObserver& afterEachBlock = {});
        // The same in blocks whose lengths nextBlockSize gives, one call per block.
        std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input, const std::function<int()>& nextBlockSize,
                                             const BlockObserver& afterEachBlock = {});
        std::vector<std::vector<float>> runMono (const std::vector<float>& input, int blockSize,
                                                 const BlockObserver& afterEachBlock = {});

        // Drains the waveform FIFO as the editor does, at most 64 records a
        // call, until nothing is left.
        std::vector<WaveformRecord> drainWaveform();

        int numChannels() const noexcept { return channels; }

    private:
        int channels;
    };

    // Counts what the host hears as "state outside the parameters changed".
    class HostStateChangeCounter : public juce::AudioProcessorListener
    {
    public:
        explicit HostStateChangeCounter (juce::AudioProcessor& processorToWatch);
        ~HostStateChangeCounter() override;

        int count = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    private:
        juce::AudioProcessor& processor;
    };

    // A parameter's current value in its own units (bools 0 or 1, choices the index).
    float parameterValue (TamsioProcessor& processor, const char* id);

    // Every parameter's ID, in host order.
    juce::StringArray parameterIds (TamsioProcessor& processor);

    // Every parameter's current value, in host order.
    std::vector<float> allParameterValues (TamsioProcessor& processor);

    // Moves every parameter away from its default, so a test sees which ones an
    // operation sets.
    void moveEveryParameterOffDefault (TamsioProcessor& processor);

    // The processor's state blob as bytes.
    juce::MemoryBlock stateOf (TamsioProcessor& processor);

    // Removes the product's folder from the test run's application-data folder,
    // so settings and presets of one test never reach the next.
    void removeProductFolder();
}
