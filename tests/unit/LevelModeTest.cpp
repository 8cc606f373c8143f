/*
 * Checks how selecting a level mode, or setting one parameter by id, reaches the processor's
 * parameters and its host. The mode tests snapshot the parameter values around a selection and
 * compare them with a table of expected rows or with the earlier snapshot. The gesture test
 * listens to the parameters instead and compares an ordered log of events. A new processor is
 * built for each mode or test, so no state carries over.
 */
#include "engine/TamsioProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

using testing_support::allParameterValues;
using testing_support::moveEveryParameterOffDefault;
using testing_support::parameterValue;

namespace
{
    struct ModeRow
    {
        int mode;
        float targetRms, compDensity, compAttack, compRelease, ceiling;
    };

    const ModeRow modeTable[] = {
        { 0, -20.0f, 0.2f,  12.0f, 240.0f, -3.0f },
        { 1, -16.0f, 0.45f,  8.0f, 180.0f, -1.0f },
        { 2, -14.0f, 0.65f,  5.0f, 130.0f, -1.0f },
        { 3, -12.0f, 0.85f,  3.0f,  95.0f, -0.8f },
    };

    // The order matters too: the gesture test builds its expected log by walking this array, so
    // selecting a mode has to write the parameters in this sequence.
    const char* const modeParameters[] = { "levelMode", "targetRms", "compDensity", "compAttack", "compRelease", "ceiling" };

    bool isModeParameter (const juce::String& id)
    {
        for (const auto* modeId : modeParameters)
            if (id == modeId)
                return true;
        return false;
    }
}

TEST (LevelMode, EachModeSetsItsTargetDynamicsAndCeilingAndNothingElse)
{
    for (const auto& row : modeTable)
    {
        TamsioProcessor processor;
        // Starting from defaults, a selection that reset an unrelated parameter to its default
        // would look like no change; off default, the comparison below catches it.
        moveEveryParameterOffDefault (processor);
        const auto before = allParameterValues (processor);

        processor.selectLevelMode (row.mode);

        EXPECT_EQ (parameterValue (processor, "levelMode"), static_cast<float> (row.mode));
        EXPECT_NEAR (parameterValue (processor, "targetRms"), row.targetRms, 1e-4f) << row.mode;
        EXPECT_NEAR (parameterValue (processor, "compDensity"), row.compDensity, 1e-4f) << row.mode;
        EXPECT_NEAR (parameterValue (processor, "compAttack"), row.compAttack, 1e-4f) << row.mode;
        EXPECT_NEAR (parameterValue (processor, "compRelease"), row.compRelease, 1e-4f) << row.mode;
        EXPECT_NEAR (parameterValue (processor, "ceiling"), row.ceiling, 1e-4f) << row.mode;

        const auto after = allParameterValues (processor);
        const auto ids = testing_support::parameterIds (processor);
        // The ids and both snapshots are matched by position, so the helpers must list the
        // parameters in the same order.
        for (int i = 0; i < ids.size(); ++i)
        {
            const auto& id = ids[i];
            if (! isModeParameter (id))
            {
                EXPECT_EQ (after[static_cast<size_t> (i)], before[static_cast<size_t> (i)]) << id << " in mode " << row.mode;
            }
        }
        EXPECT_EQ (processor.getProgramName (0), "INIT - Default");
    }
}

TEST (LevelMode, AModeOutsideTheTableOnlyClampsTheChoice)
{
    struct Case { int mode; float expectedChoice; };
    for (const auto& c : { Case { 5, 3.0f }, Case { -1, 0.0f }, Case { 1000, 3.0f } })
    {
        TamsioProcessor processor;
        moveEveryParameterOffDefault (processor);
        const auto before = allParameterValues (processor);

        processor.selectLevelMode (c.mode);

        const auto after = allParameterValues (processor);
        const auto ids = testing_support::parameterIds (processor);
        for (int i = 0; i < ids.size(); ++i)
        {
            const auto& id = ids[i];
            // Only the choice is clamped, no row is applied: mode 5 ends with levelMode at 3, yet
            // targetRms keeps its earlier value instead of taking the -12 of row 3.
            const float expected = id == "levelMode" ? c.expectedChoice : before[static_cast<size_t> (i)];
            EXPECT_EQ (after[static_cast<size_t> (i)], expected) << id << " in mode " << c.mode;
        }
    }
}

TEST (LevelMode, EveryValueIsOneHostGestureThatMarksTheProjectModified)
{
    TamsioProcessor processor;
    testing_support::HostStateChangeCounter host (processor);

    // Listens to every parameter, so a stray write outside the six would add events and fail the
    // comparison. Being declared after the processor, log is destroyed first and can still
    // unregister.
    struct GestureLog : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray events;
        TamsioProcessor& processor;
        explicit GestureLog (TamsioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }
        ~GestureLog() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }
        void parameterValueChanged (int index, float) override { events.add ("value " + testing_support::parameterIds (processor)[index]); }
        void parameterGestureChanged (int index, bool starting) override
        {
            events.add ((starting ? "begin " : "end ") + testing_support::parameterIds (processor)[index]);
        }
    } log (processor);

    processor.selectLevelMode (0);

    // Three events per id, 18 in all, each gesture closed before the next begins: begin, value and
    // end for levelMode, then the same for targetRms, and so on.
    juce::StringArray expected;
    for (const auto* id : modeParameters)
        expected.addArray (juce::StringArray { juce::String ("begin ") + id, juce::String ("value ") + id, juce::String ("end ") + id });
    EXPECT_EQ (log.events, expected);
    EXPECT_EQ (host.count, 6);
}

TEST (LevelMode, SetParameterValueTakesUnitsClampsAndSkipsUnknownIds)
{
    TamsioProcessor processor;
    testing_support::HostStateChangeCounter host (processor);

    // 500 is expected to clamp to 150 and still count as a change, while the unknown id adds
    // nothing, so four calls leave the host count at 3.
    processor.setParameterValue ("eqHpfHz", 500.0f);
    processor.setParameterValue ("deessOn", 1.0f);
    processor.setParameterValue ("limiterSpeed", 2.0f);
    processor.setParameterValue ("noSuchParameter", 1.0f);

    EXPECT_EQ (parameterValue (processor, "eqHpfHz"), 150.0f);
    EXPECT_EQ (parameterValue (processor, "deessOn"), 1.0f);
    EXPECT_EQ (parameterValue (processor, "limiterSpeed"), 2.0f);
    EXPECT_EQ (host.count, 3);
}
