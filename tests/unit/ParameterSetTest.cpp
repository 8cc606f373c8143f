/*
 * Pins down the parameter set the processor shows to a host: identity, order, defaults, value
 * texts and the rounding of values. One static table holds the expected rows, and the first test
 * walks it in step with the processor's own list. The later tests look parameters up by ID through
 * two small helpers and work in parameter units, converting to the host's 0 to 1 scale and back.
 * Each test builds its own processor, so no values carry over between tests.
 */
#include "engine/TamsioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Rows are matched by position, not by ID, so a row may only move when the processor's own
    // order moves with it.
    struct ParameterRow
    {
        const char* id;
        const char* name;
        float defaultValue; // in parameter units; bools 0/1, choices the index
        const char* defaultText;
    };

    // The whole vocabulary, in host order.
    const ParameterRow parameterTable[] = {
        { "masterActive", "Active", 1, "On" },
        { "declickOn", "De-Click", 1, "On" },
        { "declickSens", "De-Click Sensitivity", 0.55f, "55%" },
        { "declickReduce", "De-Click Reduce", 24, "24.0 dB" },
        { "declickHf", "De-Click HF Focus", 0.1f, "10%" },
        { "declickListen", "De-Click Listen Delta", 0, "Off" },
        { "denoiseOn", "Denoise", 0, "Off" },
        { "denoiseDepth", "Denoise Depth", 0.4f, "40%" },
        { "eqOn", "Tone EQ", 1, "On" },
        { "eqClean", "Clean HPF", 1, "On" },
        { "eqDeMud", "De-Mud", 0, "Off" },
        { "eqPresence", "Presence", 0, "Off" },
        { "eqAir", "Air", 0, "Off" },
        { "eqHpfHz", "HPF Cutoff", 80, "80 Hz" },
        { "eqDeMudDb", "De-Mud Cut", -2.5f, "-2.5 dB" },
        { "eqPresenceDb", "Presence Gain", 1.5f, "+1.5 dB" },
        { "eqAirDb", "Air Shelf", 1.5f, "+1.5 dB" },
        { "auto", "Level Active", 1, "On" },
        { "levelMode", "Level Mode", 1, "PODCAST" },
        { "targetRms", "Target Loudness", -16, "-16.0 dB" },
        { "compDensity", "Comp Density", 0.45f, "45%" },
        { "compAttack", "Comp Attack", 8, "8.0 ms" },
        { "compRelease", "Comp Release", 180, "180 ms" },
        { "gateOn", "Pause Cleanup", 1, "On" },
        { "gateThreshold", "Pause Threshold", -42, "-42.0 dB" },
        { "gateRange", "Pause Range", 18, "18.0 dB" },
        { "gateRelease", "Pause Release", 130, "130 ms" },
        { "deessOn", "De-Ess", 0, "Off" },
        { "deessFreq", "De-Ess Frequency", 6000, "6.0 kHz" },
        { "deessAmount", "De-Ess Amount", 0.45f, "45%" },
        { "deessWidth", "De-Ess Width", 0.65f, "65%" },
        { "deessListen", "De-Ess Listen S", 0, "Off" },
        { "outputOn", "Output Limiter", 1, "On" },
        { "ceiling", "True-Peak Ceiling", -1, "-1.0 dBTP" },
        { "limiterSpeed", "Limiter Speed", 0, "AUTO" },
        { "outputTrim", "Output Trim", 0, "0.0 dB" },
        { "monoCheck", "Mono Check", 0, "Off" },
    };

    juce::RangedAudioParameter& parameter (TamsioProcessor& processor, const char* id)
    {
        // JUCE returns null for an unknown ID and the result is dereferenced at once, so callers
        // must pass an existing one.
        return *processor.valueTreeState.getParameter (id);
    }

    juce::String textAt (TamsioProcessor& processor, const char* id, float value, int maximumLength = 1024)
    {
        auto& p = parameter (processor, id);
        // getText takes a normalised value. A cutoff of 150 Hz first becomes its place between 0
        // and 1, and the parameter has to convert that back to write "150 Hz", so these texts also
        // depend on the range conversion.
        return p.getText (p.convertTo0to1 (value), maximumLength);
    }
}

TEST (ParameterSet, ThirtySevenParametersInTableOrderWithTheirDefaults)
{
    TamsioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Must stop the test on failure: the loop indexes the table with the processor's count, and a
    // 38th parameter would read past the last row.
    ASSERT_EQ (parameters.size(), 37);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = parameterTable[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        // The default is held normalised, hence the conversion. Floats near 6000 lie about 0.0005
        // apart, so for the de-ess frequency this tolerance demands the exact value.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-4f) << row.id;
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText) << row.id;
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
    }
}

TEST (ParameterSet, ValueTextsFollowTheirRules)
{
    struct Case { const char* id; float value; const char* text; };
    const Case cases[] = {
        { "eqPresenceDb", 0.0f, "+0.0 dB" },      // the sign is written for zero too
        { "eqAirDb", 0.0f, "+0.0 dB" },
        { "outputTrim", 0.0f, "0.0 dB" },         // trim signs only above 0.05
        { "outputTrim", 0.1f, "+0.1 dB" },
        { "outputTrim", -0.1f, "-0.1 dB" },
        { "outputTrim", -0.0f, "0.0 dB" },        // never a negative zero
        { "eqDeMudDb", -0.0f, "0.0 dB" },
        { "eqDeMudDb", -0.1f, "-0.1 dB" },
        { "outputTrim", 6.0f, "+6.0 dB" },
        { "compAttack", 2.0f, "2.0 ms" },
        { "compRelease", 180.0f, "180 ms" },
        { "gateRelease", 130.0f, "130 ms" },
        { "deessFreq", 2500.0f, "2.5 kHz" },
        { "deessFreq", 11000.0f, "11.0 kHz" },
        { "deessFreq", 6500.0f, "6.5 kHz" },
        { "ceiling", -6.0f, "-6.0 dBTP" },
        { "ceiling", -0.1f, "-0.1 dBTP" },
        { "declickSens", 1.0f, "100%" },
        { "declickSens", 0.0f, "0%" },
        { "eqHpfHz", 150.0f, "150 Hz" },
        { "levelMode", 3.0f, "PROMO" },
        { "limiterSpeed", 2.0f, "SMOOTH" },
    };

    TamsioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (textAt (processor, c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST (ParameterSet, ShortHostTextLimitNeverCutsTheText)
{
    TamsioProcessor processor;
    // The full text has seven characters; a cut at 4 would leave "-2.5" and lose the unit.
    EXPECT_EQ (textAt (processor, "eqDeMudDb", -2.5f, 4), "-2.5 dB");
}

TEST (ParameterSet, ValuesSnapToTheStepAndClampToTheRange)
{
    struct Case { const char* id; float set; float stored; };
    // 80.4 and 80.6 lie on either side of the midpoint between two whole hertz, while 182 drops to
    // 180 because the release step is coarser than 1 ms. The last three rows lie outside their
    // range and end at its nearest limit.
    const Case cases[] = {
        { "eqHpfHz", 80.4f, 80.0f },
        { "eqHpfHz", 80.6f, 81.0f },
        { "compRelease", 182.0f, 180.0f },
        { "ceiling", 0.0f, -0.1f },
        { "ceiling", -9.0f, -6.0f },
        { "gateRange", 60.0f, 48.0f },
    };

    TamsioProcessor processor;
    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // JUCE's convertTo0to1 already snaps to a legal value before it normalises, so the host
        // call receives the limited value.
        p.setValueNotifyingHost (p.convertTo0to1 (c.set));
        EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), c.stored, 1e-3f) << c.id << " set to " << c.set;
    }
}
