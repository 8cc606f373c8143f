/*
 * Measures the pause gate from outside, by dividing its output by the input delayed by its
 * lookahead. Most tests feed constant levels, so the gain at a chosen sample can be predicted from
 * the threshold, knee, range, hold and release. The gate keeps its state between calls, which some
 * tests use to close it in one run and watch it in the next. The last two tests run it beside a
 * ReferencePauseGate with the same settings and the same blocks, and accept differences up to a
 * shared tolerance.
 */
#include "engine/dsp/PauseGate.h"
#include "tests/support/ReferencePauseGate.h"
#include "tests/support/SameOutput.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::processInBlocks;

namespace
{
    constexpr double rate = 48000.0;
    constexpr float thresholdDb = -40.0f;

    // Rounds to the nearest sample, so a product that lands just below a whole number in floating
    // point does not lose one.
    int samples (double seconds) { return static_cast<int> (std::lround (seconds * rate)); }
    float amplitude (float levelDb) { return std::pow (10.0f, 0.05f * levelDb); }

    // Sets just the threshold, so range and release stay at the gate's own defaults. Several tests
    // below count on those being 18 dB and 130 ms.
    PauseGate preparedGate (int numChannels = 1)
    {
        PauseGate gate;
        gate.setThresholdDb (thresholdDb);
        gate.prepare (rate, numChannels);
        return gate;
    }

    // A constant level per segment makes the detector's level exact once settled.
    struct Segment { float levelDb; double seconds; };
    // The segments follow each other without a ramp: { -30 dB, 0.3 s } and { -60 dB, 1 s } give
    // 14400 samples of 0.0316 and then 48000 of 0.001. The values are positive at any level, which
    // keeps the later division by the input defined.
    std::vector<float> levels (std::initializer_list<Segment> segments)
    {
        std::vector<float> out;
        for (const auto& s : segments)
            out.insert (out.end(), static_cast<size_t> (samples (s.seconds)), amplitude (s.levelDb));
        return out;
    }

    // The gate's gain in dB at output sample i (the input is delayed by the lookahead).
    float gainDbAt (const std::vector<float>& out, const std::vector<float>& in, int lookahead, int i)
    {
        // The index must be at least the lookahead, because the subtraction below is unsigned and
        // would wrap around. An output of 0.001 over a delayed input of 0.01 gives -20 dB.
        const auto at = static_cast<size_t> (i);
        return 20.0f * std::log10 (out[at] / in[at - static_cast<size_t> (lookahead)]);
    }
}

TEST (PauseGate, LookaheadIsFourMilliseconds)
{
    // Four milliseconds rarely make a whole number of samples, so the result is rounded: 44100 x
    // 0.004 = 176.4 gives 176, and 8001 x 0.004 = 32.004 gives 32.
    struct Case { double rate; int lookahead; };
    for (const auto& c : { Case { 44100.0, 176 }, Case { 48000.0, 192 }, Case { 96000.0, 384 }, Case { 8001.0, 32 } })
    {
        PauseGate gate;
        gate.prepare (c.rate, 2);
        EXPECT_EQ (gate.getLookahead(), c.lookahead) << c.rate;
    }
}

TEST (PauseGate, AttenuationUnderTheThresholdFollowsTheKneeRatioAndRange)
{
    // The knee spans 4 dB on both sides of the threshold. Inside it the cut is 1.5 x (under + 4)^2
    // / 16, below it 1.5 x under; both give 6 dB at 4 dB under, so the curve has no jump. At 20 dB
    // under, the line asks for 30 dB and the range cuts that to 18 or 6.
    struct Case { float underDb; float rangeDb; float expectedCutDb; const char* why; };
    const Case cases[] = {
        { 2.0f, 18.0f, 3.375f, "inside the knee: 1.5 x 6^2 / 16" },
        { 10.0f, 18.0f, 15.0f, "below the knee: (2.5 - 1) x 10" },
        { 20.0f, 18.0f, 18.0f, "the range is the floor" },
        { 20.0f, 6.0f, 6.0f, "a smaller range" },
        { 30.0f, 0.0f, 0.0f, "range 0 attenuates nothing" },
    };

    for (const auto& c : cases)
    {
        auto gate = preparedGate();
        gate.setRangeDb (c.rangeDb);
        // Two seconds of one level let the detector and the gain settle, so the last sample shows
        // the static curve and no longer the movement toward it.
        const auto in = levels ({ { thresholdDb - c.underDb, 2.0 } });
        const auto out = processInBlocks (gate, { in }, 512)[0];
        SCOPED_TRACE (c.why);
        EXPECT_NEAR (-gainDbAt (out, in, gate.getLookahead(), static_cast<int> (in.size()) - 1), c.expectedCutDb, 0.01f);
        // The reading is a positive number of decibels for a reduction, while the measured gain is
        // negative, hence the minus sign above.
        EXPECT_NEAR (gate.getGrDb(), c.expectedCutDb, 0.01f);
    }
}

TEST (PauseGate, OpenItPassesTheInputDelayedByTheLookahead)
{
    auto gate = preparedGate();
    const auto in = levels ({ { thresholdDb + 10.0f, 1.0 } });
    const auto out = processInBlocks (gate, { in }, 512)[0];
    // The first 0.2 s are left out because a prepared gate has to open first. After that the
    // samples must be equal bit for bit: an open gate applies a gain of exactly 1, not one that
    // merely comes close.
    for (int i = samples (0.2); i < static_cast<int> (in.size()); ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], in[static_cast<size_t> (i - gate.getLookahead())]) << i;
    EXPECT_EQ (gate.getGrDb(), 0.0f);
}

TEST (PauseGate, HoldsAfterAPhraseThenClosesWithTheReleaseAndReopensAhead)
{
    auto gate = preparedGate();
    const int L = gate.getLookahead();
    // These two indices mark where the input changes level and must match the segment lengths
    // below: 0.5 s gives sample 24000, and 2 s more give 120000.
    const int drop = samples (0.5);
    const int rise = drop + samples (2.0);
    const auto in = levels ({ { thresholdDb + 10.0f, 0.5 }, { thresholdDb - 20.0f, 2.0 }, { thresholdDb + 10.0f, 0.3 } });
    const auto out = processInBlocks (gate, { in }, 480)[0];

    // The detector takes about 75 ms to fall 3 dB under the threshold; then
    // the gate holds for 120 ms before it closes.
    const int closes = drop + samples (0.0753 + 0.12);
    // The closing point is an estimate: 0.1953 s is 9374 samples after the drop. The check for an
    // untouched signal therefore ends 1 ms before it, and the check for a cut starts 2 ms after
    // it.
    for (int i = drop; i < closes - samples (0.001); ++i)
        ASSERT_EQ (gainDbAt (out, in, L, i), 0.0f) << "held, " << (i - drop) << " samples after the drop";
    EXPECT_LT (gainDbAt (out, in, L, closes + samples (0.002)), 0.0f);

    // Closing toward the range with the 130 ms release.
    EXPECT_NEAR (gainDbAt (out, in, L, closes + samples (0.13)), -18.0f * (1.0f - std::exp (-1.0f)), 0.3f);
    // One release time after closing, the gain has covered 1 - 1/e of the way, about -11.4 dB. By
    // the last sample before the rise some 1.8 s have passed, nearly 14 release times, so the full
    // 18 dB are reached.
    EXPECT_NEAR (gainDbAt (out, in, L, rise - 1), -18.0f, 0.01f);

    // The detector passes the threshold about 2.6 ms after the rise, before
    // the loud audio leaves the 4 ms delay; 15 ms after the rise it is open.
    EXPECT_GT (gainDbAt (out, in, L, rise + L), -17.0f);
    // Output sample rise + L is the first loud one to leave the delay. The gain must already be
    // moving up there, since the detector sees the input before the delay; that is how a word's
    // start keeps its attack.
    EXPECT_GT (gainDbAt (out, in, L, rise + samples (0.015)), -0.5f);
}

TEST (PauseGate, BetweenTheThresholdAndThreeDecibelsUnderItKeepsItsState)
{
    // The level alone does not decide within 3 dB under the threshold: the gate's earlier state
    // does. The first two rows end at the same level, 1.5 dB under, and differ just in whether a
    // louder part came before.
    struct Case { bool openedFirst; float underDb; float expectedCutDb; const char* why; };
    // The expected cuts come from the knee formula: 1.5 x 5.5^2 / 16 = 2.84 dB for the gate that
    // stayed closed, and 1.5 x 7.5^2 / 16 = 5.27 dB for the one that closed again at 3.5 dB under.
    const Case cases[] = {
        { true, 1.5f, 0.0f, "opened, then hovering in the hysteresis band: stays open" },
        { false, 1.5f, 1.5f * 5.5f * 5.5f / 16.0f, "never opened, same level: stays closed, knee attenuation" },
        { true, 3.5f, 1.5f * 7.5f * 7.5f / 16.0f, "opened, then just under the band: closes after the hold" },
    };

    for (const auto& c : cases)
    {
        auto gate = preparedGate();
        const auto in = c.openedFirst ? levels ({ { thresholdDb + 10.0f, 0.3 }, { thresholdDb - c.underDb, 2.0 } })
                                      : levels ({ { thresholdDb - c.underDb, 2.3 } });
        const auto out = processInBlocks (gate, { in }, 512)[0];
        SCOPED_TRACE (c.why);
        EXPECT_NEAR (-gainDbAt (out, in, gate.getLookahead(), static_cast<int> (in.size()) - 1), c.expectedCutDb, 0.01f);
    }
}

TEST (PauseGate, OneClearlyLouderChannelIsDetectedOnItsOwn)
{
    struct Case { float leftDb; float rightDb; float expectedCutDb; const char* why; };
    // Just 1 dB above the threshold, so that the choice between the louder channel and the mean
    // decides whether the gate opens. With a power ratio of 10 the mean would lie 2.6 dB lower,
    // under the threshold, and the gate would cut by about 2.9 dB instead of 0.
    const float over = thresholdDb + 1.0f;
    const Case cases[] = {
        { over, -200.0f, 0.0f, "right silent: the left's power opens the gate" },
        { over, over, 0.0f, "both alike: the mean is the same level" },
        { over, over - 10.0f, 0.0f, "power ratio 10: the louder channel alone" },
        // Power ratio 4 keeps the mean, 2.04 dB under the left: inside the
        // hysteresis band, so the gate never opens and cuts by the knee.
        { over, over - 6.0206f, 1.5f * std::pow (thresholdDb - (over - 2.0412f) + 4.0f, 2.0f) / 16.0f, "power ratio 4: the channel mean" },
    };

    for (const auto& c : cases)
    {
        auto gate = preparedGate (2);
        const auto left = levels ({ { c.leftDb, 2.0 } });
        const auto right = levels ({ { c.rightDb, 2.0 } });
        const auto out = processInBlocks (gate, { left, right }, 512);
        SCOPED_TRACE (c.why);
        // The gain is read on the left channel, which carries signal in each row. For the ratio of
        // 4 the mean is at -41.04 dB, so the expected cut is 1.5 x 5.04^2 / 16 = 2.38 dB.
        EXPECT_NEAR (-gainDbAt (out[0], left, gate.getLookahead(), static_cast<int> (left.size()) - 1), c.expectedCutDb, 0.01f);
    }
}

TEST (PauseGate, ReleaseMovesOnlyBeyondATenthOfAMillisecondAndSurvivesPreparation)
{
    // A drop from open to closed is needed here, because the release time shapes the output just
    // while the gate is closing.
    const auto in = levels ({ { thresholdDb + 10.0f, 0.3 }, { thresholdDb - 20.0f, 1.0 } });
    // Takes the gate by reference and leaves its state changed, so each gate below is run once; a
    // second run would start where the first one ended.
    const auto run = [&in] (PauseGate& gate) { return processInBlocks (gate, { in }, 512)[0]; };

    auto standard = preparedGate();
    const auto reference = run (standard);

    // The new release differs from the default 130 ms by 0.05 ms and must be ignored, so the whole
    // output has to be identical. The next gate's change of 1 ms must show.
    auto nudged = preparedGate();
    nudged.setReleaseMs (130.05f);
    EXPECT_EQ (run (nudged), reference);

    auto moved = preparedGate();
    moved.setReleaseMs (131.0f);
    EXPECT_NE (run (moved), reference);

    // A release set before a preparation at another rate is recomputed for it.
    PauseGate setThenPrepared;
    // The input was laid out for 48000 Hz and lasts half as long at 96000. That does not matter,
    // as both gates get the same samples and are just compared with each other.
    setThenPrepared.setThresholdDb (thresholdDb);
    setThenPrepared.setReleaseMs (250.0f);
    setThenPrepared.prepare (rate, 1);
    setThenPrepared.prepare (96000.0, 1);
    PauseGate preparedThenSet;
    preparedThenSet.setThresholdDb (thresholdDb);
    preparedThenSet.prepare (96000.0, 1);
    preparedThenSet.setReleaseMs (250.0f);
    EXPECT_EQ (run (setThenPrepared), run (preparedThenSet));
}

TEST (PauseGate, SwitchedOffItOnlyDelaysAndFadesItsEffectOut)
{
    const auto quiet = levels ({ { thresholdDb - 20.0f, 1.0 } });

    auto offFromTheStart = preparedGate();
    offFromTheStart.setEnabled (false);
    // With the reset after switching off, the gate starts in its off state without a crossfade, so
    // the delayed input can be compared exactly from the first sample on.
    offFromTheStart.reset();
    const auto out = processInBlocks (offFromTheStart, { quiet }, 512)[0];
    for (int i = offFromTheStart.getLookahead(); i < static_cast<int> (quiet.size()); ++i)
        ASSERT_EQ (out[static_cast<size_t> (i)], quiet[static_cast<size_t> (i - offFromTheStart.getLookahead())]) << i;
    EXPECT_EQ (offFromTheStart.getGrDb(), 0.0f);

    // Closed at the full range, then switched off: the target returns to 0 dB
    // with the opening time and the crossfade takes the rest away.
    auto gate = preparedGate();
    // This first run closes the gate and its output is not needed. The next call continues from
    // that state, as playback would when the switch is turned.
    processInBlocks (gate, { quiet }, 512);
    gate.setEnabled (false);
    const auto faded = processInBlocks (gate, { quiet }, 512)[0];
    // Divides by the first input sample because the input is constant. The helper above cannot be
    // used at time 0, where the index is smaller than the lookahead.
    const auto cutDbAt = [&faded, &quiet] (double seconds) { return -20.0f * std::log10 (faded[static_cast<size_t> (samples (seconds))] / quiet[0]); };
    // Right after the switch the cut must still be nearly the full 18 dB, since a jump to 0 dB
    // would be heard as a click. 30 ms later it must be gone.
    EXPECT_GT (cutDbAt (0.0), 17.0f);
    EXPECT_LT (cutDbAt (0.03), 0.01f);
    EXPECT_NEAR (faded.back(), quiet[0], 1.0e-6f);
    EXPECT_EQ (gate.getGrDb(), 0.0f);
}

// The gate's faster form against its first form, its setting moving every
// quarter of the material: the defaults, a high threshold with the full range
// and the shortest release, a threshold just above the room noise, then off.
TEST (PauseGate, GivesWhatItsFirstFormGives)
{
    using namespace testing_support;
    struct Setting { bool on; float thresholdDb, rangeDb, releaseMs; };
    const Setting quarters[] = {
        { true, -42.0f, 18.0f, 130.0f },
        { true, -25.0f, 48.0f, 40.0f },
        { true, -58.0f, 12.0f, 250.0f },
        { false, -42.0f, 18.0f, 130.0f },
    };

    forEachSameOutputCase ({ 1, 2 }, [&] (const SameOutputCase& c)
    {
        PauseGate gate;
        gate.prepare (c.sampleRate, c.numChannels());
        ReferencePauseGate reference (c.sampleRate, c.numChannels());

        // Both runs start from the unprocessed input and apply the settings before each block, so
        // the setters are also called again and again with unchanged values. A block that crosses
        // into the next quarter keeps the setting found at its first sample.
        const auto output = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            const auto& s = quarters[c.quarterOf (start)];
            gate.setEnabled (s.on);
            gate.setThresholdDb (s.thresholdDb);
            gate.setRangeDb (s.rangeDb);
            gate.setReleaseMs (s.releaseMs);
            gate.process (block);
        });
        const auto expected = runInBlocks (c.input, c.blockSize, [&] (juce::AudioBuffer<float>& block, int start)
        {
            const auto& s = quarters[c.quarterOf (start)];
            reference.set (s.on, s.thresholdDb, s.rangeDb, s.releaseMs);
            reference.process (block);
        });
        EXPECT_LE (largestDifference (output, expected), sameOutputTolerance) << c.describe();
    });
}

// Settings moving at irregular points while the material plays, in blocks of
// changing length that start and end runs anywhere, including a threshold so
// low that every switch decision takes the level in dB.
TEST (PauseGate, GivesWhatItsFirstFormGivesWithSettingsMovingMidPhrase)
{
    using namespace testing_support;
    struct Setting { bool on; float thresholdDb, rangeDb, releaseMs; };
    // The third row repeats the second with the switch off, so that step changes nothing else. The
    // last row goes to a range of 60 dB and a release of 300 ms, beyond the 48 dB that the range
    // parameter allows.
    const Setting settings[] = {
        { true, -42.0f, 18.0f, 130.0f },
        { true, -30.0f, 48.0f, 40.0f },
        { false, -30.0f, 48.0f, 40.0f },
        { true, -115.0f, 30.0f, 250.0f },
        { true, -55.0f, 0.0f, 90.0f },
        { true, -50.0f, 60.0f, 300.0f },
    };
    // Single samples, sizes just around 256 and a long block make the block borders fall at
    // changing places within the signal. The seven sizes add up to 4487 samples before they
    // repeat.
    const int blockSizes[] = { 1, 255, 256, 257, 700, 3001, 17 };

    for (const double sampleRate : sameOutputRates)
        for (const auto& material : sameOutputMaterial (sampleRate))
        {
            if (material.channels[0].empty())
                continue;
            PauseGate gate;
            gate.prepare (sampleRate, 2);
            ReferencePauseGate reference (sampleRate, 2);
            // Both start as copies of the input and are overwritten block by block. What lies at
            // and after start is therefore still unprocessed when it is read.
            Channels output = material.channels, expected = material.channels;
            const int length = static_cast<int> (output[0].size());
            // The order in the last part matters: start moves on by the size of the block just
            // done, and after that the block counter goes up. The final block is cut to what is
            // left.
            for (int start = 0, block = 0; start < length; start += blockSizes[block % 7], ++block)
            {
                const int count = std::min (blockSizes[block % 7], length - start);
                // A new setting about every 0.15 s.
                const auto& s = settings[static_cast<size_t> (start / static_cast<int> (0.15 * sampleRate)) % 6];
                // The setting follows from the block's start: at 48000 Hz a step is 7200 samples,
                // so a start of 7300 uses the second row, and from 43200 on the list begins again.
                juce::AudioBuffer<float> ours (2, count), theirs (2, count);
                for (int k = 0; k < 2; ++k)
                {
                    ours.copyFrom (k, 0, output[static_cast<size_t> (k)].data() + start, count);
                    theirs.copyFrom (k, 0, expected[static_cast<size_t> (k)].data() + start, count);
                }
                // Covers both gates for this block, so that very small decaying values are treated
                // alike in the two and cannot make them differ.
                juce::ScopedNoDenormals noDenormals;
                gate.setEnabled (s.on);
                gate.setThresholdDb (s.thresholdDb);
                gate.setRangeDb (s.rangeDb);
                gate.setReleaseMs (s.releaseMs);
                gate.process (ours);
                reference.set (s.on, s.thresholdDb, s.rangeDb, s.releaseMs);
                reference.process (theirs);
                for (int k = 0; k < 2; ++k)
                {
                    std::copy (ours.getReadPointer (k), ours.getReadPointer (k) + count, output[static_cast<size_t> (k)].begin() + start);
                    std::copy (theirs.getReadPointer (k), theirs.getReadPointer (k) + count, expected[static_cast<size_t> (k)].begin() + start);
                }
            }
            EXPECT_LE (largestDifference (output, expected), sameOutputTolerance) << material.name << " at " << sampleRate << " Hz";
        }
}
