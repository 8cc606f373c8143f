#include "engine/TamsioProcessor.h"
#include "engine/TamsioProcessorShared.h"
#include "engine/DeliverySpec.h"

#include <cmath>

using namespace TamsioProcessorShared;

namespace
{
    constexpr float recordSignalPeak = 0.0001f; // a stopped host's block counts as audio above this
    constexpr float peakFallDbPerSecond = 6.0f;
    constexpr float signalSeconds = 3.0f;      // the verdict outlives the signal by this long
    constexpr float signalLoudnessDb = -45.0f;

    // RMS dB for ACX, LUFS for the loudness modes.
    float loudnessDb (const LoudnessMeter& meter, bool acx) noexcept
    {
        if (acx)
            return powerDb (meter.shortPower);
        return loudnessToDb (meter.kPower);
    }
}

// The audio thread never touches the read index: it asks the editor to skip
// what is queued and starts its own partial record over.
void TamsioProcessor::clearWaveformRecords() noexcept
{
    recordAccumulator = {};
    waveformFlushRequested.store (true, std::memory_order_release);
}

void TamsioProcessor::publishReadings (const juce::AudioBuffer<float>& chunk, const ChunkFacts& facts) noexcept
{
    const bool masterOn = facts.masterOn;
    const float levelGrDb = masterOn ? facts.levelGrDb : 0.0f;
    addWaveformRecords (chunk, facts, levelGrDb);

    const auto mode = static_cast<LevelMode> (levelModeParam->getIndex());
    const bool acx = mode == LevelMode::Acx;
    const float inputDb = loudnessDb (inputLoudnessMeter, acx);
    const float outputDb = loudnessDb (outputLoudnessMeter, acx);
    const float noiseFloorDb = powerDb (outputLoudnessMeter.floorPower);

    const float peak = blockTruePeak (facts);
    const float peakDb = peak > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (peak)) : silenceDb;
    const auto seconds = static_cast<float> (facts.durationSeconds);
    truePeakHold = peakDb >= truePeakHold ? peakDb : juce::jmax (truePeakHold - peakFallDbPerSecond * seconds, peakDb);

    if (outputDb > signalLoudnessDb)
        signalTimer = signalSeconds;
    else if (signalTimer > 0.0f)
        signalTimer = juce::jmax (0.0f, signalTimer - seconds);

    const DeliveryMeasures measures { truePeakHold, outputDb, noiseFloorDb };
    const bool specPass = signalTimer > 0.0f && masterOn
                          && meetsDeliverySpec (mode, measures, targetRmsParam->get(), ceilingParam->get());

    constexpr auto relaxed = std::memory_order_relaxed;
    auto& readings = meterReadings;
    readings.beginWrite();
    readings.inputLoudnessDb.store (inputDb, relaxed);
    readings.outputLoudnessDb.store (outputDb, relaxed);
    readings.truePeakDb.store (truePeakHold, relaxed);
    readings.noiseFloorDb.store (noiseFloorDb, relaxed);
    readings.specPass.store (specPass, relaxed);
    readings.levelGrDb.store (levelGrDb, relaxed);
    readings.pauseGrDb.store (masterOn ? facts.pauseGrDb : 0.0f, relaxed);
    readings.denoiseReductionDb.store (masterOn ? facts.denoiseReductionDb : 0.0f, relaxed);
    readings.deEssGrDb.store (masterOn ? facts.deEssGrDb : 0.0f, relaxed);
    readings.limiterGrDb.store (masterOn ? facts.limiterGrDb : 0.0f, relaxed);

    // The count goes out whatever the master; a click repaired while the
    // master is off raises the flag once it is on again.
    readings.clickCount.store (deClicker.getClickCounter(), relaxed);
    if (masterOn && deClicker.takeClickFlag())
        readings.clickFlag.store (true, relaxed);
    readings.hasNoiseProfile.store (denoiser.hasProfile(), relaxed);
    readings.endWrite();
}

// While the master crossfade runs, the output is partly dry: its own peak
// counts, with the processed estimate scaled by the share still processed.
float TamsioProcessor::blockTruePeak (const ChunkFacts& facts) const noexcept
{
    if (bypassMix >= bypassMixProcessed)
        return facts.outputTruePeak;
    if (facts.masterOn)
        return juce::jmax (facts.crossfadePeak, facts.outputTruePeak * bypassMix);
    return facts.crossfadePeak;
}

void TamsioProcessor::addWaveformRecords (const juce::AudioBuffer<float>& chunk, const ChunkFacts& facts, float levelGrDb) noexcept
{
    const bool hasAudio = facts.inputPeak > recordSignalPeak;
    if (! (hasAudio || (facts.transport.answered && facts.transport.playing)))
        return;

    // The input peak is read as far back as the output is delayed, so a record
    // compares input and output of the same moment. The accumulator stays in
    // registers through the chunk.
    const int numSamples = chunk.getNumSamples();
    const int numChannels = chunk.getNumChannels();
    const float* const* output = chunk.getArrayOfReadPointers();
    const int inputStart = ringIndex - chainLatency - numSamples;
    auto gathered = recordAccumulator;

    for (int i = 0; i < numSamples; ++i)
    {
        const float in = inputPeakRing[static_cast<size_t> (ringPosition (inputStart + i))];
        float out = 0.0f;
        for (int channel = 0; channel < numChannels; ++channel)
            out = juce::jmax (out, std::abs (output[channel][i]));

        gathered.inputPeak = juce::jmax (gathered.inputPeak, in);
        gathered.outputPeak = juce::jmax (gathered.outputPeak, out);
        gathered.grMax = juce::jmax (gathered.grMax, levelGrDb);
        gathered.inputSumSq += static_cast<double> (in) * in;
        gathered.outputSumSq += static_cast<double> (out) * out;
        if (++gathered.count >= recordPeriod)
        {
            pushWaveformRecord (gathered.record());
            gathered = {};
        }
    }

    recordAccumulator = gathered;
}

WaveformRecord TamsioProcessor::RecordAccumulator::record() const noexcept
{
    return { inputPeak, static_cast<float> (std::sqrt (inputSumSq / count)),
             outputPeak, static_cast<float> (std::sqrt (outputSumSq / count)),
             grMax };
}

// A full ring drops the record.
void TamsioProcessor::pushWaveformRecord (const WaveformRecord& record) noexcept
{
    const int write = waveformWriteIndex.load (std::memory_order_relaxed);
    const int next = (write + 1) % waveformFifoSize;
    if (next != waveformReadIndex.load (std::memory_order_acquire))
    {
        waveformFifo[static_cast<size_t> (write)] = record;
        waveformWriteIndex.store (next, std::memory_order_release);
    }
}

MeterSnapshot TamsioProcessor::readMeterReadings() noexcept
{
    auto snapshot = meterReadings.snapshot();
    snapshot.clickFlag = meterReadings.clickFlag.exchange (false);
    return snapshot;
}

int TamsioProcessor::drainWaveformRecords (WaveformRecord* destination, int maxRecords) noexcept
{
    if (waveformFlushRequested.exchange (false, std::memory_order_acquire))
        waveformReadIndex.store (waveformWriteIndex.load (std::memory_order_acquire), std::memory_order_release);

    int read = waveformReadIndex.load (std::memory_order_relaxed);
    const int write = waveformWriteIndex.load (std::memory_order_acquire);
    int count = 0;

    while (read != write && count < maxRecords)
    {
        destination[count++] = waveformFifo[static_cast<size_t> (read)];
        read = (read + 1) % waveformFifoSize;
    }

    waveformReadIndex.store (read, std::memory_order_release);
    return count;
}
