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

// The loudness levels, the floor and the click counter are the meters' and
// the de-clicker's as the block leaves them; the true peak, the verdict and
// the gain reductions are those of the last whole grid step.
void TamsioProcessor::publishReadings (bool masterOn) noexcept
{
    const bool acx = static_cast<LevelMode> (levelModeParam->getIndex()) == LevelMode::Acx;

    constexpr auto relaxed = std::memory_order_relaxed;
    auto& readings = meterReadings;
    readings.beginWrite();
    readings.inputLoudnessDb.store (loudnessDb (inputLoudnessMeter, acx), relaxed);
    readings.outputLoudnessDb.store (loudnessDb (outputLoudnessMeter, acx), relaxed);
    readings.truePeakDb.store (truePeakHold, relaxed);
    readings.noiseFloorDb.store (powerDb (outputLoudnessMeter.floorPower), relaxed);
    readings.specPass.store (stepReadings.specPass, relaxed);
    readings.levelGrDb.store (stepReadings.levelGrDb, relaxed);
    readings.pauseGrDb.store (stepReadings.pauseGrDb, relaxed);
    readings.denoiseReductionDb.store (stepReadings.denoiseReductionDb, relaxed);
    readings.deEssGrDb.store (stepReadings.deEssGrDb, relaxed);
    readings.limiterGrDb.store (stepReadings.limiterGrDb, relaxed);

    // The count goes out whatever the master; a click repaired while the
    // master is off raises the flag once it is on again.
    readings.clickCount.store (deClicker.getClickCounter(), relaxed);
    if (masterOn && deClicker.takeClickFlag())
        readings.clickFlag.store (true, relaxed);
    readings.hasNoiseProfile.store (denoiser.hasProfile(), relaxed);
    readings.endWrite();
}

// At the end of each grid step, which lasts the same whatever the host's blocks.
void TamsioProcessor::updateStepReadings (const StepFacts& facts) noexcept
{
    const auto mode = static_cast<LevelMode> (levelModeParam->getIndex());
    const bool acx = mode == LevelMode::Acx;
    const float outputDb = loudnessDb (outputLoudnessMeter, acx);
    const float noiseFloorDb = powerDb (outputLoudnessMeter.floorPower);
    const auto seconds = static_cast<float> (gridStep / currentSampleRate);

    const float peak = stepTruePeak (facts);
    const float peakDb = peak > 0.0f ? juce::jmax (silenceDb, 20.0f * std::log10 (peak)) : silenceDb;
    truePeakHold = peakDb >= truePeakHold ? peakDb : juce::jmax (truePeakHold - peakFallDbPerSecond * seconds, peakDb);

    if (outputDb > signalLoudnessDb)
        signalTimer = signalSeconds;
    else if (signalTimer > 0.0f)
        signalTimer = juce::jmax (0.0f, signalTimer - seconds);

    const bool masterOn = facts.masterOn;
    const DeliveryMeasures measures { truePeakHold, outputDb, noiseFloorDb };
    stepReadings.specPass = signalTimer > 0.0f && masterOn
                            && meetsDeliverySpec (mode, measures, targetRmsParam->get(), ceilingParam->get());
    stepReadings.levelGrDb = masterOn ? facts.levelGrDb : 0.0f;
    stepReadings.pauseGrDb = masterOn ? facts.pauseGrDb : 0.0f;
    stepReadings.denoiseReductionDb = masterOn ? facts.denoiseMeanDb() : 0.0f;
    stepReadings.deEssGrDb = masterOn ? facts.deEssGrDb : 0.0f;
    stepReadings.limiterGrDb = masterOn ? facts.limiterGrDb : 0.0f;
}

// While the master crossfade runs, the output is partly dry: its own peak
// counts, with the processed estimate scaled by the share still processed.
float TamsioProcessor::stepTruePeak (const StepFacts& facts) const noexcept
{
    if (bypassMix >= bypassMixProcessed)
        return facts.outputTruePeak;
    if (facts.masterOn)
        return juce::jmax (facts.crossfadePeak, facts.outputTruePeak * bypassMix);
    return facts.crossfadePeak;
}

// A record is kept when the host played or the input was audible during its
// 10 ms: the decision falls on the records' own grid, so it is the same however
// the host cuts its blocks.
void TamsioProcessor::addWaveformRecords (const juce::AudioBuffer<float>& slice, const Transport& transport) noexcept
{
    // The input peak is read as far back as the output is delayed, so a record
    // compares input and output of the same moment. The accumulator stays in
    // registers through the slice. The leveler's reduction is the last whole
    // step's, the newest known for every sample of the slice.
    const int numSamples = slice.getNumSamples();
    const int numChannels = slice.getNumChannels();
    const float* const* output = slice.getArrayOfReadPointers();
    const int sliceStart = ringIndex - numSamples;
    const int inputStart = sliceStart - chainLatency;
    const float levelGrDb = stepReadings.levelGrDb;
    const bool playing = transport.answered && transport.playing;
    auto gathered = recordAccumulator;
    gathered.hasAudio = gathered.hasAudio || playing;

    for (int i = 0; i < numSamples; ++i)
    {
        const float in = inputPeakRing[static_cast<size_t> (ringPosition (inputStart + i))];
        gathered.hasAudio = gathered.hasAudio || inputPeakRing[static_cast<size_t> (ringPosition (sliceStart + i))] > recordSignalPeak;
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
            if (gathered.hasAudio)
                pushWaveformRecord (gathered.record());
            gathered = {};
            gathered.hasAudio = playing;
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
