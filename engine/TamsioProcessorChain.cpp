#include "engine/TamsioProcessor.h"
#include "engine/TamsioProcessorShared.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace TamsioProcessorShared;

namespace
{
    constexpr double fallbackRate = 48000.0;
    constexpr float bypassFadeSeconds = 0.015f;
    constexpr float smallestTrimDb = 0.01f;
    constexpr float monoSilence = 0.00001f;
    constexpr double recordSeconds = 0.01;
    constexpr int minimumRecordPeriod = 64;
    constexpr double gridSeconds = 0.01;

    // The power of two nearest to 10 ms, so that the power-of-two blocks most
    // hosts send cut no step, and at most the latency, so that the latency-
    // aligned input of a whole step is in the rings when it starts.
    int gridStepFor (double sampleRate, int latency) noexcept
    {
        const auto octaves = static_cast<int> (std::lround (std::log2 (gridSeconds * sampleRate)));
        return juce::jlimit (1, juce::jmax (1, latency), 1 << juce::jlimit (0, 16, octaves));
    }

    // A NaN or infinite input sample is read as 0 before anything sees it: one
    // such sample would otherwise stay in every recursive state it reaches.
    // The comparison is false for NaN and true for nothing infinite, and the
    // loop is a plain select the compiler vectorises.
    void zeroNonFinite (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        constexpr float largest = std::numeric_limits<float>::max();
        const int numSamples = buffer.getNumSamples();
        for (int channel = 0; channel < numChannels; ++channel)
        {
            float* samples = buffer.getWritePointer (channel);
            for (int i = 0; i < numSamples; ++i)
                samples[i] = std::abs (samples[i]) <= largest ? samples[i] : 0.0f;
        }
    }
}

void TamsioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const double fs = sampleRate > lowestAcceptedRate ? sampleRate : fallbackRate;
    currentSampleRate = fs;
    publishedSampleRate.store (fs);
    const int numChannels = juce::jmax (1, getTotalNumOutputChannels());

    deClicker.prepare (fs, numChannels);

    {
        // Some hosts prepare off the message thread, which may be installing
        // a profile at the same time.
        const ScopedDenoiseLock hold (*this);
        denoiser.prepare (fs, numChannels);
        publishProfileAfterPrepare();
    }

    // The switches go in before the preparation's reset, so every section
    // starts where the parameters put it instead of fading from the last ones.
    updateToneEq();
    toneEq.prepare (fs, numChannels);
    for (auto* meter : { &inputLoudnessMeter, &levelerLoudnessMeter, &outputLoudnessMeter })
        meter->prepare (fs);

    levelCompressor.setEnabled (isOn (autoParam) && ! isLearning());
    levelCompressor.prepare (fs, numChannels);
    // Like the tone EQ, a switched-off gate or limiter starts off instead of
    // fading out from its construction default.
    const bool learning = isLearning();
    pauseGate.setEnabled (isOn (gateOnParam) && ! learning);
    pauseGate.prepare (fs, numChannels);
    deEsser.prepare (fs, numChannels);
    outputLimiter.setEnabled (isOn (outputOnParam) && ! learning);
    outputLimiter.prepare (fs, numChannels);
    outputClipper.prepare (fs);

    chainLatency = DeClicker::latencySamples + Denoiser::latencySamples + levelCompressor.getLookahead()
                   + outputLimiter.getLookahead() + deEsser.getLookahead() + pauseGate.getLookahead();
    gridStep = gridStepFor (fs, chainLatency);

    recordRate = fs;
    recordPeriod = juce::jmax (minimumRecordPeriod, static_cast<int> (std::lround (recordSeconds * fs)));
    clearWaveformRecords();

    sizeRings (maximumExpectedSamplesPerBlock);

    bypassCoef = 1.0f - std::exp (-1.0f / (bypassFadeSeconds * static_cast<float> (fs)));
    bypassMix = isOn (masterActiveParam) ? 1.0f : 0.0f;

    prepareLeveler (fs);
    resetGrid();

    resetTransportTracking();
    signalTimer = 0.0f;
    truePeakHold = silenceDb;

    setLatencySamples (chainLatency);
}

void TamsioProcessor::sizeRings (int maximumBlockSize)
{
    // Room for the announced block plus the latency keeps largestChunk() at least as long as that
    // block, so a host that keeps to its announcement gets one chunk per block. With a latency of
    // 3000, a 512-sample block fits the 16384 minimum, while a 16384-sample block needs 19384 and
    // gets 32768.
    const int needed = juce::jmax (minimumRingSize, juce::jmax (0, maximumBlockSize) + chainLatency);
    ringSize = juce::nextPowerOfTwo (needed);
    // With a power-of-two length, masking replaces the modulo and also wraps negative positions
    // correctly, which the delayed reads rely on.
    ringMask = static_cast<unsigned> (ringSize - 1);
    // Assigning may allocate, so it belongs to the preparation and not to a running block.
    inputPeakRing.assign (static_cast<size_t> (ringSize), 0.0f);
    bypassDryRing.assign (static_cast<size_t> (ringSize) * 2, 0.0f);
    ringIndex = 0;
}

void TamsioProcessor::reset()
{
    // The rings are cleared here as well, so no dry audio from before the reset can surface
    // through either bypass. The bypass mix keeps its value, and so does the ring size.
    resetChainState();
    ringIndex = 0;
    std::fill (inputPeakRing.begin(), inputPeakRing.end(), 0.0f);
    std::fill (bypassDryRing.begin(), bypassDryRing.end(), 0.0f);
    resetTransportTracking();
}

void TamsioProcessor::resetGrid() noexcept
{
    gridPhase = 0;
    stepFacts = {};
    monoFold = MonoFold::mean;
    monoPeakLeft = monoPeakRight = 0.0f;
}

// Every stage's memory, the rings excepted.
void TamsioProcessor::resetChainState() noexcept
{
    resetProcessingState();
    deClicker.reset();
    denoiser.reset();
    toneEq.reset();
}

void TamsioProcessor::resetProcessingState() noexcept
{
    resetLeveler();

    signalTimer = 0.0f;
    truePeakHold = silenceDb;

    for (auto* meter : { &inputLoudnessMeter, &levelerLoudnessMeter, &outputLoudnessMeter })
        meter->reset();
    levelCompressor.reset();
    pauseGate.reset();
    deEsser.reset();
    outputLimiter.reset();
    outputClipper.reset();

    clearWaveformRecords();
    stepReadings = {};
    meterReadings.resetLevels();

    // The grid starts over with the state it governs, so a transport edge
    // restarts the chain alike whatever blocks came before it.
    resetGrid();
}

void TamsioProcessor::resetTransportTracking() noexcept
{
    wasPlaying = false;
    // Without a previous position the next block cannot count as a jump.
    hadPosition = false;
    lastPosition = 0;
    expectedPosition = 0;
}

bool TamsioProcessor::isLearning() const noexcept
{
    return denoiser.isLearning();
}

void TamsioProcessor::stampBlock() noexcept
{
    // The time is stored before the flag, so a reader that sees this call's flag also sees its
    // time or a later one.
    lastBlockMs = juce::Time::getMillisecondCounter();
    audioRunning = true;
}

void TamsioProcessor::clearExtraOutputs (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    // Output channels without an input can arrive holding leftover data, and the chunks cover
    // input channels only, so nothing later would overwrite them.
    for (int channel = numInputChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

TamsioProcessor::Transport TamsioProcessor::followTransport (int blockLength) noexcept
{
    // Without a play head or an answer from it, the transport counts as stopped, and losing the
    // answer during playback therefore acts as a stop.
    Transport transport;
    std::optional<std::int64_t> position;

    if (auto* head = getPlayHead())
    {
        if (auto info = head->getPosition())
        {
            transport.answered = true;
            transport.playing = info->getIsPlaying();
            if (auto samples = info->getTimeInSamples())
                position = *samples;
        }
    }

    const bool started = transport.playing && ! wasPlaying;
    const bool stopped = ! transport.playing && wasPlaying;
    // Hosts may skip ahead a little without a real relocation. With 512-sample blocks the
    // tolerance is 8192 samples, with 2048-sample blocks 16384.
    const auto jumpTolerance = static_cast<std::int64_t> (juce::jmax (8192, 8 * blockLength));
    // Any step backwards during playback is a jump, as when a loop wraps, but a repeated position
    // is not. Example: after a 512-sample block at 48000 the expected position is 48512, so
    // anything up to 56704 still counts as continuous.
    const bool jumped = position.has_value() && hadPosition && transport.playing
                        && *position != lastPosition
                        && (*position < lastPosition || *position > expectedPosition + jumpTolerance);

    // A noise capture is not interrupted by transport changes. The tracking below is updated
    // regardless, so a change ignored during the capture does not trigger a late reset afterwards.
    if ((started || stopped || jumped) && ! isLearning())
        resetProcessingState();

    wasPlaying = transport.playing;
    hadPosition = position.has_value();
    if (position.has_value())
    {
        lastPosition = *position;
        // The expectation goes stale while stopped, which is harmless: the first playing block
        // counts as a start and resets anyway.
        if (transport.playing)
            expectedPosition = *position + blockLength;
    }

    return transport;
}

void TamsioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    stampBlock();
    clearExtraOutputs (buffer, getTotalNumInputChannels());

    if (! canProcess (buffer))
        return;

    zeroNonFinite (buffer, processedChannels (buffer));

    // The stages stood still under the host's bypass: what their delay lines
    // still hold is from before it and must not come out now.
    if (std::exchange (bypassedSinceLastBlock, false))
        resetChainState();

    const auto transport = followTransport (buffer.getNumSamples());
    serviceNoiseRequests();
    forEachSlice (buffer, [this] { return gridStep - gridPhase; },
                  [this, &transport] (juce::AudioBuffer<float>& slice) { processSlice (slice, transport); });
    publishReadings (isOn (masterActiveParam));
}

bool TamsioProcessor::canProcess (const juce::AudioBuffer<float>& buffer) const noexcept
{
    // Before the first preparation the rings are unsized: such a block passes unchanged.
    return buffer.getNumSamples() > 0 && buffer.getNumChannels() > 0 && ringSize > 0;
}

// The input channels the chain reads (at least one); the others were cleared.
int TamsioProcessor::processedChannels (const juce::AudioBuffer<float>& buffer) const noexcept
{
    return juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumInputChannels()));
}

// Cuts the block into slices no longer than longestSlice() answers before each.
template <typename SliceLength, typename SliceFunction>
void TamsioProcessor::forEachSlice (juce::AudioBuffer<float>& buffer, SliceLength&& longestSlice, SliceFunction&& function) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = processedChannels (buffer);
    for (int start = 0; start < numSamples;)
    {
        const int length = juce::jmin (longestSlice(), numSamples - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), numChannels, start, length);
        function (slice);
        start += length;
    }
}

void TamsioProcessor::processSlice (juce::AudioBuffer<float>& slice, const Transport& transport) noexcept
{
    StepFacts facts;
    facts.masterOn = isOn (masterActiveParam);

    inputLoudnessMeter.process (slice);
    writeInputRings (slice);
    measureVoiceBand (slice, isLearning());

    // The chain, in its fixed order: de-click, denoise, tone EQ (high-pass and
    // de-mud), leveler, pause gate, tone EQ (presence and air), de-ess, output
    // stage, mono check. The stages after the denoiser see learning as the
    // denoise stage leaves it: a slice that found its lock busy counts as not
    // learning.
    runDeClicker (slice);
    const bool learning = runDenoiser (slice);
    if (denoiser.isEnabled() && denoiser.hasProfile())
    {
        facts.denoiseReductionDb = denoiser.getReductionDb();
        facts.denoiseHops = denoiser.getBlockHops();
        facts.denoiseReductionSum = denoiser.getBlockReductionSum();
    }
    updateToneEq();
    toneEq.processCleanAndDeMud (slice);
    runLeveler (slice);
    facts.levelGrDb = levelCompressor.isEnabled() ? levelCompressor.getGainReductionDb() : 0.0f;
    runPauseGate (slice, learning);
    facts.pauseGrDb = pauseGate.isEnabled() ? pauseGate.getGrDb() : 0.0f;
    toneEq.processPresenceAndAir (slice);
    runDeEsser (slice, learning);
    facts.deEssGrDb = deEsser.isEnabled() ? deEsser.getGainReductionDb() : 0.0f;
    const auto output = runOutputStage (slice, learning);
    facts.outputTruePeak = output.truePeak;
    facts.limiterGrDb = outputLimiter.isEnabled() ? juce::jmax (output.clipAmountDb, outputLimiter.getGrDb()) : 0.0f;

    facts.crossfadePeak = applyMasterBypass (slice, facts.masterOn);
    outputLoudnessMeter.process (slice);
    addWaveformRecords (slice, transport);
    stepFacts.takeSlice (facts);

    gridPhase += slice.getNumSamples();
    if (gridPhase >= gridStep)
        endStep (slice.getNumChannels(), learning);
}

// The decisions for the next step, from what this one measured.
void TamsioProcessor::endStep (int numChannels, bool learning) noexcept
{
    decideLevelerStep (finishVoiceWindow(), numChannels, learning);
    monoFold = monoFoldFor (monoPeakLeft, monoPeakRight);
    monoPeakLeft = monoPeakRight = 0.0f;
    updateStepReadings (stepFacts);
    stepFacts = {};
    gridPhase = 0;
}

void TamsioProcessor::StepFacts::takeSlice (const StepFacts& slice) noexcept
{
    masterOn = slice.masterOn;
    crossfadePeak = juce::jmax (crossfadePeak, slice.crossfadePeak);
    outputTruePeak = juce::jmax (outputTruePeak, slice.outputTruePeak);
    levelGrDb = juce::jmax (levelGrDb, slice.levelGrDb);
    pauseGrDb = juce::jmax (pauseGrDb, slice.pauseGrDb);
    denoiseReductionDb = slice.denoiseReductionDb;
    denoiseHops += slice.denoiseHops;
    denoiseReductionSum += slice.denoiseReductionSum;
    deEssGrDb = juce::jmax (deEssGrDb, slice.deEssGrDb);
    limiterGrDb = juce::jmax (limiterGrDb, slice.limiterGrDb);
}

float TamsioProcessor::StepFacts::denoiseMeanDb() const noexcept
{
    if (denoiseHops == 0 || denoiseReductionDb == 0.0f)
        return denoiseReductionDb;
    return static_cast<float> (denoiseReductionSum / denoiseHops);
}

void TamsioProcessor::runDeClicker (juce::AudioBuffer<float>& chunk) noexcept
{
    // The settings are read again for each chunk, so a parameter change takes hold at the next
    // chunk boundary.
    deClicker.setEnabled (isOn (declickOnParam));
    deClicker.setSensitivity (declickSensParam->get());
    deClicker.setReductionDb (declickReduceParam->get());
    deClicker.setHfFocus (declickHfParam->get());
    deClicker.setListenDelta (isOn (declickListenParam));
    deClicker.process (chunk);
}

void TamsioProcessor::runPauseGate (juce::AudioBuffer<float>& chunk, bool learning) noexcept
{
    pauseGate.setEnabled (isOn (gateOnParam) && ! learning);
    pauseGate.setThresholdDb (gateThresholdParam->get());
    pauseGate.setRangeDb (gateRangeParam->get());
    pauseGate.setReleaseMs (gateReleaseParam->get());
    pauseGate.process (chunk);
}

// Trim, limiter and clipper, then the mono check; the clipper's result holds
// the block's true peak and clip amount for the readings.
OutputClipper::BlockResult TamsioProcessor::runOutputStage (juce::AudioBuffer<float>& chunk, bool learning) noexcept
{
    const bool outputOn = isOn (outputOnParam) && ! learning;
    const float ceilingDb = ceilingParam->get();

    applyOutputTrim (chunk, outputOn, outputTrimParam->get());

    outputLimiter.setEnabled (outputOn);
    outputLimiter.setCeilingDb (ceilingDb);
    outputLimiter.setSpeed (limiterSpeedParam->getIndex());
    outputLimiter.process (chunk);

    outputClipper.setEnabled (outputOn);
    outputClipper.setCeilingDb (ceilingDb);
    const auto clipped = outputClipper.process (chunk);

    runMonoCheck (chunk, outputOn && isOn (monoCheckParam));
    return clipped;
}

// The fold of a step follows the peaks of the step before, so a host block
// cut anywhere folds the same.
void TamsioProcessor::runMonoCheck (juce::AudioBuffer<float>& slice, bool active) noexcept
{
    if (! active || slice.getNumChannels() < 2)
        return;

    const int numSamples = slice.getNumSamples();
    monoPeakLeft = juce::jmax (monoPeakLeft, slice.getMagnitude (0, 0, numSamples));
    monoPeakRight = juce::jmax (monoPeakRight, slice.getMagnitude (1, 0, numSamples));
    applyMonoFold (slice, monoFold);
}

void TamsioProcessor::applyOutputTrim (juce::AudioBuffer<float>& buffer, bool outputOn, float trimDb) noexcept
{
    if (outputOn && std::abs (trimDb) > smallestTrimDb)
        buffer.applyGain (std::pow (10.0f, 0.05f * trimDb));
}

void TamsioProcessor::applyMonoCheck (juce::AudioBuffer<float>& buffer, bool outputOn, bool monoCheckOn) noexcept
{
    if (! outputOn || ! monoCheckOn || buffer.getNumChannels() < 2)
        return;

    const int numSamples = buffer.getNumSamples();
    applyMonoFold (buffer, monoFoldFor (buffer.getMagnitude (0, 0, numSamples), buffer.getMagnitude (1, 0, numSamples)));
}

TamsioProcessor::MonoFold TamsioProcessor::monoFoldFor (float peakLeft, float peakRight) noexcept
{
    if (peakRight < monoSilence && peakLeft >= monoSilence)
        return MonoFold::copyLeft;
    if (peakLeft < monoSilence && peakRight >= monoSilence)
        return MonoFold::copyRight;
    return MonoFold::mean;
}

void TamsioProcessor::applyMonoFold (juce::AudioBuffer<float>& buffer, MonoFold fold) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    const int numSamples = buffer.getNumSamples();
    if (fold == MonoFold::copyLeft)
    {
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    }
    else if (fold == MonoFold::copyRight)
    {
        buffer.copyFrom (0, 0, buffer, 1, 0, numSamples);
    }
    else
    {
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = (left[i] + right[i]) * 0.5f;
    }
}

void TamsioProcessor::updateToneEq() noexcept
{
    // This one pointer stands for the whole set of EQ parameters; without it the EQ keeps its
    // present settings.
    if (eqOnParam == nullptr)
        return;

    toneEq.enabled = isOn (eqOnParam) && ! isLearning();
    toneEq.hpfOn = isOn (eqCleanParam);
    toneEq.deMudOn = isOn (eqDeMudParam);
    toneEq.presenceOn = isOn (eqPresenceParam);
    toneEq.airOn = isOn (eqAirParam);
    toneEq.setHpfFrequency (eqHpfHzParam->get());
    toneEq.setDeMudGain (eqDeMudDbParam->get());
    toneEq.setPresenceGain (eqPresenceDbParam->get());
    toneEq.setAirGain (eqAirDbParam->get());
}

// The chunk goes into the rings in stretches that end where a ring wraps, so
// each stretch is a plain loop over contiguous frames.
void TamsioProcessor::writeInputRings (const juce::AudioBuffer<float>& chunk) noexcept
{
    const int numChannels = chunk.getNumChannels();
    const float* const* input = chunk.getArrayOfReadPointers();
    const float* left = input[0];
    const float* right = input[numChannels > 1 ? 1 : 0];

    for (int start = 0; start < chunk.getNumSamples();)
    {
        const int count = juce::jmin (chunk.getNumSamples() - start, ringSize - ringIndex);
        float* dry = bypassDryRing.data() + 2 * ringIndex;
        float* peaks = inputPeakRing.data() + ringIndex;

        for (int i = 0; i < count; ++i)
        {
            dry[2 * i] = left[start + i];
            dry[2 * i + 1] = right[start + i];
        }

        std::fill_n (peaks, count, 0.0f);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < count; ++i)
                peaks[i] = juce::jmax (peaks[i], std::abs (input[channel][start + i]));

        start += count;
        ringIndex = ringPosition (ringIndex + count);
    }
}

void TamsioProcessor::runDeEsser (juce::AudioBuffer<float>& chunk, bool learning) noexcept
{
    deEsser.setEnabled (isOn (deessOnParam) && ! learning);
    deEsser.setListen (isOn (deessListenParam));
    deEsser.setFrequency (deessFreqParam->get());
    deEsser.setAmount (deessAmountParam->get());
    deEsser.setWidth (deessWidthParam->get());
    deEsser.process (chunk);
}

float TamsioProcessor::applyMasterBypass (juce::AudioBuffer<float>& chunk, bool masterOn) noexcept
{
    const float target = masterOn ? 1.0f : 0.0f;
    const int numSamples = chunk.getNumSamples();
    // The ring index already stands past this chunk, so stepping back by the chunk length and the
    // latency finds the input that matches the first output sample. With index 1000, latency 3000
    // and 512 samples this is -2512, which the mask turns into 13872 in a ring of 16384.
    const int dryStart = ringIndex - chainLatency - numSamples;
    float crossfadePeak = 0.0f;

    // Settled on the processed side, every step leaves the mix where it is:
    // the block passes as it is.
    if (bypassMix >= bypassMixProcessed && bypassMix + (target - bypassMix) * bypassCoef == bypassMix)
        return crossfadePeak;

    for (int i = 0; i < numSamples; ++i)
    {
        // The mix advances even on samples that are then skipped, otherwise it could never leave
        // the processed side.
        bypassMix += (target - bypassMix) * bypassCoef;
        if (bypassMix >= bypassMixProcessed)
            continue;

        const auto frame = static_cast<size_t> (2 * ringPosition (dryStart + i));
        for (int channel = 0; channel < chunk.getNumChannels(); ++channel)
        {
            // Channels beyond the second take the second dry channel, as the ring holds just two.
            const float dry = bypassDryRing[frame + static_cast<size_t> (juce::jmin (channel, 1))];
            auto* out = chunk.getWritePointer (channel);
            // At mix 1 this is the processed sample, at 0 the dry one. A dry 0.2 and a processed
            // 0.6 at mix 0.25 give 0.3.
            out[i] = dry + (out[i] - dry) * bypassMix;
            crossfadePeak = juce::jmax (crossfadePeak, std::abs (out[i]));
        }
    }

    return crossfadePeak;
}

void TamsioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's bypass keeps the reported latency: the output is the input
    // delayed by the chain's latency, read from the dry ring. No stage runs, so
    // the block is not stamped as audio: a noise capture stopped meanwhile is
    // finished by the message thread, as when no audio runs at all.
    juce::ScopedNoDenormals noDenormals;
    clearExtraOutputs (buffer, getTotalNumInputChannels());

    if (! canProcess (buffer))
        return;

    zeroNonFinite (buffer, processedChannels (buffer));
    bypassedSinceLastBlock = true;

    // A block longer than the rings can delay exactly goes in several slices.
    forEachSlice (buffer, [this] { return largestChunk(); }, [this] (juce::AudioBuffer<float>& chunk)
    {
        writeInputRings (chunk);
        readDelayedDry (chunk);
    });
}

void TamsioProcessor::readDelayedDry (juce::AudioBuffer<float>& chunk) const noexcept
{
    const int numSamples = chunk.getNumSamples();
    // The oldest frame read lies latency plus chunk length behind the index. The chunk limit keeps
    // that within the ring, so it has not yet been overwritten.
    const int dryStart = ringIndex - chainLatency - numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto frame = static_cast<size_t> (2 * ringPosition (dryStart + i));
        for (int channel = 0; channel < chunk.getNumChannels(); ++channel)
            chunk.getWritePointer (channel)[i] = bypassDryRing[frame + static_cast<size_t> (juce::jmin (channel, 1))];
    }
}
