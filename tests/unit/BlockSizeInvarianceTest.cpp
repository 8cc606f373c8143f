#include "tests/support/LargestTruePeak.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

using testing_support::ProcessorHarness;

// The host's way of cutting the stream into blocks does not change the output:
// real speech with pauses through the whole processor, defaults in every level
// mode and every module at work in one, rendered in blocks of other lengths
// (fixed, and seeded random sequences) against the render in 64-sample
// blocks, measured by libebur128; the waveform records, and the readings
// after blocks that end on the same sample, come out the same too.
namespace
{
    constexpr double renderSeconds = 4.0;
    constexpr double voiceDb = -30.0; // RMS over the phrases: the leveler has work to do
    constexpr int referenceBlockSize = 64;
    constexpr int announcedBlockSize = 512; // longer blocks come anyway, as some hosts send them
    constexpr double loudnessToleranceLu = 0.1;
    constexpr double truePeakToleranceDb = 0.1;
    constexpr double differenceBelowOutputDb = 60.0;
    constexpr float recordTolerance = 1.0e-4f;  // linear peaks and RMS of a record
    constexpr float readingToleranceDb = 0.01f;

    using Channels = std::vector<std::vector<float>>;

    const char* const modeNames[] = { "ACX", "PODCAST", "COMMERCIAL", "PROMO" };

    struct ModeAtRate
    {
        int mode;
        double rate;
        bool everyModule = false; // else the defaults
    };

    void PrintTo (const ModeAtRate& at, std::ostream* os)
    {
        *os << modeNames[at.mode] << " at " << at.rate << " Hz" << (at.everyModule ? ", every module on" : "");
    }

    // The read in both channels; for every module, over a noise floor with a
    // click every 0.7 s, and the right channel silent for a second in the
    // middle, so the mono check changes its fold.
    Channels speech (const ModeAtRate& at)
    {
        auto voice = testing_support::packagedRead (true, static_cast<size_t> (renderSeconds * at.rate));
        const auto gain = static_cast<float> (std::pow (10.0, voiceDb / 20.0));
        for (auto& x : voice)
            x *= gain;
        Channels channels { voice, voice };
        if (! at.everyModule)
            return channels;

        const auto length = static_cast<int> (voice.size());
        const auto clickEvery = static_cast<int> (0.7 * at.rate);
        for (unsigned c = 0; c < 2; ++c)
        {
            const auto floor = testing_support::whiteNoise (length, 0.0005f, 7 + c);
            for (int i = 0; i < length; ++i)
                channels[c][static_cast<size_t> (i)] += floor[static_cast<size_t> (i)] + (i % clickEvery == clickEvery / 2 ? 0.3f : 0.0f);
        }
        std::fill_n (channels[1].begin() + length / 3, static_cast<std::ptrdiff_t> (at.rate), 0.0f);
        return channels;
    }

    void switchEveryModuleOn (ProcessorHarness& harness)
    {
        for (auto* id : { "declickOn", "denoiseOn", "eqDeMud", "eqPresence", "eqAir", "gateOn", "deessOn", "monoCheck" })
            harness.setParameter (id, 1.0f);
        ASSERT_TRUE (ProcessorTestAccess::installStateProfile (harness.processor, std::vector<float> (2048, 2.0e-7f)));
    }

    struct Render
    {
        Channels output;
        std::vector<WaveformRecord> records;
        // The readings after each block that ends on a multiple of the
        // reference's block size, by that multiple.
        std::vector<std::optional<MeterSnapshot>> readings;
    };

    // A host with no play head: records come only while the input is audible.
    Render render (const ModeAtRate& at, const Channels& input, const std::function<int()>& nextBlockSize)
    {
        ProcessorHarness harness (static_cast<int> (input.size()), at.rate, announcedBlockSize);
        harness.processor.selectLevelMode (at.mode);
        if (at.everyModule)
            switchEveryModuleOn (harness);
        harness.prepare (at.rate, announcedBlockSize);
        harness.drainWaveform();

        Render r;
        r.readings.resize (input.front().size() / referenceBlockSize + 1);
        size_t end = 0;
        const auto counted = [&] { const int size = nextBlockSize(); end += static_cast<size_t> (size); return size; };
        r.output = harness.run (input, counted, [&] (int)
        {
            const size_t blockEnd = std::min (end, input.front().size());
            if (blockEnd % referenceBlockSize == 0)
                r.readings[blockEnd / referenceBlockSize] = harness.processor.readMeterReadings();
        });
        r.records = harness.drainWaveform();
        return r;
    }

    void expectSameRecords (const std::vector<WaveformRecord>& records, const std::vector<WaveformRecord>& expected)
    {
        ASSERT_EQ (records.size(), expected.size());
        for (size_t k = 0; k < records.size(); ++k)
        {
            EXPECT_NEAR (records[k].inputPeak, expected[k].inputPeak, recordTolerance) << "record " << k;
            EXPECT_NEAR (records[k].inputRms, expected[k].inputRms, recordTolerance) << "record " << k;
            EXPECT_NEAR (records[k].outputPeak, expected[k].outputPeak, recordTolerance) << "record " << k;
            EXPECT_NEAR (records[k].outputRms, expected[k].outputRms, recordTolerance) << "record " << k;
            EXPECT_NEAR (records[k].levelGrDb, expected[k].levelGrDb, readingToleranceDb) << "record " << k;
        }
    }

    void expectSameReadings (const MeterSnapshot& readings, const MeterSnapshot& expected, size_t at)
    {
        SCOPED_TRACE (testing::Message() << "readings after sample " << at);
        EXPECT_NEAR (readings.inputLoudnessDb, expected.inputLoudnessDb, readingToleranceDb);
        EXPECT_NEAR (readings.outputLoudnessDb, expected.outputLoudnessDb, readingToleranceDb);
        EXPECT_NEAR (readings.truePeakDb, expected.truePeakDb, readingToleranceDb);
        EXPECT_NEAR (readings.noiseFloorDb, expected.noiseFloorDb, readingToleranceDb);
        EXPECT_EQ (readings.specPass, expected.specPass);
        EXPECT_NEAR (readings.levelGrDb, expected.levelGrDb, readingToleranceDb);
        EXPECT_NEAR (readings.pauseGrDb, expected.pauseGrDb, readingToleranceDb);
        EXPECT_NEAR (readings.denoiseReductionDb, expected.denoiseReductionDb, readingToleranceDb);
        EXPECT_NEAR (readings.deEssGrDb, expected.deEssGrDb, readingToleranceDb);
        EXPECT_NEAR (readings.limiterGrDb, expected.limiterGrDb, readingToleranceDb);
        EXPECT_EQ (readings.clickCount, expected.clickCount);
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
        m.truePeakDb = 20.0 * std::log10 (testing_support::largestTruePeak (state.get(), numChannels));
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
            input = speech (GetParam());
            ASSERT_GT (input.front().size(), 0u);
            reference = render (GetParam(), input, [] { return referenceBlockSize; });
            referenceMeasures = measure (reference.output, GetParam().rate);
            ASSERT_GT (referenceMeasures.integratedLufs, -40.0) << "the packaged speech of alsa-utils is missing";
        }

        void expectSameAsReference (const std::string& schedule, const std::function<int()>& nextBlockSize)
        {
            SCOPED_TRACE (schedule);
            const auto r = render (GetParam(), input, nextBlockSize);
            const auto m = measure (r.output, GetParam().rate);
            EXPECT_NEAR (m.integratedLufs, referenceMeasures.integratedLufs, loudnessToleranceLu);
            EXPECT_NEAR (m.truePeakDb, referenceMeasures.truePeakDb, truePeakToleranceDb);
            EXPECT_GE (differenceBelowDb (r.output, reference.output, referenceMeasures.rms), differenceBelowOutputDb);
            expectSameRecords (r.records, reference.records);
            int compared = 0;
            for (size_t k = 0; k < r.readings.size(); ++k)
            {
                if (! r.readings[k].has_value() || ! reference.readings[k].has_value())
                    continue;
                expectSameReadings (*r.readings[k], *reference.readings[k], k * referenceBlockSize);
                ++compared;
            }
            EXPECT_GT (compared, 0);
        }

        Channels input;
        Render reference;
        Measures referenceMeasures;
    };

    std::string nameOf (const testing::TestParamInfo<ModeAtRate>& param)
    {
        return std::string (modeNames[param.param.mode]) + "_" + std::to_string (static_cast<int> (param.param.rate))
               + (param.param.everyModule ? "_EveryModule" : "");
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
                                           ModeAtRate { 0, 96000.0 }, ModeAtRate { 1, 96000.0 }, ModeAtRate { 2, 96000.0 }, ModeAtRate { 3, 96000.0 },
                                           ModeAtRate { 1, 44100.0, true }, ModeAtRate { 1, 48000.0, true }, ModeAtRate { 1, 96000.0, true }),
                          nameOf);

// A host that starts playback after stopped blocks of its own size: the start
// resets the processing state at a sample position that depends on those
// blocks, and the played output must still come out the same. The lead-ins
// are whole numbers of the de-clicker's 32-sample frames, which run on
// through a transport edge.
TEST (BlockSizeInvarianceAtPlaybackStart, AnyStoppedLeadInRendersAlike)
{
    const ModeAtRate at { 1, 48000.0 };
    const auto input = speech (at);

    struct LeadIn { int blockSize; int stoppedBlocks; };
    const auto renderPlayed = [&] (LeadIn leadIn)
    {
        ProcessorHarness harness (2, at.rate, announcedBlockSize);
        harness.playHead.answers = true;
        harness.run (Channels (2, std::vector<float> (static_cast<size_t> (leadIn.blockSize * leadIn.stoppedBlocks), 0.0f)), leadIn.blockSize);
        harness.playHead.playing = true;
        return harness.run (input, leadIn.blockSize);
    };

    const auto reference = renderPlayed ({ referenceBlockSize, 3 });
    const auto referenceMeasures = measure (reference, at.rate);
    for (const auto leadIn : { LeadIn { 992, 1 }, LeadIn { 4096, 2 }, LeadIn { 7, 32 } })
    {
        SCOPED_TRACE (testing::Message() << leadIn.stoppedBlocks << " stopped blocks of " << leadIn.blockSize);
        const auto output = renderPlayed (leadIn);
        const auto m = measure (output, at.rate);
        EXPECT_NEAR (m.integratedLufs, referenceMeasures.integratedLufs, loudnessToleranceLu);
        EXPECT_NEAR (m.truePeakDb, referenceMeasures.truePeakDb, truePeakToleranceDb);
        EXPECT_GE (differenceBelowDb (output, reference, referenceMeasures.rms), differenceBelowOutputDb);
    }
}
