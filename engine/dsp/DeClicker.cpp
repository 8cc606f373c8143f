#include "engine/dsp/DeClicker.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double lowestAcceptedRate = 8000.0;
    constexpr double fallbackRate = 48000.0;

    // Detection bands: they start at these frequencies, each ends one bin
    // below the next one's start, the last at topBandHz. No band reaches bin 0,
    // 1 or the Nyquist bin at 44.1 kHz and above.
    constexpr std::array<double, DeClicker::numBands> bandStartHz { 1400.0, 3000.0, 5200.0, 8200.0 };
    constexpr double topBandHz = 14500.0;
    constexpr int lowestBandBin = 2;
    constexpr int highestBandBin = 63;
    constexpr double lowestFocusHz = 1400.0;
    constexpr double focusSpanHz = 2000.0;

    // Frames are looked at with a delay: the centre frame is compared with
    // frames 3 to 7 hops before and after it (the two nearest on either side
    // overlap the centre too much to tell a click from its surroundings).
    constexpr int centreAge = 7;
    constexpr int nearestNeighbour = 3;
    constexpr int neighboursPerSide = 5;
    constexpr int framesBeforeSynthesis = centreAge;

    constexpr float quietBandRms = 0.002f;
    constexpr float sustainedOnsetRatio = 0.52f; // a future this loud is an onset, not a click
    constexpr float ratioGuard = 1.0e-6f;
    constexpr float divisionGuard = 1.0e-9f;
    constexpr float fullRepairSpan = 0.8f;       // ratio excess, relative to binRatio, for a full repair
    constexpr float lowestGain = 0.04f;
    constexpr int minimumBinsPerClick = 2;
    constexpr float smoothSide = 0.2f;
    constexpr float smoothCentre = 0.6f;
    constexpr int framesBetweenCounts = 12;

    constexpr float mixCoefficient = 0.005f;
    constexpr float listenGain = 3.1622777f; // +10 dB

    // Median of five: a sorting network, the same value as sorting them.
    float medianOfFive (float a, float b, float c, float d, float e) noexcept
    {
        auto order = [] (float& lo, float& hi)
        {
            const float smaller = std::min (lo, hi);
            hi = std::max (lo, hi);
            lo = smaller;
        };
        order (a, b);
        order (d, e);
        order (a, d);
        order (b, e);
        order (b, c);
        order (c, d);
        order (b, c);
        return c;
    }

    template <typename Value>
    float medianOver (const std::array<const DeClickChannel::Spectrum*, neighboursPerSide>& frames, Value value) noexcept
    {
        return medianOfFive (value (*frames[0]), value (*frames[1]), value (*frames[2]), value (*frames[3]), value (*frames[4]));
    }
}

DeClicker::DeClicker() noexcept
{
    updateBands();
    updateThresholds();
}

void DeClicker::setEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled;
}

void DeClicker::setSensitivity (float newSensitivity) noexcept
{
    sensitivity = std::clamp (newSensitivity, 0.0f, 1.0f);
    updateThresholds();
}

void DeClicker::setReductionDb (float newReductionDb) noexcept
{
    reduceDb = std::clamp (newReductionDb, 6.0f, 36.0f);
    updateThresholds();
}

void DeClicker::setHfFocus (float newHfFocus) noexcept
{
    hfFocus = std::clamp (newHfFocus, 0.0f, 1.0f);
    updateBands();
}

void DeClicker::setListenDelta (bool shouldListen) noexcept
{
    listenDelta = shouldListen;
}

void DeClicker::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate > lowestAcceptedRate ? newSampleRate : fallbackRate;
    numChannels = std::max (1, newNumChannels);

    for (int i = 0; i < frameLength; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / frameLength);
        window[static_cast<size_t> (i)] = static_cast<float> (std::sqrt (hann));
    }

    olaGain = 0.5f; // the four overlapping squared windows sum to 2

    for (int i = 0; i < frameLength; ++i)
    {
        int reversed = 0;
        for (int bit = 1, mirror = frameLength / 2; bit < frameLength; bit <<= 1, mirror >>= 1)
            if ((i & bit) != 0)
                reversed |= mirror;
        bitReverse[static_cast<size_t> (i)] = reversed;
    }

    updateBands();

    channels.assign (static_cast<size_t> (numChannels), DeClickChannel {});
    for (auto& channel : channels)
        channel.allocate();
    fftRe.fill (0.0f);
    fftIm.fill (0.0f);

    reset();
}

void DeClicker::reset() noexcept
{
    for (auto& channel : channels)
        channel.reset();
    clickCounter = 0;
    clickFlag = false;
}

bool DeClicker::takeClickFlag() noexcept
{
    const bool wasSet = clickFlag;
    clickFlag = false;
    return wasSet;
}

void DeClicker::updateBands() noexcept
{
    const double binHz = sampleRate / frameLength;
    auto binOf = [binHz] (double hz)
    {
        return std::clamp (static_cast<int> (std::round (hz / binHz)), lowestBandBin, highestBandBin);
    };

    for (size_t b = 0; b < numBands; ++b)
        bandStart[b] = binOf (bandStartHz[b]);
    for (size_t b = 0; b + 1 < numBands; ++b)
        bandEnd[b] = std::max (bandStart[b] + 1, binOf (bandStartHz[b + 1]) - 1);
    bandEnd[numBands - 1] = std::max (bandStart[numBands - 1] + 1, binOf (topBandHz));

    focusBin = binOf (static_cast<double> (hfFocus) * focusSpanHz + lowestFocusHz);
}

void DeClicker::updateThresholds() noexcept
{
    bandRatio = 4.8f * std::exp (-0.65f * sensitivity);
    binRatio = 5.2f * std::exp (-0.7f * sensitivity);
    repairLevel = std::pow (10.0f, -reduceDb / 20.0f);
}

void DeClicker::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numProcessed = std::min (buffer.getNumChannels(), static_cast<int> (channels.size()));

    for (int c = 0; c < numProcessed; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        float* samples = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = processSample (channel, samples[i], c == 0);
    }
}

float DeClicker::processSample (DeClickChannel& channel, float x, bool countClicks) noexcept
{
    channel.dryRing[static_cast<size_t> (channel.dryWrite)] = x;
    channel.dryWrite = (channel.dryWrite + 1) & DeClickChannel::ringMask;
    const float dry = channel.dryRing[static_cast<size_t> (channel.dryRead)];
    channel.dryRead = (channel.dryRead + 1) & DeClickChannel::ringMask;

    channel.fifo[static_cast<size_t> (channel.fifoCount)] = x;
    if (++channel.fifoCount == DeClickChannel::hopLength)
    {
        channel.fifoCount = 0;
        processFrame (channel, countClicks);
    }

    const float wet = channel.olaRing[static_cast<size_t> (channel.wetRead)];
    channel.olaRing[static_cast<size_t> (channel.wetRead)] = 0.0f;
    channel.wetRead = (channel.wetRead + 1) & DeClickChannel::ringMask;

    channel.enableMix += ((enabled ? 1.0f : 0.0f) - channel.enableMix) * mixCoefficient;
    const float out = dry + (wet - dry) * channel.enableMix;

    return listenDelta && enabled ? (dry - out) * listenGain : out;
}

void DeClicker::processFrame (DeClickChannel& channel, bool countClicks) noexcept
{
    channel.appendHop();
    analyse (channel);

    channel.slotIndex = (channel.slotIndex + 1) % DeClickChannel::historyLength;
    channel.framesFilled = std::min (channel.framesFilled + 1, DeClickChannel::historyLength);
    if (channel.cooldown > 0)
        --channel.cooldown;

    if (channel.framesFilled <= framesBeforeSynthesis)
        return;

    std::array<float, numBins> gains;
    const bool repaired = enabled && channel.framesFilled == DeClickChannel::historyLength
                          && findRepairGains (channel, gains);

    if (repaired && countClicks && channel.cooldown == 0)
    {
        ++clickCounter;
        clickFlag = true;
        channel.cooldown = framesBetweenCounts;
    }

    resynthesise (channel, channel.olderSlot (centreAge), repaired ? &gains : nullptr);
}

void DeClicker::analyse (DeClickChannel& channel) noexcept
{
    for (size_t i = 0; i < frameLength; ++i)
    {
        fftRe[i] = window[i] * channel.frame[i];
        fftIm[i] = 0.0f;
    }
    transform (fftRe.data(), fftIm.data(), false);

    auto& slot = channel.slots[static_cast<size_t> (channel.slotIndex)];
    for (size_t k = 0; k < numBins; ++k)
    {
        slot.re[k] = fftRe[k];
        slot.im[k] = fftIm[k];
        slot.mag[k] = std::sqrt (fftRe[k] * fftRe[k] + fftIm[k] * fftIm[k]);
    }

    for (size_t b = 0; b < numBands; ++b)
    {
        double sumOfSquares = 0.0;
        for (int k = bandStart[b]; k <= bandEnd[b]; ++k)
        {
            const double m = slot.mag[static_cast<size_t> (k)];
            sumOfSquares += m * m;
        }
        const int numBandBins = std::max (bandEnd[b] - bandStart[b] + 1, 1);
        slot.bandRms[b] = static_cast<float> (std::sqrt (sumOfSquares / numBandBins));
    }
}

bool DeClicker::findRepairGains (const DeClickChannel& channel, std::array<float, numBins>& gains) const noexcept
{
    const Spectrum& centre = channel.olderSlot (centreAge);
    std::array<const Spectrum*, neighboursPerSide> past {}, future {};
    for (int n = 0; n < neighboursPerSide; ++n)
    {
        past[static_cast<size_t> (n)] = &channel.olderSlot (centreAge + nearestNeighbour + n);
        future[static_cast<size_t> (n)] = &channel.olderSlot (centreAge - nearestNeighbour - n);
    }

    gains.fill (1.0f);
    bool repaired = false;

    for (size_t b = 0; b < numBands; ++b)
    {
        if (bandEnd[b] < focusBin)
            continue;

        const float c = centre.bandRms[b];
        const float p = medianOver (past, [b] (const Spectrum& s) { return s.bandRms[b]; });
        const float f = medianOver (future, [b] (const Spectrum& s) { return s.bandRms[b]; });
        if (c < quietBandRms || f > sustainedOnsetRatio * c || ! (c / (std::max (f, p) + ratioGuard) > bandRatio))
            continue;

        int count = 0;
        for (int bin = std::max (bandStart[b], focusBin); bin <= bandEnd[b]; ++bin)
        {
            const auto k = static_cast<size_t> (bin);
            const float d = centre.mag[k];
            const float pastMag = medianOver (past, [k] (const Spectrum& s) { return s.mag[k]; });
            const float futureMag = medianOver (future, [k] (const Spectrum& s) { return s.mag[k]; });
            const float ratio = d / (std::max (futureMag, pastMag) + ratioGuard);
            const float ref = (futureMag + pastMag) * 0.5f;
            if (! (ratio > binRatio && d > ref))
                continue;

            const float t = std::clamp ((ratio - binRatio) / (fullRepairSpan * binRatio), 0.0f, 1.0f);
            const float g = ((1.0f - (1.0f - repairLevel) * t) * (d - ref) + ref) / (d + divisionGuard);
            gains[k] = std::clamp (g, lowestGain, 1.0f);
            ++count;
        }

        if (count >= minimumBinsPerClick)
            repaired = true;
    }

    return repaired;
}

void DeClicker::resynthesise (DeClickChannel& channel, const Spectrum& centre, const std::array<float, numBins>* gains) noexcept
{
    std::array<float, numBins> re = centre.re;
    std::array<float, numBins> im = centre.im;

    if (gains != nullptr)
    {
        const int last = bandEnd[numBands - 1];
        for (int k = focusBin; k <= last; ++k)
        {
            const auto& g = *gains;
            const float smoothed = smoothSide * g[static_cast<size_t> (std::max (k - 1, focusBin))]
                                   + smoothCentre * g[static_cast<size_t> (k)]
                                   + smoothSide * g[static_cast<size_t> (std::min (k + 1, last))];
            re[static_cast<size_t> (k)] *= smoothed;
            im[static_cast<size_t> (k)] *= smoothed;
        }
    }

    constexpr size_t nyquist = frameLength / 2;
    fftRe[0] = re[0];
    fftIm[0] = 0.0f;
    for (size_t k = 1; k < nyquist; ++k)
    {
        fftRe[k] = fftRe[frameLength - k] = re[k];
        fftIm[k] = im[k];
        fftIm[frameLength - k] = -im[k];
    }
    fftRe[nyquist] = re[nyquist];
    fftIm[nyquist] = 0.0f;
    transform (fftRe.data(), fftIm.data(), true);

    for (int i = 0; i < frameLength; ++i)
        channel.olaRing[static_cast<size_t> ((channel.olaWrite + i) & DeClickChannel::ringMask)]
            += window[static_cast<size_t> (i)] * fftRe[static_cast<size_t> (i)] * olaGain;
    channel.olaWrite = (channel.olaWrite + DeClickChannel::hopLength) & DeClickChannel::ringMask;
}

void DeClicker::transform (float* re, float* im, bool inverse) const noexcept
{
    for (int i = 0; i < frameLength; ++i)
    {
        const int j = bitReverse[static_cast<size_t> (i)];
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    for (int length = 2; length <= frameLength; length <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * juce::MathConstants<double>::pi / length;
        const auto stepRe = static_cast<float> (std::cos (angle));
        const auto stepIm = static_cast<float> (std::sin (angle));
        const int half = length / 2;

        for (int start = 0; start < frameLength; start += length)
        {
            float wRe = 1.0f, wIm = 0.0f;
            for (int j = 0; j < half; ++j)
            {
                const int a = start + j;
                const int b = a + half;
                const float tRe = wRe * re[b] - wIm * im[b];
                const float tIm = wRe * im[b] + wIm * re[b];
                re[b] = re[a] - tRe;
                im[b] = im[a] - tIm;
                re[a] += tRe;
                im[a] += tIm;

                const float nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }

    if (inverse)
        for (int i = 0; i < frameLength; ++i)
        {
            re[i] *= 1.0f / frameLength;
            im[i] *= 1.0f / frameLength;
        }
}
