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
    constexpr int chunkLength = 64;               // samples detected ahead of their cut in one go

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
// with their envelopes; a stereo cut runs its two channels together, a mono
// cut runs its channel in both lanes.
struct DeEsser::Lanes
{
    BiquadPair detectFirst;  // band-pass 1 | body high-pass
    BiquadPair detectSecond; // band-pass 2 | body low-pass
    DoublePair envelopes;    // S band | body
    DoublePair envelopeCoefs;
    BiquadPair cutPair;
    int cutChannels = 0; // channels that go through the pair: 1, 2, or 0 for another count
};

// A stretch of a block taken step by step, each step a loop of its own: the
// mono mix and the lookahead delay over all of it, the detector, what cut it
// wants, the cut following that and cutting the delayed audio, and the
// crossfade of cut and dry. The filters run in loops without library calls
// (logarithm, redesign), so their state stays in registers.
struct DeEsser::Chunk
{
    int length = 0;
    float mono[chunkLength];
    double crossing[chunkLength]; // 1 where the mono mix crosses zero, else 0
    float sBand[chunkLength]; // the S band in; after its delay, the S band out
    double sPower[chunkLength];
    double bodyPower[chunkLength];
    double zcRate[chunkLength];
    double ratio[chunkLength]; // S band to body
    double wanted[chunkLength];
    float wet[chunkLength];
    float cut[2][chunkLength]; // the cut audio of the paired channels, before the crossfade
};

namespace
{
    // 1 where the sign changes, else 0.
    double crossesZero (float previous, float current) noexcept
    {
        return static_cast<double> ((current >= 0.0f) != (previous >= 0.0f));
    }

    // Samples 0 .. n - 1 of values change places with the ring's slots from
    // pos on, wrapping round as often as needed: each value goes in and what
    // went in ringLength samples earlier comes out.
    void exchangeWithRing (float* values, float* ring, int ringLength, int pos, int n) noexcept
    {
        while (n > 0)
        {
            const int run = std::min (n, ringLength - pos);
            std::swap_ranges (values, values + run, ring + pos);
            values += run;
            n -= run;
            pos = 0;
        }
    }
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

    updateFilters();
    reset();
}

void DeEsser::reset() noexcept
{
    for (auto* stage : { &cutStage, &bandPass1, &bandPass2, &bodyHighPass, &bodyLowPass })
        stage->clearStates();

    sEnv = bodyEnv = envelopeFloor;
    running = Running {};
    running.mix = enabled ? 1.0 : 0.0;
    grDb = 0.0f;
    designCut (running.designedCutDb);
    std::fill (delayRing.begin(), delayRing.end(), 0.0f);
    std::fill (sDelay.begin(), sDelay.end(), 0.0f);
}

void DeEsser::updateFilters() noexcept
{
    const double bandQ = bandQForCutQ (q);
    designBandPass (bandPass1, sampleRate, frequency, bandQ);
    designBandPass (bandPass2, sampleRate, frequency, bandQ);
    cutShape = peakShape (sampleRate, frequency, q);
    designCut (running.designedCutDb);
}

void DeEsser::designCut (double cutDb) noexcept
{
    designPeak (cutStage, cutShape, -cutDb);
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
    const bool cutting = enabled && detection.maxCutDb > smallestUsefulCutDb;
    double blockMax = 0.0;

    Lanes lanes;
    lanes.detectFirst = BiquadPair (bandPass1, 0, bodyHighPass, 0);
    lanes.detectSecond = BiquadPair (bandPass2, 0, bodyLowPass, 0);
    lanes.envelopes = DoublePair::of (sEnv, bodyEnv);
    lanes.envelopeCoefs = DoublePair::of (sEnvCoef, bodyEnvCoef);
    lanes.cutChannels = channels <= 2 ? channels : 0;
    if (lanes.cutChannels > 0)
        lanes.cutPair = BiquadPair (cutStage, 0, cutStage, channels - 1);
    Running r = running;

    Chunk chunk;
    for (int start = 0; start < buffer.getNumSamples(); start += chunkLength)
    {
        chunk.length = std::min (chunkLength, buffer.getNumSamples() - start);
        mixDown (audio, start, channels, r, chunk);
        for (int c = 0; c < channels; ++c)
            exchangeWithRing (audio[c] + start, delayRing.data() + c * lookahead, lookahead, r.pos, chunk.length);

        detect (lanes, r, chunk);
        exchangeWithRing (chunk.sBand, sDelay.data(), lookahead, r.pos, chunk.length);
        r.pos = (r.pos + chunk.length) % lookahead;

        if (cutting)
            findWantedCuts (detection, chunk);
        else
            std::fill (chunk.wanted, chunk.wanted + chunk.length, 0.0);
        cutChunk (audio, start, channels, lanes, r, chunk, blockMax);
    }

    running = r;
    lanes.detectFirst.storeInto (bandPass1, 0, bodyHighPass, 0);
    lanes.detectSecond.storeInto (bandPass2, 0, bodyLowPass, 0);
    sEnv = lanes.envelopes.first();
    bodyEnv = lanes.envelopes.second();
    if (lanes.cutChannels > 0)
        lanes.cutPair.storeInto (cutStage, 0, cutStage, channels - 1);

    grDb = enabled ? static_cast<float> (blockMax) : 0.0f;
}

// The mean of the channels, which the detector listens to, and where it
// crosses zero.
void DeEsser::mixDown (const float* const* audio, int start, int channels, Running& r, Chunk& chunk) const noexcept
{
    std::fill (chunk.mono, chunk.mono + chunk.length, 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* in = audio[c] + start;
        for (int k = 0; k < chunk.length; ++k)
            chunk.mono[k] += in[k];
    }

    const float channelCount = static_cast<float> (std::max (channels, 1));
    for (int k = 0; k < chunk.length; ++k)
        chunk.mono[k] /= channelCount;

    if (chunk.length == 0)
        return;
    chunk.crossing[0] = crossesZero (r.prevMono, chunk.mono[0]);
    for (int k = 1; k < chunk.length; ++k)
        chunk.crossing[k] = crossesZero (chunk.mono[k - 1], chunk.mono[k]);
    r.prevMono = chunk.mono[chunk.length - 1];
}

// The detector filters, the envelopes and the crossing rate over the chunk.
// The running values are copied in and out: the chunk's stores could
// otherwise alias them and keep them in memory.
void DeEsser::detect (Lanes& lanes, Running& values, Chunk& chunk) const noexcept
{
    const double crossingCoef = zcCoef;
    BiquadPair first = lanes.detectFirst, second = lanes.detectSecond;
    DoublePair envelopes = lanes.envelopes;
    const DoublePair envelopeCoefs = lanes.envelopeCoefs;
    double zcRate = values.zcRate;

    for (int k = 0; k < chunk.length; ++k)
    {
        const float mono = chunk.mono[k];
        const DoublePair bands = second.process (first.process (DoublePair::broadcast (mono)).roundedToFloat());
        const DoublePair roundedBands = bands.roundedToFloat();
        chunk.sBand[k] = static_cast<float> (bands.first());

        envelopes = envelopes + (roundedBands * roundedBands - envelopes) * envelopeCoefs;
        zcRate += (chunk.crossing[k] - zcRate) * crossingCoef;
        chunk.sPower[k] = envelopes.first();
        chunk.bodyPower[k] = envelopes.second();
        chunk.zcRate[k] = zcRate;
    }

    lanes.detectFirst = first;
    lanes.detectSecond = second;
    lanes.envelopes = envelopes;
    values.zcRate = zcRate;
}

// What cut the detector wants at each sample of the chunk. Mostly the ratio
// alone shows that no cut or the largest cut is wanted, without its
// logarithm: those samples are decided in a loop without branches, the rest
// after it.
void DeEsser::findWantedCuts (const Detection& detection, Chunk& chunk) const noexcept
{
    constexpr double undecided = -1.0;
    const double noCutBelow = detection.kneeRatio * (1.0 - decisionMargin);
    const double fullCutAbove = detection.saturationRatio * (1.0 + decisionMargin);
    const double sibilantRate = sibilantCrossingRate;
    for (int k = 0; k < chunk.length; ++k)
    {
        const double sPower = chunk.sPower[k];
        const double ratio = (sPower + ratioGuard) / (chunk.bodyPower[k] + ratioGuard);
        const bool voiced = chunk.zcRate[k] < sibilantRate;
        const bool noCut = (sPower <= detection.thresholdPower) | (ratio < noCutBelow) | (voiced & (ratio < 1.0 - decisionMargin));
        const bool fullCut = (ratio > fullCutAbove) & (! voiced | (ratio > 1.0 + decisionMargin));
        chunk.ratio[k] = ratio;
        chunk.wanted[k] = noCut ? 0.0 : (fullCut ? detection.maxCutDb : undecided);
    }

    for (int k = 0; k < chunk.length; ++k)
        if (chunk.wanted[k] == undecided)
            chunk.wanted[k] = kneeCutDb (detection, chunk.ratio[k], chunk.zcRate[k] < sibilantRate);
}

double DeEsser::kneeCutDb (const Detection& detection, double ratio, bool voiced) noexcept
{
    const double ratioDb = 10.0 * std::log10 (ratio);
    const double x = ratioDb - detection.offsetDb;
    if (x <= -kneeHalfWidthDb || (voiced && ratioDb <= 0.0))
        return 0.0;

    // A parabola that meets the 1.35 dB/dB line at x = 2 (2.7 dB of cut).
    const double cut = x < kneeHalfWidthDb ? (x + kneeHalfWidthDb) * (x + kneeHalfWidthDb) * cutSlope * 0.125 : cutSlope * x;
    return std::min (detection.maxCutDb, cut);
}

// One step of the cut's attack and release towards what the detector wants,
// and of the on/off crossfade.
forcedinline void DeEsser::follow (Running& r, double wanted, double& blockMax) const noexcept
{
    r.cutDb = (r.cutDb - wanted) * (wanted > r.cutDb ? attackCoef : releaseCoef) + wanted;
    blockMax = std::max (blockMax, r.cutDb);
    ++r.sampleCounter;
    r.mix += ((enabled ? 1.0 : 0.0) - r.mix) * mixCoef;
}

// Every redesignInterval steps the cut filter takes up a cut that has moved on.
forcedinline bool DeEsser::needsRedesign (Running& r) const noexcept
{
    if (r.sampleCounter % redesignInterval != 0 || std::abs (r.cutDb - r.designedCutDb) <= cutStepDb)
        return false;
    r.designedCutDb = r.cutDb;
    return true;
}

// While listening the cut filter stands still: only its last design counts.
void DeEsser::followWhileListening (Running& values, const Chunk& chunk, double& blockMax) noexcept
{
    Running r = values;
    double largest = blockMax;
    bool redesigned = false;
    for (int k = 0; k < chunk.length; ++k)
    {
        follow (r, chunk.wanted[k], largest);
        redesigned = needsRedesign (r) || redesigned;
    }
    values = r;
    blockMax = largest;
    if (redesigned)
        designCut (r.designedCutDb);
}

// The cut follows what the detector wants sample by sample, and cutSample (k)
// cuts the delayed audio, each sample with the design in force; takeDesign()
// hands a new design to where cutSample runs it. The steps between two that
// may redesign run without a call; the filter state carries on through a
// redesign, so it makes no click.
template <typename CutSample, typename TakeDesign>
void DeEsser::followAndCut (Running& values, Chunk& chunk, double& blockMax, CutSample&& cutSample, TakeDesign&& takeDesign) noexcept
{
    // Copies, so that they stay in registers between the redesigns' calls.
    Running r = values;
    double largest = blockMax;
    for (int k = 0; k < chunk.length;)
    {
        const int untilRedesign = static_cast<int> (redesignInterval - 1 - r.sampleCounter % redesignInterval);
        for (const int plainEnd = std::min (chunk.length, k + untilRedesign); k < plainEnd; ++k)
        {
            follow (r, chunk.wanted[k], largest);
            chunk.wet[k] = static_cast<float> (r.mix);
            cutSample (k);
        }
        if (k == chunk.length)
            break;

        follow (r, chunk.wanted[k], largest);
        chunk.wet[k] = static_cast<float> (r.mix);
        if (needsRedesign (r))
        {
            designCut (r.designedCutDb);
            takeDesign();
        }
        cutSample (k);
        ++k;
    }
    values = r;
    blockMax = largest;
}

// The chunk's output from its delayed audio, which stands in the buffer.
void DeEsser::cutChunk (float* const* audio, int start, int channels, Lanes& lanes, Running& r, Chunk& chunk, double& blockMax) noexcept
{
    if (enabled && listen)
    {
        followWhileListening (r, chunk, blockMax);
        for (int c = 0; c < channels; ++c)
            std::copy (chunk.sBand, chunk.sBand + chunk.length, audio[c] + start);
        return;
    }

    if (lanes.cutChannels == 0)
    {
        followAndCut (r, chunk, blockMax, [&] (int k)
        {
            for (int c = 0; c < channels; ++c)
            {
                float& sample = audio[c][start + k];
                const float dry = sample;
                sample = chunk.wet[k] * (static_cast<float> (cutStage.processSample (dry, c)) - dry) + dry;
            }
        }, [] {});
        return;
    }

    // The pair's lanes: channels 0 and 1, or channel 0 twice.
    const float* firstDry = audio[0] + start;
    const float* secondDry = audio[channels - 1] + start;
    BiquadPair pair = lanes.cutPair;
    followAndCut (r, chunk, blockMax, [&] (int k)
    {
        pair.process (DoublePair::fromFloats (firstDry[k], secondDry[k])).toFloats (chunk.cut[0][k], chunk.cut[1][k]);
    }, [&] { pair.takeCoefficients (cutStage, cutStage); });
    lanes.cutPair = pair;

    for (int c = 0; c < channels; ++c)
    {
        float* samples = audio[c] + start;
        const float* cut = chunk.cut[c];
        for (int k = 0; k < chunk.length; ++k)
            samples[k] = chunk.wet[k] * (cut[k] - samples[k]) + samples[k];
    }
}
