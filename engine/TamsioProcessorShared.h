#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// Small rules and constants that several parts of the processor's
// implementation share (the chain, the leveler, the readings, the state).
namespace TamsioProcessorShared
{
    // The stage switches and the master read bool parameters as "on at 0.5 or more".
    inline bool isOn (const juce::AudioParameterBool* parameter) noexcept
    {
        return parameter->get();
    }

    inline constexpr double lowestAcceptedRate = 8000.0; // at or below: treated as 48 kHz
    inline constexpr float bypassMixProcessed = 0.9999f;  // the master crossfade counts as fully processed from here

    namespace StateIds
    {
        inline const juce::Identifier noiseProfile { "noiseProfile" };
        inline const juce::Identifier noiseProfileValid { "noiseProfileValid" };
        inline const juce::Identifier editorWidth { "editorWidth" };
        inline const juce::Identifier editorHeight { "editorHeight" };
        inline const juce::Identifier currentPresetName { "currentPresetName" };
        inline const juce::Identifier showTooltips { "showTooltips" };
        inline const juce::Identifier parameter { "PARAM" };
        inline const juce::Identifier value { "value" };
    }

    inline constexpr float silenceDb = -100.0f; // nothing measured
    inline constexpr double loudnessOffsetDb = -0.691; // BS.1770: K-weighted power to LUFS

    inline float powerDb (double power) noexcept
    {
        return power > 0.0 ? juce::jmax (silenceDb, static_cast<float> (10.0 * std::log10 (power))) : silenceDb;
    }

    inline float loudnessToDb (double kWeightedPower) noexcept
    {
        return kWeightedPower > 0.0 ? juce::jmax (silenceDb, static_cast<float> (10.0 * std::log10 (kWeightedPower) + loudnessOffsetDb))
                                    : silenceDb;
    }
}
