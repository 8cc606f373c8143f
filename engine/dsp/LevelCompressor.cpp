#include "engine/dsp/LevelCompressor.h"
#include "engine/dsp/TimeConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double defaultSampleRate = 48000.0;
    constexpr int defaultNumChannels = 2;
    constexpr double sideChainCutoffHz = 100.0; // keeps plosive rumble out of the detector
    constexpr double butterworthQ = 0.70710678;
    constexpr double rmsSeconds = 0.035;
    constexpr double crossfadeSeconds = 0.01;
    constexpr double makeupSeconds = 2.0; // of voiced material
    constexpr double smallestPower = 1.0e-20;
    constexpr float rmsWeight = 0.7f;
    constexpr float peakWeight = 0.3f;
    constexpr float floorDb = -120.0f;
    constexpr float silentGainDb = -100.0f;
}

LevelCompressor::LevelCompressor()
{
    prepare (defaultSampleRate, defaultNumChannels);
}

LevelCompressor::Settings LevelCompressor::settingsForDensity (float targetDb, float density) noexcept
{
    return { targetDb + 5.5f - 10.5f * density,
             std::max (1.0f, 1.4f + 3.65f * density),
             8.0f };
}

void LevelCompressor::setEnabled (bool shouldCompress) noexcept
{
    enabled = shouldCompress;
}

void LevelCompressor::setSettings (const Settings& newSettings) noexcept
{
    thresholdDb = newSettings.thresholdDb;
    ratio = std::max (1.0f, newSettings.ratio);
    kneeDb = std::max (0.0f, newSettings.kneeDb);
}

void LevelCompressor::setAttack (float milliseconds) noexcept
{
    attackMs = milliseconds;
    updateTimeConstants();
}

void LevelCompressor::setRelease (float milliseconds) noexcept
{
    releaseMs = milliseconds;
    updateTimeConstants();
}

void LevelCompressor::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = std::max (1, newNumChannels);
    lookahead = std::max (1, static_cast<int> (std::round (lookaheadMs * 0.001 * sampleRate)));
    rmsCoef = static_cast<float> (TimeConstants::decay (rmsSeconds, sampleRate));
    mixCoef = static_cast<float> (TimeConstants::approach (crossfadeSeconds, sampleRate));
    makeupCoef = TimeConstants::approach (makeupSeconds, sampleRate);
    sideChainHighPass.prepareStates (numChannels);
    designHighPass (sideChainHighPass, sampleRate, sideChainCutoffHz, butterworthQ);
    updateTimeConstants();
    delay.prepare (lookahead, numChannels);
    reset();
}

void LevelCompressor::reset() noexcept
{
    sideChainHighPass.clearStates();
    peakEnv = 0.0f;
    rmsPower = 0.0f;
    grDb = 0.0f;
    mix = enabled ? 1.0f : 0.0f;
    voicedInPower = voicedOutPower = 0.0;
    makeupGain = 1.0f;
    delay.clear();
}

float LevelCompressor::getMakeupDb() const noexcept
{
    return 20.0f * std::log10 (makeupGain);
}

void LevelCompressor::updateTimeConstants() noexcept
{
    attackCoef = static_cast<float> (TimeConstants::decay (attackMs * 0.001, sampleRate));
    releaseCoef = static_cast<float> (TimeConstants::decay (releaseMs * 0.001, sampleRate));
}

void LevelCompressor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), numChannels);
    float* const* audio = buffer.getArrayOfWritePointers();
    float largestReduction = 0.0f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        largestReduction = std::max (largestReduction, -processFrame (audio, i, channels));

    grDb = enabled ? largestReduction : 0.0f;
}

float LevelCompressor::processFrame (float* const* audio, int i, int channels) noexcept
{
    const float levelDb = detectorLevelDb (sideChainPower (audio, i, channels));
    const float changeDb = enabled ? gainChangeDb (levelDb) : 0.0f;
    const float compressionGain = changeDb > silentGainDb ? std::pow (10.0f, 0.05f * changeDb) : 0.0f;
    if (enabled && voiced)
        learnMakeup (compressionGain, channels);
    mix += ((enabled ? 1.0f : 0.0f) - mix) * mixCoef;

    // The gain of the present input lands on the sample from one lookahead earlier.
    delay.exchange (audio, channels, i, compressionGain * makeupGain, mix);

    return changeDb;
}

float LevelCompressor::sideChainPower (float* const* audio, int i, int channels) noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < channels; ++k)
    {
        const auto s = static_cast<float> (sideChainHighPass.processSample (audio[k][i], k));
        sum += s * s;
    }
    return channels > 0 ? sum / static_cast<float> (channels) : 0.0f;
}

float LevelCompressor::detectorLevelDb (float power) noexcept
{
    const float magnitude = std::sqrt (power);
    peakEnv = magnitude + (peakEnv - magnitude) * (peakEnv < magnitude ? attackCoef : releaseCoef);
    rmsPower += (power - rmsPower) * (1.0f - rmsCoef);

    const float detector = rmsWeight * std::sqrt (std::max (rmsPower, 0.0f)) + peakWeight * peakEnv;
    return detector > 0.0f ? std::max (20.0f * std::log10 (detector), floorDb) : floorDb;
}

// The frame leaving the delay now takes this compression gain: its power
// before and after, over the last seconds of voice, give the makeup.
void LevelCompressor::learnMakeup (float compressionGain, int channels) noexcept
{
    const float* leaving = delay.leaving();
    double power = 0.0;
    for (int k = 0; k < channels; ++k)
        power += static_cast<double> (leaving[k]) * leaving[k];

    voicedInPower += (power - voicedInPower) * makeupCoef;
    voicedOutPower += (power * compressionGain * compressionGain - voicedOutPower) * makeupCoef;
    if (voicedOutPower > smallestPower)
        makeupGain = static_cast<float> (std::sqrt (voicedInPower / voicedOutPower));
}

float LevelCompressor::gainChangeDb (float detectorDb) const noexcept
{
    const float over = detectorDb - thresholdDb;
    const float slope = -(1.0f - 1.0f / ratio);
    const float halfKnee = 0.5f * kneeDb;

    if (kneeDb > 0.0f && std::abs (over) <= halfKnee + 1.0e-9f)
        return slope * (over + halfKnee) * (over + halfKnee) / (2.0f * kneeDb);
    if (over <= 0.0f)
        return 0.0f;
    return slope * over;
}
