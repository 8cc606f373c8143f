#include "engine/dsp/LevelCompressor.h"
#include "engine/dsp/BiquadPair.h"
#include "engine/dsp/TimeConstants.h"

#include <algorithm>
#include <array>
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
    constexpr double underKneeMargin = 1.0e-4;
    constexpr int runLength = 256; // frames whose side-chain powers are taken together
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

    // A detector this far under the foot of the knee (relative) reads a level
    // under it, however the level in dB rounds.
    const double kneeFootDb = static_cast<double> (thresholdDb) - 0.5 * kneeDb;
    underKneeDetector = kneeFootDb > floorDb ? static_cast<float> (std::pow (10.0, kneeFootDb / 20.0) * (1.0 - underKneeMargin)) : 0.0f;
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
    grDb = 0.0f;
    running = Running {};
    running.mix = enabled ? 1.0f : 0.0f;
    delay.clear();
}

float LevelCompressor::getMakeupDb() const noexcept
{
    return 20.0f * std::log10 (running.makeupGain);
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

    // The side chain sees only the input, so a run's powers are taken first.
    // The running values stay in registers for the block.
    std::array<float, runLength> powers;
    Running r = running;
    for (int start = 0; start < buffer.getNumSamples(); start += runLength)
    {
        const int count = std::min (runLength, buffer.getNumSamples() - start);
        sideChainPowers (audio, start, count, channels, powers.data());
        for (int i = 0; i < count; ++i)
            largestReduction = std::max (largestReduction, -processFrame (audio, start + i, channels, powers[static_cast<size_t> (i)], r));
    }
    running = r;

    grDb = enabled ? largestReduction : 0.0f;
}

forcedinline float LevelCompressor::processFrame (float* const* audio, int i, int channels, float sideChainPower, Running& r) noexcept
{
    // Well under the knee the gain does not change: neither the level in dB
    // nor the gain needs working out.
    const float detector = detectorValue (sideChainPower, r);
    const bool underKnee = detector < underKneeDetector;
    const float changeDb = enabled && ! underKnee ? gainChangeDb (levelDbOf (detector)) : 0.0f;
    const float compressionGain = changeDb == 0.0f ? 1.0f
                                  : changeDb > silentGainDb ? std::pow (10.0f, 0.05f * changeDb) : 0.0f;
    if (enabled && voiced)
        learnMakeup (compressionGain, channels, r);
    r.mix += ((enabled ? 1.0f : 0.0f) - r.mix) * mixCoef;

    // The gain of the present input lands on the sample from one lookahead earlier.
    delay.exchange (audio, channels, i, compressionGain * r.makeupGain, r.mix);

    return changeDb;
}

// The mean power of the high-passed channels of count frames from start; a
// stereo buffer runs its two side-chain channels side by side.
void LevelCompressor::sideChainPowers (float* const* audio, int start, int count, int channels, float* powers) noexcept
{
    if (channels == 2)
    {
        BiquadPair pair (sideChainHighPass);
        for (int i = 0; i < count; ++i)
        {
            float left, right;
            pair.process (DoublePair::fromFloats (audio[0][start + i], audio[1][start + i])).toFloats (left, right);
            powers[i] = (left * left + right * right) / 2.0f;
        }
        pair.storeInto (sideChainHighPass);
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < channels; ++k)
        {
            const auto s = static_cast<float> (sideChainHighPass.processSample (audio[k][start + i], k));
            sum += s * s;
        }
        powers[i] = channels > 0 ? sum / static_cast<float> (channels) : 0.0f;
    }
}

forcedinline float LevelCompressor::detectorValue (float power, Running& r) const noexcept
{
    const float magnitude = std::sqrt (power);
    r.peakEnv = magnitude + (r.peakEnv - magnitude) * (r.peakEnv < magnitude ? attackCoef : releaseCoef);
    r.rmsPower += (power - r.rmsPower) * (1.0f - rmsCoef);
    return rmsWeight * std::sqrt (std::max (r.rmsPower, 0.0f)) + peakWeight * r.peakEnv;
}

float LevelCompressor::levelDbOf (float detector) noexcept
{
    return detector > 0.0f ? std::max (20.0f * std::log10 (detector), floorDb) : floorDb;
}

// The frame leaving the delay now takes this compression gain: its power
// before and after, over the last seconds of voice, give the makeup.
forcedinline void LevelCompressor::learnMakeup (float compressionGain, int channels, Running& r) const noexcept
{
    const float* leaving = delay.leaving();
    double power = 0.0;
    for (int k = 0; k < channels; ++k)
        power += static_cast<double> (leaving[k]) * leaving[k];

    r.voicedInPower += (power - r.voicedInPower) * makeupCoef;
    r.voicedOutPower += (power * compressionGain * compressionGain - r.voicedOutPower) * makeupCoef;
    if (r.voicedOutPower > smallestPower)
        r.makeupGain = static_cast<float> (std::sqrt (r.voicedInPower / r.voicedOutPower));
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
