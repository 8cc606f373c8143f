#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>

using testing_support::ProcessorHarness;

// The host's way of cutting the stream into blocks does not change the output:
// real speech with pauses through the whole processor, defaults in every level
// mode, rendered in blocks of other lengths (fixed, and seeded random
// sequences) against the render in 64-sample blocks, measured by libebur128.
namespace
{
    constexpr double renderSeconds = 4.0;
    constexpr double voiceDb = -30.0; // RMS over the phrases: the leveler has work to do
    constexpr int referenceBlockSize = 64;
    constexpr int announcedBlockSize = 512; // longer blocks come anyway, as some hosts send them
    constexpr double loudnessToleranceLu = 0.1;
    constexpr double truePeakToleranceDb = 0.1;
    constexpr double differenceBelowOutputDb = 60.0;

    using Channels = std::vector<std::vector<float>>;

    const char* const modeNames[] = { "ACX", "PODCAST", "COMMERCIAL", "PROMO" };

    struct ModeAtRate
    {
        int mode;
        double rate;
    };

    void PrintTo (const ModeAtRate& at, std::ostream* os)
    {
        *os << modeNames[at.mode] << " at " << at.rate << " Hz";
    }

    Channels speech (double rate)
    {
        auto voice = testing_support::packagedRead (true, static_cast<size_t> (renderSeconds * rate));
        const auto gain = static_cast<float> (std::pow (10.0, voiceDb / 20.0));
        for (auto& x : voice)
            x *= gain;
        return { voice, voice };
    }

    Channels render (const ModeAtRate& at, const Channels& input, const std::function<int()>& nextBlockSize)
    {
        ProcessorHarness harness (static_cast<int> (input.size()), at.rate, announcedBlockSize);
        harness.processor.selectLevelMode (at.mode);
        harness.prepare (at.rate, announcedBlockSize);
        return harness.run (input, nextBlockSize);
    }

    struct Measures
    {
        double integratedLufs = -100.0;
        double truePeakDb = -100.0;
        double rms = 0.0;
    };

    Measures measure (const Channels& output, double rate)
    {
        const auto numChannels = static_cast<unsigned> (output.size());
        const size_t numFrames = output.front().size();
        std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> state (
            ebur128_init (numChannels, static_cast<unsigned long> (rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
            [] (ebur128_state* s) { ebur128_destroy (&s); });

        std::vector<float> interleaved (numFrames * numChannels);
        double sumOfSquares = 0.0;
        for (size_t i = 0; i < numFrames; ++i)
            for (unsigned c = 0; c < numChannels; ++c)
            {
                interleaved[i * numChannels + c] = output[c][i];
                sumOfSquares += static_cast<double> (output[c][i]) * output[c][i];
            }
        ebur128_add_frames_float (state.get(), interleaved.data(), numFrames);

        Measures m;
        ebur128_loudness_global (state.get(), &m.integratedLufs);
        double truePeak = 0.0;
        for (unsigned c = 0; c < numChannels; ++c)
        {
            double channelPeak = 0.0;
            ebur128_true_peak (state.get(), c, &channelPeak);
            truePeak = std::max (truePeak, channelPeak);
        }
        m.truePeakDb = 20.0 * std::log10 (truePeak);
        m.rms = std::sqrt (sumOfSquares / static_cast<double> (numFrames * numChannels));
        return m;
    }

    // How far the difference signal lies under the reference's RMS, in dB.
    double differenceBelowDb (const Channels& output, const Channels& reference, double referenceRms)
    {
        double sumOfSquares = 0.0;
        size_t count = 0;
        for (size_t c = 0; c < output.size(); ++c)
            for (size_t i = 0; i < output[c].size(); ++i, ++count)
            {
                const double d = static_cast<double> (output[c][i]) - reference[c][i];
                sumOfSquares += d * d;
            }
        const double differenceRms = std::sqrt (sumOfSquares / static_cast<double> (count));
        return differenceRms > 0.0 ? 20.0 * std::log10 (referenceRms / differenceRms) : 1000.0;
    }

    class BlockSizeInvariance : public testing::TestWithParam<ModeAtRate>
    {
    protected:
        void SetUp() override
        {
            input = speech (GetParam().rate);
            ASSERT_GT (input.front().size(), 0u);
            reference = render (GetParam(), input, [] { return referenceBlockSize; });
            referenceMeasures = measure (reference, GetParam().rate);
            ASSERT_GT (referenceMeasures.integratedLufs, -40.0) << "the packaged speech of alsa-utils is missing";
        }

        void expectSameAsReference (const std::string& schedule, const std::function<int()>& nextBlockSize)
        {
            SCOPED_TRACE (schedule);
            const auto output = render (GetParam(), input, nextBlockSize);
            const auto m = measure (output, GetParam().rate);
            EXPECT_NEAR (m.integratedLufs, referenceMeasures.integratedLufs, loudnessToleranceLu);
            EXPECT_NEAR (m.truePeakDb, referenceMeasures.truePeakDb, truePeakToleranceDb);
            EXPECT_GE (differenceBelowDb (output, reference, referenceMeasures.rms), differenceBelowOutputDb);
        }

        Channels input;
        Channels reference;
        Measures referenceMeasures;
    };

    std::string nameOf (const testing::TestParamInfo<ModeAtRate>& param)
    {
        return std::string (modeNames[param.param.mode]) + "_" + std::to_string (static_cast<int> (param.param.rate));
    }
}

TEST_P (BlockSizeInvariance, FixedBlockSizes)
{
    for (const int blockSize : { 1, 7, 512, 4096, 16384, 65536 })
        expectSameAsReference ("blocks of " + std::to_string (blockSize), [blockSize] { return blockSize; });
}

TEST_P (BlockSizeInvariance, RandomBlockSequences)
{
    for (const unsigned seed : { 1u, 2u, 3u })
    {
        // Spread evenly over the octaves, so short and long blocks both come often.
        std::mt19937 generator (seed);
        std::uniform_real_distribution<double> octaves (0.0, std::log2 (8192.0));
        expectSameAsReference ("random blocks, seed " + std::to_string (seed),
                               [&] { return static_cast<int> (std::lround (std::exp2 (octaves (generator)))); });
    }
}

INSTANTIATE_TEST_SUITE_P (ModesAndRates, BlockSizeInvariance,
                          testing::Values (ModeAtRate { 0, 48000.0 }, ModeAtRate { 1, 48000.0 }, ModeAtRate { 2, 48000.0 }, ModeAtRate { 3, 48000.0 },
                                           ModeAtRate { 0, 44100.0 }, ModeAtRate { 1, 44100.0 }, ModeAtRate { 2, 44100.0 }, ModeAtRate { 3, 44100.0 },
                                           ModeAtRate { 0, 96000.0 }, ModeAtRate { 1, 96000.0 }, ModeAtRate { 2, 96000.0 }, ModeAtRate { 3, 96000.0 }),
                          nameOf);
