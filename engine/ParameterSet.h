/*
 * Declares the names, choice indices and text rules that the rest of the program uses to reach a
 * parameter. Code refers to a parameter through its ParamIds constant, reads choice parameters
 * through the two enums, and prints values with ValueText. createParameterLayout ties the three
 * together when the value tree state is built.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 37 host-automatable parameters. The IDs are what saved projects and host
// automation refer to: they never change.
namespace ParamIds
{
    inline constexpr const char* masterActive  = "masterActive";
    inline constexpr const char* declickOn     = "declickOn";
    inline constexpr const char* declickSens   = "declickSens";
    inline constexpr const char* declickReduce = "declickReduce";
    inline constexpr const char* declickHf     = "declickHf";
    inline constexpr const char* declickListen = "declickListen";
    inline constexpr const char* denoiseOn     = "denoiseOn";
    inline constexpr const char* denoiseDepth  = "denoiseDepth";
    inline constexpr const char* eqOn          = "eqOn";
    inline constexpr const char* eqClean       = "eqClean";
    inline constexpr const char* eqDeMud       = "eqDeMud";
    inline constexpr const char* eqPresence    = "eqPresence";
    inline constexpr const char* eqAir         = "eqAir";
    inline constexpr const char* eqHpfHz       = "eqHpfHz";
    inline constexpr const char* eqDeMudDb     = "eqDeMudDb";
    inline constexpr const char* eqPresenceDb  = "eqPresenceDb";
    inline constexpr const char* eqAirDb       = "eqAirDb";
    // The constant's name and its string differ here. The string is the one that gets saved, so it
    // must not be changed to match.
    inline constexpr const char* levelAuto     = "auto";
    inline constexpr const char* levelMode     = "levelMode";
    // One value with two meanings: an RMS level in dB in ACX mode, LUFS in the other modes.
    inline constexpr const char* targetRms     = "targetRms";
    inline constexpr const char* compDensity   = "compDensity";
    inline constexpr const char* compAttack    = "compAttack";
    inline constexpr const char* compRelease   = "compRelease";
    inline constexpr const char* gateOn        = "gateOn";
    inline constexpr const char* gateThreshold = "gateThreshold";
    inline constexpr const char* gateRange     = "gateRange";
    inline constexpr const char* gateRelease   = "gateRelease";
    inline constexpr const char* deessOn       = "deessOn";
    // Held in hertz, although its text is in kilohertz.
    inline constexpr const char* deessFreq     = "deessFreq";
    inline constexpr const char* deessAmount   = "deessAmount";
    inline constexpr const char* deessWidth    = "deessWidth";
    inline constexpr const char* deessListen   = "deessListen";
    inline constexpr const char* outputOn      = "outputOn";
    inline constexpr const char* ceiling       = "ceiling";
    inline constexpr const char* limiterSpeed  = "limiterSpeed";
    inline constexpr const char* outputTrim    = "outputTrim";
    inline constexpr const char* monoCheck     = "monoCheck";

    // Kept by hand, not computed from the list above, so it has to change along with the IDs.
    inline constexpr int count = 37;
}

// Choice index of "levelMode".
enum class LevelMode : int { Acx = 0, Podcast = 1, Commercial = 2, Promo = 3 };

// Choice index of "limiterSpeed".
enum class LimiterSpeed : int { Auto = 0, Fast = 1, Smooth = 2 };

// Value-to-text rules of the float parameters; the host's maximum length is
// ignored, a text is never shortened.
namespace ValueText
{
    // These functions share one signature because the layout passes them around as function
    // pointers, and it also recognises percent and kilohertz by address to choose how typed text
    // is read.
    juce::String percent (float v);
    juce::String decibels (float v);
    juce::String signedDecibels (float v);
    juce::String hertz (float v);
    juce::String millisecondsOneDecimal (float v);
    juce::String wholeMilliseconds (float v);
    juce::String kilohertz (float v);
    juce::String decibelsTruePeak (float v);
    // Unlike signedDecibels, accepts both signs and adds a plus only to values that do not round
    // to zero.
    juce::String trimDecibels (float v);
}

// Creates a fresh set of parameter objects on each call; the returned layout owns them until it is
// moved into an AudioProcessorValueTreeState.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
