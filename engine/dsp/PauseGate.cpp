#include "engine/dsp/PauseGate.h"
#include "engine/dsp/LargestOf.h"
#include "engine/dsp/PowerOfTen.h"
#include "engine/dsp/TimeConstants.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
    constexpr double lookaheadSeconds = 0.004;
    constexpr double envelopeSeconds = 0.025;
    constexpr double openSeconds = 0.003;
    constexpr double crossfadeSeconds = 0.01;
    constexpr double holdSeconds = 0.12;
    constexpr float hysteresisDb = 3.0f;
    constexpr float silentLevelDb = -120.0f;
    constexpr float silentGainDb = -100.0f; // and below the gain is 0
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
    envCoef = static_cast<float> (TimeConstants::decay (envelopeSeconds, sampleRate));
    openCoef = static_cast<float> (TimeConstants::decay (openSeconds, sampleRate));
    updateCloseCoef();
    mixCoef = static_cast<float> (TimeConstants::approach (crossfadeSeconds, sampleRate));
    holdSamples = static_cast<int> (sampleRate * holdSeconds);
    delay.prepare (lookahead, numChannels, runLength);
    reset();
}

void PauseGate::reset() noexcept
{
    running = Running {};
    running.mix = enabled ? 1.0f : 0.0f;
    grDb = 0.0f;
    delay.clear();
}

void PauseGate::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numActive = std::min (buffer.getNumChannels(), numChannels);
    float* const* channels = buffer.getArrayOfWritePointers();
    if (thresholdDb != switchPowersThresholdDb || rangeDb != switchPowersRangeDb)
        updateSwitchPowers();

    // Only the gain in dB and the crossfade need one sample after the other;
    // the detector, the conversion and the delayed output take a run at once.
    std::array<float, runLength> detector, gainsDb, gains, mixes;
    float largestCutDb = 0.0f;
    for (int start = 0; start < buffer.getNumSamples(); start += runLength)
    {
        const int count = std::min (runLength, buffer.getNumSamples() - start);
        loadDetector (channels, numActive, start, count, detector.data());
        runGainsDb (detector.data(), count, gainsDb.data());
        // No gain in dB is above 0, so the largest cut is the largest magnitude.
        largestCutDb = std::max (largestCutDb, LargestOf::magnitude (gainsDb.data(), count));
        linearGains (gainsDb.data(), count, gains.data());
        runMixes (count, mixes.data());
        applyGains (channels, numActive, start, count, gains.data(), mixes.data());
    }

    grDb = enabled ? largestCutDb : 0.0f;
}

// The mean power of the channels, or that of one clearly louder.
TAMSIO_VECTOR_CLONES
void PauseGate::loadDetector (const float* const* channels, int numActive, int start, int count, float* detector) const noexcept
{
    std::array<float, runLength> largest, sum;
    std::fill_n (largest.begin(), count, 0.0f);
    std::fill_n (sum.begin(), count, 0.0f);
    for (int k = 0; k < numActive; ++k)
    {
        const float* x = channels[k] + start;
        for (int i = 0; i < count; ++i)
        {
            const float square = x[i] * x[i];
            largest[static_cast<size_t> (i)] = std::max (largest[static_cast<size_t> (i)], square);
            sum[static_cast<size_t> (i)] += square;
        }
    }

    const float divisor = static_cast<float> (std::max (1, numActive));
    const bool stereo = numActive >= 2;
    for (int i = 0; i < count; ++i)
    {
        const float mean = sum[static_cast<size_t> (i)] / divisor;
        const float loudest = largest[static_cast<size_t> (i)];
        detector[i] = stereo && loudest > loudChannelFactor * mean ? loudest : mean;
    }
}

void PauseGate::runGainsDb (const float* detector, int count, float* gainsDb) noexcept
{
    Running r = running;
    for (int i = 0; i < count; ++i)
    {
        r.envPower = detector[i] + (r.envPower - detector[i]) * envCoef;
        // Most samples are clear of the switch points: over the threshold,
        // where the gate is held open and goes to 0 dB; under the hysteresis
        // after a phrase, where it stays open while the hold runs out; or far
        // under the threshold, where a closed gate goes to the whole range.
        if (r.envPower >= surelyOpenPower)
        {
            r.gateOpen = true;
            r.holdCounter = holdSamples;
            r.gainDb = smoothedGainDb (0.0f, r.gainDb);
        }
        else if (r.envPower < surelyUnderHysteresisPower && r.gateOpen && r.holdCounter > 0)
        {
            --r.holdCounter;
            r.gainDb = smoothedGainDb (0.0f, r.gainDb);
        }
        else if (r.envPower < surelyWholeRangePower && enabled && ! r.gateOpen && r.holdCounter <= 0)
        {
            r.gainDb = smoothedGainDb (-rangeDb, r.gainDb);
        }
        else
        {
            updateGainDb (r);
        }
        gainsDb[i] = r.gainDb;
    }
    running = r;
}

inline void PauseGate::updateGainDb (Running& r) const noexcept
{
    const float envPower = r.envPower;

    // The level in dB takes a logarithm: the switch needs it only near its two
    // points, the target only while the gate is closed.
    const bool exactSwitch = thresholdDb <= lowestPowerSwitchDb
                          || (envPower > nearOpenLow && envPower < nearOpenHigh)
                          || (envPower > nearHysteresisLow && envPower < nearHysteresisHigh);
    float levelDb = exactSwitch ? levelDbOf (envPower) : silentLevelDb;
    if (exactSwitch)
        updateSwitch (levelDb >= thresholdDb, levelDb < thresholdDb - hysteresisDb, r);
    else
        updateSwitch (envPower >= openPower, envPower < hysteresisPower, r);

    // Far enough below the threshold the target is the whole range, whatever
    // the exact level.
    const bool targetFollowsLevel = enabled && ! r.gateOpen && r.holdCounter <= 0;
    const bool wholeRange = targetFollowsLevel && ! exactSwitch && envPower < wholeRangeBelow;
    if (targetFollowsLevel && ! exactSwitch && ! wholeRange)
        levelDb = levelDbOf (envPower);
    const float t = wholeRange ? -rangeDb : targetFollowsLevel ? targetGainDb (levelDb) : 0.0f;
    r.gainDb = smoothedGainDb (t, r.gainDb);
}

inline float PauseGate::smoothedGainDb (float target, float gainDb) const noexcept
{
    return target + (gainDb - target) * (target > gainDb ? openCoef : closeCoef);
}

// A run at one gain (open, or resting at the floor) converts it once; a
// moving one converts every sample.
void PauseGate::linearGains (const float* gainsDb, int count, float* gains) noexcept
{
    if (isSteady (gainsDb, count))
    {
        std::fill (gains, gains + count, linearGainOf (gainsDb[0]));
        return;
    }

    PowerOfTen::asFloats (gainsDb, 0.05, count, gains);
    for (int i = 0; i < count; ++i)
        gains[i] = gainsDb[i] > silentGainDb ? gains[i] : 0.0f;
}

bool PauseGate::isSteady (const float* gainsDb, int count) noexcept
{
    int moves = 0;
    for (int i = 1; i < count; ++i)
        moves |= static_cast<int> (gainsDb[i] != gainsDb[0]);
    return moves == 0;
}

// The crossfade between the dry and the gated sound. It rests once a step
// no longer moves it (short of its end, where the step rounds away), and
// then the whole run takes that value.
void PauseGate::runMixes (int count, float* mixes) noexcept
{
    const float mixTarget = enabled ? 1.0f : 0.0f;
    const auto step = [this, mixTarget] (float mix) { return mix + (mixTarget - mix) * mixCoef; };
    if (step (running.mix) == running.mix)
    {
        running.mix = step (running.mix);
        std::fill (mixes, mixes + count, running.mix);
        return;
    }

    float mix = running.mix;
    for (int i = 0; i < count; ++i)
    {
        mix = step (mix);
        mixes[i] = mix;
    }
    running.mix = mix;
}

// Each sample leaves the delay crossfaded between itself and itself gated.
TAMSIO_VECTOR_CLONES
void PauseGate::applyGains (float* const* channels, int numActive, int start, int count, const float* gains, const float* mixes) noexcept
{
    for (int k = 0; k < numActive; ++k)
    {
        float* x = channels[k] + start;
        const float* d = delay.enter (k, x, count);
        for (int i = 0; i < count; ++i)
            x[i] = d[i] + (gains[i] * d[i] - d[i]) * mixes[i];
    }
    delay.advance (count);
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
    const double wholeRangePower = std::pow (10.0, 0.1 * (thresholdDb + wholeRangeDb));
    wholeRangeBelow = wholeRangePower * (1.0 - switchPointMargin);

    nearOpenLow = openPower * (1.0 - switchPointMargin);
    nearOpenHigh = openPower * (1.0 + switchPointMargin);
    nearHysteresisLow = hysteresisPower * (1.0 - switchPointMargin);
    nearHysteresisHigh = hysteresisPower * (1.0 + switchPointMargin);
    const bool switchTakesPowers = thresholdDb > lowestPowerSwitchDb;
    surelyOpenPower = switchTakesPowers ? nearOpenHigh : std::numeric_limits<double>::infinity();
    surelyUnderHysteresisPower = switchTakesPowers ? nearHysteresisLow : -std::numeric_limits<double>::infinity();
    surelyWholeRangePower = switchTakesPowers ? wholeRangeBelow : -std::numeric_limits<double>::infinity();
}

float PauseGate::linearGainOf (float gainDb) noexcept
{
    return gainDb > silentGainDb ? PowerOfTen::asFloat (0.05 * gainDb) : 0.0f;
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
