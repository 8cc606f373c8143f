/*
 * Measures three running powers of a signal and an estimate of its background floor, sample by
 * sample. Stereo buffers take a vectorised path and other layouts a frame-by-frame one; both
 * advance the same filter states, running powers and block sum, so a stream may switch between
 * them from one buffer to the next. Each completed 50 ms block hands its mean square to a ring of
 * recent blocks, and a low percentile of that ring becomes the floor. Preparing derives the
 * coefficients from the sample rate and ends in a reset, while a reset alone keeps them.
 */
#include "engine/dsp/LoudnessMeter.h"
#include "engine/dsp/BiquadPair.h"
#include "engine/dsp/CorrelatedMono.h"
#include "engine/dsp/TimeConstants.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double lowestAcceptedRate = 8000.0;
    constexpr double fallbackRate = 48000.0;
    constexpr double shortSeconds = 0.3;
    constexpr double kSeconds = 0.4;
    constexpr double fastKSeconds = 0.05;
    constexpr double blockSeconds = 0.05;
    constexpr double quietestStoredBlock = 3.16e-10; // about -95 dB
    // Until this many blocks are stored the floor stays at its initial value; at 50 ms each that
    // takes at least 0.2 s of material above the storing limit.
    constexpr int blocksBeforeFirstFloor = 4;
    constexpr float floorPercentile = 0.15f;

    // BS.1770 K-weighting, re-derived for the actual rate from the analogue
    // prototypes of its two stages.
    constexpr double shelfPiF0 = 5284.078578647628;
    constexpr double shelfQ = 0.7071752369554196;
    constexpr double shelfGainExponent = 0.19999219269866736;
    constexpr double shelfVbExponent = 0.4996667741545416;
    constexpr double highPassPiF0 = 119.8061151453059;
    constexpr double highPassQ = 0.5003270373238773;
}

void LoudnessMeter::prepare (double newSampleRate)
{
    // A rate of exactly 8000 takes the fallback too, and so does NaN, for which the comparison is
    // false.
    const double fs = newSampleRate > lowestAcceptedRate ? newSampleRate : fallbackRate;
    sampleRate = fs;
    shortCoef = TimeConstants::approach (shortSeconds, fs);
    kCoef = TimeConstants::approach (kSeconds, fs);
    fastKCoef = TimeConstants::approach (fastKSeconds, fs);
    blockLength = std::max (1, static_cast<int> (std::round (fs * blockSeconds)));

    {
        // The tangent prewarps the corner for the bilinear transform. The resulting shelf has gain
        // 1 at DC and vh at Nyquist, 10^0.2 = 1.585 or about +4 dB.
        const double k = std::tan (shelfPiF0 / fs);
        const double vh = std::pow (10.0, shelfGainExponent);
        const double vb = std::pow (vh, shelfVbExponent);
        // Dividing everything by a0 makes the leading feedback coefficient 1, which the recurrence
        // in kWeight takes for granted.
        const double a0 = 1.0 + k / shelfQ + k * k;
        shelfB0 = (vh + vb * k / shelfQ + k * k) / a0;
        shelfB1 = 2.0 * (k * k - vh) / a0;
        shelfB2 = (vh - vb * k / shelfQ + k * k) / a0;
        shelfA1 = 2.0 * (k * k - 1.0) / a0;
        shelfA2 = (1.0 - k / shelfQ + k * k) / a0;
    }
    {
        const double k = std::tan (highPassPiF0 / fs);
        const double a0 = 1.0 + k / highPassQ + k * k;
        // The numerator 1, -2, 1 sums to zero, so DC is removed entirely; scaled by a0 it leaves a
        // gain of 1 at Nyquist.
        highPassB0 = 1.0 / a0;
        highPassB1 = -2.0 / a0;
        highPassB2 = 1.0 / a0;
        highPassA1 = 2.0 * (k * k - 1.0) / a0;
        highPassA2 = (1.0 - k / highPassQ + k * k) / a0;
    }

    reset();
}

void LoudnessMeter::reset() noexcept
{
    shortPower = kPower = fastKPower = 0.0;
    floorPower = initialFloorPower;
    blockPowers.fill (0.0f);
    blockRingIndex = blockRingCount = 0;
    blockSum = 0.0;
    blockCount = 0;
    kStates.fill (KWeightingState {});
}

void LoudnessMeter::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    // Channels past maxChannels are not measured, and a buffer without channels leaves all state
    // as it was.
    const int numChannels = std::min (buffer.getNumChannels(), maxChannels);
    if (numChannels == 2)
        processStereo (buffer.getReadPointer (0), buffer.getReadPointer (1), buffer.getNumSamples());
    else if (numChannels > 0)
        processAnyLayout (buffer, numChannels);
}

// The stereo case of processFrame, in runs within one 50 ms block: the mono
// values of a run first, then the powers with the two channels' K-weighting
// side by side and the running sums kept in registers.
TAMSIO_VECTOR_CLONES
void LoudnessMeter::processStereo (const float* left, const float* right, int numSamples) noexcept
{
    constexpr int longestRun = 256;
    std::array<float, longestRun> monoValues;

    auto& l = kStates[0];
    auto& r = kStates[1];
    BiquadPair shelf (shelfB0, shelfB1, shelfB2, shelfA1, shelfA2,
                      DoublePair::of (l.shelfZ1, r.shelfZ1), DoublePair::of (l.shelfZ2, r.shelfZ2));
    BiquadPair highPass (highPassB0, highPassB1, highPassB2, highPassA1, highPassA2,
                         DoublePair::of (l.highPassZ1, r.highPassZ1), DoublePair::of (l.highPassZ2, r.highPassZ2));
    // These sums can stay in locals across closeBlock, which touches only the block and floor
    // members.
    double shortSum = shortPower, kSum = kPower, fastKSum = fastKPower;

    for (int start = 0; start < numSamples;)
    {
        // A run stops at the block's end, so no block sum mixes two blocks. With blockLength 2400,
        // blockCount 2300 and 512 samples, the runs are 100, 256 and 156 frames. blockCount is
        // below blockLength here, so each run has at least one frame.
        const int runLength = std::min ({ numSamples - start, blockLength - blockCount, longestRun });
        const float* runLeft = left + start;
        const float* runRight = right + start;
        CorrelatedMono::stereoValues (runLeft, runRight, monoValues.data(), runLength);

        // Reloaded for every run because closeBlock may have zeroed it after the last one.
        double squares = blockSum;
        for (int i = 0; i < runLength; ++i)
        {
            const double mono = monoValues[static_cast<size_t> (i)];
            shortSum += (mono * mono - shortSum) * shortCoef;

            const DoublePair y = highPass.process (shelf.process (DoublePair::fromFloats (runLeft[i], runRight[i])));
            const DoublePair weightedSquares = y * y;
            const double weightedSum = weightedSquares.first() + weightedSquares.second();
            kSum += (weightedSum - kSum) * kCoef;
            fastKSum += (weightedSum - fastKSum) * fastKCoef;

            const double leftSample = runLeft[i], rightSample = runRight[i];
            // The channel mean does not depend on polarity, whereas the mono value depends on how
            // the channels combine.
            squares += floorFromChannelMean ? 0.5 * (leftSample * leftSample + rightSample * rightSample) : mono * mono;
        }
        blockSum = squares;
        blockCount += runLength;
        start += runLength;
        if (blockCount == blockLength)
            closeBlock();
    }

    shortPower = shortSum;
    kPower = kSum;
    fastKPower = fastKSum;
    // The values follow the order shelf z1, z2, then high-pass z1, z2. Without this write-back the
    // next buffer would filter from stale states and click into the powers.
    l = { shelf.z1.first(), shelf.z2.first(), highPass.z1.first(), highPass.z2.first() };
    r = { shelf.z1.second(), shelf.z2.second(), highPass.z1.second(), highPass.z2.second() };
}

void LoudnessMeter::processAnyLayout (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const float* const* channels = buffer.getArrayOfReadPointers();
    std::array<double, maxChannels> frame {};

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            frame[static_cast<size_t> (c)] = channels[c][i];
        // Narrowed to float as in the stereo path, which keeps its mono values in a float array.
        const auto mono = static_cast<float> (CorrelatedMono::value (frame.data(), numChannels));
        processFrame (mono, frame.data(), numChannels);
    }
}

// The plain power and the published floor follow the correlated mono value; the
// K-weighted power sums the weighted channels as BS.1770 does, so a voice
// centred in stereo reads the loudness any BS.1770 meter reads (the mono value
// alone would read a centred voice 3 dB low, and one in opposite polarity not).
void LoudnessMeter::processFrame (double mono, const double* frame, int numChannels) noexcept
{
    shortPower += (mono * mono - shortPower) * shortCoef;

    double weightedSum = 0.0, sumOfSquares = 0.0;
    for (int c = 0; c < numChannels; ++c)
    {
        const double y = kWeight (frame[c], kStates[static_cast<size_t> (c)]);
        weightedSum += y * y;
        sumOfSquares += frame[c] * frame[c];
    }
    kPower += (weightedSum - kPower) * kCoef;
    fastKPower += (weightedSum - fastKPower) * fastKCoef;

    blockSum += floorFromChannelMean ? sumOfSquares / numChannels : mono * mono;
    if (++blockCount == blockLength)
        closeBlock();
}

// A block under the storing limit is dropped without advancing the ring, so digital silence
// neither lowers the floor nor pushes out older blocks. The sum and count restart either way.
void LoudnessMeter::closeBlock() noexcept
{
    const double meanSquare = blockSum / blockLength;
    blockSum = 0.0;
    blockCount = 0;
    if (meanSquare >= quietestStoredBlock)
        storeBlockPower (static_cast<float> (meanSquare));
}

double LoudnessMeter::kWeight (double x, KWeightingState& s) const noexcept
{
    const double e = shelfB0 * x + s.shelfZ1;
    // Transposed direct form II: z1 takes the old z2, so it has to be updated before z2 is
    // overwritten. The same holds for the high-pass.
    s.shelfZ1 = shelfB1 * x - shelfA1 * e + s.shelfZ2;
    s.shelfZ2 = shelfB2 * x - shelfA2 * e;
    const double y = highPassB0 * e + s.highPassZ1;
    s.highPassZ1 = highPassB1 * e - highPassA1 * y + s.highPassZ2;
    s.highPassZ2 = highPassB2 * e - highPassA2 * y;
    return y;
}

void LoudnessMeter::storeBlockPower (float meanSquare) noexcept
{
    // Once the ring is full this slot holds the oldest block, which the new one replaces.
    blockPowers[static_cast<size_t> (blockRingIndex)] = meanSquare;
    blockRingIndex = (blockRingIndex + 1) % ringLength;

    if (blockRingCount < ringLength)
    {
        ++blockRingCount;
        if (blockRingCount < blocksBeforeFirstFloor)
            return;
    }
    updateFloor();
}

void LoudnessMeter::updateFloor() noexcept
{
    // Sorting a copy keeps the ring in time order. While it fills, the stored blocks occupy the
    // first blockRingCount slots, so only those are sorted and the zeros behind them stay out.
    std::array<float, ringLength> sorted = blockPowers;
    std::sort (sorted.begin(), sorted.begin() + blockRingCount);
    // Nearest-rank percentile: 4 blocks give round(0.45) = 0, the quietest, and 5 give round(0.6)
    // = 1, the second quietest.
    const int index = std::clamp (static_cast<int> (std::round (static_cast<float> (blockRingCount - 1) * floorPercentile)),
                                  0, blockRingCount - 1);
    floorPower = sorted[static_cast<size_t> (index)];
}
