/*
 * Compares the processor's factory presets with a hand-written table and checks what a load does
 * to the parameters, the preset name, the host notifications and the undo history. Snapshots of
 * the parameters are flat vectors in host order, so the table rows have to follow that same order.
 * A parameter change reaches the undo manager only when the parameter tree is flushed, so the undo
 * tests flush by hand or run the message loop before they look at the history. Tests that change
 * parameters build their own processor, so no history or name carries over.
 */
#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

using testing_support::allParameterValues;
using testing_support::moveEveryParameterOffDefault;
using testing_support::parameterIds;
using testing_support::parameterValue;

namespace
{
    // Values are in plain units (Hz, dB, ms), not the host's 0..1 range, and switches are 0 or 1.
    // They are matched by position alone: a row with too few values still compiles and gets zeros
    // at its end, so a new parameter needs its value inserted at the right place in every row.
    struct PresetRow
    {
        const char* name;
        const char* description;
        // Every parameter after the load, in host order:
        // masterActive declickOn declickSens declickReduce declickHf declickListen
        // denoiseOn denoiseDepth
        // eqOn eqClean eqDeMud eqPresence eqAir eqHpfHz eqDeMudDb eqPresenceDb eqAirDb
        // auto levelMode targetRms compDensity compAttack compRelease
        // gateOn gateThreshold gateRange gateRelease
        // deessOn deessFreq deessAmount deessWidth deessListen
        // outputOn ceiling limiterSpeed outputTrim monoCheck
        float values[37];
    };

    // A row's position is the index given to loadFactoryPreset. Tests below rely on that: 0 equals
    // the defaults of a fresh processor, 4 is "Radio Promo", and 10 is the first index past the
    // end.
    const PresetRow presetTable[] = {
        { "INIT - Default", "Clean balanced starting point",
          { 1, 1, 0.55f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 0, 0, 0, 80, -2.5f, 1.5f, 1.5f,
            1, 1, -16, 0.45f, 8, 180,  1, -42, 18, 130,  0, 6000, 0.45f, 0.65f, 0,  1, -1, 0, 0, 0 } },
        { "Audiobook (ACX)", "-20 dB RMS, -3 dBTP Audible spec",
          { 1, 1, 0.5f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 0, 0, 0, 75, -2.5f, 1.5f, 1.5f,
            1, 0, -20, 0.2f, 12, 240,  1, -42, 18, 130,  1, 6500, 0.35f, 0.65f, 0,  1, -3, 0, 0, 0 } },
        { "Podcast Host", "Warm, smooth -16 LUFS broadcast",
          { 1, 1, 0.55f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 1, 1, 0, 80, -2.5f, 1.2f, 1.5f,
            1, 1, -16, 0.45f, 8, 180,  1, -42, 18, 130,  1, 6000, 0.4f, 0.65f, 0,  1, -1, 0, 0, 0 } },
        { "Commercial Voiceover", "Punchy, forward -14 LUFS agency read",
          { 1, 1, 0.6f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 1, 1, 1, 85, -2.5f, 2, 1.5f,
            1, 2, -14, 0.65f, 5, 130,  1, -42, 18, 130,  1, 6000, 0.45f, 0.65f, 0,  1, -1, 0, 0, 0 } },
        { "Radio Promo", "High-impact -12 LUFS station imaging",
          { 1, 1, 0.6f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 1, 1, 1, 90, -3, 2.5f, 2,
            1, 3, -12, 0.85f, 3, 95,  1, -42, 18, 130,  1, 6000, 0.5f, 0.65f, 0,  1, -0.8f, 1, 0, 0 } },
        { "Warm & Deep", "Broadcast booth warmth for thin mics",
          { 1, 1, 0.5f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 0, 1, 0, 65, -2.5f, 1, 1.5f,
            1, 1, -16, 0.45f, 8, 180,  1, -36, 22, 130,  1, 6000, 0.35f, 0.65f, 0,  1, -1, 0, 0, 0 } },
        { "Crisp & Clear", "Maximum clarity for e-learning & corporate",
          { 1, 1, 0.55f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 1, 1, 1, 90, -2.5f, 2.2f, 1.8f,
            1, 1, -16, 0.45f, 8, 180,  1, -42, 26, 130,  1, 6500, 0.45f, 0.65f, 0,  1, -1, 0, 0, 0 } },
        { "Noisy Room Rescue", "Heavy cleanup for untreated rooms",
          { 1, 1, 0.65f, 24, 0.1f, 0,  1, 0.6f,  1, 1, 1, 0, 0, 100, -3, 1.5f, 1.5f,
            1, 1, -16, 0.45f, 8, 180,  1, -31, 36, 130,  1, 6000, 0.4f, 0.65f, 0,  1, -1, 0, 0, 0 } },
        { "Harsh S-Sound Fix", "Targeted sibilance taming without dulling",
          { 1, 1, 0.55f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 1, 0, 0, 80, -2.5f, 1.5f, 1.5f,
            1, 1, -16, 0.45f, 8, 180,  1, -42, 18, 130,  1, 6500, 0.65f, 0.6f, 0,  1, -1, 0, 0, 0 } },
        { "Natural Light Touch", "Transparent polish for great rooms & mics",
          { 1, 1, 0.35f, 24, 0.1f, 0,  0, 0.4f,  1, 1, 0, 0, 0, 75, -2.5f, 1.5f, 1.5f,
            1, 0, -20, 0.2f, 12, 240,  1, -42, 14, 130,  0, 6000, 0.45f, 0.65f, 0,  1, -1, 2, 0, 0 } },
    };

    // The parameter tree records into the undo manager from its timer; copying
    // the state runs the same flush at once.
    void recordPendingChanges (TamsioProcessor& processor)
    {
        processor.valueTreeState.copyState();
    }

    // A size mismatch ends this helper early, which keeps the loop inside both vectors, but the
    // calling test carries on. The tolerance is absolute: it absorbs rounding in small values such
    // as 0.55, while near 6000 neighbouring floats lie about 0.0005 apart, so there the match has
    // to be exact.
    void expectValues (TamsioProcessor& processor, const std::vector<float>& expected, const juce::String& context)
    {
        const auto actual = allParameterValues (processor);
        const auto ids = parameterIds (processor);
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1e-4f) << ids[static_cast<int> (i)] << ", " << context;
    }

    std::vector<float> valuesOf (const PresetRow& row)
    {
        // The braces pick the vector's iterator-pair constructor, because pointers cannot become
        // float elements; the result is a copy of all 37 values.
        return { std::begin (row.values), std::end (row.values) };
    }
}

TEST (FactoryPreset, TheTableHoldsTenNamedAndDescribedPresets)
{
    const auto& presets = TamsioProcessor::getFactoryPresets();
    // Fatal on purpose: the loop indexes both tables with the same i, so unequal sizes would read
    // past the shorter one.
    ASSERT_EQ (presets.size(), std::size (presetTable));
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (presets[i].name, presetTable[i].name);
        EXPECT_EQ (presets[i].description, presetTable[i].description);
    }
    // Compares addresses, not contents: both calls have to return the same table rather than a
    // fresh copy.
    EXPECT_EQ (&presets, &TamsioProcessor::getFactoryPresets());
}

TEST (FactoryPreset, EveryPresetSetsAllParametersTheNameAndTellsTheHost)
{
    for (int index = 0; index < static_cast<int> (std::size (presetTable)); ++index)
    {
        const auto& row = presetTable[index];
        TamsioProcessor processor;
        // Without this, a preset that leaves a parameter out would go unnoticed whenever the
        // expected value is the default. Row 0 would even pass if the load did nothing at all.
        moveEveryParameterOffDefault (processor);
        // Created after the moves above, so the count holds just the notifications that come from
        // the load.
        testing_support::HostStateChangeCounter host (processor);

        processor.loadFactoryPreset (index);

        expectValues (processor, valuesOf (row), row.name);
        EXPECT_EQ (processor.currentPresetName, row.name);
        // Program 0 reports the name of the loaded preset, not the first entry of the table.
        EXPECT_EQ (processor.getProgramName (0), row.name);
        EXPECT_GE (host.count, 1);
    }
}

TEST (FactoryPreset, AnIndexOutsideTheTableChangesNothing)
{
    // One below the first index, one past the last (9), and one far outside.
    for (const int index : { -1, 10, 1000 })
    {
        TamsioProcessor processor;
        moveEveryParameterOffDefault (processor);
        processor.currentPresetName = "Mine";
        // The off-default moves are still waiting to be recorded at this point. They are what the
        // flush at the end of the loop stores, and the name they end up under shows whether the
        // rejected load opened a transaction of its own.
        processor.undoManager.beginNewTransaction ("Before");
        const auto before = allParameterValues (processor);
        testing_support::HostStateChangeCounter host (processor);

        processor.loadFactoryPreset (index);

        EXPECT_EQ (allParameterValues (processor), before) << index;
        EXPECT_EQ (processor.currentPresetName, "Mine");
        EXPECT_EQ (host.count, 0);

        // No transaction name was given: the next change records under the old one.
        recordPendingChanges (processor);
        EXPECT_EQ (processor.undoManager.getUndoDescription(), "Before");
    }
}

TEST (FactoryPreset, ALoadIsOneUndoStepAfterWhateverCameBefore)
{
    TamsioProcessor processor;
    const auto defaults = allParameterValues (processor);

    processor.undoManager.beginNewTransaction ("Tweak");
    processor.setParameterValue ("outputTrim", 3.0f);
    processor.setParameterValue ("gateRange", 30.0f);
    // Flushes the two tweaks into "Tweak" before the load starts its own transaction. Left
    // pending, they would be recorded together with the preset and one undo would take back both.
    recordPendingChanges (processor);
    const auto tweaked = allParameterValues (processor);

    processor.loadFactoryPreset (4);
    recordPendingChanges (processor);

    // The level-mode step names the transaction last.
    EXPECT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray ({ "Select Level Mode", "Tweak" }));

    ASSERT_TRUE (processor.undoManager.undo());
    expectValues (processor, tweaked, "after one undo");
    // Undo brings back parameter values but leaves the preset name as the load set it.
    EXPECT_EQ (processor.currentPresetName, "Radio Promo");

    ASSERT_TRUE (processor.undoManager.undo());
    expectValues (processor, defaults, "after two undos");
    // Two undos emptied the history, so the load added a single step although it changed many
    // parameters.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (FactoryPreset, TheParameterTreeTimerRecordsTheLoad)
{
    TamsioProcessor processor;
    const auto defaults = allParameterValues (processor);

    processor.loadFactoryPreset (3);
    // recordPendingChanges would defeat the purpose here, since it flushes by itself. Running the
    // message loop leaves the recording to the tree's own timer.
    testing_support::pumpMessagesUntil ([&] { return processor.undoManager.canUndo(); });

    EXPECT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray ({ "Select Level Mode" }));
    ASSERT_TRUE (processor.undoManager.undo());
    expectValues (processor, defaults, "after undo");
}

TEST (FactoryPreset, ALoadThatChangesNothingRecordsNoStep)
{
    TamsioProcessor processor;
    // Preset 0 holds the values a fresh processor already has, so there is nothing to record and
    // no step may appear.
    processor.loadFactoryPreset (0);
    recordPendingChanges (processor);
    EXPECT_FALSE (processor.undoManager.canUndo());

    processor.loadFactoryPreset (2);
    recordPendingChanges (processor);
    // The second load finds all values in place. A transaction that receives no change is not
    // stored, so the history stays at one step.
    processor.loadFactoryPreset (2);
    recordPendingChanges (processor);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), 1);
}

TEST (FactoryPreset, AControlMoveNotYetRecordedJoinsTheLoadsStep)
{
    TamsioProcessor processor;
    const auto defaults = allParameterValues (processor);
    auto* sensitivity = processor.valueTreeState.getParameter ("declickSens");
    // setValueNotifyingHost takes a 0..1 value, hence the conversion from 0.9 in the parameter's
    // own range. There is deliberately no flush before the load, so this move is still pending
    // when the preset arrives.
    sensitivity->setValueNotifyingHost (sensitivity->convertTo0to1 (0.9f));

    processor.loadFactoryPreset (1);
    recordPendingChanges (processor);

    // One undo has to bring the sensitivity back to its default, not to the 0.9 set by hand,
    // because that move shares the load's step.
    ASSERT_TRUE (processor.undoManager.undo());
    expectValues (processor, defaults, "after undo");
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (FactoryPreset, ResetToneEqCurvesRestoresTheFourAmountsInOneStep)
{
    TamsioProcessor processor;
    moveEveryParameterOffDefault (processor);
    recordPendingChanges (processor);
    // The flush has to come before the clearing: moves still pending would otherwise be recorded
    // later, inside the reset's step.
    processor.undoManager.clearUndoHistory();
    // Starts from the moved values and replaces four entries, so the comparison also proves that
    // the reset leaves the other parameters alone, the EQ switches included.
    auto expected = allParameterValues (processor);
    const auto ids = parameterIds (processor);
    expected[static_cast<size_t> (ids.indexOf ("eqHpfHz"))] = 80.0f;
    expected[static_cast<size_t> (ids.indexOf ("eqDeMudDb"))] = -2.5f;
    expected[static_cast<size_t> (ids.indexOf ("eqPresenceDb"))] = 1.5f;
    expected[static_cast<size_t> (ids.indexOf ("eqAirDb"))] = 1.5f;
    testing_support::HostStateChangeCounter host (processor);

    processor.resetToneEqCurves();
    recordPendingChanges (processor);

    expectValues (processor, expected, "after reset");
    // One notification for each of the four amounts; a reset that also wrote other parameters
    // would raise the count.
    EXPECT_EQ (host.count, 4);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray ({ "Reset Tone EQ Curves" }));
}
