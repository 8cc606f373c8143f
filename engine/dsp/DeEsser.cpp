#include "engine/dsp/DeEsser.h"
#include "engine/dsp/BiquadPair.h"
#include "engine/dsp/TimeConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double defaultSampleRate = 48000.0;
    constexpr int defaultNumChannels = 2;
    constexpr float lowestFrequencyHz = 2500.0f;
    constexpr float highestFrequencyHz = 11000.0f;
    constexpr float frequencyStepHz = 0.5f;
    constexpr float qStep = 0.01f;
    constexpr double cutStepDb = 0.02;
    constexpr std::uint32_t redesignInterval = 8; // bounds the trigonometry per block

    constexpr double lookaheadSeconds = 0.0015;
    constexpr double bodyLowHz = 150.0;
    constexpr double bodyHighHz = 2500.0;
    constexpr double butterworthQ = 0.70710678;

    constexpr double sEnvSeconds = 0.0015;
    constexpr double bodyEnvSeconds = 0.015;
    constexpr double crossingSeconds = 0.006;
    constexpr double attackSeconds = 0.0005;
    constexpr double releaseSeconds = 0.028;
    constexpr double crossfadeSeconds = 0.01;

    // Zero crossings per second of a 2200 Hz tone: voiced sounds cross less often.
    constexpr double sibilantCrossingsPerSecond = 4400.0;
    constexpr double largestCutPerAmountDb = 14.0;
    constexpr double smallestUsefulCutDb = 0.05;
    constexpr double envelopeFloor = 1.0e-12;
    constexpr double ratioGuard = 1.0e-15;
    constexpr double kneeHalfWidthDb = 2.0; // the cut starts 2 dB below the offset and is full-slope 2 dB above
    constexpr double cutSlope = 1.35;       // dB of cut per dB of S band over the offset
    // A ratio this much (relative) beyond a decision point decides it without
    // the logarithm: far more than the logarithm's rounding.
    constexpr double decisionMargin = 1.0e-9;
}

// What runs side by side for a block: the detector's two cascades share their
// input, so the S band (first lane) and the body (second lane) go together,
// with their envelopes; a stereo cut runs its two channels together.
struct DeEsser::Lanes
{
    BiquadPair detectFirst;  // band-pass 1 | body high-pass
    BiquadPair detectSecond; // band-pass 2 | body low-pass
    DoublePair envelopes;    // S band | body
    DoublePair envelopeCoefs;
    BiquadPair stereoCut;
    bool stereo = false;
};

DeEsser::DeEsser()
{
    prepare (defaultSampleRate, defaultNumChannels);
}

float DeEsser::qForWidth (float width) noexcept
{
    return std::clamp (4.5f - 3.3f * width, 1.0f, 4.5f);
}

double DeEsser::bandQForCutQ (float cutQ) noexcept
{
    return std::clamp (0.75 * cutQ, 1.1, 2.8);
}

void DeEsser::setEnabled (bool shouldCut) noexcept
{
    enabled = shouldCut;
}

void DeEsser::setListen (bool shouldListen) noexcept
{
    listen = shouldListen;
}

void DeEsser::setFrequency (float hertz) noexcept
{
    const float f = std::clamp (hertz, lowestFrequencyHz, highestFrequencyHz);
    if (std::abs (f - frequency) <= frequencyStepHz)
        return;

    frequency = f;
    updateFilters();
}

void DeEsser::setAmount (float newAmount) noexcept
{
    amount = std::clamp (newAmount, 0.0f, 1.0f);
}

void DeEsser::setWidth (float width) noexcept
{
    const float newQ = qForWidth (width);
    if (std::abs (newQ - q) <= qStep)
        return;

    q = newQ;
    updateFilters();
}

void DeEsser::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = std::max (1, newNumChannels);
    lookahead = std::max (1, static_cast<int> (std::round (lookaheadSeconds * sampleRate)));

    cutStage.prepareStates (numChannels);
    for (auto* stage : { &bandPass1, &bandPass2, &bodyHighPass, &bodyLowPass })
        stage->prepareStates (1);
    designHighPass (bodyHighPass, sampleRate, bodyLowHz, butterworthQ);
    designLowPass (bodyLowPass, sampleRate, bodyHighHz, butterworthQ);

    sEnvCoef = TimeConstants::approach (sEnvSeconds, sampleRate);
    bodyEnvCoef = TimeConstants::approach (bodyEnvSeconds, sampleRate);
    zcCoef = TimeConstants::approach (crossingSeconds, sampleRate);
    attackCoef = TimeConstants::decay (attackSeconds, sampleRate);
    releaseCoef = TimeConstants::decay (releaseSeconds, sampleRate);
    mixCoef = TimeConstants::approach (crossfadeSeconds, sampleRate);
    sibilantCrossingRate = sibilantCrossingsPerSecond / sampleRate;

    delayRing.assign (static_cast<size_t> (lookahead * numChannels), 0.0f);
    sDelay.assign (static_cast<size_t> (lookahead), 0.0f);
    delayedFrame.assign (static_cast<size_t> (numChannels), 0.0f);

    updateFilters();
    reset();
}

void DeEsser::reset() noexcept
{
    for (auto* stage : { &cutStage, &bandPass1, &bandPass2, &bodyHighPass, &bodyLowPass })
        stage->clearStates();

    sEnv = bodyEnv = envelopeFloor;
    zcRate = cutDb = designedCutDb = 0.0;
    prevMono = 0.0f;
    grDb = 0.0f;
    pos = 0;
    sampleCounter = 0;
    mix = enabled ? 1.0 : 0.0;
    designCut();
    std::fill (delayRing.begin(), delayRing.end(), 0.0f);
    std::fill (sDelay.begin(), sDelay.end(), 0.0f);
}

void DeEsser::updateFilters() noexcept
{
    const double bandQ = bandQForCutQ (q);
    designBandPass (bandPass1, sampleRate, frequency, bandQ);
    designBandPass (bandPass2, sampleRate, frequency, bandQ);
    cutShape = peakShape (sampleRate, frequency, q);
    designCut();
}

void DeEsser::designCut() noexcept
{
    designPeak (cutStage, cutShape, -designedCutDb);
}

DeEsser::Detection DeEsser::detectionForAmount() const noexcept
{
    // The S-band power must exceed -42 dB at amount 0, down to -52 dB at amount 1.
    const double a = amount;
    const double offsetDb = 2.0 - largestCutPerAmountDb * a;
    const double maxCutDb = largestCutPerAmountDb * a;
    const double saturationX = std::max (kneeHalfWidthDb, maxCutDb / cutSlope);
    return { offsetDb,
             std::pow (10.0, ((1.0 - a) * 10.0 - 52.0) / 10.0),
             maxCutDb,
             std::pow (10.0, (offsetDb - kneeHalfWidthDb) / 10.0),
             std::pow (10.0, (offsetDb + saturationX) / 10.0) };
}

void DeEsser::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), numChannels);
    float* const* audio = buffer.getArrayOfWritePointers();
    const auto detection = detectionForAmount();
    double blockMax = 0.0;

    Lanes lanes;
    lanes.detectFirst = BiquadPair (bandPass1, 0, bodyHighPass, 0);
    lanes.detectSecond = BiquadPair (bandPass2, 0, bodyLowPass, 0);
    lanes.envelopes = DoublePair::of (sEnv, bodyEnv);
    lanes.envelopeCoefs = DoublePair::of (sEnvCoef, bodyEnvCoef);
    lanes.stereo = channels == 2;
    if (lanes.stereo)
        lanes.stereoCut = BiquadPair (cutStage);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        processFrame (audio, i, channels, detection, lanes);
        if (enabled)
            blockMax = std::max (blockMax, cutDb);
    }

    lanes.detectFirst.storeInto (bandPass1, 0, bodyHighPass, 0);
    lanes.detectSecond.storeInto (bandPass2, 0, bodyLowPass, 0);
    sEnv = lanes.envelopes.first();
    bodyEnv = lanes.envelopes.second();
    if (lanes.stereo)
        lanes.stereoCut.storeInto (cutStage);

    grDb = enabled ? static_cast<float> (blockMax) : 0.0f;
}

forcedinline void DeEsser::processFrame (float* const* audio, int i, int channels, const Detection& detection, Lanes& lanes) noexcept
{
    float* slot = delayRing.data() + static_cast<size_t> (pos * numChannels);
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        delayedFrame[static_cast<size_t> (c)] = slot[c];
        slot[c] = audio[c][i];
        sum += audio[c][i];
    }
    const float mono = sum / static_cast<float> (std::max (channels, 1));

    const DoublePair bands = lanes.detectSecond.process (lanes.detectFirst.process (DoublePair::broadcast (mono)).roundedToFloat());
    const DoublePair roundedBands = bands.roundedToFloat();
    const float sOut = sDelay[static_cast<size_t> (pos)];
    sDelay[static_cast<size_t> (pos)] = static_cast<float> (bands.first());

    const double crossing = (mono >= 0.0f) != (prevMono >= 0.0f) ? 1.0 : 0.0;
    prevMono = mono;

    lanes.envelopes = lanes.envelopes + (roundedBands * roundedBands - lanes.envelopes) * lanes.envelopeCoefs;
    zcRate += (crossing - zcRate) * zcCoef;

    const double wanted = wantedCutDb (detection, lanes.envelopes.first(), lanes.envelopes.second());
    cutDb = (cutDb - wanted) * (wanted > cutDb ? attackCoef : releaseCoef) + wanted;

    if (++sampleCounter % redesignInterval == 0 && std::abs (cutDb - designedCutDb) > cutStepDb)
    {
        designedCutDb = cutDb;
        designCut(); // the state pairs carry on: no click at a redesign
        if (lanes.stereo)
            lanes.stereoCut.takeCoefficients (cutStage, cutStage);
    }

    mix += ((enabled ? 1.0 : 0.0) - mix) * mixCoef;
    const float wet = static_cast<float> (mix);

    if (enabled && listen)
    {
        for (int c = 0; c < channels; ++c)
            audio[c][i] = sOut;
    }
    else if (lanes.stereo)
    {
        const float dryLeft = delayedFrame[0], dryRight = delayedFrame[1];
        float cutLeft, cutRight;
        lanes.stereoCut.process (DoublePair::fromFloats (dryLeft, dryRight)).toFloats (cutLeft, cutRight);
        audio[0][i] = wet * (cutLeft - dryLeft) + dryLeft;
        audio[1][i] = wet * (cutRight - dryRight) + dryRight;
    }
    else
    {
        for (int c = 0; c < channels; ++c)
        {
            const float dry = delayedFrame[static_cast<size_t> (c)];
            audio[c][i] = wet * (static_cast<float> (cutStage.processSample (dry, c)) - dry) + dry;
        }
    }

    if (++pos == lookahead)
        pos = 0;
}

double DeEsser::wantedCutDb (const Detection& detection, double sPower, double bodyPower) const noexcept
{
    if (! enabled || sPower <= detection.thresholdPower || detection.maxCutDb <= smallestUsefulCutDb)
        return 0.0;

    // Mostly the ratio alone shows that no cut or the largest cut is wanted,
    // without its logarithm.
    const double ratio = (sPower + ratioGuard) / (bodyPower + ratioGuard);
    const bool voiced = zcRate < sibilantCrossingRate;
    if (ratio < detection.kneeRatio * (1.0 - decisionMargin) || (voiced && ratio < 1.0 - decisionMargin))
        return 0.0;
    if (ratio > detection.saturationRatio * (1.0 + decisionMargin) && (! voiced || ratio > 1.0 + decisionMargin))
        return detection.maxCutDb;

    const double ratioDb = 10.0 * std::log10 (ratio);
    const double x = ratioDb - detection.offsetDb;
    if (x <= -kneeHalfWidthDb || (zcRate < sibilantCrossingRate && ratioDb <= 0.0))
        return 0.0;

    // A parabola that meets the 1.35 dB/dB line at x = 2 (2.7 dB of cut).
    const double cut = x < kneeHalfWidthDb ? (x + kneeHalfWidthDb) * (x + kneeHalfWidthDb) * cutSlope * 0.125 : cutSlope * x;
    return std::min (detection.maxCutDb, cut);
}
