/*
 * Checks the short texts and status colours that the ReadoutText functions make from readings,
 * modes and flags. The functions are called directly with plain values, so no editor, processor or
 * display takes part. Most tests walk a table whose rows sit on and just beside a limit, and the
 * expected text is compared whole, unit and spacing included. The tests share no state and can run
 * in any order.
 */
#include "editor/ReadoutText.h"
#include "editor/controls/Palette.h"

#include <gtest/gtest.h>

namespace
{
    // Text with bytes above 127 has to go through fromUTF8, because a juce::String built from a
    // plain char pointer expects ASCII.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
}

TEST (ReadoutText, LevelsAtOrBelowMinus95ReadMinusInf)
{
    // The suffix is appended as given, so its leading space belongs to the caller. 1.25 is exact
    // in a float and is expected as 1.2, so this tie does not round away from zero.
    const struct { float db; const char* suffix; const char* expected; } cases[] = {
        { -95.0f, " LUFS", "-inf LUFS" },      // the boundary itself is silence
        { -94.99f, " LUFS", "-95.0 LUFS" },    // just above it rounds to -95.0
        { -100.0f, " pk", "-inf pk" },
        { -18.5f, " LUFS", "-18.5 LUFS" },
        { -20.0f, " dB", "-20.0 dB" },         // the trailing zero stays
        { 0.0f, " dBTP", "0.0 dBTP" },
        { 1.25f, " dBTP", "1.2 dBTP" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ReadoutText::formatDbText (c.db, c.suffix), c.expected) << c.db;
}

TEST (ReadoutText, ReductionsAreWrittenAsCuts)
{
    // The reading is a positive amount of reduction and the text carries the opposite sign: 12.34
    // becomes -12.3.
    EXPECT_EQ (ReadoutText::reductionText (3.0f, " dB GR"), "-3.0 dB GR");
    EXPECT_EQ (ReadoutText::reductionText (12.34f, " dB"), "-12.3 dB");
    EXPECT_EQ (ReadoutText::reductionText (0.06f, " dB"), "-0.1 dB");    // the smallest cut that shows
}

// Every text the tick writes from a number: what rounds to zero reads "0.0",
// whichever side of zero the reading lies on.
TEST (ReadoutText, NothingEverReadsMinusZero)
{
    // The texts are made while the table is filled, so one loop can compare the results of
    // functions with different arguments. The sign has to be settled after rounding: -0.04 rounds
    // to zero and loses its minus, while -0.05 still rounds to -0.1 and keeps it.
    const struct { juce::String text, expected; const char* why; } cases[] = {
        { ReadoutText::reductionText (0.0f, " dB GR"), "0.0 dB GR", "no leveler reduction" },
        { ReadoutText::reductionText (0.04f, " dB"), "0.0 dB", "a reduction too small to show" },
        { ReadoutText::reductionText (-0.0f, " dB"), "0.0 dB", "a negative zero reading" },
        { ReadoutText::reductionText (-0.03f, " dB"), "0.0 dB", "a reading a hair below zero" },
        { ReadoutText::formatDbText (-0.04f, " dB"), "0.0 dB", "a level just under 0 dB" },
        { ReadoutText::formatDbText (-0.0f, " dBTP"), "0.0 dBTP", "a negative zero level" },
        { ReadoutText::formatDbText (0.04f, " LUFS"), "0.0 LUFS", "a level just over 0 dB" },
        { ReadoutText::formatDbText (-0.05f, " dB"), "-0.1 dB", "half a step below zero still shows" },
        { ReadoutText::oneDecimal (-0.049f), "0.0", "the ceiling readout" },
        { ReadoutText::peakReadoutText (-0.02f, true), "0.0", "the fine-tune peak readout" },
        { ReadoutText::peakReadoutText (-0.02f, false), "0.0 pk", "the simple peak readout" },
        { ReadoutText::captureButtonText (true, -0.01f, false), "STOP (0.0s)", "a capture just started" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected) << c.why;
}

TEST (ReadoutText, AcxShowsUnweightedDecibelsAndEveryOtherModeLufs)
{
    // Only mode 0 has its own unit; the suffix brings its leading space, ready for formatDbText.
    EXPECT_EQ (ReadoutText::loudnessSuffix (0), " dB");
    for (int mode : { 1, 2, 3 })
        EXPECT_EQ (ReadoutText::loudnessSuffix (mode), " LUFS") << mode;
}

TEST (ReadoutText, StatusPillNamesTheModeThatPasses)
{
    // The flags are looked at before the mode: without master the pass and the mode do not matter,
    // and without a pass the mode does not. Only the passing rows depend on the mode, where 7 is
    // read as 3 and -1 as 0.
    const struct { bool master; bool pass; int mode; juce::String expected; } cases[] = {
        { false, true, 0, "BYPASSED" },        // bypass wins over a pass
        { true, false, 2, "ANALYZING..." },
        { true, true, 0, utf8 ("\xe2\x9c\x93 ACX PASS") },
        { true, true, 1, utf8 ("\xe2\x9c\x93 PODCAST PASS") },
        { true, true, 2, utf8 ("\xe2\x9c\x93 COMMERCIAL PASS") },
        { true, true, 3, utf8 ("\xe2\x9c\x93 PROMO PASS") },
        { true, true, 7, utf8 ("\xe2\x9c\x93 PROMO PASS") },   // clamped into 0..3
        { true, true, -1, utf8 ("\xe2\x9c\x93 ACX PASS") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ReadoutText::statusPillText (c.master, c.pass, c.mode), c.expected) << c.mode;
}

TEST (ReadoutText, LevelModeBaseAndClicks)
{
    EXPECT_EQ (ReadoutText::levelModeBaseText (0), "ACX BASE");
    EXPECT_EQ (ReadoutText::levelModeBaseText (2), "COMMERCIAL BASE");
    // A mode past the end takes the last name, as in the status pill: 9 is read as 3.
    EXPECT_EQ (ReadoutText::levelModeBaseText (9), "PROMO BASE");
    // The word stays plural at zero, and 1234 is written without a thousands separator.
    EXPECT_EQ (ReadoutText::clicksText (0), "0 CLICKS");
    EXPECT_EQ (ReadoutText::clicksText (1234), "1234 CLICKS");
}

TEST (ReadoutText, CaptureButtonCountsTheLearnedSeconds)
{
    // While capturing, the seconds are shown to one decimal, 1.26 as 1.3. Otherwise the seconds
    // are ignored, and the last flag alone chooses between a first capture and a repeated one.
    EXPECT_EQ (ReadoutText::captureButtonText (true, 1.26f, true), "STOP (1.3s)");
    EXPECT_EQ (ReadoutText::captureButtonText (true, 0.0f, false), "STOP (0.0s)");
    EXPECT_EQ (ReadoutText::captureButtonText (false, 2.0f, true), "RE-CAPTURE");
    EXPECT_EQ (ReadoutText::captureButtonText (false, 2.0f, false), "CAPTURE NOISE");
}

TEST (ReadoutText, CaptureStatusByLearningStateAndPeak)
{
    using State = NoiseLearnState;
    const juce::Colour white (Palette::white), amber (Palette::amber), grey (Palette::grey);
    // The rows fix an order of precedence: learning first, then the two failures, then a stored
    // profile, and last no profile. The live peak matters only while learning, where -95 to -18
    // inclusive reads as listening. A Learned state without a profile still reads "No Profile", so
    // the flag decides and not the state. The profile level is rounded to whole decibels, -62.5 to
    // -63.
    const struct { State state; float peakDb; bool profile; float profileDb; const char* text; juce::Colour colour; } cases[] = {
        { State::Learning, -95.01f, false, -100.0f, "No Signal", white },
        { State::Learning, -95.0f, false, -100.0f, "Listening...", white },   // exactly -95 is still a signal
        { State::Learning, -18.0f, false, -100.0f, "Listening...", white },   // exactly -18 is not too loud
        { State::Learning, -17.99f, true, -60.0f, "Too Loud!", white },
        { State::Learning, -120.0f, true, -60.0f, "No Signal", white },       // learning wins over a profile
        { State::NoAudio, -40.0f, true, -60.0f, "No Audio - Retry", amber },  // a failure wins over an older profile
        { State::Unstable, -40.0f, true, -60.0f, "Unstable - Retry", amber },
        { State::Learned, -40.0f, true, -62.5f, "LEARNED (-63 dB)", white },  // half away from zero
        { State::Learned, -40.0f, true, -62.4f, "LEARNED (-62 dB)", white },
        { State::Idle, -40.0f, true, -70.0f, "LEARNED (-70 dB)", white },     // a profile from a file or state
        { State::Idle, -40.0f, false, -100.0f, "No Profile", grey },
        { State::Learned, -40.0f, false, -100.0f, "No Profile", grey },
    };
    for (const auto& c : cases)
    {
        // Text and colour come back together from one call, so a row fails if either belongs to
        // another state.
        const auto status = ReadoutText::captureStatus (c.state, c.peakDb, c.profile, c.profileDb);
        EXPECT_EQ (status.text, c.text) << static_cast<int> (c.state) << " " << c.peakDb;
        EXPECT_EQ (status.colour, c.colour) << c.text;
    }
}

TEST (ReadoutText, VoiceButtonsLightWithin400HzOfTheirPreset)
{
    // The limits are exclusive around 6000 and 7500 Hz: 5601 is 399 Hz away and lights, 5600 is
    // 400 away and does not. The ranges end at 6399 and start again at 7101, so both buttons are
    // never lit together.
    const struct { float hz; bool male; bool female; } cases[] = {
        { 5600.0f, false, false }, { 5601.0f, true, false }, { 6000.0f, true, false }, { 6399.0f, true, false },
        { 6400.0f, false, false }, { 7100.0f, false, false }, { 7101.0f, false, true }, { 7500.0f, false, true },
        { 7899.0f, false, true },  { 7900.0f, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ReadoutText::lightsMaleVoice (c.hz), c.male) << c.hz;
        EXPECT_EQ (ReadoutText::lightsFemaleVoice (c.hz), c.female) << c.hz;
    }
}

TEST (ReadoutText, DeEssLabelShowsTheReductionAbove02Db)
{
    // In the simple view the reduction replaces the frequency, so 10960 Hz with 4.44 dB shows only
    // -4.4 dB. The fine-tune view keeps the frequency and adds the cut in brackets without a unit.
    const struct { float hz; float gr; bool fine; const char* expected; } cases[] = {
        { 7500.0f, 0.2f, false, "7.5 kHz" },         // exactly 0.2 shows the frequency only
        { 7500.0f, 0.2f, true, "7.5 kHz" },
        { 7500.0f, 0.21f, false, "-0.2 dB" },
        { 7500.0f, 0.21f, true, "7.5 kHz (-0.2)" },
        { 7500.0f, 3.0f, true, "7.5 kHz (-3.0)" },
        { 6000.0f, 0.0f, false, "6.0 kHz" },
        { 10960.0f, 4.44f, false, "-4.4 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ReadoutText::deEssLabelText (c.hz, c.gr, c.fine), c.expected) << c.hz << " " << c.gr << " " << c.fine;
}

TEST (ReadoutText, PeakReadoutIsABareNumberInTheFineTuneView)
{
    // The flag only drops the " pk" suffix; the -95 limit and the single decimal are the same in
    // both views.
    EXPECT_EQ (ReadoutText::peakReadoutText (-95.0f, true), "-inf");
    EXPECT_EQ (ReadoutText::peakReadoutText (-6.0f, true), "-6.0");
    EXPECT_EQ (ReadoutText::peakReadoutText (-95.0f, false), "-inf pk");
    EXPECT_EQ (ReadoutText::peakReadoutText (0.4f, false), "0.4 pk");
}
