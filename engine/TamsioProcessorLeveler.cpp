#include "engine/TamsioProcessor.h"
#include "engine/TamsioProcessorShared.h"
#include "engine/dsp/CorrelatedMono.h"

#include <cmath>

using namespace TamsioProcessorShared;

namespace
{
    constexpr double voiceHighPassHz = 140.0;
    constexpr double voiceLowPassHz = 3400.0;
    constexpr double butterworthQ = 0.70710678;
    constexpr double silentMeanSquare = 1.0e-12;
    constexpr float settleVoicedSeconds = 0.055f;
    constexpr float holdSeconds = 0.35f;
    constexpr float pauseDropDb = 10.0f; // the fast level this far under the slow one: the voice has stopped
    constexpr float gateAboveFloorDb = 18.0f;
    constexpr float lowestGateDb = -58.0f;
    constexpr float highestGateDb = -24.0f;
    constexpr float acxTargetOffsetDb = 1.0f;
    constexpr float lowestGainDb = -18.0f;
    constexpr float highestSettleGainDb = 28.0f;
    constexpr float highestRideGainDb = 36.0f;
    constexpr float fallingSeconds = 0.25f;
    constexpr float risingSecondsAtNoDensity = 1.4f;
    constexpr float risingSecondsPerDensity = 0.6f;
    constexpr float fastestRiseDbPerSecond = 6.0f;
    constexpr float decayPerSecond = 0.125f; // back to unity with an 8 s time constant in long silences
    constexpr float offSeconds = 0.015f;
    constexpr float shortestAttackMs = 0.5f, longestAttackMs = 60.0f;
    constexpr float shortestReleaseMs = 20.0f, longestReleaseMs = 800.0f;

    // The value the voice band is measured on: the sample itself for one
    // channel, else the RMS where the channels differ strongly and the mean
    // where they agree, signed like the channels' sum. Its square is the
    // channels' mean power, and a centred stereo voice gives exactly the mono
    // voice's value (a rectified value would move the voice's energy out of
    // the band and leave quiet stereo reads unsettled).
    double voiceValue (const juce::AudioBuffer<float>& chunk, int i) noexcept
    {
        const int numChannels = chunk.getNumChannels();
        if (numChannels == 1)
            return chunk.getSample (0, i);

        double sum = 0.0, sumOfSquares = 0.0;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const double x = chunk.getSample (channel, i);
            sum += x;
            sumOfSquares += x * x;
        }

        const double rms = std::sqrt (sumOfSquares / numChannels);
        const double meanMagnitude = std::abs (sum) / numChannels;
        const double magnitude = rms > CorrelatedMono::spreadRatio * meanMagnitude ? rms : meanMagnitude;
        return sum < 0.0 ? -magnitude : magnitude;
    }
}

// The voice band the leveler settles on: two high-passes at 140 Hz and a
// low-pass at 3.4 kHz, on the mono input.
void TamsioProcessor::prepareLeveler (double sampleRate)
{
    levelerLoudnessMeter.setFloorPower (LoudnessMeter::FloorPower::channelMean);
    for (auto* stage : { &voiceHighPass1, &voiceHighPass2, &voiceLowPass })
        stage->prepareStates (1);
    designHighPass (voiceHighPass1, sampleRate, voiceHighPassHz, butterworthQ);
    designHighPass (voiceHighPass2, sampleRate, voiceHighPassHz, butterworthQ);
    designLowPass (voiceLowPass, sampleRate, voiceLowPassHz, butterworthQ);
    resetLeveler();
}

void TamsioProcessor::resetLeveler() noexcept
{
    levelGainDb = 0.0f;
    levelLinearGain = 1.0f;
    levelStepStartGain = 1.0f;
    levelHoldSeconds = 0.0f;
    levelSettled = false;
    settleSeconds = 0.0f;
    settleSumSq = 0.0;
    settleSamples = 0;
    voiceWindowBandSum = voiceWindowSumSq = 0.0;
    voiceWindowCount = 0;

    for (auto* stage : { &voiceHighPass1, &voiceHighPass2, &voiceLowPass })
        stage->clearStates();
}

// The voice band is measured over whole grid steps; the leveler decides on a
// step's measurement when the step ends.
void TamsioProcessor::measureVoiceBand (const juce::AudioBuffer<float>& slice, bool learning) noexcept
{
    if (! isOn (autoParam) || levelSettled || learning)
    {
        voiceWindowBandSum = voiceWindowSumSq = 0.0;
        voiceWindowCount = 0;
        return;
    }

    const int numSamples = slice.getNumSamples();
    for (int i = 0; i < numSamples; ++i)
    {
        const double v = voiceValue (slice, i);
        voiceWindowSumSq += v * v;

        const auto high1 = static_cast<float> (voiceHighPass1.processSample (v, 0));
        const auto high2 = static_cast<float> (voiceHighPass2.processSample (high1, 0));
        const auto band = static_cast<float> (voiceLowPass.processSample (high2, 0));
        voiceWindowBandSum += static_cast<double> (band) * band;
    }
    voiceWindowCount += numSamples;
}

TamsioProcessor::VoiceBand TamsioProcessor::finishVoiceWindow() noexcept
{
    VoiceBand voiceBand;
    if (voiceWindowCount == 0)
        return voiceBand;

    const double meanSquare = voiceWindowBandSum / voiceWindowCount;
    voiceBand.levelDb = meanSquare > silentMeanSquare ? static_cast<float> (10.0 * std::log10 (meanSquare)) : silenceDb;
    voiceBand.sumOfSquares = voiceWindowSumSq;
    voiceBand.samples = voiceWindowCount;
    voiceWindowBandSum = voiceWindowSumSq = 0.0;
    voiceWindowCount = 0;
    return voiceBand;
}

// The gain ramps over each grid step from where the step before left it to
// what the decision at the end of that step asked for; a slice applies its
// part of the ramp.
void TamsioProcessor::runLeveler (juce::AudioBuffer<float>& slice) noexcept
{
    levelerLoudnessMeter.process (slice);

    const int numSamples = slice.getNumSamples();
    const float perSample = (levelLinearGain - levelStepStartGain) / static_cast<float> (gridStep);
    const float first = levelStepStartGain + perSample * static_cast<float> (gridPhase);
    slice.applyGainRamp (0, numSamples, first, first + perSample * static_cast<float> (numSamples));

    // Switched off, the compressor keeps running so its crossfade and delay stay in place.
    levelCompressor.process (slice);
}

// At the end of a step, from the levels measured up to there, for the next step.
void TamsioProcessor::decideLevelerStep (const VoiceBand& voiceBand, int numChannels, bool learning) noexcept
{
    const auto stepSeconds = static_cast<float> (gridStep / currentSampleRate);
    const bool leveling = isOn (autoParam) && ! learning;

    if (leveling)
    {
        // Levels are the channels' mean power: for one channel the meter's own
        // values, for more the BS.1770 channel sum less the channel count, so a
        // centred stereo voice is leveled as the same voice in mono and both
        // deliver the target a BS.1770 meter reads on them.
        const float channelSumDb = 10.0f * std::log10 (static_cast<float> (juce::jmax (1, numChannels)));
        const bool acx = levelModeParam->getIndex() == static_cast<int> (LevelMode::Acx);
        const float measuredDb = acx ? powerDb (levelerLoudnessMeter.shortPower) : loudnessToDb (levelerLoudnessMeter.kPower) - channelSumDb;
        const float fastDb = loudnessToDb (levelerLoudnessMeter.fastKPower) - channelSumDb;
        const float gateDb = juce::jlimit (lowestGateDb, highestGateDb, levelerFloorDb() + gateAboveFloorDb);
        const float targetDb = acx ? targetRmsParam->get() + acxTargetOffsetDb : targetRmsParam->get() - channelSumDb;
        const float density = compDensityParam->get();

        const bool voiced = levelSettled ? rideLevelerGain ({ measuredDb, fastDb }, gateDb, targetDb, density, stepSeconds)
                                         : settleLevelerGain (voiceBand, gateDb, targetDb);

        levelCompressor.setVoiced (voiced);
        levelCompressor.setAttack (juce::jlimit (shortestAttackMs, longestAttackMs, compAttackParam->get()));
        levelCompressor.setRelease (juce::jlimit (shortestReleaseMs, longestReleaseMs, compReleaseParam->get()));
        levelCompressor.setSettings (LevelCompressor::settingsForDensity (targetDb, density));
    }
    else
    {
        levelGainDb -= levelGainDb * (1.0f - std::exp (-stepSeconds / offSeconds));
        levelCompressor.setVoiced (false);
    }

    levelStepStartGain = levelLinearGain;
    levelLinearGain = levelGainDb > silenceDb ? std::pow (10.0f, 0.05f * levelGainDb) : 0.0f;
    levelCompressor.setEnabled (leveling);
}

// Voice is present while the slow level stands above the gate and the fast
// one stands above the gate and near the slow one. When a phrase ends the fast
// level drops away within a tenth of a second: the gain then stays where it is
// while the slow level decays, and the hold and the decay to unity start once
// the slow level is under the gate.
bool TamsioProcessor::rideLevelerGain (LevelerLevels levels, float gateDb, float targetDb, float density, float blockSeconds) noexcept
{
    const bool aboveGate = levels.measuredDb > gateDb;
    const bool voiced = aboveGate && levels.fastDb > juce::jmax (gateDb, levels.measuredDb - pauseDropDb);
    if (voiced)
    {
        levelHoldSeconds = holdSeconds;
        const float goal = juce::jlimit (lowestGainDb, highestRideGainDb, targetDb - levels.measuredDb);
        const float seconds = goal < levelGainDb ? fallingSeconds : risingSecondsAtNoDensity - risingSecondsPerDensity * density;
        const float k = 1.0f - std::exp (-blockSeconds / seconds);
        levelGainDb = juce::jmin (levelGainDb + fastestRiseDbPerSecond * blockSeconds, levelGainDb + (goal - levelGainDb) * k);
    }
    else if (aboveGate)
    {
        levelHoldSeconds = holdSeconds;
    }
    else if (levelHoldSeconds > 0.0f)
    {
        levelHoldSeconds -= blockSeconds;
    }
    else
    {
        levelGainDb -= levelGainDb * (1.0f - std::exp (-decayPerSecond * blockSeconds));
    }
    return voiced;
}

bool TamsioProcessor::settleLevelerGain (const VoiceBand& voiceBand, float gateDb, float targetDb) noexcept
{
    if (voiceBand.samples == 0)
        return settleSeconds > 0.0f;

    // The voiced time must be contiguous: an unvoiced window starts the count over.
    if (voiceBand.levelDb <= gateDb)
    {
        settleSeconds = 0.0f;
        settleSumSq = 0.0;
        settleSamples = 0;
        return false;
    }

    settleSeconds += static_cast<float> (voiceBand.samples / currentSampleRate);
    settleSumSq += voiceBand.sumOfSquares;
    settleSamples += voiceBand.samples;
    if (settleSeconds < settleVoicedSeconds || settleSamples <= 0)
        return true;

    const double meanSquare = settleSumSq / settleSamples;
    const float levelDb = meanSquare > silentMeanSquare ? static_cast<float> (10.0 * std::log10 (meanSquare)) : silenceDb;
    levelGainDb = juce::jlimit (lowestGainDb, highestSettleGainDb, targetDb - levelDb);
    levelHoldSeconds = holdSeconds;
    levelSettled = true;
    return true;
}

// The meter's adaptive floor, or the learned noise level when that is lower:
// with a profile installed, continuous speech that lifts the meter's floor
// still counts as voice.
float TamsioProcessor::levelerFloorDb() const noexcept
{
    const float meterFloorDb = powerDb (levelerLoudnessMeter.floorPower);
    return denoiser.hasProfile() ? juce::jmin (meterFloorDb, denoiser.getNoiseLevelDb()) : meterFloorDb;
}
