#include "engine/dsp/DeClicker.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double lowestAcceptedRate = 8000.0;
    constexpr double fallbackRate = 48000.0;

    // Detection bands: they start at these frequencies, each ends one bin
    // below the next one's start, the last at topBandHz. Bins 0 and 1 are
    // never touched; only at rates far below 44.1 kHz does a band that starts
    // at bin 63 end at the Nyquist bin.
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

    // The butterfly helpers are always inlined, so that they take the vector
    // width of the transform that calls them.

    // One radix-2 butterfly: a + w b and a - w b, in place.
    forcedinline void butterfly (float& aRe, float& aIm, float& bRe, float& bIm, float wRe, float wIm) noexcept
    {
        const float tRe = wRe * bRe - wIm * bIm;
        const float tIm = wRe * bIm + wIm * bRe;
        bRe = aRe - tRe;
        bIm = aIm - tIm;
        aRe += tRe;
        aIm += tIm;
    }

    // The butterflies of one block: its first half a against its second half
    // b. The halves never overlap, which lets the loop run on vectors even
    // for the shortest blocks.
    template <int half>
    forcedinline void blockButterflies (float* __restrict aRe, float* __restrict aIm, float* __restrict bRe, float* __restrict bIm,
                           const float* __restrict wRe, const float* __restrict wIm) noexcept
    {
        for (int j = 0; j < half; ++j)
            butterfly (aRe[j], aIm[j], bRe[j], bIm[j], wRe[j], wIm[j]);
    }

    // Every butterfly of length 2 x half over a 128-point array; the stage's
    // twiddles start at wRe and wIm.
    template <int half>
    forcedinline void butterflyStage (float* re, float* im, const float* wRe, const float* wIm) noexcept
    {
        for (int start = 0; start < DeClickChannel::frameLength; start += 2 * half)
            blockButterflies<half> (re + start, im + start, re + start + half, im + start + half, wRe, wIm);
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
    for (size_t i = 0; i < frameLength; ++i)
        synthesisWindow[i] = window[i] * (olaGain / frameLength);

    for (int i = 0; i < frameLength; ++i)
    {
        int reversed = 0;
        for (int bit = 1, mirror = frameLength / 2; bit < frameLength; bit <<= 1, mirror >>= 1)
            if ((i & bit) != 0)
                reversed |= mirror;
        bitReverse[static_cast<size_t> (i)] = reversed;
    }

    for (const bool inverse : { false, true })
    {
        auto& table = twiddles[inverse ? 1 : 0];
        for (int length = 2; length <= frameLength; length <<= 1)
        {
            const double angle = (inverse ? 2.0 : -2.0) * juce::MathConstants<double>::pi / length;
            const auto stepRe = static_cast<float> (std::cos (angle));
            const auto stepIm = static_cast<float> (std::sin (angle));
            float wRe = 1.0f, wIm = 0.0f;
            for (int j = 0; j < length / 2; ++j)
            {
                table.re[static_cast<size_t> (length / 2 - 1 + j)] = wRe;
                table.im[static_cast<size_t> (length / 2 - 1 + j)] = wIm;
                const float nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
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
    const int numSamples = buffer.getNumSamples();

    for (int c = 0; c < numProcessed; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        float* samples = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples;)
        {
            const int runLength = std::min (numSamples - i, DeClickChannel::hopLength - channel.fifoCount);
            processRun (channel, samples + i, runLength);
            i += runLength;

            if (channel.fifoCount == DeClickChannel::hopLength)
            {
                channel.fifoCount = 0;
                processFrame (channel, c == 0);
            }
        }
    }
}

// Samples of one hop, ahead of the hop's frame. The sample that completes the
// hop so takes its wet value before the frame's overlap-add, not after it;
// the value is the same, since the wet read always lies just in front of the
// part of the ring that an overlap-add touches.
void DeClicker::processRun (DeClickChannel& channel, float* samples, int count) noexcept
{
    constexpr int mask = DeClickChannel::ringMask;
    const float target = enabled ? 1.0f : 0.0f;
    const bool listening = listenDelta && enabled;
    float* dryRing = channel.dryRing.data();
    float* olaRing = channel.olaRing.data();
    int dryWrite = channel.dryWrite, dryRead = channel.dryRead, wetRead = channel.wetRead;
    float mix = channel.enableMix;

    // In single precision the crossfade comes to rest one step short of its
    // target (or at it, when it never left); from then on it is a constant.
    const bool mixSettled = mix + (target - mix) * mixCoefficient == mix;

    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        dryRing[dryWrite] = x;
        dryWrite = (dryWrite + 1) & mask;
        const float dry = dryRing[dryRead];
        dryRead = (dryRead + 1) & mask;
        channel.fifo[static_cast<size_t> (channel.fifoCount + i)] = x;

        const float wet = olaRing[wetRead];
        olaRing[wetRead] = 0.0f;
        wetRead = (wetRead + 1) & mask;

        if (! mixSettled)
            mix += (target - mix) * mixCoefficient;
        const float out = dry + (wet - dry) * mix;
        samples[i] = listening ? (dry - out) * listenGain : out;
    }

    channel.dryWrite = dryWrite;
    channel.dryRead = dryRead;
    channel.wetRead = wetRead;
    channel.fifoCount += count;
    channel.enableMix = mix;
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

TAMSIO_VECTOR_CLONES
void DeClicker::analyse (DeClickChannel& channel) noexcept
{
    loadFrame (channel);
    transform (fftRe.data(), fftIm.data(), false);

    auto& slot = channel.slots[static_cast<size_t> (channel.slotIndex)];
    std::copy_n (fftRe.begin(), numBins, slot.re.begin());
    std::copy_n (fftIm.begin(), numBins, slot.im.begin());

    // Magnitudes are only ever read inside the bands, so only those are kept.
    for (size_t k = static_cast<size_t> (bandStart[0]); k <= static_cast<size_t> (bandEnd[numBands - 1]); ++k)
        slot.mag[k] = std::sqrt (fftRe[k] * fftRe[k] + fftIm[k] * fftIm[k]);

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

TAMSIO_VECTOR_CLONES
void DeClicker::resynthesise (DeClickChannel& channel, const Spectrum& centre, const std::array<float, numBins>* gains) noexcept
{
    if (gains == nullptr)
    {
        loadSpectrum (centre.re, centre.im);
    }
    else
    {
        std::array<float, numBins> re = centre.re;
        std::array<float, numBins> im = centre.im;
        const auto& g = *gains;
        const int last = bandEnd[numBands - 1];
        for (int k = focusBin; k <= last; ++k)
        {
            const float smoothed = smoothSide * g[static_cast<size_t> (std::max (k - 1, focusBin))]
                                   + smoothCentre * g[static_cast<size_t> (k)]
                                   + smoothSide * g[static_cast<size_t> (std::min (k + 1, last))];
            re[static_cast<size_t> (k)] *= smoothed;
            im[static_cast<size_t> (k)] *= smoothed;
        }
        loadSpectrum (re, im);
    }
    transform (fftRe.data(), fftIm.data(), true);

    // Frame starts are whole hops into the ring, so the frame wraps at most once.
    const auto start = static_cast<size_t> (channel.olaWrite);
    const size_t beforeWrap = std::min (static_cast<size_t> (frameLength), channel.olaRing.size() - start);
    float* ring = channel.olaRing.data();
    for (size_t i = 0; i < beforeWrap; ++i)
        ring[start + i] += synthesisWindow[i] * fftRe[i];
    for (size_t i = beforeWrap; i < frameLength; ++i)
        ring[i - beforeWrap] += synthesisWindow[i] * fftRe[i];
    channel.olaWrite = (channel.olaWrite + DeClickChannel::hopLength) & DeClickChannel::ringMask;
}

// The windowed frame goes straight to its bit-reversed place: inputs i and
// i + 64 land side by side there and meet in a length-2 butterfly, which is
// made on the way in.
TAMSIO_VECTOR_CLONES
void DeClicker::loadFrame (const DeClickChannel& channel) noexcept
{
    constexpr size_t half = frameLength / 2;
    const auto& first = twiddles[0];

    for (size_t i = 0; i < half; ++i)
    {
        float aRe = window[i] * channel.frame[i], aIm = 0.0f;
        float bRe = window[i + half] * channel.frame[i + half], bIm = 0.0f;
        butterfly (aRe, aIm, bRe, bIm, first.re[0], first.im[0]);

        const auto at = static_cast<size_t> (bitReverse[i]);
        fftRe[at] = aRe;
        fftIm[at] = aIm;
        fftRe[at + 1] = bRe;
        fftIm[at + 1] = bIm;
    }
}

// The same for the full spectrum: bins 0 and 64 are real, and bin n above 64
// is bin 128 - n conjugated.
TAMSIO_VECTOR_CLONES
void DeClicker::loadSpectrum (const std::array<float, numBins>& re, const std::array<float, numBins>& im) noexcept
{
    constexpr size_t half = frameLength / 2;
    const auto& first = twiddles[1];

    for (size_t i = 0; i < half; ++i)
    {
        float aRe = re[i], aIm = i == 0 ? 0.0f : im[i];
        float bRe = re[half - i], bIm = i == 0 ? 0.0f : -im[half - i];
        butterfly (aRe, aIm, bRe, bIm, first.re[0], first.im[0]);

        const auto at = static_cast<size_t> (bitReverse[i]);
        fftRe[at] = aRe;
        fftIm[at] = aIm;
        fftRe[at + 1] = bRe;
        fftIm[at + 1] = bIm;
    }
}

TAMSIO_VECTOR_CLONES
void DeClicker::transform (float* re, float* im, bool inverse) const noexcept
{
    const auto& table = twiddles[inverse ? 1 : 0];
    const float* wRe = table.re.data();
    const float* wIm = table.im.data();

    butterflyStage<2> (re, im, wRe + 1, wIm + 1);
    butterflyStage<4> (re, im, wRe + 3, wIm + 3);
    butterflyStage<8> (re, im, wRe + 7, wIm + 7);
    butterflyStage<16> (re, im, wRe + 15, wIm + 15);
    butterflyStage<32> (re, im, wRe + 31, wIm + 31);

    if (! inverse)
    {
        butterflyStage<64> (re, im, wRe + 63, wIm + 63);
        return;
    }

    // The resynthesised frame is real: the last stage only needs its real half.
    constexpr int half = frameLength / 2;
    for (int j = 0; j < half; ++j)
    {
        const float tRe = wRe[half - 1 + j] * re[j + half] - wIm[half - 1 + j] * im[j + half];
        re[j + half] = re[j] - tRe;
        re[j] += tRe;
    }
}
