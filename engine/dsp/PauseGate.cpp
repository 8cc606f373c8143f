#include "engine/dsp/PauseGate.h"
#include "engine/dsp/TimeConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double lookaheadSeconds = 0.004;
    constexpr double envelopeSeconds = 0.025;
    constexpr double openSeconds = 0.003;
    constexpr double crossfadeSeconds = 0.01;
    constexpr double holdSeconds = 0.12;
    constexpr float hysteresisDb = 3.0f;
    constexpr float silentLevelDb = -120.0f;
    constexpr float largestRangeDb = 48.0f;
    constexpr float shortestReleaseMs = 40.0f;
    constexpr float longestReleaseMs = 250.0f;
    constexpr float releaseStepMs = 0.1f;
    // One channel clearly louder than the channel mean is detected on its own,
    // so a voice on one side is not diluted by a quiet other side.
    constexpr float loudChannelFactor = 1.8f;
}

void PauseGate::setEnabled (bool shouldGate)
{
    enabled = shouldGate;
}

void PauseGate::setThresholdDb (float newThresholdDb)
{
    thresholdDb = newThresholdDb;
}

void PauseGate::setRangeDb (float newRangeDb)
{
    rangeDb = std::clamp (newRangeDb, 0.0f, largestRangeDb);
}

void PauseGate::setReleaseMs (float newReleaseMs)
{
    const float r = std::clamp (newReleaseMs, shortestReleaseMs, longestReleaseMs);
    if (std::abs (r - releaseMs) <= releaseStepMs)
        return;

    releaseMs = r;
    updateCloseCoef();
}

void PauseGate::updateCloseCoef() noexcept
{
    closeCoef = static_cast<float> (TimeConstants::decay (std::max (static_cast<double> (releaseMs), 0.01) * 0.001, sampleRate));
}

void PauseGate::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = std::max (1, newNumChannels);
    lookahead = std::max (1, static_cast<int> (std::round (sampleRate * lookaheadSeconds)));
    envAttackCoef = envReleaseCoef = static_cast<float> (TimeConstants::decay (envelopeSeconds, sampleRate));
    openCoef = static_cast<float> (TimeConstants::decay (openSeconds, sampleRate));
    updateCloseCoef();
    mixCoef = static_cast<float> (TimeConstants::approach (crossfadeSeconds, sampleRate));
    holdSamples = static_cast<int> (sampleRate * holdSeconds);
    delayRing.prepare (lookahead, numChannels);
    reset();
}

void PauseGate::reset() noexcept
{
    holdCounter = 0;
    gateOpen = false;
    envPower = 0.0f;
    gainDb = 0.0f;
    grDb = 0.0f;
    mix = enabled ? 1.0f : 0.0f;
    delayRing.clear();
}

void PauseGate::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numActive = std::min (buffer.getNumChannels(), numChannels);
    float* const* channels = buffer.getArrayOfWritePointers();
    const float mixTarget = enabled ? 1.0f : 0.0f;
    float largestCutDb = 0.0f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float g = nextGain (detectorValue (channels, numActive, i));
        mix += (mixTarget - mix) * mixCoef;
        delayRing.exchange (channels, numActive, i, g, mix);
        largestCutDb = std::max (largestCutDb, -gainDb);
    }

    grDb = enabled ? largestCutDb : 0.0f;
}

float PauseGate::detectorValue (const float* const* channels, int numActive, int i) const noexcept
{
    float largest = 0.0f;
    float sum = 0.0f;
    for (int k = 0; k < numActive; ++k)
    {
        const float square = channels[k][i] * channels[k][i];
        largest = std::max (largest, square);
        sum += square;
    }
    const float mean = sum / static_cast<float> (std::max (1, numActive));
    return numActive >= 2 && largest > loudChannelFactor * mean ? largest : mean;
}

float PauseGate::nextGain (float detector) noexcept
{
    envPower = detector + (envPower - detector) * (detector > envPower ? envAttackCoef : envReleaseCoef);
    const float root = std::sqrt (std::max (envPower, 0.0f));
    const float levelDb = root > 0.0f ? std::max (silentLevelDb, 20.0f * std::log10 (root)) : silentLevelDb;

    updateSwitch (levelDb);
    const float t = targetGainDb (levelDb);
    gainDb = t + (gainDb - t) * (t > gainDb ? openCoef : closeCoef);

    // Most of the time the gate rests at exactly 0 dB; the power is skipped then.
    if (gainDb == 0.0f)
        return 1.0f;
    return gainDb > -100.0f ? static_cast<float> (std::pow (10.0, 0.05 * gainDb)) : 0.0f;
}

void PauseGate::updateSwitch (float levelDb) noexcept
{
    if (levelDb >= thresholdDb)
    {
        gateOpen = true;
        holdCounter = holdSamples;
    }
    else if (levelDb < thresholdDb - hysteresisDb)
    {
        if (holdCounter > 0)
            --holdCounter;
        else
            gateOpen = false;
    }
}

float PauseGate::targetGainDb (float levelDb) const noexcept
{
    if (! enabled || gateOpen || holdCounter > 0)
        return 0.0f;

    const float d = levelDb - thresholdDb;
    const float halfKnee = 0.5f * kneeDb;
    float t = 0.0f;
    if (d >= halfKnee)
        return 0.0f;
    if (kneeDb > 0.0f && d > -halfKnee)
        t = -(ratio - 1.0f) * (d - halfKnee) * (d - halfKnee) / (2.0f * kneeDb);
    else
        t = (ratio - 1.0f) * d;
    return std::max (-rangeDb, t);
}
