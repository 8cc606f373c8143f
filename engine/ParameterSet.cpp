/*
 * Builds the full parameter layout and the text rules that go with it. Each float parameter is
 * given one value-to-text function, and the matching text-to-value function is derived from it, so
 * display and typed entry use the same unit. Values are held in their own units (fractions, hertz,
 * decibels, milliseconds); percent and kilohertz exist only in the texts. The text functions are
 * also declared in the header, so other code can print a value exactly as the host shows it.
 */
#include "engine/ParameterSet.h"

#include "engine/DecimalText.h"

#include <cmath>

namespace
{
    // Passed as the version hint of every ParameterID; it is separate from the ID string that
    // identifies the parameter.
    constexpr int parameterVersion = 1;

    juce::String oneDecimal (float v)       { return DecimalText::oneDecimal (v); }
    // std::lround rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3".
    juce::String wholeNumber (float v)      { return juce::String (std::lround (v)); }

    using TextFunction = juce::String (*) (float);
    using ParseFunction = float (*) (const juce::String&);

    // getFloatValue reads the leading number and ignores what follows, so "-16.0 dB" gives -16
    // without removing the unit; text with no leading number gives 0.
    float numberFromText (const juce::String& text)           { return text.getFloatValue(); }
    float fractionFromPercentText (const juce::String& text)  { return text.getFloatValue() / 100.0f; }
    float hertzFromKilohertzText (const juce::String& text)   { return text.getFloatValue() * 1000.0f; }

    // A typed text is read in the unit its parameter shows: "55%" is 0.55 and
    // "6.5 kHz" is 6500, where plain number parsing would read 55 and 6.5.
    ParseFunction parseFunctionFor (TextFunction text)
    {
        // Compares function addresses. A new text function that scales its value needs a branch
        // here too, or typed text falls through to numberFromText and is read unscaled.
        if (text == ValueText::percent)
            return fractionFromPercentText;
        if (text == ValueText::kilohertz)
            return hertzFromKilohertzText;
        return numberFromText;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeBool (const char* id, const char* name, bool defaultOn)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersion }, name, defaultOn);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const char* id, const char* name,
                                                           float minimum, float maximum, float step,
                                                           float defaultValue, TextFunction text)
    {
        // Derived from the text function rather than passed in, so a caller cannot pair a display
        // with a parser for another unit.
        const auto parse = parseFunctionFor (text);
        // Both lambdas capture a plain function pointer by value, so they stay valid after this
        // call returns, for as long as the parameter keeps them.
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction ([text] (float v, int) { return text (v); })
                              .withValueFromStringFunction ([parse] (const juce::String& t) { return parse (t); });
        // The range has no skew, so the host's 0..1 position maps linearly onto minimum..maximum,
        // and values snap to multiples of step counted from minimum.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersion }, name,
                                                            juce::NormalisableRange<float> (minimum, maximum, step),
                                                            defaultValue, attributes);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeChoice (const char* id, const char* name,
                                                            const juce::StringArray& choices, int defaultIndex)
    {
        // The parameter's value is an index into choices, so reordering the list changes what a
        // stored index means.
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, parameterVersion }, name,
                                                             choices, defaultIndex);
    }
}

namespace ValueText
{
    // Takes a fraction, not a percentage: 0.55 gives "55%".
    juce::String percent (float v)                 { return wholeNumber (v * 100.0f) + "%"; }
    juce::String decibels (float v)                { return oneDecimal (v) + " dB"; }
    // Puts the plus in front unconditionally, so it belongs only on ranges that start at 0, as the
    // presence and air gains do; 0 reads "+0.0 dB".
    juce::String signedDecibels (float v)          { return "+" + oneDecimal (v) + " dB"; }
    juce::String hertz (float v)                   { return wholeNumber (v) + " Hz"; }
    juce::String millisecondsOneDecimal (float v)  { return oneDecimal (v) + " ms"; }
    juce::String wholeMilliseconds (float v)       { return wholeNumber (v) + " ms"; }
    // Takes hertz: 6500 gives "6.5 kHz". One decimal here is 100 Hz, coarser than the 10 Hz step
    // of the de-ess frequency, so neighbouring values can share a text.
    juce::String kilohertz (float v)               { return oneDecimal (v / 1000.0f) + " kHz"; }
    juce::String decibelsTruePeak (float v)        { return oneDecimal (v) + " dBTP"; }
    // The 0.05 threshold matches the rounding to one decimal: 0.1 gives "+0.1 dB", while 0.04
    // shows as "0.0 dB" without a plus. Negative values bring their own sign.
    juce::String trimDecibels (float v)            { return juce::String (v > 0.05f ? "+" : "") + oneDecimal (v) + " dB"; }
}

// Adds each ID of ParamIds exactly once, 37 in all; a parameter added or removed here must be
// matched there and in ParamIds::count.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParamIds;
    using namespace ValueText;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeBool (masterActive, "Active", true));

    layout.add (makeBool (declickOn, "De-Click", true));
    // The numbers are minimum, maximum, step and default, in the parameter's own unit: this one
    // runs from 0 to 1 and its default of 0.55 shows as "55%".
    layout.add (makeFloat (declickSens, "De-Click Sensitivity", 0.0f, 1.0f, 0.01f, 0.55f, percent));
    layout.add (makeFloat (declickReduce, "De-Click Reduce", 6.0f, 36.0f, 0.5f, 24.0f, decibels));
    layout.add (makeFloat (declickHf, "De-Click HF Focus", 0.0f, 1.0f, 0.01f, 0.1f, percent));
    layout.add (makeBool (declickListen, "De-Click Listen Delta", false));

    layout.add (makeBool (denoiseOn, "Denoise", false));
    layout.add (makeFloat (denoiseDepth, "Denoise Depth", 0.0f, 1.0f, 0.01f, 0.4f, percent));

    layout.add (makeBool (eqOn, "Tone EQ", true));
    layout.add (makeBool (eqClean, "Clean HPF", true));
    layout.add (makeBool (eqDeMud, "De-Mud", false));
    layout.add (makeBool (eqPresence, "Presence", false));
    layout.add (makeBool (eqAir, "Air", false));
    layout.add (makeFloat (eqHpfHz, "HPF Cutoff", 50.0f, 150.0f, 1.0f, 80.0f, hertz));
    // A cut is stored as a negative gain, so the strongest setting is the minimum, -6, and 0 means
    // no cut.
    layout.add (makeFloat (eqDeMudDb, "De-Mud Cut", -6.0f, 0.0f, 0.1f, -2.5f, decibels));
    layout.add (makeFloat (eqPresenceDb, "Presence Gain", 0.0f, 4.5f, 0.1f, 1.5f, signedDecibels));
    layout.add (makeFloat (eqAirDb, "Air Shelf", 0.0f, 4.5f, 0.1f, 1.5f, signedDecibels));

    layout.add (makeBool (levelAuto, "Level Active", true));
    // The names must stay in the order of the LevelMode enum, whose values are used as indices
    // into this list.
    layout.add (makeChoice (levelMode, "Level Mode", { "ACX", "PODCAST", "COMMERCIAL", "PROMO" }, static_cast<int> (LevelMode::Podcast)));
    // The default here, like those of density, attack, release and ceiling below, equals the
    // PODCAST row of LevelModeSettings, so the initial values agree with the initial mode. Change
    // them together.
    layout.add (makeFloat (targetRms, "Target Loudness", -24.0f, -10.0f, 0.1f, -16.0f, decibels));
    layout.add (makeFloat (compDensity, "Comp Density", 0.0f, 1.0f, 0.01f, 0.45f, percent));
    layout.add (makeFloat (compAttack, "Comp Attack", 2.0f, 30.0f, 0.5f, 8.0f, millisecondsOneDecimal));
    layout.add (makeFloat (compRelease, "Comp Release", 60.0f, 400.0f, 5.0f, 180.0f, wholeMilliseconds));

    layout.add (makeBool (gateOn, "Pause Cleanup", true));
    layout.add (makeFloat (gateThreshold, "Pause Threshold", -70.0f, -20.0f, 0.5f, -42.0f, decibels));
    layout.add (makeFloat (gateRange, "Pause Range", 0.0f, 48.0f, 0.5f, 18.0f, decibels));
    layout.add (makeFloat (gateRelease, "Pause Release", 40.0f, 250.0f, 5.0f, 130.0f, wholeMilliseconds));

    layout.add (makeBool (deessOn, "De-Ess", false));
    layout.add (makeFloat (deessFreq, "De-Ess Frequency", 2500.0f, 11000.0f, 10.0f, 6000.0f, kilohertz));
    layout.add (makeFloat (deessAmount, "De-Ess Amount", 0.0f, 1.0f, 0.01f, 0.45f, percent));
    layout.add (makeFloat (deessWidth, "De-Ess Width", 0.0f, 1.0f, 0.01f, 0.65f, percent));
    layout.add (makeBool (deessListen, "De-Ess Listen S", false));

    layout.add (makeBool (outputOn, "Output Limiter", true));
    // The range has to hold the ceilings of all four level modes, which run from -3.0 to -0.8.
    layout.add (makeFloat (ceiling, "True-Peak Ceiling", -6.0f, -0.1f, 0.1f, -1.0f, decibelsTruePeak));
    // Same order as the LimiterSpeed enum: AUTO is 0, FAST 1, SMOOTH 2.
    layout.add (makeChoice (limiterSpeed, "Limiter Speed", { "AUTO", "FAST", "SMOOTH" }, static_cast<int> (LimiterSpeed::Auto)));
    layout.add (makeFloat (outputTrim, "Output Trim", -6.0f, 6.0f, 0.1f, 0.0f, trimDecibels));
    layout.add (makeBool (monoCheck, "Mono Check", false));

    return layout;
}
