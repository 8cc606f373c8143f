#include "engine/dsp/DeEsser.h"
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
}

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
    designCut();
}

void DeEsser::designCut() noexcept
{
    designPeak (cutStage, sampleRate, frequency, q, -designedCutDb);
}

DeEsser::Detection DeEsser::detectionForAmount() const noexcept
{
    // The S-band power must exceed -42 dB at amount 0, down to -52 dB at amount 1.
    const double a = amount;
    return { 2.0 - largestCutPerAmountDb * a,
             std::pow (10.0, ((1.0 - a) * 10.0 - 52.0) / 10.0),
             largestCutPerAmountDb * a };
}

void DeEsser::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), numChannels);
    float* const* audio = buffer.getArrayOfWritePointers();
    const auto detection = detectionForAmount();
    double blockMax = 0.0;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        processFrame (audio, i, channels, detection);
        if (enabled)
            blockMax = std::max (blockMax, cutDb);
    }

    grDb = enabled ? static_cast<float> (blockMax) : 0.0f;
}

void DeEsser::processFrame (float* const* audio, int i, int channels, const Detection& detection) noexcept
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

    const double s = bandPass2.processSample (static_cast<float> (bandPass1.processSample (mono, 0)), 0);
    const float sOut = sDelay[static_cast<size_t> (pos)];
    sDelay[static_cast<size_t> (pos)] = static_cast<float> (s);
    const double b = bodyLowPass.processSample (static_cast<float> (bodyHighPass.processSample (mono, 0)), 0);

    const double crossing = (mono >= 0.0f) != (prevMono >= 0.0f) ? 1.0 : 0.0;
    prevMono = mono;

    const double sSquared = static_cast<double> (static_cast<float> (s)) * static_cast<float> (s);
    const double bSquared = static_cast<double> (static_cast<float> (b)) * static_cast<float> (b);
    sEnv += (sSquared - sEnv) * sEnvCoef;
    bodyEnv += (bSquared - bodyEnv) * bodyEnvCoef;
    zcRate += (crossing - zcRate) * zcCoef;

    const double wanted = wantedCutDb (detection);
    cutDb = (cutDb - wanted) * (wanted > cutDb ? attackCoef : releaseCoef) + wanted;

    if (++sampleCounter % redesignInterval == 0 && std::abs (cutDb - designedCutDb) > cutStepDb)
    {
        designedCutDb = cutDb;
        designCut(); // the state pairs carry on: no click at a redesign
    }

    mix += ((enabled ? 1.0 : 0.0) - mix) * mixCoef;
    const float wet = static_cast<float> (mix);

    for (int c = 0; c < channels; ++c)
    {
        const float dry = delayedFrame[static_cast<size_t> (c)];
        if (enabled && listen)
            audio[c][i] = sOut;
        else
            audio[c][i] = wet * (static_cast<float> (cutStage.processSample (dry, c)) - dry) + dry;
    }

    if (++pos == lookahead)
        pos = 0;
}

double DeEsser::wantedCutDb (const Detection& detection) const noexcept
{
    if (! enabled || sEnv <= detection.thresholdPower || detection.maxCutDb <= smallestUsefulCutDb)
        return 0.0;

    const double ratioDb = 10.0 * std::log10 ((sEnv + ratioGuard) / (bodyEnv + ratioGuard));
    const double x = ratioDb - detection.offsetDb;
    if (x <= -2.0 || (zcRate < sibilantCrossingRate && ratioDb <= 0.0))
        return 0.0;

    // A parabola that meets the 1.35 dB/dB line at x = 2 (2.7 dB of cut).
    const double cut = x < 2.0 ? (x + 2.0) * (x + 2.0) * 1.35 * 0.125 : 1.35 * x;
    return std::min (detection.maxCutDb, cut);
}
