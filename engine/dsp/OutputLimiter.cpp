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
    constexpr int shortestLookahead = TruePeakDetector::delaySamples + 2;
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
    delayRing.prepare (lookahead, numChannels);
    gainRing.prepare (lookahead - TruePeakDetector::delaySamples);
}

void OutputLimiter::setEnabled (bool shouldLimit)
{
    enabled = shouldLimit;
}

void OutputLimiter::setCeilingDb (float ceilingDb)
{
    ceilingLinear = ceilingDb > silentCeilingDb ? static_cast<float> (std::pow (10.0, 0.05 * ceilingDb)) : 0.0f;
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
    delayRing.prepare (lookahead, numChannels);
    gainRing.prepare (lookahead - TruePeakDetector::delaySamples);
    peakDetectors.assign (static_cast<size_t> (numChannels), TruePeakDetector());
    reset();
}

void OutputLimiter::reset() noexcept
{
    delayRing.clear();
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

    // The detectors see only the input, so a run's estimates are taken first,
    // each channel's side by side.
    std::array<float, runLength> stretchPeaks, channelPeaks;
    for (int start = 0; start < buffer.getNumSamples(); start += runLength)
    {
        const int count = std::min (runLength, buffer.getNumSamples() - start);
        std::fill_n (stretchPeaks.begin(), count, 0.0f);
        for (int k = 0; k < numActive; ++k)
        {
            peakDetectors[static_cast<size_t> (k)].pushBlock (channels[k] + start, count, channelPeaks.data());
            for (int i = 0; i < count; ++i)
                stretchPeaks[static_cast<size_t> (i)] = std::max (stretchPeaks[static_cast<size_t> (i)], channelPeaks[static_cast<size_t> (i)]);
        }

        for (int i = 0; i < count; ++i)
            smallestGain = std::min (smallestGain, limitFrame (channels, numActive, start + i, stretchPeaks[static_cast<size_t> (i)]));
    }

    // The block's largest reduction is that of its smallest applied gain.
    const float largestReductionDb = smallestGain > 0.0f ? std::min (-20.0f * std::log10 (smallestGain), deepestGrDb) : deepestGrDb;
    grDb = enabled ? std::max (0.0f, largestReductionDb) : 0.0f;
}

float OutputLimiter::limitFrame (float* const* channels, int numActive, int i, float stretchPeak) noexcept
{
    float delayedPeak = 0.0f;
    const float* leaving = delayRing.leaving();
    for (int k = 0; k < numActive; ++k)
        delayedPeak = std::max (delayedPeak, std::abs (leaving[k]));

    // The frame delaySamples back now has both of its stretches measured; the
    // intersample peaks on either side of it need its gain.
    const float peak = std::max (stretchPeak, lastStretchPeak);
    lastStretchPeak = stretchPeak;
    gainRing.write (needIndex, peak > ceilingLinear && peak > 0.0f ? ceilingLinear / peak : 1.0f);
    followNeeds();
    if (++needIndex == gainRing.size())
        needIndex = 0;

    // The frame leaving now never exceeds the ceiling, whatever the ramp did.
    const float g = delayedPeak * gain > ceilingLinear && delayedPeak > 0.0f ? ceilingLinear / delayedPeak : gain;
    mix += ((enabled ? 1.0f : 0.0f) - mix) * mixCoef;
    delayRing.exchange (channels, numActive, i, g, mix);
    return g;
}

void OutputLimiter::followNeeds() noexcept
{
    const float attack = gainRing.attackGain (gain, needIndex);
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
