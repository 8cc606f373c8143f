/*
 * Puts an editor into chosen signal conditions and writes pictures of its views, and checks when
 * hover tips appear. No audio runs: publish stores parameters and meter readings in the processor,
 * and the editor's views take them up when ticks are called by hand. Readings therefore have to be
 * published before the ticks, and the ticks made before a snapshot. The hover test also moves the
 * real mouse pointer, which it shares with the rest of the desktop.
 */
#include "editor/TamsioEditor.h"
#include "tests/editor/support/DisplayAvailability.h"
#include "tests/editor/support/EditorSnapshot.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/editor/support/ViewReadings.h"

#include <gtest/gtest.h>


namespace
{
    using testing_support::OpenEditor;
    using Access = EditorTestAccess;

    // Calls the editor's tick directly, so tests count ticks exactly instead of waiting for time
    // to pass.
    void ticks (OpenEditor& open, int count)
    {
        for (int i = 0; i < count; ++i)
            Access::tick (Access::of (open.editor()));
    }

    // Hosts set parameters in the range 0 to 1, so a value such as -3 dB is first converted by the
    // parameter's own range. The id must exist in the tree, as getParameter gives null for an
    // unknown one.
    void setParameter (TamsioProcessor& processor, const char* id, float valueInParameterUnits)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInParameterUnits));
    }

    // What the audio thread would have published; nothing runs audio here, so
    // the readings stay as set.
    struct Readings
    {
        // The defaults describe a signal that passes. specPass is a reading like the others, not
        // worked out from the levels, so a failing set has to clear it itself.
        int levelMode = 1;
        float inputDb = -24.0f, outputDb = -16.4f, truePeakDb = -1.6f, floorDb = -63.4521f;
        bool specPass = true;
        float levelGrDb = 5.5f, deEssGrDb = 6.0f, limiterGrDb = 1.8f, denoiseDb = 7.2f;
        bool profile = true;
    };

    void publish (TamsioProcessor& processor, const Readings& readings)
    {
        setParameter (processor, "levelMode", static_cast<float> (readings.levelMode));
        // Only the first entry names std::pair; the list takes its element type from it, and the
        // bare braces after it convert to that type.
        for (const auto& [id, value] : { std::pair { "eqDeMud", 1.0f }, { "eqDeMudDb", -3.0f }, { "eqPresence", 1.0f },
                                         { "eqPresenceDb", 3.0f }, { "eqAir", 1.0f }, { "eqAirDb", 2.0f },
                                         { "deessOn", 1.0f }, { "deessFreq", 7500.0f }, { "deessAmount", 0.6f },
                                         { "denoiseOn", 1.0f } })
            setParameter (processor, id, value);

        auto& meters = processor.meterReadings;
        meters.inputLoudnessDb = readings.inputDb;
        meters.outputLoudnessDb = readings.outputDb;
        meters.truePeakDb = readings.truePeakDb;
        meters.noiseFloorDb = readings.floorDb;
        meters.specPass = readings.specPass;
        meters.levelGrDb = readings.levelGrDb;
        meters.deEssGrDb = readings.deEssGrDb;
        meters.limiterGrDb = readings.limiterGrDb;
        meters.denoiseReductionDb = readings.denoiseDb;
        meters.clickCount = 37;
        meters.hasNoiseProfile = readings.profile;
        // The learn state is kept in step with hasNoiseProfile, so the view never gets a profile
        // in the Idle state or a Learned state without one.
        processor.noiseLearnState = static_cast<int> (readings.profile ? NoiseLearnState::Learned : NoiseLearnState::Idle);
        processor.profileNoiseDb = -68.0f;

        // profileDisplay is filled under its lock, which is held to the end of the function.
        // Without a profile, every band gets -100 dB.
        const juce::SpinLock::ScopedLockType lock (processor.profileDisplayLock);
        if (readings.profile)
            processor.profileDisplay = testing_support::roomToneBands();
        else
            processor.profileDisplay.fill (-100.0f);
    }

    // 2.2 s of speech into the waveform ring, then ticks until the view has
    // drained it (64 records a tick).
    void playWaveformHistory (OpenEditor& open)
    {
        testing_support::pushSpeechLikeRecords (open.processor());
        // Four ticks drain at most 4 x 64 = 256 records; a longer history would need more of them.
        ticks (open, 4);
    }

    // A click on every third tick for the last 64 ticks.
    void repairClicks (OpenEditor& open)
    {
        // The flag is raised before the tick that is to see it. Ticks 0, 3, 6 and so on to 63 give
        // 22 clicks, the newest on the last tick.
        for (int tick = 0; tick < 64; ++tick)
        {
            if (tick % 3 == 0)
                open.processor().meterReadings.clickFlag = true;
            ticks (open, 1);
        }
    }

    // This is a toggle, so a second call would lead back to the simple view. The tick after it
    // lets the newly shown view take up the readings before a snapshot.
    void showFineTuneView (OpenEditor& open)
    {
        Access::toggleFineTuneMode (Access::of (open.editor()));
        ticks (open, 1);
    }
}

TEST (ViewsInEditor, SnapshotsOfASignalPassingTheSpec)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    OpenEditor open;
    publish (open.processor(), Readings {});
    playWaveformHistory (open);
    repairClicks (open);
    EXPECT_TRUE (open.writeSnapshot ("views-editor-passing-simple-1140x652").existsAsFile());

    showFineTuneView (open);
    EXPECT_TRUE (open.writeSnapshot ("views-editor-passing-finetune-1140x652").existsAsFile());
}

TEST (ViewsInEditor, SnapshotsOfASignalFailingTheSpec)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    OpenEditor open;
    // What is not set below keeps its passing value, such as the limiter's 1.8 dB.
    Readings failing;
    failing.levelMode = 0;
    failing.outputDb = -14.0f;
    failing.truePeakDb = 0.3f;
    failing.floorDb = -48.0f;
    failing.specPass = false;
    failing.profile = false;
    failing.deEssGrDb = 0.0f;
    publish (open.processor(), failing);
    playWaveformHistory (open);
    showFineTuneView (open);
    EXPECT_TRUE (open.writeSnapshot ("views-editor-failing-finetune-1140x652").existsAsFile());
}

TEST (ViewsInEditor, HoverTipsStopWhileTheLibrarySettingsOrAboutPanelIsOpen)
{
    TAMSIO_SKIP_WITHOUT_DISPLAY();
    // The tick follows the real pointer, which every test on the display
    // shares: this window goes to the screen's lower right corner, where the
    // other tests' windows (at the top left) do not reach, and the pointer
    // goes back where it was.
    OpenEditor open;
    auto& editor = Access::of (open.editor());
    Access::releaseSize (editor);
    open.setSize (940, 538);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    // Puts the window's lower right corner on the screen's: on a 1920 x 1080 screen its top left
    // goes to 980, 542.
    editor.setTopLeftPosition (screen.getRight() - 940, screen.getBottom() - 538);
    const auto pointerBefore = juce::Desktop::getMousePosition();

    auto& overlay = Access::tooltipOverlay (editor);
    auto& pill = Access::masterButton (editor);
    const juce::String tip = "Switches the whole chain in and out";
    pill.setTooltip (tip);
    juce::Desktop::setMousePosition (pill.getScreenBounds().getCentre());
    // The pointer rests on the button for 17 ticks, enough for the tip to appear. ASSERT, because
    // the checks below mean nothing if no tip was shown to begin with.
    ticks (open, 17);
    ASSERT_EQ (overlay.getShownTip(), tip);

    const std::pair<const char*, juce::Component*> panels[] = {
        { "preset library", Access::presetOverlay (editor).get() },
        { "settings", Access::settingsOverlay (editor).get() },
        { "about", Access::aboutOverlay (editor) },
    };
    for (const auto& [name, panel] : panels)
    {
        ASSERT_NE (panel, nullptr) << name;
        // The panel is shown directly, without the editor's own way of opening it, so the tip has
        // to react to visibility alone.
        panel->setVisible (true);
        ticks (open, 1);
        EXPECT_TRUE (overlay.getShownTip().isEmpty()) << name << " open hides the tip at once";
        // 30 ticks are well over the 17 that bring up a tip, so one that was merely delayed would
        // show by now.
        ticks (open, 30);
        EXPECT_TRUE (overlay.getShownTip().isEmpty()) << name << " open shows no new tip";

        panel->setVisible (false);
        // The pointer has not moved since the start, so the tip must come back by itself after the
        // same 17 ticks.
        ticks (open, 17);
        EXPECT_EQ (overlay.getShownTip(), tip) << name << " closed: tips work again";
    }

    open.processor().showTooltips = false;
    ticks (open, 30);
    EXPECT_TRUE (overlay.getShownTip().isEmpty()) << "hover tips switched off";

    juce::Desktop::setMousePosition (pointerBefore);
}
