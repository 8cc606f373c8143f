#pragma once

#include "editor/EditorDialog.h"
#include "editor/EmbeddedKeyboardFocus.h"
#include "editor/NoiseFileDialog.h"
#include "editor/UrlLauncher.h"
#include "editor/controls/HeaderPillButton.h"
#include "editor/controls/IconButton.h"
#include "editor/controls/ModuleTitleButton.h"
#include "editor/controls/PresetTriggerButton.h"
#include "editor/controls/TamsioLookAndFeel.h"
#include "editor/panels/AboutPopoverOverlay.h"
#include "editor/panels/PresetPopoverOverlay.h"
#include "editor/panels/SettingsPopoverOverlay.h"
#include "editor/panels/UpdateModalOverlay.h"
#include "editor/views/BeforeAfterWaveform.h"
#include "editor/views/ClickSparkView.h"
#include "editor/views/DeEssXYPad.h"
#include "editor/views/EqCurveView.h"
#include "editor/views/FloatingTooltipOverlay.h"
#include "editor/views/GrBarMeter.h"
#include "editor/views/LufsTargetMeter.h"
#include "editor/views/NoiseProfileView.h"
#include "editor/views/SmoothOutputMeter.h"
#include "editor/views/SpecChecklistView.h"
#include "editor/EditorLayout.h"
#include "engine/TamsioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The plug-in's window. It owns every control, view and panel it shows, binds
// the controls to the processor's parameters and follows the processor on a
// 33 ms tick; it never runs on the audio thread.
//
// Members are destroyed in the reverse of their order here: every attachment
// goes before the control it binds, and the look-and-feel outlives them all.
class TamsioEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    explicit TamsioEditor (TamsioProcessor& processorToEdit);
    ~TamsioEditor() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The product mark scaled to fit area; the about panel draws it too.
    static juce::Path createLogoPath (juce::Rectangle<float> area);

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void timerCallback() override;

    // Window frame: opening size, size restore on the first ticks, size saving
    // after a user's drag, logo clicks.
    void applyWindowRules();
    void openAtStoredSize();
    // First step of every tick: stores the size a user's drag ended at, then
    // corrects a host that showed the window at another size. True when it
    // set the size, and the rest of the tick is skipped.
    bool restoreSizeStep();
    // Run by resized: notes a size the user is dragging the window to.
    void saveSizeAfterUserDrag();
    // Stores a size the user chose once the host has answered it.
    void saveSettledSize();
    bool restoreWindowOpen() const noexcept;
    static juce::Rectangle<int> layoutAreaWithin (int windowWidth, int windowHeight);

    // Controls and view modes.
    void buildHeader();
    void buildHeroLabels();
    void buildModules();
    void setRemainingTooltips();
    void applyViewMode();
    void setupBarSlider (juce::Slider& slider, const juce::String& caption, const juce::String& parameterId);
    void setupCeilingSlider (juce::Slider& slider);
    void setupReadoutLabel (juce::Label& label, std::uint32_t colour);
    void setupCaptionLabel (juce::Label& label, const juce::String& text);
    void buildTitle (ModuleTitleButton& title, const char* parameterId, const juce::String& tip,
                     std::unique_ptr<ButtonAttachment>& attachment);
    void buildDeClickCard();
    void buildDenoiseCard();
    void buildToneEqCard();
    void buildLevelCard();
    void buildDeEssCard();
    void buildPauseCleanupCard();
    void buildOutputCard();
    void buildFineTuneCard();
    void setupToggleButton (juce::TextButton& button, const juce::String& text);
    // A bar slider bound to its parameter.
    void addBarSlider (juce::Slider& slider, const juce::String& caption, const char* parameterId,
                       std::unique_ptr<SliderAttachment>& attachment);
    void enableReturnToDefault (juce::Slider& slider, const juce::String& parameterId);
    std::unique_ptr<ButtonAttachment> attachButton (juce::Button& button, const char* parameterId);
    std::unique_ptr<SliderAttachment> attachSlider (juce::Slider& slider, const char* parameterId);
    // The controls that only one view shows; every other control shows in both.
    std::vector<juce::Component*> fineViewControls();
    std::vector<juce::Component*> simpleViewControls();
    std::array<juce::TextButton*, 4> levelModeButtons() noexcept;
    std::array<juce::TextButton*, 3> limiterSpeedButtons() noexcept;

    // Layout: places the children where EditorLayout puts them at this size.
    void placeHeaderAndHero (const EditorLayout& layout);
    template <typename View>
    void placeControlsOfBothViews (const View& view);
    void placeSimpleView (const EditorLayout::SimpleView& view);
    void placeFineView (const EditorLayout::FineView& view);
    void placeOpenPanels();

    // Painting. What the editor draws behind its children depends only on
    // BackingState; it is drawn once into backingImage and copied from there
    // until that state changes.
    struct BackingState
    {
        juce::Rectangle<int> bounds, layout, hero, presetBlock, pill, captureStatus;
        std::array<juce::Rectangle<int>, 8> cards;
        std::array<bool, 8> litCards {};
        bool masterOn = false, specPass = false, captureHighlighted = false;
        float scale = 1.0f;
        juce::RectangleList<int> coveredParts;

        bool operator== (const BackingState& other) const;
        bool operator!= (const BackingState& other) const { return ! (*this == other); }
        // The boxes that look different from the backing of the earlier
        // state, or nothing when the whole window does (another size,
        // layout, view or master state).
        std::optional<juce::RectangleList<int>> changedAreas (const BackingState& earlier) const;
    };
    BackingState backingState();
    void paintBacking (juce::Graphics& g);
    void paintFromBackingImage (juce::Graphics& g);
    bool cardLit (size_t card, bool masterOn, bool learning) const;
    void paintHeader (juce::Graphics& g);
    void paintHeroCard (juce::Graphics& g, bool masterOn);
    void paintStatusPillBacking (juce::Graphics& g, bool masterOn);
    void paintModuleCards (juce::Graphics& g, bool masterOn);
    void paintCaptureStatusBacking (juce::Graphics& g);
    static void drawModuleCard (juce::Graphics& g, juce::Rectangle<int> area, bool lit);
    // A box that a child fills opaquely, but for rounded corners of at most
    // coveredCornerRadius, so the window behind it never shows.
    struct CoveredBox
    {
        const juce::Component* owner;
        juce::Rectangle<int> box;  // in the editor's coordinates
    };
    static constexpr int coveredCornerRadius = 8;
    std::vector<CoveredBox> coveredBoxes();
    void excludeCoveredBoxes (juce::Graphics& g);
    // The parts of the covered boxes that a paint of the whole window leaves
    // undrawn.
    juce::RectangleList<int> coveredParts (juce::Rectangle<int> clip);
    static void drawBarsIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float heightScale);

    // Refresh tick: what one tick read, and the steps that show it.
    struct TickReadings
    {
        bool masterOn = false;
        MeterSnapshot meters;
        NoiseLearnState learnState = NoiseLearnState::Idle;
        int levelMode = 1;
        float ceilingDb = -1.0f;
    };
    struct LitModules
    {
        bool declick = false, denoise = false, eq = false, level = false, deess = false, gate = false, output = false;
    };
    TickReadings readProcessor();
    LitModules litModules (const TickReadings& readings) const;
    // A tick while the window is off screen keeps only what later pictures
    // need: the waveform history, the click ring and the meter ballistics.
    void keepReadingsOffScreen (const TickReadings& readings, const LitModules& lit);
    void advanceBallistics (const MeterSnapshot& meters);
    // Repaints what the editor draws itself where it changed since the last tick.
    void repaintChangedBacking (const BackingState& backing);
    void updateHeaderAndHoverTip();
    void updateEnabling (const LitModules& lit);
    void updateHero (const TickReadings& readings);
    void updateDeClick (const TickReadings& readings, const LitModules& lit);
    void updateDenoise (const TickReadings& readings, const LitModules& lit);
    void updateToneEq();
    void updateLevel (const TickReadings& readings, const LitModules& lit);
    void updateDeEss (const TickReadings& readings, const LitModules& lit);
    void updatePauseCleanup (const TickReadings& readings, const LitModules& lit);
    void updateOutput (const TickReadings& readings, const LitModules& lit);
    int choiceIndex (const char* parameterId, int valueWhenMissing) const;

    // Header actions and panel callbacks.
    void createPanels();
    void installHeaderActions();
    void closeAllOverlays();
    bool prepareToOpen (juce::Component* panel);
    void showPanel (juce::Component& panel);
    void togglePresetLibrary();
    void toggleSettingsPanel();
    void refreshSettingsPanel();
    void stepPreset (int direction);
    void relabelPresetTrigger();
    void showSaveUserPresetDialog();
    void saveUserPresetAs (const juce::String& typedName);
    void writeUserPreset (const juce::String& typedName);
    // Asks "Replace" / "Cancel" before a file of that name is written over.
    void askToReplace (const juce::String& title, const juce::String& existingName, std::function<void()> replace);
    void showDialog (std::unique_ptr<EditorDialog> dialog);
    void showNotice (const juce::String& title, const juce::String& message);
    void windowSizeChosen (int width, int height);
    void openPresetsFolder();
    void resetAllToInit();
    void toggleHoverTips();
    void openLink (const juce::URL& link);

    // Module card actions.
    void captureClicked();
    void saveNoiseProfileClicked();
    void loadNoiseProfileClicked();
    void resetCurveClicked();
    void levelModeClicked (int mode);
    void deEssVoiceClicked (float frequencyHz);
    void limiterSpeedClicked (int speed);
    void toggleFineTuneMode();
    std::unique_ptr<NoiseFileDialog> createNoiseFileChooser (const juce::String& title, const juce::File& initialLocation);
    void saveNoiseProfileTo (const juce::File& chosen);
    void writeNoiseProfile (const juce::File& target);
    void sendParameterGesture (juce::RangedAudioParameter* parameter, float value);

    // Update check. The constructor calls startAutomaticUpdateCheck only when
    // "last_update_check.txt" records no check within the last day.
    void startAutomaticUpdateCheck();
    void checkForUpdatesRequested();
    void automaticCheckFinished (bool updateAvailable);
    void requestedCheckFinished (bool ok, bool updateAvailable, const juce::String& latestVersion,
                                 const juce::String& downloadUrl);

    TamsioProcessor& processorRef;
    TamsioLookAndFeel editorLookAndFeel;
    bool fineTuneMode = false;

    HeaderPillButton masterButton { "ACTIVE", "BYPASSED", 0 };
    HeaderPillButton monoButton { "MONO CHECK", "MONO CHECK", 1 };
    std::unique_ptr<ButtonAttachment> masterAttachment, monoAttachment;
    IconButton prevPresetButton { 0 };
    IconButton nextPresetButton { 1 };
    PresetTriggerButton presetTrigger;
    IconButton undoButton { 2 };
    IconButton redoButton { 3 };
    IconButton settingsButton { 4 };

    std::unique_ptr<NoiseFileDialog> noiseFileChooser;

    // In-editor dialogs (one at a time) and the system opener for links and
    // folders; tests replace the opener and the noise-profile dialog factory.
    std::unique_ptr<EditorDialog> activeDialog;
    std::unique_ptr<UrlLauncher> urlLauncher { std::make_unique<UrlLauncher>() };
    std::function<std::unique_ptr<NoiseFileDialog> (const juce::String&, const juce::File&)> noiseFileDialogFactory;

    std::unique_ptr<PresetPopoverOverlay> presetOverlay;
    std::unique_ptr<SettingsPopoverOverlay> settingsOverlay;
    std::unique_ptr<AboutPopoverOverlay> aboutOverlay;
    std::unique_ptr<UpdateModalOverlay> updateOverlay;

    // Only in the VST3 module; the CLAP layer gives keys back itself.
    std::unique_ptr<EmbeddedKeyboardFocus> hostKeyboardFocus;

    juce::Rectangle<int> logoArea { 12, 8, 200, 40 };

    BeforeAfterWaveform waveformView { processorRef };

    juce::Label inCaption, inValue, outCaption, outValue, truePeakCaption, truePeakValue,
                floorCaption, floorValue, statusPill;

    // DE-CLICK
    ModuleTitleButton declickTitle { "DE-CLICK" };
    ClickSparkView clickSparkView;
    juce::Slider declickSensSlider, declickReduceSlider, declickHfSlider;
    juce::Label clicksLabel;
    juce::TextButton declickListenButton;
    std::unique_ptr<ButtonAttachment> declickOnAttachment, declickListenAttachment;
    std::unique_ptr<SliderAttachment> declickSensAttachment, declickReduceAttachment, declickHfAttachment;

    // DENOISE
    ModuleTitleButton denoiseTitle { "DENOISE" };
    juce::TextButton captureButton;
    juce::Label denoiseStatusLabel;
    NoiseProfileView noiseProfileView;
    juce::TextButton saveNoiseButton, loadNoiseButton;
    juce::Slider denoiseDepthSlider;
    juce::Label denoiseReductionLabel;
    std::unique_ptr<ButtonAttachment> denoiseOnAttachment;
    std::unique_ptr<SliderAttachment> denoiseDepthAttachment;

    // TONE EQ
    ModuleTitleButton eqTitle { "TONE EQ" };
    EqCurveView eqCurveView { processorRef };
    juce::TextButton eqCleanButton, eqDeMudButton, eqPresenceButton, eqAirButton;
    std::unique_ptr<ButtonAttachment> eqOnAttachment, eqCleanAttachment, eqDeMudAttachment,
                                      eqPresenceAttachment, eqAirAttachment;
    juce::Slider eqHpfSlider, eqDeMudSlider, eqPresenceSlider, eqAirSlider;
    juce::TextButton resetCurveButton;
    std::unique_ptr<SliderAttachment> eqHpfAttachment, eqDeMudDbAttachment, eqPresenceDbAttachment,
                                      eqAirDbAttachment;

    // LEVEL
    ModuleTitleButton levelTitle { "LEVEL" };
    juce::TextButton acxButton, podcastButton, commercialButton, promoButton;
    LufsTargetMeter lufsMeter;
    juce::Label levelReadout;
    GrBarMeter levelGrMeter { 16.0f };
    juce::Label levelGrLabel, levelModeLabel;
    juce::Slider targetSlider, densitySlider, attackSlider, releaseSlider;
    std::unique_ptr<ButtonAttachment> autoAttachment;
    std::unique_ptr<SliderAttachment> targetAttachment, densityAttachment, attackAttachment, releaseAttachment;

    // DE-ESS
    ModuleTitleButton deessTitle { "DE-ESS" };
    juce::TextButton maleButton, femaleButton, deessListenButton;
    std::unique_ptr<DeEssXYPad> deEssPad;
    juce::Slider deessAmountSlider, deessFreqSlider, deessWidthSlider;
    juce::Label deessLabel;
    juce::RangedAudioParameter* deessFreqParam = nullptr;
    juce::RangedAudioParameter* deessAmountParam = nullptr;
    std::unique_ptr<ButtonAttachment> deessOnAttachment, deessListenAttachment;
    std::unique_ptr<SliderAttachment> deessAmountAttachment, deessFreqAttachment, deessWidthAttachment;

    // PAUSE CLEANUP
    ModuleTitleButton gateTitle { "PAUSE CLEANUP" };
    juce::Slider gateThresholdSlider, gateRangeSlider, gateReleaseSlider;
    juce::Label gateLabel;
    std::unique_ptr<ButtonAttachment> gateOnAttachment;
    std::unique_ptr<SliderAttachment> gateThresholdAttachment, gateRangeAttachment, gateReleaseAttachment;

    // OUTPUT
    ModuleTitleButton outputTitle { "OUTPUT" };
    juce::Slider ceilingSlider, trimSlider;
    juce::Label ceilingCaption, peakCaption, ceilingReadout, peakReadout, releaseSpeedCaption,
                limiterGrCaption, limiterGrReadout;
    juce::TextButton autoSpeedButton, fastSpeedButton, smoothSpeedButton;
    SmoothOutputMeter outputMeter;
    GrBarMeter limiterGrMeter { 12.0f };
    SpecChecklistView specChecklist;
    std::unique_ptr<ButtonAttachment> outputOnAttachment;
    std::unique_ptr<SliderAttachment> ceilingAttachment, trimAttachment;

    // FINE-TUNE card
    juce::TextButton fineTuneButton { "FINE-TUNE MODE" };
    juce::Label fineTuneHint;

    juce::Rectangle<int> heroArea;
    std::array<juce::Rectangle<int>, 8> cardAreas;
    juce::Rectangle<int> presetBlockArea;

    FloatingTooltipOverlay tooltipOverlay;

    // Display state of the refresh tick.
    BackingState tickedBacking;
    juce::Image backingImage;
    BackingState backingImageState;
    // A tick ran while the window was off screen: the next one on screen
    // repaints the whole window.
    bool missedFrames = true;
    float outputPeakDisplayDb = -100.0f;
    float heldPeakDb = -100.0f;
    float limiterGrDisplayDb = 0.0f;
    int peakHoldTicks = 0;

    // Window-size restore.
    int wantedWidth = 1140;
    int wantedHeight = 652;
    std::uint32_t restoreDeadlineMs = 0;
    int restoreAttempts = 0;
    bool restorePending = false;
    // A size the user dragged to or chose, stored once the mouse is up and
    // the size has stood for a moment.
    bool sizeSavePending = false;
    std::uint32_t lastResizeMs = 0;
    // Where the editor lays itself out, at the top left of its window; a
    // window that a host made larger, or off the aspect ratio, shows
    // background around it.
    juce::Rectangle<int> layoutArea;

    friend struct EditorTestAccess;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TamsioEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamsioEditor)
};
