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

    // A detector power this much (relative) away from a switch point is on
    // the same side of it as its level in dB: far more than the rounding of
    // the level. Thresholds this close to the silent level always take the
    // level itself.
    constexpr double switchPointMargin = 1.0e-4;
    constexpr float lowestPowerSwitchDb = -110.0f;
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
    running = Running {};
    running.mix = enabled ? 1.0f : 0.0f;
    grDb = 0.0f;
    delayRing.clear();
}

void PauseGate::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numActive = std::min (buffer.getNumChannels(), numChannels);
    float* const* channels = buffer.getArrayOfWritePointers();
    const float mixTarget = enabled ? 1.0f : 0.0f;
    float largestCutDb = 0.0f;
    if (thresholdDb != switchPowersThresholdDb || rangeDb != switchPowersRangeDb)
        updateSwitchPowers();

    Running r = running;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float g = nextGain (detectorValue (channels, numActive, i), r);
        r.mix += (mixTarget - r.mix) * mixCoef;
        delayRing.exchange (channels, numActive, i, g, r.mix);
        largestCutDb = std::max (largestCutDb, -r.gainDb);
    }
    running = r;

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

float PauseGate::nextGain (float detector, Running& r) const noexcept
{
    r.envPower = detector + (r.envPower - detector) * (detector > r.envPower ? envAttackCoef : envReleaseCoef);
    const float envPower = r.envPower;

    // The level in dB takes a logarithm: the switch needs it only near its two
    // points, the target only while the gate is closed.
    const bool exactSwitch = thresholdDb <= lowestPowerSwitchDb || isNearSwitchPoint (envPower);
    float levelDb = exactSwitch ? levelDbOf (envPower) : silentLevelDb;
    if (exactSwitch)
        updateSwitch (levelDb >= thresholdDb, levelDb < thresholdDb - hysteresisDb, r);
    else
        updateSwitch (envPower >= openPower, envPower < hysteresisPower, r);

    // Far enough below the threshold the target is the whole range, whatever
    // the exact level.
    const bool targetFollowsLevel = enabled && ! r.gateOpen && r.holdCounter <= 0;
    const bool wholeRange = targetFollowsLevel && ! exactSwitch && envPower < wholeRangePower * (1.0 - switchPointMargin);
    if (targetFollowsLevel && ! exactSwitch && ! wholeRange)
        levelDb = levelDbOf (envPower);
    const float t = wholeRange ? -rangeDb : targetFollowsLevel ? targetGainDb (levelDb) : 0.0f;
    r.gainDb = t + (r.gainDb - t) * (t > r.gainDb ? openCoef : closeCoef);
    return linearGainOf (r.gainDb, r);
}

float PauseGate::levelDbOf (float power) const noexcept
{
    const float root = std::sqrt (std::max (power, 0.0f));
    return root > 0.0f ? std::max (silentLevelDb, 20.0f * std::log10 (root)) : silentLevelDb;
}

void PauseGate::updateSwitchPowers() noexcept
{
    switchPowersThresholdDb = thresholdDb;
    switchPowersRangeDb = rangeDb;
    openPower = std::pow (10.0, 0.1 * thresholdDb);
    hysteresisPower = std::pow (10.0, 0.1 * (thresholdDb - hysteresisDb));

    // Below the knee the target falls ratio - 1 dB per dB and stops at the range.
    const double wholeRangeDb = std::min (-0.5 * kneeDb, -static_cast<double> (rangeDb) / (ratio - 1.0f));
    wholeRangePower = std::pow (10.0, 0.1 * (thresholdDb + wholeRangeDb));
}

bool PauseGate::isNearSwitchPoint (float power) const noexcept
{
    const auto near = [power] (double point)
    {
        return power > point * (1.0 - switchPointMargin) && power < point * (1.0 + switchPointMargin);
    };
    return near (openPower) || near (hysteresisPower);
}

float PauseGate::linearGainOf (float newGainDb, Running& r) noexcept
{
    // Most of the time the gate rests at exactly 0 dB or at its floor.
    if (newGainDb == 0.0f)
        return 1.0f;
    if (newGainDb != r.lastGainDb)
    {
        r.lastGainDb = newGainDb;
        r.lastLinearGain = newGainDb > -100.0f ? static_cast<float> (std::pow (10.0, 0.05 * newGainDb)) : 0.0f;
    }
    return r.lastLinearGain;
}

void PauseGate::updateSwitch (bool atOrAboveThreshold, bool belowHysteresis, Running& r) const noexcept
{
    if (atOrAboveThreshold)
    {
        r.gateOpen = true;
        r.holdCounter = holdSamples;
    }
    else if (belowHysteresis)
    {
        if (r.holdCounter > 0)
            --r.holdCounter;
        else
            r.gateOpen = false;
    }
}

// Only while enabled and closed with the hold run out.
float PauseGate::targetGainDb (float levelDb) const noexcept
{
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
