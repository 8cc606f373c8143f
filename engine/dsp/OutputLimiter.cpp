#include "engine/dsp/OutputLimiter.h"
#include "engine/dsp/TimeConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace
{
    constexpr double crossfadeSeconds = 0.01;
    constexpr float defaultCeilingDb = -1.0f;
    constexpr float silentCeilingDb = -100.0f;
    constexpr float deepestGrDb = 120.0f;
    // The detector's delay plus a sample to ramp over.
    constexpr int shortestLookahead = FineTruePeakDetector::delaySamples + 2;
    constexpr int runLength = 256; // frames whose true peaks are estimated together

    struct SpeedTimes
    {
        double attackSeconds;
        double releaseSeconds;
    };

    // AUTO, FAST, SMOOTH.
    constexpr SpeedTimes speedTable[] = { { 0.035, 0.14 }, { 0.018, 0.065 }, { 0.065, 0.26 } };
    constexpr int numSpeeds = static_cast<int> (std::size (speedTable));
}

OutputLimiter::OutputLimiter()
{
    setCeilingDb (defaultCeilingDb);
    // Sized for the default rate so that even an unprepared limiter is safe to run.
    delay.prepare (lookahead, numChannels, runLength);
    gainRing.prepare (lookahead - FineTruePeakDetector::delaySamples);
}

void OutputLimiter::setEnabled (bool shouldLimit)
{
    enabled = shouldLimit;
}

void OutputLimiter::setCeilingDb (float ceilingDb)
{
    ceilingLinear = ceilingDb > silentCeilingDb ? static_cast<float> (std::pow (10.0, 0.05 * ceilingDb)) : 0.0f;
    peakTargetLinear = ceilingDb > silentCeilingDb ? static_cast<float> (std::pow (10.0, 0.05 * (ceilingDb - peakMarginDb))) : 0.0f;
}

void OutputLimiter::setSpeed (int newSpeedIndex)
{
    const int s = std::clamp (newSpeedIndex, 0, numSpeeds - 1);
    if (s == speedIndex)
        return;

    speedIndex = s;
    updateCoefficients();
}

void OutputLimiter::updateCoefficients() noexcept
{
    const auto& times = speedTable[speedIndex];
    attackCoef = static_cast<float> (TimeConstants::decay (times.attackSeconds, sampleRate));
    releaseCoef = static_cast<float> (TimeConstants::decay (times.releaseSeconds, sampleRate));
}

void OutputLimiter::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = std::max (1, newNumChannels);
    lookahead = std::max (shortestLookahead, static_cast<int> (std::round (lookaheadMs * 0.001 * sampleRate)));
    updateCoefficients();
    mixCoef = static_cast<float> (TimeConstants::approach (crossfadeSeconds, sampleRate));
    delay.prepare (lookahead, numChannels, runLength);
    gainRing.prepare (lookahead - FineTruePeakDetector::delaySamples);
    peakDetectors.assign (static_cast<size_t> (numChannels), FineTruePeakDetector());
    for (auto& detector : peakDetectors)
        detector.prepare (sampleRate);
    leavingRuns.assign (static_cast<size_t> (numChannels), nullptr);
    reset();
}

void OutputLimiter::reset() noexcept
{
    delay.clear();
    gainRing.reset();
    needIndex = 0;
    for (auto& detector : peakDetectors)
        detector.clear();
    lastStretchPeak = 0.0f;
    gain = 1.0f;
    releaseGain = 1.0f;
    grDb = 0.0f;
    mix = enabled ? 1.0f : 0.0f;
}

void OutputLimiter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numActive = std::min (buffer.getNumChannels(), numChannels);
    float* const* channels = buffer.getArrayOfWritePointers();
    float smallestGain = 1.0f;

    std::array<float, runLength> needs, gains;
    for (int start = 0; start < buffer.getNumSamples(); start += runLength)
    {
        const int count = std::min (runLength, buffer.getNumSamples() - start);
        measureNeeds (channels, numActive, start, count, needs.data());
        followNeeds (needs.data(), count, gains.data());
        smallestGain = std::min (smallestGain, limitLeaving (channels, numActive, start, count, gains.data()));
    }

    // The block's largest reduction is that of its smallest applied gain.
    const float largestReductionDb = smallestGain > 0.0f ? std::min (-20.0f * std::log10 (smallestGain), deepestGrDb) : deepestGrDb;
    grDb = enabled ? std::max (0.0f, largestReductionDb) : 0.0f;
}

void OutputLimiter::measureNeeds (const float* const* channels, int numActive, int start, int count, float* needs) noexcept
{
    // The detectors see only the input, so a run's estimates are taken first,
    // each channel's side by side; stretchPeaks[0] is the stretch before the run.
    std::array<float, runLength + 1> stretchPeaks;
    std::array<float, runLength> channelPeaks;
    stretchPeaks[0] = lastStretchPeak;
    std::fill_n (stretchPeaks.begin() + 1, count, 0.0f);
    for (int k = 0; k < numActive; ++k)
    {
        peakDetectors[static_cast<size_t> (k)].pushBlock (channels[k] + start, count, channelPeaks.data(), peakTargetLinear);
        for (int i = 0; i < count; ++i)
            stretchPeaks[static_cast<size_t> (i + 1)] = std::max (stretchPeaks[static_cast<size_t> (i + 1)], channelPeaks[static_cast<size_t> (i)]);
    }
    lastStretchPeak = stretchPeaks[static_cast<size_t> (count)];

    // Each estimate completes the two stretches of the frame delaySamples
    // back; the intersample peaks on either side of it need its gain.
    for (int i = 0; i < count; ++i)
    {
        const float peak = std::max (stretchPeaks[static_cast<size_t> (i + 1)], stretchPeaks[static_cast<size_t> (i)]);
        const float limited = peakTargetLinear / (peak > 0.0f ? peak : 1.0f);
        needs[i] = peak > peakTargetLinear && peak > 0.0f ? limited : 1.0f;
    }
}

void OutputLimiter::followNeeds (const float* needs, int count, float* gains) noexcept
{
    // Once every slot holds 1 and a step leaves the gain and the release where
    // they were, further needs of 1 cannot move them: the rest of the run
    // keeps that gain.
    int quietFrom = count;
    while (quietFrom > 0 && needs[quietFrom - 1] >= 1.0f)
        --quietFrom;

    for (int i = 0; i < count; ++i)
    {
        const float gainBefore = gain;
        const float releaseBefore = releaseGain;
        followNeed (needs[i]);
        gains[i] = gain;
        if (i >= quietFrom && gain == gainBefore && releaseGain == releaseBefore && gainRing.smallest() >= 1.0f)
        {
            std::fill (gains + i + 1, gains + count, gain);
            needIndex = (needIndex + count - 1 - i) % gainRing.size();
            return;
        }
    }
}

void OutputLimiter::followNeed (float need) noexcept
{
    gainRing.write (needIndex, need);
    const float attack = gainRing.attackGain (gain, needIndex);
    if (++needIndex == gainRing.size())
        needIndex = 0;

    if (attack < gain)
    {
        gain = attack;
        return;
    }

    const float z = std::min (1.0f, gainRing.smallest());
    releaseGain = z + (releaseGain - z) * releaseCoef;
    const float a = z + (gain - z) * attackCoef;
    gain = std::min (std::max (releaseGain, gain), a);
}

float OutputLimiter::limitLeaving (float* const* channels, int numActive, int start, int count, const float* gains) noexcept
{
    // Every channel's run enters the delay before any output overwrites it.
    std::array<float, runLength> applied, mixes;
    std::fill_n (applied.begin(), count, 0.0f);
    for (int k = 0; k < numActive; ++k)
    {
        const float* leaving = delay.enter (k, channels[k] + start, count);
        leavingRuns[static_cast<size_t> (k)] = leaving;
        for (int i = 0; i < count; ++i)
            applied[static_cast<size_t> (i)] = std::max (applied[static_cast<size_t> (i)], std::abs (leaving[i]));
    }

    // The frame leaving never exceeds the ceiling, whatever the ramp did.
    for (int i = 0; i < count; ++i)
    {
        const float peak = applied[static_cast<size_t> (i)];
        const float limited = ceilingLinear / (peak > 0.0f ? peak : 1.0f);
        applied[static_cast<size_t> (i)] = peak * gains[i] > ceilingLinear && peak > 0.0f ? limited : gains[i];
    }

    followMix (count, mixes.data());
    for (int k = 0; k < numActive; ++k)
    {
        float* out = channels[k] + start;
        const float* d = leavingRuns[static_cast<size_t> (k)];
        for (int i = 0; i < count; ++i)
            out[i] = d[i] + (applied[static_cast<size_t> (i)] * d[i] - d[i]) * mixes[static_cast<size_t> (i)];
    }
    delay.advance (count);
    return *std::min_element (applied.begin(), applied.begin() + count);
}

void OutputLimiter::followMix (int count, float* mixes) noexcept
{
    // At its target the crossfade stays there: each step adds 0.
    const float target = enabled ? 1.0f : 0.0f;
    if (mix == target)
    {
        std::fill_n (mixes, count, mix);
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        mix += (target - mix) * mixCoef;
        mixes[i] = mix;
    }
}
