/*
 * Turns readings and state flags into display text, keeping nothing between calls. Numbers shown
 * with a decimal all pass through oneDecimal, so rounding and the sign of zero are settled in one
 * place, and formatDbText and reductionText add the suffix. The status pill and the base label
 * build on levelModeName. Where several conditions hold at once, the order of the tests decides
 * which text wins.
 */
#include "editor/ReadoutText.h"

#include "editor/controls/Palette.h"
#include "engine/DecimalText.h"

#include <cmath>

namespace
{
    constexpr float tooQuietDb = -95.0f;   // a capture below this hears nothing
    constexpr float tooLoudDb = -18.0f;    // above this it is hearing the voice, not the room
    constexpr float voiceToleranceHz = 400.0f;
    constexpr float shownReductionDb = 0.2f;

    int clampedMode (int levelMode) noexcept
    {
        // Keeps the index inside the four names of levelModeName: 7 reads as 3, -2 as 0.
        return juce::jlimit (0, 3, levelMode);
    }

    bool isNear (float valueHz, float presetHz) noexcept
    {
        // Strict, so 6399 Hz lights the 6000 Hz preset and 6400 Hz does not. The presets lie 1500
        // Hz apart, so both never light together.
        return std::abs (valueHz - presetHz) < voiceToleranceHz;
    }
}

juce::String ReadoutText::oneDecimal (float value)
{
    return DecimalText::oneDecimal (value);
}

juce::String ReadoutText::formatDbText (float valueDb, const juce::String& suffix)
{
    if (valueDb <= silenceDb)
        return "-inf" + suffix;
    return oneDecimal (valueDb) + suffix;
}

juce::String ReadoutText::reductionText (float reductionDb, const juce::String& suffix)
{
    return oneDecimal (-reductionDb) + suffix;
}

juce::String ReadoutText::loudnessSuffix (int levelMode)
{
    return levelMode == 0 ? " dB" : " LUFS";
}

juce::String ReadoutText::levelModeName (int levelMode)
{
    static const char* const names[] = { "ACX", "PODCAST", "COMMERCIAL", "PROMO" };
    return names[clampedMode (levelMode)];
}

juce::String ReadoutText::statusPillText (bool masterOn, bool specPass, int levelMode)
{
    if (! masterOn)
        return "BYPASSED";
    if (! specPass)
        return "ANALYZING...";
    // The mark is not ASCII, which juce::String's plain char constructor expects, hence fromUTF8.
    return juce::String::fromUTF8 ("\xe2\x9c\x93 ") + levelModeName (levelMode) + " PASS";
}

juce::String ReadoutText::levelModeBaseText (int levelMode)
{
    return levelModeName (levelMode) + " BASE";
}

juce::String ReadoutText::clicksText (int clickCount)
{
    return juce::String (clickCount) + " CLICKS";
}

juce::String ReadoutText::captureButtonText (bool learning, float learnSeconds, bool hasNoiseProfile)
{
    // A running capture hides whether a profile exists: 2.5 seconds in, the button reads "STOP
    // (2.5s)".
    if (learning)
        return "STOP (" + oneDecimal (learnSeconds) + "s)";
    return hasNoiseProfile ? "RE-CAPTURE" : "CAPTURE NOISE";
}

ReadoutText::Status ReadoutText::captureStatus (NoiseLearnState state, float learnPeakDb, bool hasNoiseProfile, float profileNoiseDb)
{
    const juce::Colour white (Palette::white), amber (Palette::amber), grey (Palette::grey);
    switch (state)
    {
        case NoiseLearnState::Learning:
            if (learnPeakDb < tooQuietDb)
                return { "No Signal", white };
            if (learnPeakDb > tooLoudDb)
                return { "Too Loud!", white };
            return { "Listening...", white };
        case NoiseLearnState::NoAudio:
            return { "No Audio - Retry", amber };
        case NoiseLearnState::Unstable:
            return { "Unstable - Retry", amber };
        // Neither state picks a text itself; the profile flag below does, so Learned without a
        // profile still reads "No Profile".
        case NoiseLearnState::Idle:
        case NoiseLearnState::Learned:
            break;
    }

    if (hasNoiseProfile)
        return { "LEARNED (" + juce::String (static_cast<int> (std::lround (profileNoiseDb))) + " dB)", white };
    return { "No Profile", grey };
}

bool ReadoutText::lightsMaleVoice (float deessFreqHz) noexcept
{
    return isNear (deessFreqHz, maleVoiceHz);
}

bool ReadoutText::lightsFemaleVoice (float deessFreqHz) noexcept
{
    return isNear (deessFreqHz, femaleVoiceHz);
}

juce::String ReadoutText::deEssLabelText (float deessFreqHz, float deEssGrDb, bool fineTuneView)
{
    const auto frequency = oneDecimal (deessFreqHz / 1000.0f) + " kHz";
    if (deEssGrDb <= shownReductionDb)
        return frequency;
    if (fineTuneView)
        return frequency + " (" + oneDecimal (-deEssGrDb) + ")";
    // The simple view swaps the frequency for the cut: 6000 Hz with 3 dB reads "-3.0 dB" here, but
    // "6.0 kHz (-3.0)" in the fine-tune view.
    return reductionText (deEssGrDb, " dB");
}

juce::String ReadoutText::peakReadoutText (float heldPeakDb, bool fineTuneView)
{
    if (fineTuneView)
        return heldPeakDb <= silenceDb ? juce::String ("-inf") : oneDecimal (heldPeakDb);
    return formatDbText (heldPeakDb, " pk");
}
