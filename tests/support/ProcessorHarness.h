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

        void prepare (double sampleRate, int maximumBlockSize);
        void setParameter (const char* id, float valueInParameterUnits);

        // Called after each block with the number of samples run so far.
        using BlockObserver = std::function<void (int samplesDone)>;

        // Runs a signal (one vector per channel) through in blocks of blockSize
        // and returns the output, one vector per channel.
        std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input, int blockSize,
                                             const BlockObserver& afterBlock = {});
        std::vector<std::vector<float>> runMono (const std::vector<float>& input, int blockSize,
                                                 const BlockObserver& afterBlock = {});

        int numChannels() const noexcept { return channels; }

    private:
        int channels;
    };
}
