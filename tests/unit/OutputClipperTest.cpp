/*
 * Checks the output clipper's curve, its ceiling and its two readings, the clip amount and the
 * true peak. Single-sample blocks pin the curve, loud noise tests the bound, and short hand-made
 * blocks follow the true-peak detector, which carries samples from one block into the next until a
 * reset. The last test runs the clipper and a reference over the same blocks with the same
 * settings and compares output and readings.
 */
#include "engine/dsp/OutputClipper.h"
#include "tests/support/ReferenceOutputClipper.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    OutputClipper clipperAt (float ceilingDb, bool enabled = true)
    {
        OutputClipper clipper;
        clipper.setEnabled (enabled);
        clipper.setCeilingDb (ceilingDb);
        clipper.prepare (48000.0);
        return clipper;
    }

    // With one sample in the block, the clip amount returned belongs to that sample; the processed
    // value goes back through the reference.
    OutputClipper::BlockResult clipOne (OutputClipper& clipper, float& sample)
    {
        juce::AudioBuffer<float> block (1, 1);
        block.setSample (0, 0, sample);
        const auto result = clipper.process (block);
        sample = block.getSample (0, 0);
        return result;
    }
}

TEST (OutputClipper, KneeSitsAFractionOfADecibelUnderTheCeiling)
{
    // -1 dB as a factor, about 0.89125; the knee at 0.875992 lies 0.15 dB below it.
    const float ceiling = std::pow (10.0f, -0.05f);
    struct Case { float in; float out; float tolerance; float clipDb; const char* why; };
    // A tolerance of 0 asks for the exact input back. Bending between knee and ceiling does not
    // count as clipping, so clipDb stays 0 until the input passes the ceiling; 40.0 gives about 33
    // dB.
    const Case cases[] = {
        { 0.5f, 0.5f, 0.0f, 0.0f, "far under the knee" },
        { 0.87598f, 0.87598f, 0.0f, 0.0f, "just under the knee at 0.875992" },
        { 0.8762f, 0.8762f, 1.0e-4f, 0.0f, "just over the knee: bent by less than 0.0001" },
        { 0.95f, ceiling, 1.0e-5f, 20.0f * std::log10 (0.95f / ceiling), "over the ceiling: clipped and counted" },
        { -0.95f, -ceiling, 1.0e-5f, 20.0f * std::log10 (0.95f / ceiling), "negative samples alike" },
        { 40.0f, ceiling, 1.0e-6f, 20.0f * std::log10 (40.0f / ceiling), "far over: held at the ceiling" },
    };

    for (const auto& c : cases)
    {
        auto clipper = clipperAt (-1.0f);
        float sample = c.in;
        const auto result = clipOne (clipper, sample);
        SCOPED_TRACE (c.why);
        EXPECT_NEAR (sample, c.out, c.tolerance);
        // The tolerance above would let a sample land slightly over, so the bound is checked by
        // itself without one.
        EXPECT_LE (std::abs (sample), ceiling);
        EXPECT_NEAR (result.clipAmountDb, c.clipDb, 1.0e-4f);
    }
    // Checks the table's own formula against a plain number: 0.95 / 0.89125 is about 1.0659, or
    // 0.554 dB.
    EXPECT_NEAR (20.0f * std::log10 (0.95f / ceiling), 0.554f, 0.001f);
}

TEST (OutputClipper, NoSampleEverPassesTheCeiling)
{
    const auto loud = testing_support::whiteNoise (20000, 3.0f, 21);
    for (const float ceilingDb : { -6.0f, -1.0f, -0.1f })
    {
        auto clipper = clipperAt (ceilingDb);
        auto buffer = testing_support::toBuffer (loud, 2);
        clipper.process (buffer);
        EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), std::pow (10.0f, 0.05f * ceilingDb)) << ceilingDb;
    }
}

TEST (OutputClipper, SwitchedOffItPassesEverythingButStillMeasuresTheTruePeak)
{
    // The samples at 1 and -1 lie beyond the 0.891 ceiling, so a clipper that still acted would
    // change them.
    auto clipper = clipperAt (-1.0f, false);
    // Flat tops of three samples overshoot between them: 1.24951171875 by
    // BS.1770's published interpolator taps.
    const std::vector<float> square = { 1, 1, 1, -1, -1, -1, 1, 1, 1, -1, -1, -1 };
    auto buffer = testing_support::toBuffer (square, 2);
    const auto result = clipper.process (buffer);

    for (size_t i = 0; i < square.size(); ++i)
        ASSERT_EQ (buffer.getSample (0, static_cast<int> (i)), square[i]);
    EXPECT_EQ (result.clipAmountDb, 0.0f);
    EXPECT_FLOAT_EQ (result.truePeak, 1.24951171875f);
}

TEST (OutputClipper, TruePeakOfABlocksLastSamplesIsMeasuredWithTheNextUntilReset)
{
    auto clipper = clipperAt (-1.0f);
    auto loud = testing_support::toBuffer ({ 0.0f, 0.5f }, 1);
    EXPECT_LT (clipper.process (loud).truePeak, 0.5f) << "the detector sees six samples back";

    // Eight zeros are more than the six samples the detector lags, enough to bring the 0.5
    // through.
    auto silence = testing_support::toBuffer (std::vector<float> (8, 0.0f), 1);
    EXPECT_FLOAT_EQ (clipper.process (silence).truePeak, 0.5f);

    // The buffer was processed in place, but 0.5 lies under the knee and came back unchanged, so
    // it can serve again.
    clipper.process (loud);
    clipper.reset();
    EXPECT_EQ (clipper.process (silence).truePeak, 0.0f);
}

// The clipper's faster form against its earlier one, its setting moving every
// quarter of the material: the chain's usual ceiling, a low one that bends
// most phrases, off, and a ceiling so low that it silences.
TEST (OutputClipper, GivesWhatItsEarlierFormGives)
{
    using namespace testing_support;
    struct Setting { bool on; float ceilingDb; };
    const Setting quarters[] = { { true, -1.0f }, { true, -12.0f }, { false, -1.0f }, { true, -120.0f } };

    forEachSameOutputCase ({ 1, 2 }, [&] (const SameOutputCase& c)
    {
        OutputClipper clipper;
        clipper.prepare (c.sampleRate);
        ReferenceOutputClipper reference;
        reference.prepare (c.sampleRate);
        double largestReadingDifferenceDb = 0.0;
        // The clipper's pass ends before the reference's starts, so its readings are kept and
        // matched by block index; both passes must be cut into the same blocks.
        std::vector<OutputClipper::BlockResult> readings;

        const auto output = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            const auto& s = quarters[c.quarterOf (start)];
            clipper.setEnabled (s.on);
            clipper.setCeilingDb (s.ceilingDb);
            readings.push_back (clipper.process (block));
        });
        size_t block = 0;
        const auto expected = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& b, int start)
        {
            const auto& s = quarters[c.quarterOf (start)];
            reference.setEnabled (s.on);
            reference.setCeilingDb (s.ceilingDb);
            const auto r = reference.process (b);
            const auto& ours = readings[block++];
            // True peaks are amplitudes, squared here to give powerDb a power; the clip amounts
            // are already in dB.
            largestReadingDifferenceDb = std::max ({ largestReadingDifferenceDb,
                                                     std::abs (static_cast<double> (ours.clipAmountDb - r.clipAmountDb)),
                                                     std::abs (powerDb (ours.truePeak * ours.truePeak) - powerDb (r.truePeak * r.truePeak)) });
        });
        EXPECT_LE (largestDifference (output, expected), sameOutputTolerance) << c.describe();
        EXPECT_LE (largestReadingDifferenceDb, sameReadingToleranceDb) << c.describe();
    });
}
