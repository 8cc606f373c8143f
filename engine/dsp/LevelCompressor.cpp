#include "engine/dsp/LevelCompressor.h"
#include "engine/dsp/BiquadPair.h"
#include "engine/dsp/TimeConstants.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    constexpr double defaultSampleRate = 48000.0;
    constexpr int defaultNumChannels = 2;
    constexpr double sideChainCutoffHz = 100.0; // keeps plosive rumble out of the detector
    constexpr double butterworthQ = 0.70710678;
    constexpr double rmsSeconds = 0.035;
    constexpr double crossfadeSeconds = 0.01;
    constexpr double makeupSeconds = 2.0; // of voiced material
    constexpr double smallestPower = 1.0e-20;
    constexpr float rmsWeight = 0.7f;
    constexpr float peakWeight = 0.3f;
    constexpr float floorDb = -120.0f;
    constexpr float silentGainDb = -100.0f;
    constexpr double underKneeMargin = 1.0e-4;
}

LevelCompressor::LevelCompressor()
{
    updateCurve();
    prepare (defaultSampleRate, defaultNumChannels);
}

LevelCompressor::Settings LevelCompressor::settingsForDensity (float targetDb, float density) noexcept
{
    return { targetDb + 5.5f - 10.5f * density,
             std::max (1.0f, 1.4f + 3.65f * density),
             8.0f };
}

void LevelCompressor::setEnabled (bool shouldCompress) noexcept
{
    enabled = shouldCompress;
}

void LevelCompressor::setSettings (const Settings& newSettings) noexcept
{
    // The leveler sets them every block: only a change needs working out.
    const float newRatio = std::max (1.0f, newSettings.ratio);
    const float newKneeDb = std::max (0.0f, newSettings.kneeDb);
    if (newSettings.thresholdDb == thresholdDb && newRatio == ratio && newKneeDb == kneeDb)
        return;

    thresholdDb = newSettings.thresholdDb;
    ratio = newRatio;
    kneeDb = newKneeDb;
    updateCurve();
}

void LevelCompressor::updateCurve() noexcept
{
    slope = -(1.0f - 1.0f / ratio);
    halfKnee = 0.5f * kneeDb;

    // A detector this far under the foot of the knee (relative) reads a level
    // under it, however the level in dB rounds.
    const double kneeFootDb = static_cast<double> (thresholdDb) - 0.5 * kneeDb;
    underKneeDetector = kneeFootDb > floorDb ? static_cast<float> (std::pow (10.0, kneeFootDb / 20.0) * (1.0 - underKneeMargin)) : 0.0f;
}

void LevelCompressor::setAttack (float milliseconds) noexcept
{
    if (milliseconds == attackMs)
        return;
    attackMs = milliseconds;
    updateTimeConstants();
}

void LevelCompressor::setRelease (float milliseconds) noexcept
{
    if (milliseconds == releaseMs)
        return;
    releaseMs = milliseconds;
    updateTimeConstants();
}

void LevelCompressor::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = std::max (1, newNumChannels);
    lookahead = std::max (1, static_cast<int> (std::round (lookaheadMs * 0.001 * sampleRate)));
    rmsCoef = static_cast<float> (TimeConstants::decay (rmsSeconds, sampleRate));
    mixCoef = static_cast<float> (TimeConstants::approach (crossfadeSeconds, sampleRate));
    makeupCoef = TimeConstants::approach (makeupSeconds, sampleRate);
    sideChainHighPass.prepareStates (numChannels);
    designHighPass (sideChainHighPass, sampleRate, sideChainCutoffHz, butterworthQ);
    updateTimeConstants();
    delay.prepare (lookahead, numChannels);
    reset();
}

void LevelCompressor::reset() noexcept
{
    sideChainHighPass.clearStates();
    grDb = 0.0f;
    running = Running {};
    running.mix = enabled ? 1.0f : 0.0f;
    delay.clear();
}

float LevelCompressor::getMakeupDb() const noexcept
{
    return 20.0f * std::log10 (running.makeupGain);
}

void LevelCompressor::updateTimeConstants() noexcept
{
    attackCoef = static_cast<float> (TimeConstants::decay (attackMs * 0.001, sampleRate));
    releaseCoef = static_cast<float> (TimeConstants::decay (releaseMs * 0.001, sampleRate));
}

void LevelCompressor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), numChannels);
    float* const* audio = buffer.getArrayOfWritePointers();
    const bool learning = enabled && voiced;
    float largestReduction = 0.0f;

    // The side chain sees only the input, so a run's compression gains are
    // all known before its first frame leaves the delay. While voice teaches
    // the makeup, a run's voiced powers are taken in alongside the next run's
    // side chain, whose recurrences leave room for them, and the run leaves
    // the delay after that. A short block goes in two runs, so that half of
    // it overlaps.
    const int numSamples = buffer.getNumSamples();
    const int runFrames = std::min (runLength, (numSamples + 1) / 2);
    Run* learnt = nullptr;
    for (int start = 0, n = 0; start < numSamples; start += runFrames, ++n)
    {
        Run& current = runs[static_cast<size_t> (n % 2)];
        current.start = start;
        current.count = std::min (runFrames, numSamples - start);
        current.voicedSteps = 0;
        followSideChain (audio, channels, current, learnt);
        if (learnt != nullptr)
            finishRun (audio, channels, *learnt, true);

        largestReduction = std::max (largestReduction, compressionGains (current));
        if (learning)
        {
            prepareMakeup (audio, channels, current);
            learnt = &current;
        }
        else
        {
            finishRun (audio, channels, current, false);
        }
    }
    if (learnt != nullptr)
        finishRun (audio, channels, *learnt, true);

    grDb = enabled ? largestReduction : 0.0f;
}

namespace
{
    // Runs frameStep over count frames, and extraStep over the first steps of
    // them in the same loop, so that the two recurrences overlap.
    template <typename FrameStep, typename ExtraStep>
    forcedinline void alongside (int count, int steps, FrameStep&& frameStep, ExtraStep&& extraStep)
    {
        for (int i = 0; i < steps; ++i)
        {
            frameStep (i);
            extraStep (i);
        }
        for (int i = steps; i < count; ++i)
            frameStep (i);
    }
}

// The detector values of a run from the mean power of the high-passed
// channels; a stereo buffer runs its two side-chain channels side by side.
// The voiced powers of the run before, if any, advance in the same loop.
void LevelCompressor::followSideChain (float* const* audio, int channels, Run& current, Run* learnt) noexcept
{
    Envelopes envelopes { running.peakEnv, running.rmsPower, attackCoef, releaseCoef, 1.0f - rmsCoef };
    VoicedPowers voicedPowers { running.voicedInPower, running.voicedOutPower, makeupCoef };
    const int steps = learnt != nullptr ? std::min (current.count, learnt->count) : 0;
    const auto takeInVoiced = [&voicedPowers, learnt] (int i) { voicedPowers.takeIn (*learnt, i); };
    float* detector = current.detector.data();

    if (channels == 2)
    {
        BiquadPair pair (sideChainHighPass);
        const float* left = audio[0] + current.start;
        const float* right = audio[1] + current.start;
        alongside (current.count, steps, [&] (int i)
        {
            float highLeft, highRight;
            pair.process (DoublePair::fromFloats (left[i], right[i])).toFloats (highLeft, highRight);
            detector[i] = envelopes.detectorAfter ((highLeft * highLeft + highRight * highRight) / 2.0f);
        }, takeInVoiced);
        pair.storeInto (sideChainHighPass);
    }
    else if (channels == 1)
    {
        // Both lanes run the one channel, its state held in registers.
        BiquadPair pair (sideChainHighPass, 0, sideChainHighPass, 0);
        const float* mono = audio[0] + current.start;
        alongside (current.count, steps, [&] (int i)
        {
            float high, same;
            pair.process (DoublePair::fromFloats (mono[i], mono[i])).toFloats (high, same);
            detector[i] = envelopes.detectorAfter (high * high);
        }, takeInVoiced);
        pair.storeInto (sideChainHighPass, 0, sideChainHighPass, 0);
    }
    else
    {
        alongside (current.count, steps, [&] (int i)
        {
            float sum = 0.0f;
            for (int k = 0; k < channels; ++k)
            {
                const auto s = static_cast<float> (sideChainHighPass.processSample (audio[k][current.start + i], k));
                sum += s * s;
            }
            detector[i] = envelopes.detectorAfter (channels > 0 ? sum / static_cast<float> (channels) : 0.0f);
        }, takeInVoiced);
    }

    running.peakEnv = envelopes.peakEnv;
    running.rmsPower = envelopes.rmsPower;
    running.voicedInPower = voicedPowers.in;
    running.voicedOutPower = voicedPowers.out;
    if (learnt != nullptr)
        learnt->voicedSteps = steps;
}

// 0.7 of the RMS and 0.3 of the peak envelope.
forcedinline float LevelCompressor::Envelopes::detectorAfter (float power) noexcept
{
    const float magnitude = std::sqrt (power);
    peakEnv = magnitude + (peakEnv - magnitude) * (peakEnv < magnitude ? attackCoef : releaseCoef);
    rmsPower += (power - rmsPower) * rmsStep;
    return rmsWeight * std::sqrt (std::max (rmsPower, 0.0f)) + peakWeight * peakEnv;
}

forcedinline void LevelCompressor::VoicedPowers::takeIn (Run& run, int i) noexcept
{
    const auto frame = static_cast<size_t> (i);
    in += (run.inPower[frame] - in) * coef;
    out += (run.outPower[frame] - out) * coef;
    run.inPower[frame] = in;
    run.outPower[frame] = out;
}

// The compression gain of each detector value of the run.
float LevelCompressor::compressionGains (Run& run) const noexcept
{
    const auto count = static_cast<size_t> (run.count);
    std::fill (run.gain.begin(), run.gain.begin() + run.count, 1.0f);
    if (! enabled)
        return 0.0f;

    // Well under the knee the gain does not change: neither the level in dB
    // nor the gain needs working out.
    int anyOverFoot = 0;
    for (size_t i = 0; i < count; ++i)
        anyOverFoot |= run.detector[i] < underKneeDetector ? 0 : 1;
    if (anyOverFoot == 0)
        return 0.0f;

    float largestReduction = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        if (run.detector[i] < underKneeDetector)
            continue;
        const float changeDb = gainChangeDb (levelDbOf (run.detector[i]));
        run.gain[i] = changeDb == 0.0f ? 1.0f : changeDb > silentGainDb ? std::pow (10.0f, 0.05f * changeDb) : 0.0f;
        largestReduction = std::max (largestReduction, -changeDb);
    }
    return largestReduction;
}

float LevelCompressor::levelDbOf (float detector) noexcept
{
    return detector > 0.0f ? std::max (20.0f * std::log10 (detector), floorDb) : floorDb;
}

// The frames leaving the delay in this run take the run's compression gains:
// their power before and after, over the last seconds of voice, give the
// makeup. What those running powers follow, frame by frame.
void LevelCompressor::prepareMakeup (float* const* audio, int channels, Run& run) noexcept
{
    leavingPowers (audio, channels, run);
    const auto count = static_cast<size_t> (run.count);
    for (size_t i = 0; i < count; ++i)
        run.outPower[i] = run.inPower[i] * run.gain[i] * run.gain[i];
}

namespace
{
    // The power of each of count frames of interleaved channels, in double.
    void interleavedPowers (const float* frames, int count, int stride, int channels, double* powers) noexcept
    {
        if (stride == 2 && channels == 2)
        {
            for (int j = 0; j < count; ++j)
                powers[j] = static_cast<double> (frames[2 * j]) * frames[2 * j] + static_cast<double> (frames[2 * j + 1]) * frames[2 * j + 1];
            return;
        }
        for (int j = 0; j < count; ++j)
        {
            double power = 0.0;
            for (int k = 0; k < channels; ++k)
                power += static_cast<double> (frames[j * stride + k]) * frames[j * stride + k];
            powers[j] = power;
        }
    }
}

// The power of each frame as it leaves the delay: the delay's own frames
// first, then, a lookahead into the run, the run's input.
void LevelCompressor::leavingPowers (float* const* audio, int channels, Run& run) noexcept
{
    const int fromDelay = std::min (run.count, lookahead);
    const int beforeWrap = std::min (fromDelay, lookahead - delay.getPosition());
    interleavedPowers (delay.leavingAfter (0), beforeWrap, numChannels, channels, run.inPower.data());
    if (fromDelay > beforeWrap)
        interleavedPowers (delay.leavingAfter (beforeWrap), fromDelay - beforeWrap, numChannels, channels, run.inPower.data() + beforeWrap);

    const int back = run.start - lookahead;
    if (channels == 2)
    {
        for (int i = fromDelay; i < run.count; ++i)
            run.inPower[static_cast<size_t> (i)] = static_cast<double> (audio[0][back + i]) * audio[0][back + i]
                                                   + static_cast<double> (audio[1][back + i]) * audio[1][back + i];
        return;
    }
    for (int i = fromDelay; i < run.count; ++i)
    {
        double power = 0.0;
        for (int k = 0; k < channels; ++k)
            power += static_cast<double> (audio[k][back + i]) * audio[k][back + i];
        run.inPower[static_cast<size_t> (i)] = power;
    }
}

// The run takes its makeup and its crossfade, and leaves the delay.
void LevelCompressor::finishRun (float* const* audio, int channels, Run& run, bool learnt) noexcept
{
    if (learnt)
    {
        VoicedPowers voicedPowers { running.voicedInPower, running.voicedOutPower, makeupCoef };
        for (int i = run.voicedSteps; i < run.count; ++i)
            voicedPowers.takeIn (run, i);
        running.voicedInPower = voicedPowers.in;
        running.voicedOutPower = voicedPowers.out;
        takeLearntMakeup (run);
    }
    else
    {
        // Outside voice the makeup stays where it is.
        for (size_t i = 0; i < static_cast<size_t> (run.count); ++i)
            run.gain[i] *= running.makeupGain;
    }
    followMix (run);
    delay.exchangeRun (audio, channels, run.start, run.count, run.gain.data(), run.mix.data());
}

// Each frame's makeup, where its output power is not too small to divide
// by, two or four frames at a time.
TAMSIO_VECTOR_CLONES
void LevelCompressor::makeupCandidates (Run& run) noexcept
{
    const auto count = static_cast<size_t> (run.count);
    for (size_t i = 0; i < count; ++i)
        run.makeup[i] = static_cast<float> (std::sqrt (run.inPower[i] / run.outPower[i]));
}

void LevelCompressor::takeLearntMakeup (Run& run) noexcept
{
    makeupCandidates (run);
    const auto count = static_cast<size_t> (run.count);

    // The output power falls by less than a factor (1 - 3 x makeupCoef) from
    // frame to frame, so from twice the smallest power on every frame of the
    // run stays above it and takes its own makeup.
    if (run.outPower[0] > 2.0 * smallestPower)
    {
        for (size_t i = 0; i < count; ++i)
            run.gain[i] *= run.makeup[i];
        running.makeupGain = run.makeup[count - 1];
        return;
    }
    float makeupGain = running.makeupGain;
    for (size_t i = 0; i < count; ++i)
    {
        if (run.outPower[i] > smallestPower)
            makeupGain = run.makeup[i];
        run.gain[i] *= makeupGain;
    }
    running.makeupGain = makeupGain;
}

// The crossfade between the compressed and the delayed dry signal, frame by
// frame; once it has settled on a value it stays there.
void LevelCompressor::followMix (Run& run) noexcept
{
    const float target = enabled ? 1.0f : 0.0f;
    float mix = running.mix;
    if (mix + (target - mix) * mixCoef == mix)
    {
        std::fill (run.mix.begin(), run.mix.begin() + run.count, mix);
        return;
    }
    for (size_t i = 0; i < static_cast<size_t> (run.count); ++i)
    {
        mix += (target - mix) * mixCoef;
        run.mix[i] = mix;
    }
    running.mix = mix;
}

float LevelCompressor::gainChangeDb (float detectorDb) const noexcept
{
    const float over = detectorDb - thresholdDb;

    if (kneeDb > 0.0f && std::abs (over) <= halfKnee + 1.0e-9f)
        return slope * (over + halfKnee) * (over + halfKnee) / (2.0f * kneeDb);
    if (over <= 0.0f)
        return 0.0f;
    return slope * over;
}
