#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Continuous meter of one point of the chain: plain power of the correlated
// mono value (300 ms), K-weighted power summed over the channels as BS.1770
// sums them (400 ms, and a fast 50 ms one that tells a pause from voice while
// the slow one still decays) and an adaptive noise floor (15th percentile of
// the 50 ms block powers of the last six seconds). Powers are mean squares;
// readers convert to dB themselves.
class LoudnessMeter
{
public:
    // Which power the floor's blocks take: the correlated mono value's
    // (published floors) or the mean of the channels' powers (the leveler's,
    // in the channel sum's terms).
    enum class FloorPower { correlatedMono, channelMean };
    void setFloorPower (FloorPower newFloorPower) noexcept { floorFromChannelMean = newFloorPower == FloorPower::channelMean; }

    void prepare (double newSampleRate);
    void reset() noexcept;

    // Feeds every sample frame of the buffer, over all its channels, in order.
    void process (const juce::AudioBuffer<float>& buffer) noexcept;

    double sampleRate = 48000.0;
    double shortPower = 0.0;
    double kPower = 0.0;
    double fastKPower = 0.0;
    double floorPower = initialFloorPower;

private:
    static constexpr double initialFloorPower = 1.0e-6;
    static constexpr int ringLength = 120;
    static constexpr int maxChannels = 32;

    struct KWeightingState
    {
        double shelfZ1 = 0.0, shelfZ2 = 0.0;
        double highPassZ1 = 0.0, highPassZ2 = 0.0;
    };

    void processStereo (const float* left, const float* right, int numSamples) noexcept;
    void processAnyLayout (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void processFrame (double mono, const double* frame, int numChannels) noexcept;
    void closeBlock() noexcept;
    double kWeight (double x, KWeightingState& state) const noexcept;
    void storeBlockPower (float meanSquare) noexcept;
    void updateFloor() noexcept;

    std::array<float, ringLength> blockPowers {};
    int blockRingIndex = 0;
    int blockRingCount = 0;
    int blockLength = 2400;
    int blockCount = 0;
    double blockSum = 0.0;
    double shortCoef = 0.01;
    double kCoef = 0.01;
    double fastKCoef = 0.1;
    bool floorFromChannelMean = false;
    double shelfB0 = 1.0, shelfB1 = 0.0, shelfB2 = 0.0, shelfA1 = 0.0, shelfA2 = 0.0;
    double highPassB0 = 1.0, highPassB1 = 0.0, highPassB2 = 0.0, highPassA1 = 0.0, highPassA2 = 0.0;
    std::array<KWeightingState, maxChannels> kStates {};
};
