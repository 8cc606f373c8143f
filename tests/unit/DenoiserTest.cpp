#include "engine/dsp/Denoiser.h"
#include "tests/support/ReferenceDenoiser.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr int size = Denoiser::fftSize;
    constexpr int hop = Denoiser::hopSize;

    double toDb (double power) { return 10.0 * std::log10 (power); }

    double rms (const float* samples, int numSamples)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += static_cast<double> (samples[i]) * samples[i];
        return std::sqrt (sum / numSamples);
    }

    std::vector<float> flatProfile (float power) { return std::vector<float> (size, power); }

    // A denoiser with its stage on and a profile installed, crossfaded in from
    // the first sample.
    void prepareReducing (Denoiser& denoiser, float depth, const std::vector<float>& profile, int numChannels = 1)
    {
        denoiser.setEnabled (true);
        denoiser.setDepth (depth);
        denoiser.setNoiseProfile (profile.data(), static_cast<int> (profile.size()));
        denoiser.prepare (48000.0, numChannels);
    }

    std::vector<float> profileOf (const Denoiser& denoiser)
    {
        std::vector<float> values (size, -1.0f);
        values.resize (static_cast<size_t> (denoiser.copyProfile (values.data())));
        return values;
    }

    float periodicPattern (int i) { return std::sin (0.05f * static_cast<float> (i % hop)) + 0.3f * std::sin (0.9f * static_cast<float> (i % hop)); }

    double hannWindowSquared (int n) { return 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * n / size); }

    // Noise level of a profile learned from frames holding the periodic
    // pattern scaled by amplitude: every bin's power adds up (Parseval) to
    // size x the windowed frame's energy, and the level divides the bins' sum
    // by 1024 x size. `filledFrom` is the first frame sample that holds audio.
    double patternLevelDb (double meanSquaredAmplitude, int filledFrom)
    {
        double energy = 0.0;
        for (int n = filledFrom; n < size; ++n)
        {
            const double x = periodicPattern (n - filledFrom);
            energy += x * x * hannWindowSquared (n);
        }
        return toDb (meanSquaredAmplitude * energy / 1024.0);
    }
}

// Depth sets the floor of the gain and how much noise the rule assumes.
TEST (Denoiser, GainFloorAndNoiseScaleFollowTheDepth)
{
    struct Row { float depth; double floorDb; double noiseScale; };
    const Row rows[] = {
        { 0.0f, -4.0, 1.0 },
        { 0.4f, -12.8, 1.42 },
        { 0.6f, -17.2, 1.63 },
        { 1.0f, -26.0, 2.05 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.depth);
        EXPECT_NEAR (20.0 * std::log10 (Denoiser::gainFloorFor (row.depth)), row.floorDb, 1e-5);
        EXPECT_NEAR (Denoiser::noiseScaleFor (row.depth), row.noiseScale, 1e-7);

        // Against a profile far above the signal every bin sits on the floor.
        Denoiser denoiser;
        prepareReducing (denoiser, row.depth, flatProfile (1.0e6f));
        const auto input = testing_support::toBuffer (testing_support::whiteNoise (8 * size, 0.1f), 1);
        auto settling = input;
        denoiser.process (settling);
        auto settled = input;
        denoiser.process (settled);

        const double ratioDb = 20.0 * std::log10 (rms (settled.getReadPointer (0, size), 4 * size) / rms (input.getReadPointer (0), 4 * size));
        EXPECT_NEAR (ratioDb, row.floorDb, 0.1);
        EXPECT_NEAR (denoiser.getReductionDb(), -row.floorDb, 1e-3);
    }
}

TEST (Denoiser, VoiceBandBinsAssumeLessNoise)
{
    struct Row { double frequencyHz; double weight; };
    const Row rows[] = { { 999.99, 1.08 }, { 1000.0, 0.88 }, { 2500.0, 0.88 }, { 4000.0, 0.88 }, { 4000.01, 1.08 }, { 0.0, 1.08 }, { 24000.0, 1.08 } };
    for (const auto& row : rows)
        EXPECT_EQ (Denoiser::noiseWeightFor (row.frequencyHz), row.weight) << row.frequencyHz << " Hz";
}

TEST (Denoiser, FinishedLearnAveragesTheQuieterSpectra)
{
    struct Row { int numSpectra; int first; int end; };
    const Row rows[] = { { 3, 0, 2 }, { 4, 0, 2 }, { 10, 1, 7 }, { 400, 60, 280 } };
    for (const auto& row : rows)
    {
        const auto [first, end] = Denoiser::averagedPositions (row.numSpectra);
        EXPECT_EQ (first, row.first) << row.numSpectra;
        EXPECT_EQ (end, row.end) << row.numSpectra;
    }
}

// Each channel of a many-channel denoiser gives one spectrum per hop, so one
// hop of n channels whose amplitudes differ stores n spectra of known order.
TEST (Denoiser, LearnFromFramesOfKnownLevels)
{
    struct Row { int numChannels; int numHops; bool learns; std::vector<int> averagedChannels; int filledFrom; };
    const Row rows[] = {
        { 2, 1, false, {}, 0 },                      // two spectra are too few
        { 3, 1, true, { 0, 1 }, size - hop },        // the two quietest
        { 10, 1, true, { 1, 2, 3, 4, 5, 6 }, size - hop },
        // 450 spectra: the ring keeps the last 400, 40 per channel, all of
        // whole frames; sorted positions 60..279 are the upper half of
        // channel 1's and all of channels 2..6.
        { 10, 45, true, { 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6 }, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.numChannels << " channels, " << row.numHops << " hops");
        auto amplitude = [] (int channel) { return 0.05f * static_cast<float> (channel + 1); };

        Denoiser denoiser;
        denoiser.prepare (48000.0, row.numChannels);
        denoiser.setLearning (true);

        // One hop per block, so the spectra are stored hop after hop.
        juce::AudioBuffer<float> block (row.numChannels, hop);
        for (int h = 0; h < row.numHops; ++h)
        {
            for (int c = 0; c < row.numChannels; ++c)
                for (int i = 0; i < hop; ++i)
                    block.setSample (c, i, amplitude (c) * periodicPattern (i));
            denoiser.process (block);
        }

        EXPECT_EQ (denoiser.setLearning (false), row.learns);
        EXPECT_EQ (denoiser.hasProfile(), row.learns);
        if (! row.learns)
            continue;

        double meanSquare = 0.0;
        for (int channel : row.averagedChannels)
            meanSquare += amplitude (channel) * amplitude (channel);
        meanSquare /= static_cast<double> (row.averagedChannels.size());
        EXPECT_NEAR (denoiser.getNoiseLevelDb(), patternLevelDb (meanSquare, row.filledFrom), 1e-3);

        const auto profile = profileOf (denoiser);
        for (int k = 1; k < size / 2; ++k)
            ASSERT_EQ (profile[static_cast<size_t> (size - k)], profile[static_cast<size_t> (k)]) << "bin " << k;
    }
}

TEST (Denoiser, FailedLearnKeepsThePreviousProfile)
{
    struct Row { const char* what; float channel0; float channel1; int numSamples; };
    const Row rows[] = {
        { "silent channel 0", 0.0f, 0.5f, 20 * hop },
        { "below 1e-6 on channel 0", 7e-7f, 0.5f, 20 * hop },
        { "fewer than 3 spectra", 0.5f, 0.5f, hop },
        { "nothing at all", 0.5f, 0.5f, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Denoiser denoiser;
        prepareReducing (denoiser, 0.4f, flatProfile (0.25f), 2);
        const auto before = profileOf (denoiser);

        denoiser.setLearning (true);
        if (row.numSamples > 0)
        {
            juce::AudioBuffer<float> block (2, row.numSamples);
            for (int i = 0; i < row.numSamples; ++i)
            {
                block.setSample (0, i, row.channel0 * periodicPattern (i));
                block.setSample (1, i, row.channel1 * periodicPattern (i));
            }
            denoiser.process (block);
        }

        EXPECT_FALSE (denoiser.setLearning (false));
        EXPECT_TRUE (denoiser.hasProfile());
        EXPECT_EQ (profileOf (denoiser), before);
        EXPECT_NEAR (denoiser.getNoiseLevelDb(), toDb (0.25 / 1024.0), 1e-4);
    }
}

// A host that delivers NaN must not make the sort of the stored spectra
// misbehave; a learn that needs such a spectrum fails.
TEST (Denoiser, LearnThroughNonFiniteInputFailsCleanly)
{
    Denoiser denoiser;
    denoiser.prepare (48000.0, 1);
    denoiser.setLearning (true);
    auto block = testing_support::toBuffer (std::vector<float> (static_cast<size_t> (40 * hop), std::numeric_limits<float>::quiet_NaN()), 1);
    for (int i = 0; i < 3 * hop; ++i)
        block.setSample (0, i, 0.1f * periodicPattern (i));
    denoiser.process (block);

    EXPECT_FALSE (denoiser.setLearning (false));
    EXPECT_FALSE (denoiser.hasProfile());
}

TEST (Denoiser, StartingAgainWhileLearningKeepsTheFrames)
{
    Denoiser denoiser;
    denoiser.prepare (48000.0, 1);
    denoiser.setLearning (true);
    auto block = testing_support::toBuffer (testing_support::whiteNoise (4 * hop, 0.1f), 1);
    denoiser.process (block);
    denoiser.setLearning (true);

    EXPECT_EQ (denoiser.getLearnedSamples(), 4 * hop);
    EXPECT_TRUE (denoiser.setLearning (false));
}

TEST (Denoiser, ProfileInstallNeedsExactly2048Values)
{
    for (int count : { 2047, 2049, 0 })
    {
        Denoiser denoiser;
        prepareReducing (denoiser, 0.4f, flatProfile (2.0f));
        const std::vector<float> other (static_cast<size_t> (std::max (count, 1)), 5.0f);
        EXPECT_FALSE (denoiser.setNoiseProfile (other.data(), count)) << count;
        EXPECT_TRUE (denoiser.hasProfile());
        EXPECT_EQ (profileOf (denoiser), flatProfile (2.0f));
    }

    Denoiser denoiser;
    denoiser.prepare (48000.0, 1);
    const auto zeros = flatProfile (0.0f);
    EXPECT_TRUE (denoiser.setNoiseProfile (zeros.data(), size));
    EXPECT_TRUE (denoiser.hasProfile());
    EXPECT_EQ (denoiser.getNoiseLevelDb(), -100.0f);
}

TEST (Denoiser, FlatProfileLevelAndDisplayBandEnds)
{
    Denoiser denoiser;
    denoiser.prepare (48000.0, 1);
    const auto flat = flatProfile (0.5f);
    denoiser.setNoiseProfile (flat.data(), size);
    EXPECT_NEAR (denoiser.getNoiseLevelDb(), toDb (0.5 / 1024.0), 1e-4);

    // A single loud bin shows in the bands that cover it: band 0 covers bins
    // 1..2 and band 47 bins 598..683 at 48 kHz.
    struct Row { int bin; int band; bool shown; };
    const Row rows[] = { { 1, 0, true }, { 2, 0, true }, { 3, 0, false }, { 597, 47, false }, { 598, 47, true }, { 683, 47, true }, { 684, 47, false } };
    for (const auto& row : rows)
    {
        auto spike = flatProfile (0.0f);
        spike[static_cast<size_t> (row.bin)] = 1024.0f * 0.01f;
        denoiser.setNoiseProfile (spike.data(), size);
        const float band = denoiser.getDisplayBands()[static_cast<size_t> (row.band)];
        EXPECT_NEAR (band, row.shown ? -20.0f : -100.0f, 1e-4) << "bin " << row.bin << ", band " << row.band;
    }
}

TEST (Denoiser, ClearedProfileIsGone)
{
    Denoiser denoiser;
    prepareReducing (denoiser, 0.4f, flatProfile (3.0f));
    denoiser.clearNoiseProfile();

    EXPECT_FALSE (denoiser.hasProfile());
    EXPECT_EQ (denoiser.getNoiseLevelDb(), -100.0f);
    EXPECT_EQ (profileOf (denoiser), flatProfile (0.0f));
    for (float band : denoiser.getDisplayBands())
        EXPECT_EQ (band, -100.0f);
}

TEST (Denoiser, ProfileSurvivesPrepareAndReset)
{
    Denoiser denoiser;
    prepareReducing (denoiser, 0.4f, flatProfile (0.5f));
    denoiser.prepare (96000.0, 2);
    denoiser.reset();

    EXPECT_TRUE (denoiser.hasProfile());
    EXPECT_EQ (profileOf (denoiser), flatProfile (0.5f));
}

// The stage delays by 2048 samples whatever it does; with nothing to reduce
// against it is that delay exactly.
TEST (Denoiser, WithoutAProfileTheStageIsAPureDelay)
{
    for (bool enabled : { true, false })
    {
        Denoiser denoiser;
        denoiser.setEnabled (enabled);
        denoiser.prepare (48000.0, 2);
        const auto input = testing_support::whiteNoise (3 * size, 0.5f);
        auto buffer = testing_support::toBuffer (input, 2);
        denoiser.process (buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (c, i), i < size ? 0.0f : input[static_cast<size_t> (i - size)]) << i;
        EXPECT_EQ (denoiser.getReductionDb(), 0.0f);
    }
}

TEST (Denoiser, BusyBlockPassesTheDryDelayAndFadesBack)
{
    const auto profile = flatProfile (0.01f * 0.01f / 3.0f * 1024.0f);
    const auto input = testing_support::whiteNoise (12 * size, 0.01f);
    const int busyStart = 4 * size, busyLength = 3 * hop;

    Denoiser undisturbed, disturbed;
    prepareReducing (undisturbed, 0.6f, profile);
    prepareReducing (disturbed, 0.6f, profile);

    auto expected = testing_support::toBuffer (input, 1);
    undisturbed.process (expected);

    auto output = testing_support::toBuffer (input, 1);
    auto part = [&output] (int start, int length) { return juce::AudioBuffer<float> (output.getArrayOfWritePointers(), 1, start, length); };
    auto before = part (0, busyStart);
    disturbed.process (before);
    auto busy = part (busyStart, busyLength);
    disturbed.processDelayOnly (busy);
    EXPECT_EQ (disturbed.getReductionDb(), 0.0f);
    auto after = part (busyStart + busyLength, output.getNumSamples() - busyStart - busyLength);
    disturbed.process (after);

    for (int i = busyStart; i < busyStart + busyLength; ++i)
        ASSERT_EQ (output.getSample (0, i), input[static_cast<size_t> (i - size)]) << i;

    // The processed sound returns at 0.004 per sample once the overlap-add has
    // frames again; long after the busy block nothing of it is left.
    const int recovered = busyStart + busyLength + size + 3000;
    double largestLateDifference = 0.0;
    for (int i = recovered; i < output.getNumSamples(); ++i)
        largestLateDifference = std::max (largestLateDifference, static_cast<double> (std::abs (output.getSample (0, i) - expected.getSample (0, i))));
    EXPECT_LT (largestLateDifference, 1e-6);
    EXPECT_GT (std::abs (output.getSample (0, busyStart + busyLength + 10) - expected.getSample (0, busyStart + busyLength + 10)), 1e-5);
}

// The denoiser's faster form against its earlier one on the same-output
// material: a profile learned over the first quarter (the stage passing the
// dry signal meanwhile), then reducing at two depths, then switched off. The
// output, the reduction read after every block and the learned profile's
// level agree.
TEST (Denoiser, GivesWhatItsEarlierFormGives)
{
    using namespace testing_support;
    struct Setting { bool learning; float depth; bool on; };
    const Setting quarters[] = {
        { true, 0.4f, true },
        { false, 0.6f, true },
        { false, 1.0f, true },
        { false, 1.0f, false },
    };

    forEachSameOutputCase ({ 1, 2 }, [&] (const SameOutputCase& c)
    {
        Denoiser denoiser;
        denoiser.prepare (c.sampleRate, c.numChannels());
        ReferenceDenoiser reference;
        reference.prepare (c.sampleRate, c.numChannels());

        std::vector<float> reductions, expectedReductions;
        const auto run = [&] (auto& module, std::vector<float>& readings)
        {
            return runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
            {
                const auto& s = quarters[c.quarterOf (start)];
                module.setLearning (s.learning);
                module.setDepth (s.depth);
                module.setEnabled (s.on);
                module.process (block);
                readings.push_back (module.getReductionDb());
            });
        };

        EXPECT_LE (largestDifference (run (denoiser, reductions), run (reference, expectedReductions)), sameOutputTolerance) << c.describe();
        ASSERT_TRUE (denoiser.hasProfile() && reference.hasProfile()) << c.describe();
        EXPECT_NEAR (denoiser.getNoiseLevelDb(), reference.getNoiseLevelDb(), sameReadingToleranceDb) << c.describe();

        float largestReadingDifference = 0.0f, largestReduction = 0.0f;
        for (size_t i = 0; i < reductions.size(); ++i)
        {
            largestReadingDifference = std::max (largestReadingDifference, std::abs (reductions[i] - expectedReductions[i]));
            largestReduction = std::max (largestReduction, expectedReductions[i]);
        }
        EXPECT_LE (largestReadingDifference, sameReadingToleranceDb) << c.describe();
        EXPECT_GT (largestReduction, 1.0f) << c.describe();
    });
}
