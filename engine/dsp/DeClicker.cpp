#include "engine/dsp/DeClicker.h"
#include "engine/dsp/FloatQuad.h"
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

    constexpr int halfFrame = DeClickChannel::frameLength / 2;

    // The butterfly helpers are always inlined, so that they take the vector
    // width of the transform that calls them.

    // One radix-2 butterfly: a + w b and a - w b, in place; on floats or on
    // quads of them.
    template <typename Value>
    forcedinline void butterfly (Value& aRe, Value& aIm, Value& bRe, Value& bIm, Value wRe, Value wIm) noexcept
    {
        const Value tRe = wRe * bRe - wIm * bIm;
        const Value tIm = wRe * bIm + wIm * bRe;
        bRe = aRe - tRe;
        bIm = aIm - tIm;
        aRe += tRe;
        aIm += tIm;
    }

    // The FFT's stages are those of the in-place form on bit-reversed input:
    // stage L makes each of the 128 / L sub-transforms of length L (c, over
    // the samples c, c + 128 / L, ...) from the two of half the length whose
    // samples interleave in it, sub-transform c and c + 64 / L, through the
    // butterflies with the twiddles w[j] of length L. Only where the values
    // are kept differs, so that every stage reads and writes contiguous runs:
    // through length 16, element j of sub-transform c lies at
    // (128 / L) x j + c, the sub-transforms side by side; from length 32 on
    // at L x c + j, one after the other.

    // A stage with the sub-transforms side by side, stride = 64 / L of them.
    template <int stride>
    forcedinline void sideBySideStage (const float* __restrict inRe, const float* __restrict inIm,
                                       float* __restrict outRe, float* __restrict outIm,
                                       const float* __restrict wRe, const float* __restrict wIm) noexcept
    {
        for (int j = 0; j < halfFrame / stride; ++j)
            for (int c = 0; c < stride; ++c)
            {
                const int in = 2 * stride * j + c;
                const int out = stride * j + c;
                float aRe = inRe[in], aIm = inIm[in];
                float bRe = inRe[in + stride], bIm = inIm[in + stride];
                butterfly (aRe, aIm, bRe, bIm, wRe[j], wIm[j]);
                outRe[out] = aRe;
                outIm[out] = aIm;
                outRe[out + halfFrame] = bRe;
                outIm[out + halfFrame] = bIm;
            }
    }

    // A stage with the sub-transforms one after the other, half = L / 2.
    template <int half>
    forcedinline void oneAfterAnotherStage (const float* __restrict inRe, const float* __restrict inIm,
                                            float* __restrict outRe, float* __restrict outIm,
                                            const float* __restrict wRe, const float* __restrict wIm) noexcept
    {
        for (int c = 0; c < halfFrame / half; ++c)
            for (int j = 0; j < half; ++j)
            {
                const int in = half * c + j;
                const int out = 2 * half * c + j;
                float aRe = inRe[in], aIm = inIm[in];
                float bRe = inRe[in + halfFrame], bIm = inIm[in + halfFrame];
                butterfly (aRe, aIm, bRe, bIm, wRe[j], wIm[j]);
                outRe[out] = aRe;
                outIm[out] = aIm;
                outRe[out + half] = bRe;
                outIm[out + half] = bIm;
            }
    }

    // Four quads of results, each holding sub-transforms 0..3 side by side
    // for one of four consecutive elements, stored one after another: each
    // sub-transform's four elements at out + 32 x c.
    forcedinline void storeOneAfterAnother (FloatQuad q0, FloatQuad q1, FloatQuad q2, FloatQuad q3, float* out) noexcept
    {
        FloatQuad::transpose (q0, q1, q2, q3);
        constexpr int length = 32;
        q0.store (out);
        q1.store (out + length);
        q2.store (out + 2 * length);
        q3.store (out + 3 * length);
    }

    // Length 32, from side by side to one after another: sub-transforms
    // 0..3 side by side in quads, four elements j at a time, turned round on
    // the way out. Their runs are too short for the compiler's own vectors.
    forcedinline void turningStage (const float* inRe, const float* inIm, float* outRe, float* outIm,
                                    const float* wRe, const float* wIm) noexcept
    {
        constexpr int half = 16;
        for (int j0 = 0; j0 < half; j0 += 4)
        {
            std::array<FloatQuad, 4> aRe, aIm, bRe, bIm;
            for (size_t n = 0; n < 4; ++n)
            {
                const int j = j0 + static_cast<int> (n);
                const int in = 8 * j;
                aRe[n] = FloatQuad::load (inRe + in);
                aIm[n] = FloatQuad::load (inIm + in);
                bRe[n] = FloatQuad::load (inRe + in + 4);
                bIm[n] = FloatQuad::load (inIm + in + 4);
                butterfly (aRe[n], aIm[n], bRe[n], bIm[n], FloatQuad::broadcast (wRe[j]), FloatQuad::broadcast (wIm[j]));
            }
            storeOneAfterAnother (aRe[0], aRe[1], aRe[2], aRe[3], outRe + j0);
            storeOneAfterAnother (aIm[0], aIm[1], aIm[2], aIm[3], outIm + j0);
            storeOneAfterAnother (bRe[0], bRe[1], bRe[2], bRe[3], outRe + j0 + half);
            storeOneAfterAnother (bIm[0], bIm[1], bIm[2], bIm[3], outIm + j0 + half);
        }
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
    workRe.fill (0.0f);
    workIm.fill (0.0f);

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
TAMSIO_VECTOR_CLONES
void DeClicker::processRun (DeClickChannel& channel, float* samples, int count) noexcept
{
    constexpr int hopLength = DeClickChannel::hopLength;
    const float target = enabled ? 1.0f : 0.0f;
    const bool listening = listenDelta && enabled;

    std::array<float, hopLength> dry, wet, mix;
    channel.exchange (samples, dry.data(), wet.data(), count);

    // In single precision the crossfade comes to rest one step short of its
    // target (or at it, when it never left); from then on it is a constant.
    float m = channel.enableMix;
    const bool mixSettled = m + (target - m) * mixCoefficient == m;
    for (int i = 0; i < count; ++i)
    {
        if (! mixSettled)
            m += (target - m) * mixCoefficient;
        mix[static_cast<size_t> (i)] = m;
    }
    channel.enableMix = m;

    for (size_t i = 0; i < static_cast<size_t> (count); ++i)
    {
        const float out = dry[i] + (wet[i] - dry[i]) * mix[i];
        samples[i] = listening ? (dry[i] - out) * listenGain : out;
    }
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
    auto& slot = channel.slots[static_cast<size_t> (channel.slotIndex)];
    forwardTransform (channel, slot);

    // Magnitudes are only ever read inside the bands, so only those are kept.
    for (size_t k = static_cast<size_t> (bandStart[0]); k <= static_cast<size_t> (bandEnd[numBands - 1]); ++k)
        slot.mag[k] = std::sqrt (slot.re[k] * slot.re[k] + slot.im[k] * slot.im[k]);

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

        // Most frames fail the first tests, so the medians are only taken as needed.
        const float c = centre.bandRms[b];
        if (c < quietBandRms)
            continue;
        const float f = medianOver (future, [b] (const Spectrum& s) { return s.bandRms[b]; });
        if (f > sustainedOnsetRatio * c)
            continue;
        const float p = medianOver (past, [b] (const Spectrum& s) { return s.bandRms[b]; });
        if (! (c / (std::max (f, p) + ratioGuard) > bandRatio))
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
        inverseTransform (centre.re, centre.im);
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
        inverseTransform (re, im);
    }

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

// The first stage takes the windowed frame (a real signal) sample by sample,
// the last writes only bins 0..64, the rest being their mirror images.
TAMSIO_VECTOR_CLONES
void DeClicker::forwardTransform (const DeClickChannel& channel, Spectrum& slot) noexcept
{
    const auto& table = twiddles[0];
    const float* frame = channel.frame.data();
    for (int c = 0; c < halfFrame; ++c)
    {
        float aRe = window[static_cast<size_t> (c)] * frame[c], aIm = 0.0f;
        float bRe = window[static_cast<size_t> (c + halfFrame)] * frame[c + halfFrame], bIm = 0.0f;
        butterfly (aRe, aIm, bRe, bIm, table.re[0], table.im[0]);
        fftRe[static_cast<size_t> (c)] = aRe;
        fftIm[static_cast<size_t> (c)] = aIm;
        fftRe[static_cast<size_t> (c + halfFrame)] = bRe;
        fftIm[static_cast<size_t> (c + halfFrame)] = bIm;
    }

    middleStages (table.re.data(), table.im.data());

    const float* wRe = table.re.data() + halfFrame - 1;
    const float* wIm = table.im.data() + halfFrame - 1;
    for (size_t j = 0; j < halfFrame; ++j)
    {
        float aRe = workRe[j], aIm = workIm[j], bRe = workRe[j + halfFrame], bIm = workIm[j + halfFrame];
        butterfly (aRe, aIm, bRe, bIm, wRe[j], wIm[j]);
        slot.re[j] = aRe;
        slot.im[j] = aIm;
    }

    float aRe = workRe[0], aIm = workIm[0], bRe = workRe[halfFrame], bIm = workIm[halfFrame];
    butterfly (aRe, aIm, bRe, bIm, wRe[0], wIm[0]);
    slot.re[halfFrame] = bRe;
    slot.im[halfFrame] = bIm;
}

// Bins 0 and 64 are real, and bin n above 64 is bin 128 - n conjugated; the
// resynthesised frame is real, so the last stage only makes its real half.
TAMSIO_VECTOR_CLONES
void DeClicker::inverseTransform (const std::array<float, numBins>& re, const std::array<float, numBins>& im) noexcept
{
    const auto& table = twiddles[1];
    {
        float aRe = re[0], aIm = 0.0f, bRe = re[halfFrame], bIm = 0.0f;
        butterfly (aRe, aIm, bRe, bIm, table.re[0], table.im[0]);
        fftRe[0] = aRe;
        fftIm[0] = aIm;
        fftRe[halfFrame] = bRe;
        fftIm[halfFrame] = bIm;
    }
    for (int c = 1; c < halfFrame; ++c)
    {
        const auto at = static_cast<size_t> (c);
        const auto mirror = static_cast<size_t> (halfFrame - c);
        float aRe = re[at], aIm = im[at];
        float bRe = re[mirror], bIm = -im[mirror];
        butterfly (aRe, aIm, bRe, bIm, table.re[0], table.im[0]);
        fftRe[at] = aRe;
        fftIm[at] = aIm;
        fftRe[at + halfFrame] = bRe;
        fftIm[at + halfFrame] = bIm;
    }

    middleStages (table.re.data(), table.im.data());

    const float* wRe = table.re.data() + halfFrame - 1;
    const float* wIm = table.im.data() + halfFrame - 1;
    for (size_t j = 0; j < halfFrame; ++j)
    {
        const float tRe = wRe[j] * workRe[j + halfFrame] - wIm[j] * workIm[j + halfFrame];
        fftRe[j + halfFrame] = workRe[j] - tRe;
        fftRe[j] = workRe[j] + tRe;
    }
}

// Lengths 4 to 64, from fftRe/fftIm into workRe/workIm; the twiddles of
// length L start at L / 2 - 1.
TAMSIO_VECTOR_CLONES
void DeClicker::middleStages (const float* wRe, const float* wIm) noexcept
{
    float* aRe = fftRe.data();
    float* aIm = fftIm.data();
    float* bRe = workRe.data();
    float* bIm = workIm.data();
    sideBySideStage<32> (aRe, aIm, bRe, bIm, wRe + 1, wIm + 1);
    sideBySideStage<16> (bRe, bIm, aRe, aIm, wRe + 3, wIm + 3);
    sideBySideStage<8> (aRe, aIm, bRe, bIm, wRe + 7, wIm + 7);
    turningStage (bRe, bIm, aRe, aIm, wRe + 15, wIm + 15);
    oneAfterAnotherStage<32> (aRe, aIm, bRe, bIm, wRe + 31, wIm + 31);
}
