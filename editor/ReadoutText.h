#pragma once

#include "engine/NoiseLearnState.h"

#include <juce_graphics/juce_graphics.h>

// The words and numbers the editor's tick writes into its readouts, labels and
// buttons, as pure functions of the readings.
struct ReadoutText
{
    // A level at or below this is written "-inf".
    static constexpr float silenceDb = -95.0f;

    // The de-ess frequencies of the voice buttons.
    static constexpr float maleVoiceHz = 6000.0f;
    static constexpr float femaleVoiceHz = 7500.0f;

    // The value with one decimal, trailing zero kept: -20 gives "-20.0";
    // what rounds to zero reads "0.0", never "-0.0".
    static juce::String oneDecimal (float value);

    // "-inf" + suffix at or below -95 dB, else the value with one decimal + suffix.
    static juce::String formatDbText (float valueDb, const juce::String& suffix);

    // A positive reduction written as a cut: 3 gives "-3.0" + suffix; none
    // (or less than 0.05) gives "0.0".
    static juce::String reductionText (float reductionDb, const juce::String& suffix);

    // " dB" in ACX (level mode 0), where loudness is unweighted RMS, else " LUFS".
    static juce::String loudnessSuffix (int levelMode);

    // The mode's name, for level modes clamped to 0..3.
    static juce::String levelModeName (int levelMode);

    static juce::String statusPillText (bool masterOn, bool specPass, int levelMode);
    static juce::String levelModeBaseText (int levelMode);
    static juce::String clicksText (int clickCount);

    static juce::String captureButtonText (bool learning, float learnSeconds, bool hasNoiseProfile);

    struct Status
    {
        juce::String text;
        juce::Colour colour;
    };

    // The line beside the capture button. A failed capture is named even when
    // an older profile is still installed.
    static Status captureStatus (NoiseLearnState state, float learnPeakDb, bool hasNoiseProfile, float profileNoiseDb);

    // The voice buttons light when the de-ess frequency is within 400 Hz of
    // their preset (6000 Hz and 7500 Hz).
    static bool lightsMaleVoice (float deessFreqHz) noexcept;
    static bool lightsFemaleVoice (float deessFreqHz) noexcept;

    // The frequency, and the reduction while it exceeds 0.2 dB.
    static juce::String deEssLabelText (float deessFreqHz, float deEssGrDb, bool fineTuneView);

    // The held output peak: a bare number in the fine-tune view, " pk" in the simple one.
    static juce::String peakReadoutText (float heldPeakDb, bool fineTuneView);
};
