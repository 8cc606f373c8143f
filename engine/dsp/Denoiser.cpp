/*
 * Reduces steady noise by scaling each frequency bin according to its level against a stored noise
 * profile. Samples enter a ring per channel, and at every hop the last fftSize samples are
 * windowed, transformed, weighted by gains, transformed back and added into a second ring, which
 * is crossfaded with the equally delayed dry signal. The profile is either installed by the caller
 * or averaged from spectra gathered between the start and stop of a learn. The frame, spectrum and
 * gain buffers are shared by all channels, so channels must run one after another. Anything that
 * changes the depth, rate or profile must refresh the inverse noise table that the gain step
 * reads.
 */
#include "engine/dsp/Denoiser.h"
#include "engine/dsp/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Wrapping with a mask works only while fftSize is a power of two.
    constexpr int ringMask = Denoiser::fftSize - 1;
    constexpr double twoPi = 6.283185307179586;
    constexpr double olaGain = 0.5;            // the four overlapping Hann products sum to 2

    // The remaining distance to the target falls to about 37 % after 250 samples, roughly 5 ms at
    // 48 kHz.
    constexpr float mixRate = 0.004f;          // per-sample crossfade step between dry and processed
    constexpr double snrMemory = 0.92;         // decision-directed weight of the previous frame
    constexpr double minimumPriorSnr = 1e-6;
    // Keeps the reciprocal finite for bins whose profile is zero. Such a bin gets an inverse of
    // 1e20, so practically any signal in it counts as far above the noise and passes at a gain
    // near 1.
    constexpr double minimumNoisePower = 1e-20;
    constexpr double minimumMeanGain = 1e-6;

    // Speech carries most of its intelligibility between 1 and 4 kHz: less
    // noise is assumed there, so the gain stays more open.
    constexpr double voiceBandLowHz = 1000.0;
    constexpr double voiceBandHighHz = 4000.0;
    constexpr double voiceBandNoiseWeight = 0.88;
    constexpr double otherNoiseWeight = 1.08;

    constexpr float quietestSkipped = 0.15f;   // share of the quietest stored spectra left out of a learn
    constexpr float loudestKept = 0.7f;        // share below which the averaged spectra end
    constexpr float minimumLearnPeak = 1e-6f;

    constexpr double displayLowHz = 30.0;
    constexpr double displayRangeRatio = 533.3333333333334; // 16000 Hz / 30 Hz
    constexpr double smallestPower = 1e-12;
}

Denoiser::Denoiser()
    : analysisWindow (fftSize),
      overlapWindow (fftSize),
      profile (fftSize, 0.0),
      noiseWeight (fftSize),
      inverseBinNoise (fftSize, 1.0 / minimumNoisePower),
      learnFrames (static_cast<size_t> (maxLearnedSpectra) * numBins),
      learnEnergies (maxLearnedSpectra),
      learnOrder (maxLearnedSpectra),
      frame (fftSize),
      binRe (numBins),
      binIm (numBins),
      gains (fftSize, 1.0)
{
    windowNorm = 0.0;
    for (int k = 0; k < fftSize; ++k)
    {
        // The square root of a Hann window is applied before the transform and again at the
        // overlap-add, so the two together weight each sample by the Hann window times olaGain.
        // Four overlapping frames then add up to 2 x 0.5 = 1, which leaves the level unchanged
        // when the gains are 1.
        const double w = std::sqrt (0.5 - 0.5 * std::cos (twoPi * k / fftSize));
        analysisWindow[static_cast<size_t> (k)] = w;
        overlapWindow[static_cast<size_t> (k)] = w * olaGain;
        // The summed squared window comes to fftSize / 2, or 1024. The profile statistics divide
        // by it to turn bin powers into signal levels.
        windowNorm += w * w;
    }

    displayBands.fill (-100.0f);
    // The weights must exist before update(), which multiplies them into the inverse noise table.
    updateNoiseWeights();
    update();
    sizeChannels (numChannels);
}

// Grows only: preparing again for as many channels or fewer allocates nothing.
void Denoiser::sizeChannels (int count)
{
    if (static_cast<int> (channels.size()) >= count)
        return;

    // The list may stay longer than numChannels after a smaller preparation, so loops over
    // channels run to numChannels and not to the list's size.
    channels.resize (static_cast<size_t> (count));
    for (auto& channel : channels)
    {
        channel.inRing.resize (fftSize);
        channel.olaRing.resize (fftSize);
        channel.prevGain.resize (fftSize);
        channel.prevSnr.resize (fftSize);
    }
}

void Denoiser::setEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled;
}

void Denoiser::setDepth (float newDepth) noexcept
{
    const float clamped = juce::jlimit (0.0f, 1.0f, newDepth);
    if (clamped == depth)
        return;
    depth = clamped;
    update();
}

void Denoiser::update() noexcept
{
    // Both values derive from the depth, and the noise scale has to be set before updateBinNoise()
    // reads it.
    gainFloor = gainFloorFor (depth);
    noiseScale = noiseScaleFor (depth);
    updateBinNoise();
}

void Denoiser::updateNoiseWeights() noexcept
{
    for (int k = 0; k < fftSize; ++k)
    {
        // Bins above half the rate stand for the same frequencies as their mirror images and take
        // the same weight. At 48 kHz, bins 100 and 1948 both count as 2343.75 Hz and get 0.88.
        const int mirrored = k <= fftSize / 2 ? k : fftSize - k;
        noiseWeight[static_cast<size_t> (k)] = noiseWeightFor (mirrored * sampleRate / fftSize);
    }
}

void Denoiser::updateBinNoise() noexcept
{
    // Storing the reciprocal lets the per-hop gain loop multiply instead of divide. The table goes
    // stale as soon as the noise scale, the profile or the weights change, so each place that
    // changes one of them calls this afterwards.
    for (size_t k = 0; k < inverseBinNoise.size(); ++k)
        inverseBinNoise[k] = 1.0 / std::max (noiseScale * profile[k] * noiseWeight[k], minimumNoisePower);
}

double Denoiser::gainFloorFor (float depthAmount) noexcept
{
    // The floor runs from -4 dB (gain 0.63) at depth 0 to -26 dB (gain 0.05) at depth 1; depth 0.5
    // gives -15 dB, or 0.18. Even at depth 0 the reduction is therefore not switched off.
    return std::pow (10.0, -(22.0 * depthAmount + 4.0) / 20.0);
}

double Denoiser::noiseScaleFor (float depthAmount) noexcept
{
    // Greater depth also assumes more noise than was measured, from 1.0 times the profile at depth
    // 0 to 2.05 times at depth 1.
    return 1.05 * depthAmount + 1.0;
}

double Denoiser::noiseWeightFor (double frequencyHz) noexcept
{
    return frequencyHz >= voiceBandLowHz && frequencyHz <= voiceBandHighHz ? voiceBandNoiseWeight : otherNoiseWeight;
}

std::pair<int, int> Denoiser::averagedPositions (int numSpectra) noexcept
{
    // The positions refer to spectra sorted from quiet to loud, with the end exclusive. For 25
    // spectra, 3.75 and 17.5 truncate to 3 and 17, so 14 spectra are averaged. The end is kept at
    // least one past the start, so the later division by their difference never meets zero.
    const float n = static_cast<float> (numSpectra);
    const int first = std::max (static_cast<int> (n * quietestSkipped), 0);
    const int end = std::max (first + 1, static_cast<int> (n * loudestKept));
    return { first, end };
}

//==============================================================================
void Denoiser::prepare (double newSampleRate, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = std::max (1, newNumChannels);
    // The only step here that can allocate memory.
    sizeChannels (numChannels);
    prepared = true;

    // An installed profile stays; its weights and display bands depend on
    // the rate.
    updateNoiseWeights();
    if (hasProfile())
    {
        updateBinNoise();
        updateProfileStats();
    }
    else
    {
        clearNoiseProfile();
    }

    // A slot of the learning ring is only read once a learn has written it.
    learnWriteIndex = 0;
    // The learning flag is left alone, so a learn that is running during a preparation starts
    // counting afresh from the audio that follows.
    learnFrameCount = 0;
    learnSamples = 0;
    learnPeak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        clearChannel (channel);
        // The mix starts at its final value, so playback does not begin with a crossfade.
        channel.mix = enabled && hasProfile() ? 1.0f : 0.0f;
    }

    reductionDb = 0.0f;
}

void Denoiser::reset() noexcept
{
    // Only the signal history goes; the profile, the depth and the state of a learn are kept.
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        clearChannel (channel);
        channel.mix = enabled ? 1.0f : 0.0f;
    }
    reductionDb = 0.0f;
}

void Denoiser::clearChannel (DenoiseChannel& channel) const noexcept
{
    std::fill (channel.inRing.begin(), channel.inRing.end(), 0.0f);
    std::fill (channel.olaRing.begin(), channel.olaRing.end(), 0.0f);
    // Starting from gain 1 and ratio 1 gives the first hop a prior ratio of at least 0.92, hence a
    // gain of at least 0.92 / 1.92 = 0.48. Zeros here would make the first frame open from the
    // floor instead.
    std::fill (channel.prevGain.begin(), channel.prevGain.end(), 1.0);
    std::fill (channel.prevSnr.begin(), channel.prevSnr.end(), 1.0);
    // Position and hop counter restart together, so the first hop falls due after exactly hopSize
    // samples.
    channel.pos = 0;
    channel.hopCount = 0;
}

//==============================================================================
void Denoiser::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const bool isLearningNow = isLearning();
    const bool reducing = enabled && hasProfile();
    const bool active = isLearningNow || reducing;
    // During a learn the output fades to the delayed dry signal, so the noise is heard unprocessed
    // even when a profile is already in use.
    const float mixTarget = reducing && ! isLearningNow ? 1.0f : 0.0f;
    const int numProcessed = std::min (buffer.getNumChannels(), numChannels);
    const int numSamples = buffer.getNumSamples();

    blockReductionSum = 0.0;
    blockHops = 0;

    for (int c = 0; c < numProcessed; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        float* samples = buffer.getWritePointer (c);
        const bool measuresLearn = isLearningNow && c == 0;

        // In single precision the crossfade comes to rest one step short of
        // its target (or at it); from then on every step leaves it there.
        const bool mixSettled = channel.mix + (mixTarget - channel.mix) * mixRate == channel.mix;

        if (measuresLearn)
        {
            // Counted for the first channel alone, so the total measures elapsed time and does not
            // grow with the number of channels.
            learnSamples += numSamples;
            for (int i = 0; i < numSamples; ++i)
                learnPeak = std::max (learnPeak, std::abs (samples[i]));
        }

        // Runs end where a hop is due, which is never past the ring's end.
        for (int i = 0; i < numSamples;)
        {
            // With a hop of 512, a block of 600 samples and a hop counter at 400, the runs are 112
            // and 488 samples, and the hop happens between them. Output therefore does not depend
            // on how the host divides the audio into blocks, apart from changes of settings
            // between blocks.
            const int count = std::min ({ numSamples - i, hopSize - channel.hopCount, fftSize - channel.pos });
            processRun (channel, samples + i, count, mixTarget, mixSettled);
            i += count;

            channel.hopCount += count;
            if (channel.hopCount == hopSize)
            {
                // The counter also restarts when nothing is active, so hops keep their place
                // relative to the ring and processing can resume on the same grid.
                channel.hopCount = 0;
                if (active)
                    runHop (channel, isLearningNow);
            }
        }
    }

    // The reading is the mean over all hops of all processed channels. A block too short to
    // contain a hop keeps the previous reading rather than dropping to zero.
    if (! active || isLearningNow)
        reductionDb = 0.0f;
    else if (blockHops > 0)
        reductionDb = static_cast<float> (blockReductionSum / blockHops);
}

// The ring hands out the delayed dry sample as it takes the new one, and the
// processed sample due now is read and cleared for the overlap-adds to come.
TAMSIO_VECTOR_CLONES
void Denoiser::processRun (DenoiseChannel& channel, float* samples, int count, float mixTarget, bool mixSettled) noexcept
{
    // The run must not cross the ring's end, since both rings are addressed here as one straight
    // stretch; process() limits the count accordingly.
    const auto at = static_cast<size_t> (channel.pos);
    float* dry = samples;
    // After the swap the caller's buffer holds samples from fftSize samples ago, which is also the
    // delay of the overlap-added signal. The two must stay aligned, or the crossfade would
    // comb-filter the sound.
    std::swap_ranges (dry, dry + count, channel.inRing.data() + at);
    const float* wet = channel.olaRing.data() + at;

    float mix = channel.mix;
    if (mixSettled)
    {
        // With a constant mix no sample depends on the one before, unlike in the branch below, so
        // this loop can be vectorised.
        for (int i = 0; i < count; ++i)
            samples[i] = dry[i] + (wet[i] - dry[i]) * mix;
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            mix += (mixTarget - mix) * mixRate;
            samples[i] = dry[i] + (wet[i] - dry[i]) * mix;
        }
        channel.mix = mix;
    }

    // The overlap-add accumulates into these slots, so leftovers would be heard again one ring
    // length later.
    std::fill_n (channel.olaRing.data() + at, count, 0.0f);
    channel.pos = (channel.pos + count) & ringMask;
}

void Denoiser::processDelayOnly (juce::AudioBuffer<float>& buffer) noexcept
{
    // Gives the same delay as process() without any transform, so switching between the two does
    // not shift the audio in time. A learn gathers nothing here.
    const int numProcessed = std::min (buffer.getNumChannels(), numChannels);

    for (int c = 0; c < numProcessed; ++c)
    {
        auto& channel = channels[static_cast<size_t> (c)];
        float* samples = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto at = static_cast<size_t> (channel.pos);
            const float dry = channel.inRing[at];
            channel.inRing[at] = samples[i];
            // Drops processed audio still waiting in the ring, so it cannot surface when process()
            // takes over again.
            channel.olaRing[at] = 0.0f;
            channel.pos = (channel.pos + 1) & ringMask;
            channel.hopCount = (channel.hopCount + 1) % hopSize;
            // The output is already fully dry; moving the mix towards zero lets a later return to
            // process() fade the processed signal in from there.
            channel.mix += (0.0f - channel.mix) * mixRate;
            samples[i] = dry;
        }
    }

    reductionDb = 0.0f;
    blockReductionSum = 0.0;
    blockHops = 0;
}

//==============================================================================
void Denoiser::runHop (DenoiseChannel& channel, bool learningNow) noexcept
{
    readFrame (channel);
    fft.forward (frame.data(), binRe.data(), binIm.data());

    // While learning the spectrum stays as it is, and its resynthesis is the
    // windowed frame itself.
    if (learningNow)
    {
        // Each processed channel stores its own spectrum, so stereo input fills the learning ring
        // twice as fast as mono.
        storeLearnedSpectrum();
    }
    else
    {
        blockReductionSum += applyNoiseGains (channel);
        ++blockHops;
        fft.inverse (binRe.data(), binIm.data(), frame.data());
    }

    overlapAdd (channel);
}

// The ring from its oldest sample (the next to be written) to its newest.
TAMSIO_VECTOR_CLONES
void Denoiser::readFrame (const DenoiseChannel& channel) noexcept
{
    // With the position at 512, frame samples 0 to 1535 come from ring slots 512 to 2047, and
    // samples 1536 to 2047 from slots 0 to 511. At position 0 the second loop does nothing.
    const int oldestPart = fftSize - channel.pos;
    const float* ring = channel.inRing.data();
    for (int k = 0; k < oldestPart; ++k)
        frame[static_cast<size_t> (k)] = ring[channel.pos + k] * analysisWindow[static_cast<size_t> (k)];
    for (int k = oldestPart; k < fftSize; ++k)
        frame[static_cast<size_t> (k)] = ring[k - oldestPart] * analysisWindow[static_cast<size_t> (k)];
}

TAMSIO_VECTOR_CLONES
void Denoiser::storeLearnedSpectrum() noexcept
{
    float* slot = learnFrames.data() + static_cast<size_t> (learnWriteIndex) * numBins;
    double energy = 0.0;
    for (int k = 0; k < numBins; ++k)
    {
        const auto bin = static_cast<size_t> (k);
        const auto binPower = static_cast<float> (binRe[bin] * binRe[bin] + binIm[bin] * binIm[bin]);
        slot[k] = binPower;
        energy += binPower;
    }
    // The energy serves only to rank the spectra, so counting the bins of one half of the spectrum
    // is enough.
    learnEnergies[static_cast<size_t> (learnWriteIndex)] = static_cast<float> (energy);
    // A long learn overwrites its oldest spectra and keeps the latest maxLearnedSpectra, while the
    // frame count goes on rising.
    learnWriteIndex = (learnWriteIndex + 1) % maxLearnedSpectra;
    ++learnFrameCount;
}

// The gain of every one of the 2048 bins is kept: a gain smoothed across the
// ends of the spectrum differs from its mirror image, so the bins above half
// the rate have their own history. Returns the hop's reduction in dB.
TAMSIO_VECTOR_CLONES
double Denoiser::applyNoiseGains (DenoiseChannel& channel) noexcept
{
    const double* re = binRe.data();
    const double* im = binIm.data();
    const double* inverseNoise = inverseBinNoise.data();
    double* prevGain = channel.prevGain.data();
    double* prevSnr = channel.prevSnr.data();
    double* binGain = gains.data();
    const double floorGain = gainFloor;
    const auto gainOf = [=] (int bin, double binPower)
    {
        const double snr = binPower * inverseNoise[bin];
        const double previous = prevGain[bin];
        // The prior ratio is mostly the previous frame's signal estimate (gain squared times its
        // ratio), plus a small share of the current excess over the noise. This steadies gains
        // that would otherwise flicker from hop to hop. With a previous gain and ratio of 1 and a
        // current ratio of 11, it is 0.92 + 0.08 x 10 = 1.72, which gives a gain of 0.63.
        double xi = snrMemory * previous * previous * prevSnr[bin] + (1.0 - snrMemory) * std::max (snr - 1.0, 0.0);
        xi = std::max (xi, minimumPriorSnr);
        binGain[bin] = std::max (floorGain, xi / (1.0 + xi));
        // Overwritten only after the line above has used the old ratio. The new gain goes to a
        // separate buffer because the smoothing needs the raw gains of the neighbouring bins.
        prevSnr[bin] = snr;
    };

    // The bins above half the rate have the power of their mirror images.
    for (int k = 0; k < numBins; ++k)
        gainOf (k, re[k] * re[k] + im[k] * im[k]);
    for (int k = numBins; k < fftSize; ++k)
        gainOf (k, re[fftSize - k] * re[fftSize - k] + im[fftSize - k] * im[fftSize - k]);

    // From here on prevGain holds this frame's smoothed gains, which are applied below and serve
    // as history at the next hop.
    smoothGains (channel);

    // Four running sums, so the additions do not wait for one another.
    double partialSums[4] = {};
    for (int k = 0; k < fftSize; k += 4)
        for (int lane = 0; lane < 4; ++lane)
            partialSums[lane] += prevGain[k + lane];
    const double gainSum = (partialSums[0] + partialSums[1]) + (partialSums[2] + partialSums[3]);

    // The resynthesis is real: a bin and its mirror image act through the
    // mean of their two gains.
    binRe[0] *= prevGain[0];
    // The first bin and the one at half the rate have no mirror image, so each takes its own gain.
    // Their imaginary parts are zero for a real frame and need no scaling.
    binRe[fftSize / 2] *= prevGain[fftSize / 2];
    for (int k = 1; k < fftSize / 2; ++k)
    {
        const double gain = 0.5 * (prevGain[k] + prevGain[fftSize - k]);
        binRe[static_cast<size_t> (k)] *= gain;
        binIm[static_cast<size_t> (k)] *= gain;
    }

    // The mean is taken over gains, not decibels, and every bin counts equally whatever its level.
    // A mean gain of 0.5 reads as 6 dB, and the lower limit caps the reading at 120 dB.
    return -20.0 * std::log10 (std::max (gainSum / fftSize, minimumMeanGain));
}

// Weights 1, 2, 3, 2, 1 across neighbouring bins, cut at the ends of the
// spectrum without wrapping round.
TAMSIO_VECTOR_CLONES
void Denoiser::smoothGains (DenoiseChannel& channel) const noexcept
{
    const double* g = gains.data();
    double* smoothed = channel.prevGain.data();
    constexpr int last = fftSize - 1;

    // Each divisor is the sum of the weights that remain, 6 and 8 at the ends and 9 elsewhere, so
    // equal gains come out unchanged. A lone gain of 1 among gains of 0.1 becomes (3 + 0.6) / 9 =
    // 0.4, which softens isolated peaks.
    smoothed[0] = (3.0 * g[0] + 2.0 * g[1] + g[2]) / 6.0;
    smoothed[1] = (2.0 * g[0] + 3.0 * g[1] + 2.0 * g[2] + g[3]) / 8.0;
    constexpr double ninth = 1.0 / 9.0;
    for (int k = 2; k < last - 1; ++k)
        smoothed[k] = (g[k - 2] + 2.0 * g[k - 1] + 3.0 * g[k] + 2.0 * g[k + 1] + g[k + 2]) * ninth;
    smoothed[last - 1] = (g[last - 3] + 2.0 * g[last - 2] + 3.0 * g[last - 1] + 2.0 * g[last]) / 8.0;
    smoothed[last] = (g[last - 2] + 2.0 * g[last - 1] + 3.0 * g[last]) / 6.0;
}

// The frame's first sample lands on the slot that processRun() reads next, matching the oldest dry
// sample. A slot is complete once the four frames covering it have been added.
TAMSIO_VECTOR_CLONES
void Denoiser::overlapAdd (DenoiseChannel& channel) const noexcept
{
    const int firstPart = fftSize - channel.pos;
    float* ring = channel.olaRing.data();
    for (int k = 0; k < firstPart; ++k)
        ring[channel.pos + k] += static_cast<float> (frame[static_cast<size_t> (k)] * overlapWindow[static_cast<size_t> (k)]);
    for (int k = firstPart; k < fftSize; ++k)
        ring[k - firstPart] += static_cast<float> (frame[static_cast<size_t> (k)] * overlapWindow[static_cast<size_t> (k)]);
}

//==============================================================================
bool Denoiser::setLearning (bool shouldLearn) noexcept
{
    // Starting returns whether a profile exists already, while stopping returns whether this learn
    // produced one. A failed learn gives false even though an earlier profile stays in use.
    // Repeating the current state changes nothing.
    if (shouldLearn && ! isLearning())
    {
        learnWriteIndex = 0;
        learnFrameCount = 0;
        learnSamples = 0;
        learnPeak = 0.0f;
        learning = true;
    }
    else if (! shouldLearn && isLearning())
    {
        learning = false;
        return finishLearning();
    }
    return hasProfile();
}

bool Denoiser::finishLearning() noexcept
{
    // The count may exceed the ring, but only the stored spectra can be used.
    const int n = static_cast<int> (std::min<std::int64_t> (learnFrameCount, maxLearnedSpectra));
    // Too few spectra or near silence on the first channel ends the learn. This and the later
    // failure return both come before the profile is first written, so the old one survives
    // intact.
    if (n < 3 || learnPeak < minimumLearnPeak)
        return false;

    // Sorting pairs of energy and slot number ranks the spectra without moving their data.
    for (int i = 0; i < n; ++i)
        learnOrder[static_cast<size_t> (i)] = { learnEnergies[static_cast<size_t> (i)], i };

    // A spectrum that is not finite sorts last, so the comparison stays a
    // strict weak order; if one is needed the learn fails.
    std::sort (learnOrder.begin(), learnOrder.begin() + n, [] (const auto& a, const auto& b)
    {
        if (std::isnan (b.first))
            return ! std::isnan (a.first);
        return a.first < b.first;
    });

    const auto [first, end] = averagedPositions (n);
    for (int p = first; p < end; ++p)
        if (! std::isfinite (learnOrder[static_cast<size_t> (p)].first))
            return false;

    std::fill (profile.begin(), profile.end(), 0.0);
    for (int p = first; p < end; ++p)
    {
        const float* spectrum = learnFrames.data() + static_cast<size_t> (learnOrder[static_cast<size_t> (p)].second) * numBins;
        for (int k = 0; k < numBins; ++k)
            profile[static_cast<size_t> (k)] += spectrum[k];
    }
    for (int k = 0; k < numBins; ++k)
        profile[static_cast<size_t> (k)] /= (end - first);
    // The learn stores only bins up to half the rate, but the gain step reads the profile for all
    // fftSize bins, so the rest is mirrored.
    for (int k = 1; k < fftSize / 2; ++k)
        profile[static_cast<size_t> (fftSize - k)] = profile[static_cast<size_t> (k)];

    profileValid = true;
    updateProfileStats();
    updateBinNoise();
    return true;
}

bool Denoiser::setNoiseProfile (const float* values, int numValues) noexcept
{
    // Values are bin powers on the scale of the learned spectra, one for each of the fftSize bins.
    // A different length is refused and leaves the current profile in place.
    if (numValues != fftSize)
        return false;

    std::copy (values, values + fftSize, profile.begin());
    profileValid = true;
    updateProfileStats();
    updateBinNoise();
    return true;
}

void Denoiser::clearNoiseProfile() noexcept
{
    std::fill (profile.begin(), profile.end(), 0.0);
    profileValid = false;
    noiseLevelDb = -100.0f;
    displayBands.fill (-100.0f);
    // With a zero profile every entry of the table returns to the value set by minimumNoisePower.
    updateBinNoise();
}

int Denoiser::copyProfile (float* destination) const noexcept
{
    // Before the first preparation there is no profile but an installed one.
    if (! prepared && ! hasProfile())
        return 0;

    // The destination needs room for fftSize values. Once prepared, a missing profile is copied
    // out as zeros and the full count is still returned.
    for (int k = 0; k < fftSize; ++k)
        destination[k] = static_cast<float> (profile[static_cast<size_t> (k)]);
    return fftSize;
}

void Denoiser::updateProfileStats() noexcept
{
    double sum = 0.0;
    for (double binPower : profile)
        sum += binPower;
    // White noise of variance v has a mean bin power of v x windowNorm, so dividing the sum over
    // all bins by windowNorm x fftSize gives back v. A variance of 0.0001 reads as -40 dB.
    sum /= std::max (windowNorm * fftSize, 1.0);
    noiseLevelDb = sum > smallestPower ? static_cast<float> (10.0 * std::log10 (sum)) : -100.0f;

    const double binHz = sampleRate / fftSize;
    for (int band = 0; band < numDisplayBands; ++band)
    {
        // Band edges are spaced by equal frequency ratios, and each band ends where the next
        // begins.
        const double lowHz = displayLowHz * std::pow (displayRangeRatio, static_cast<double> (band) / numDisplayBands);
        const double highHz = displayLowHz * std::pow (displayRangeRatio, static_cast<double> (band + 1) / numDisplayBands);
        // Bin 0 is left out, so a constant offset does not show. At 48 kHz a bin spans 23.4 Hz and
        // 30 Hz falls in bin 1. The upper bin is never below the lower one, so narrow low bands
        // still read at least one bin and may share it; bands beyond half the rate read the last
        // bin.
        const int low = juce::jlimit (1, fftSize / 2, static_cast<int> (std::floor (lowHz / binHz)));
        const int high = std::min (std::max (static_cast<int> (std::ceil (highHz / binHz)), low), fftSize / 2);

        // The band shows its strongest bin, so a narrow hum is not averaged away. Without the
        // division by fftSize, white noise reads at its overall level in each band, while a steady
        // tone stands above its own.
        double largest = 0.0;
        for (int k = low; k <= high; ++k)
            largest = std::max (largest, profile[static_cast<size_t> (k)]);
        largest /= std::max (windowNorm, 1.0);

        displayBands[static_cast<size_t> (band)] = largest > smallestPower
            ? juce::jlimit (-100.0f, 0.0f, static_cast<float> (10.0 * std::log10 (largest)))
            : -100.0f;
    }
}
