/*
 * Creates the editor's controls, gives them captions, tooltips and click handlers, and binds many
 * of them to processor parameters. The build methods work card by card through shared helpers that
 * set up a control, add it as a visible child and store its attachment in an editor member. Clicks
 * on unattached buttons go to handler methods or straight to the processor. Since building shows
 * the controls of both views at once, applyViewMode must run after the build methods: it hides one
 * set, writes the texts that depend on the view and triggers a new layout.
 */
#include "editor/TamsioEditor.h"

#include "editor/ReadoutText.h"
#include "editor/controls/Palette.h"
#include "editor/controls/PresetAccentColour.h"

namespace
{
    // Text with bytes above 127 has to come through here, because the plain juce::String
    // constructor for char pointers expects ASCII. The two bytes ce 94, for instance, become the
    // single character U+0394, a capital delta.
    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    // Turns controls of different classes into one list of base pointers. The cast is applied to
    // each argument in turn, so a type that does not derive from juce::Component fails to compile.
    // The vector owns nothing: its pointers are good only as long as the controls passed in.
    template <typename... Components>
    std::vector<juce::Component*> componentList (Components&... components)
    {
        return { static_cast<juce::Component*> (&components)... };
    }
}

void TamsioEditor::buildHeader()
{
    addAndMakeVisible (masterButton);
    masterButton.setTooltip ("Turn all Tamsio cleanup and leveling ON or OFF to compare with your raw recording.");
    masterAttachment = attachButton (masterButton, "masterActive");

    addAndMakeVisible (monoButton);
    monoButton.setTooltip ("Quick check for stereo tracks to make sure your voice still sounds balanced when played "
                           "on a single speaker. On mono voiceover tracks, volume stays the same.");
    monoAttachment = attachButton (monoButton, "monoCheck");

    // The step is relative, -1 back and 1 forward, so both arrows share stepPreset and any
    // handling of the ends of the list belongs there.
    prevPresetButton.onClick = [this] { stepPreset (-1); };
    nextPresetButton.onClick = [this] { stepPreset (1); };
    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (nextPresetButton);

    // The name and its accent colour are both taken from currentPresetName, so the trigger starts
    // out matching the preset the processor already holds when the editor opens.
    presetTrigger.setLabel (processorRef.currentPresetName, presetAccentColour (processorRef.currentPresetName));
    addAndMakeVisible (presetTrigger);

    // No check is needed before the call: juce::UndoManager returns false and changes nothing when
    // there is no step to undo or redo.
    undoButton.onClick = [this] { processorRef.undoManager.undo(); };
    redoButton.onClick = [this] { processorRef.undoManager.redo(); };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
    addAndMakeVisible (settingsButton);
}

void TamsioEditor::buildHeroLabels()
{
    setupCaptionLabel (inCaption, "IN");
    setupCaptionLabel (outCaption, "OUT");
    setupCaptionLabel (truePeakCaption, "TRUE PEAK");
    setupCaptionLabel (floorCaption, "FLOOR");
    // Only style is set here. The four labels stay without text until a reading is written to
    // them, unlike the captions above, which are fixed.
    for (auto* value : { &inValue, &outValue, &truePeakValue, &floorValue })
        setupReadoutLabel (*value, Palette::white);
    statusPill.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (statusPill);
}

// JUCE puts each added child in front of the earlier ones, so the order of these calls is also the
// stacking order of the cards' controls.
void TamsioEditor::buildModules()
{
    buildDeClickCard();
    buildDenoiseCard();
    buildToneEqCard();
    buildLevelCard();
    buildDeEssCard();
    buildPauseCleanupCard();
    buildOutputCard();
    buildFineTuneCard();
}

// A module title doubles as the module's on/off switch: the attachment ties the button to the
// given parameter. The caller passes the member that will own the attachment, which has to outlive
// this call, or the link would end as soon as it was made.
void TamsioEditor::buildTitle (ModuleTitleButton& title, const char* parameterId, const juce::String& tip,
                               std::unique_ptr<ButtonAttachment>& attachment)
{
    addAndMakeVisible (title);
    title.setTooltip (tip);
    attachment = attachButton (title, parameterId);
}

void TamsioEditor::buildDeClickCard()
{
    buildTitle (declickTitle, "declickOn",
                "Removes distracting mouth clicks, lip smacks, and tiny saliva pops automatically.", declickOnAttachment);
    addAndMakeVisible (clickSparkView);

    // STRENGTH is the caption for the simple view. applyViewMode swaps it for SENSITIVITY in the
    // fine view, so a new wording has to be changed there too, or it is lost at the next switch.
    addBarSlider (declickSensSlider, "STRENGTH", "declickSens", declickSensAttachment);
    addBarSlider (declickReduceSlider, "MAX REDUCE", "declickReduce", declickReduceAttachment);
    addBarSlider (declickHfSlider, "HF FOCUS", "declickHf", declickHfAttachment);

    setupToggleButton (declickListenButton, utf8 ("LISTEN \xce\x94"));
    // A named property on the component, not a JUCE setting. Both LISTEN buttons carry it, this
    // one and the one on the de-ess card, while the other toggles built here do not.
    declickListenButton.getProperties().set ("warnStyle", true);
    declickListenButton.setTooltip ("Lets you hear ONLY the mouth clicks being removed so you can check the strength.");
    declickListenAttachment = attachButton (declickListenButton, "declickListen");

    setupReadoutLabel (clicksLabel, Palette::grey);
}

void TamsioEditor::buildDenoiseCard()
{
    buildTitle (denoiseTitle, "denoiseOn",
                "Quiets steady background noise like AC hum, computer fans, or room hiss.", denoiseOnAttachment);

    captureButton.setButtonText ("CAPTURE NOISE");
    captureButton.setTooltip ("1. Press this and play 2-3 seconds of quiet room tone.\n"
                              "2. Press STOP so Tamsio learns what noise to remove.");
    // Capturing is not a parameter, so there is no attachment. captureClicked reads the
    // processor's learning state at each click and either starts or stops, which lets one button
    // do both jobs.
    captureButton.onClick = [this] { captureClicked(); };
    addAndMakeVisible (captureButton);

    setupReadoutLabel (denoiseStatusLabel, Palette::grey);
    addAndMakeVisible (noiseProfileView);

    saveNoiseButton.setButtonText ("SAVE");
    saveNoiseButton.onClick = [this] { saveNoiseProfileClicked(); };
    addAndMakeVisible (saveNoiseButton);
    loadNoiseButton.setButtonText ("LOAD");
    loadNoiseButton.onClick = [this] { loadNoiseProfileClicked(); };
    addAndMakeVisible (loadNoiseButton);

    addBarSlider (denoiseDepthSlider, "DEPTH", "denoiseDepth", denoiseDepthAttachment);
    setupReadoutLabel (denoiseReductionLabel, Palette::violetLight);
}

void TamsioEditor::buildToneEqCard()
{
    // The text goes through utf8 for its dash. The space after the last escape matters: a hex
    // escape takes in every hex digit that follows, so a word starting with c directly behind it
    // would be swallowed into the escape.
    buildTitle (eqTitle, "eqOn",
                utf8 ("Shapes the tone of your voice \xe2\x80\x94 cutting rumble and muddiness while adding clarity and sparkle."),
                eqOnAttachment);
    addAndMakeVisible (eqCurveView);

    setupToggleButton (eqCleanButton, "CLEAN HPF");
    setupToggleButton (eqDeMudButton, "DE-MUD");
    setupToggleButton (eqPresenceButton, "PRESENCE");
    setupToggleButton (eqAirButton, "AIR");
    // Each band has two parameters, a switch bound here and an amount bound to a slider below, as
    // with eqClean and eqHpfHz. They need separate attachment members; sharing one would drop the
    // first link when the second is assigned.
    eqCleanAttachment = attachButton (eqCleanButton, "eqClean");
    eqDeMudAttachment = attachButton (eqDeMudButton, "eqDeMud");
    eqPresenceAttachment = attachButton (eqPresenceButton, "eqPresence");
    eqAirAttachment = attachButton (eqAirButton, "eqAir");

    addBarSlider (eqHpfSlider, "HPF CUTOFF", "eqHpfHz", eqHpfAttachment);
    addBarSlider (eqDeMudSlider, "DE-MUD CUT", "eqDeMudDb", eqDeMudDbAttachment);
    addBarSlider (eqPresenceSlider, "PRESENCE", "eqPresenceDb", eqPresenceDbAttachment);
    addBarSlider (eqAirSlider, "AIR SHELF", "eqAirDb", eqAirDbAttachment);

    resetCurveButton.setButtonText ("RESET CURVE");
    resetCurveButton.onClick = [this] { resetCurveClicked(); };
    addAndMakeVisible (resetCurveButton);
}

void TamsioEditor::buildLevelCard()
{
    buildTitle (levelTitle, "auto",
                "Automatically brings your voice up to the right loudness and keeps quiet and loud words balanced.",
                autoAttachment);

    const auto modeButtons = levelModeButtons();
    const char* const modeNames[] = { "ACX", "PODCAST", "COMMERCIAL", "PROMO" };
    // The index is the mode number, so the names and levelModeButtons must keep the same order and
    // length. Index 2, for example, takes commercialButton, labels it COMMERCIAL and makes its
    // click call levelModeClicked (2).
    for (int mode = 0; mode < static_cast<int> (modeButtons.size()); ++mode)
    {
        auto& button = *modeButtons[static_cast<size_t> (mode)];
        button.setButtonText (modeNames[mode]);
        // The mode is captured by value because the handler runs long after the loop variable is
        // gone. The button has no attachment and is not set to toggle here, so a click only passes
        // the number on to the processor.
        button.onClick = [this, mode] { levelModeClicked (mode); };
        addAndMakeVisible (button);
    }

    addAndMakeVisible (lufsMeter);
    setupReadoutLabel (levelReadout, Palette::violetLight);
    // This has to follow setupReadoutLabel, which centres every label it is given and would undo
    // an earlier alignment. The same order holds for the other labels aligned to one side in these
    // cards.
    levelReadout.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (levelGrMeter);
    setupReadoutLabel (levelGrLabel, Palette::textOff);
    levelGrLabel.setJustificationType (juce::Justification::centredRight);
    setupReadoutLabel (levelModeLabel, Palette::violetLight);

    addBarSlider (targetSlider, "TARGET", "targetRms", targetAttachment);
    addBarSlider (densitySlider, "DENSITY", "compDensity", densityAttachment);
    addBarSlider (attackSlider, "ATTACK", "compAttack", attackAttachment);
    addBarSlider (releaseSlider, "RELEASE", "compRelease", releaseAttachment);
}

void TamsioEditor::buildDeEssCard()
{
    buildTitle (deessTitle, "deessOn",
                "Softens sharp or harsh 'S', 'SH', and 'T' sounds without making your voice sound dull.",
                deessOnAttachment);

    // The pointer is looked up once and kept for the voice buttons. getParameter gives null for an
    // unknown ID, and sendParameterGesture returns early on null, so a click would then do
    // nothing.
    deessFreqParam = processorRef.valueTreeState.getParameter ("deessFreq");
    deessAmountParam = processorRef.valueTreeState.getParameter ("deessAmount");
    // The pad is created only here, which is why the layout code tests the pointer: a resize that
    // comes before this card is built finds it null.
    deEssPad = std::make_unique<DeEssXYPad> (processorRef.valueTreeState);
    addAndMakeVisible (*deEssPad);
    deEssPad->setMouseCursor (juce::MouseCursor::CrosshairCursor);

    maleButton.setButtonText ("MALE");
    // The buttons are shortcuts to a frequency, not a stored choice: the click writes a value in
    // Hz to the parameter that deessFreqSlider is attached to, so the slider moves along.
    maleButton.onClick = [this] { deEssVoiceClicked (ReadoutText::maleVoiceHz); };
    addAndMakeVisible (maleButton);
    femaleButton.setButtonText ("FEMALE");
    femaleButton.onClick = [this] { deEssVoiceClicked (ReadoutText::femaleVoiceHz); };
    addAndMakeVisible (femaleButton);

    setupToggleButton (deessListenButton, "LISTEN S");
    deessListenButton.getProperties().set ("warnStyle", true);
    deessListenButton.setTooltip ("Lets you hear only the sharp 'S' sounds being reduced so you can aim it accurately.");
    deessListenAttachment = attachButton (deessListenButton, "deessListen");

    addBarSlider (deessAmountSlider, "AMOUNT", "deessAmount", deessAmountAttachment);
    addBarSlider (deessFreqSlider, "FREQ", "deessFreq", deessFreqAttachment);
    addBarSlider (deessWidthSlider, "WIDTH", "deessWidth", deessWidthAttachment);

    setupReadoutLabel (deessLabel, Palette::violetLight);
    deessLabel.setJustificationType (juce::Justification::centredRight);
}

void TamsioEditor::buildPauseCleanupCard()
{
    buildTitle (gateTitle, "gateOn",
                "Gently quiets room tone and light breaths during pauses between your sentences.", gateOnAttachment);

    addBarSlider (gateThresholdSlider, "THRESH", "gateThreshold", gateThresholdAttachment);
    addBarSlider (gateRangeSlider, "RANGE", "gateRange", gateRangeAttachment);
    addBarSlider (gateReleaseSlider, "RELEASE", "gateRelease", gateReleaseAttachment);
    setupReadoutLabel (gateLabel, Palette::violetLight);
}

void TamsioEditor::buildOutputCard()
{
    buildTitle (outputTitle, "outputOn",
                "Prevents your audio from ever going too loud or distorting at the very end.", outputOnAttachment);

    setupCaptionLabel (ceilingCaption, "CEILING");
    setupCaptionLabel (peakCaption, "PEAK");
    // The ceiling slider does not go through addBarSlider, since it starts upright for the simple
    // view. It still gets a barTitle below, because applyViewMode lays it flat in the fine view,
    // like the bar sliders.
    setupCeilingSlider (ceilingSlider);
    ceilingSlider.getProperties().set ("barTitle", "CEILING");
    ceilingAttachment = attachSlider (ceilingSlider, "ceiling");
    addAndMakeVisible (outputMeter);
    setupReadoutLabel (ceilingReadout, Palette::violetLight);
    setupReadoutLabel (peakReadout, Palette::text);

    addBarSlider (trimSlider, "TRIM", "outputTrim", trimAttachment);

    setupCaptionLabel (releaseSpeedCaption, "RELEASE SPEED");
    releaseSpeedCaption.setJustificationType (juce::Justification::centredLeft);
    const auto speedButtons = limiterSpeedButtons();
    const char* const speedNames[] = { "AUTO", "FAST", "SMOOTH" };
    // As with the level modes, position is meaning: the index goes out as the value of the
    // limiterSpeed parameter. FAST is index 1, so its click sends 1.0 in the parameter's own
    // range, which sendParameterGesture then normalises for the host.
    for (int speed = 0; speed < static_cast<int> (speedButtons.size()); ++speed)
    {
        auto& button = *speedButtons[static_cast<size_t> (speed)];
        button.setButtonText (speedNames[speed]);
        button.onClick = [this, speed] { limiterSpeedClicked (speed); };
        addAndMakeVisible (button);
    }

    setupCaptionLabel (limiterGrCaption, "LIMITER GR");
    limiterGrCaption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (limiterGrMeter);
    setupReadoutLabel (limiterGrReadout, Palette::violetLight);
    limiterGrReadout.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (specChecklist);
}

void TamsioEditor::buildFineTuneCard()
{
    // Neither the button nor the hint gets its text here. Both wordings depend on the current view
    // and are written by applyViewMode.
    fineTuneButton.getProperties().set ("heroFlip", true);
    fineTuneButton.setTooltip ("Switch between the easy Simple View and the extra fine-tuning controls.");
    fineTuneButton.onClick = [this] { toggleFineTuneMode(); };
    addAndMakeVisible (fineTuneButton);

    fineTuneHint.setJustificationType (juce::Justification::centred);
    fineTuneHint.setColour (juce::Label::textColourId, juce::Colour (Palette::grey));
    addAndMakeVisible (fineTuneHint);
}

// Holds the tips for controls whose build methods set none. A control that already gets its tip
// while being built should not be repeated here, since the later call replaces the earlier text.
void TamsioEditor::setRemainingTooltips()
{
    declickSensSlider.setTooltip ("Controls how easily Tamsio spots mouth clicks. Higher catches more clicks; lower leaves natural voice untouched.");
    declickReduceSlider.setTooltip ("Sets how strongly each detected mouth click gets turned down.");
    declickHfSlider.setTooltip ("Focuses click removal more on bright, crisp ticks if lower clicks sound affected.");

    saveNoiseButton.setTooltip ("Save your learned room-noise profile to reuse on future recordings in this room.");
    loadNoiseButton.setTooltip ("Load a previously saved room-noise profile for this recording space.");
    denoiseDepthSlider.setTooltip ("Sets how strongly background noise is reduced. Higher cleans louder hum/hiss; lower sounds extra natural.");

    eqCleanButton.setTooltip ("Removes low rumble like air conditioning, footsteps, or desk bumps.");
    eqDeMudButton.setTooltip ("Trims boxy or boomy thickness so your voice sounds clearer and less muddy.");
    eqPresenceButton.setTooltip ("Adds gentle clarity so your words cut through and sound easy to understand.");
    eqAirButton.setTooltip ("Adds a touch of top-end brightness and polish, like a high-end studio mic.");
    eqHpfSlider.setTooltip ("Adjusts how much deep low rumble gets trimmed below your voice.");
    eqDeMudSlider.setTooltip ("Adjusts how much boxy/boomy sound is dipped out of the lower middle.");
    eqPresenceSlider.setTooltip ("Adjusts how much extra vocal clarity is added.");
    eqAirSlider.setTooltip ("Adjusts how much silky brightness is added at the very top.");
    resetCurveButton.setTooltip ("Resets all Tone EQ sliders back to their balanced starting point.");

    acxButton.setTooltip ("Sets loudness and peak limits to match Audible / ACX audiobook requirements.");
    podcastButton.setTooltip ("Sets smooth, balanced loudness ideal for podcasts and spoken-word shows.");
    commercialButton.setTooltip ("Adds extra punch and forward loudness suited for commercial voiceovers.");
    promoButton.setTooltip ("Maximum broadcast energy and loudness for radio promos and imaging.");
    targetSlider.setTooltip ("Sets the target loudness your voice will automatically be brought up to.");
    densitySlider.setTooltip ("Controls how tightly quiet and loud words are evened out.");
    attackSlider.setTooltip ("Controls how quickly loud words are gently caught and smoothed down.");
    releaseSlider.setTooltip ("Controls how smoothly the volume recovers after a loud word.");

    maleButton.setTooltip ("Aims the 'S' softener at the typical range for deeper/male voices.");
    femaleButton.setTooltip ("Aims the 'S' softener at the typical range for higher/female voices.");
    deessAmountSlider.setTooltip ("Controls how strongly sharp 'S' and 'SH' sounds are softened.");
    deessFreqSlider.setTooltip ("Slides the softener left or right to match the sharpest part of your 'S' sound.");
    deessWidthSlider.setTooltip ("Makes the 'S' softening narrow and surgical or slightly wider and smoother.");

    gateThresholdSlider.setTooltip ("Sets how quiet a pause must be before Tamsio gently turns it down.");
    gateRangeSlider.setTooltip ("Sets how much quieter pauses and light breaths get during silence.");
    gateReleaseSlider.setTooltip ("Controls how smoothly pauses fade down after you finish speaking.");

    ceilingSlider.setTooltip ("Sets the absolute maximum peak volume so your audio never clips or fails delivery specs.");
    trimSlider.setTooltip ("Small final volume nudge up or down right before the safety ceiling.");
    autoSpeedButton.setTooltip ("Balanced automatic safety response for most voiceovers.");
    fastSpeedButton.setTooltip ("Faster recovery for punchy commercials and high-energy reads.");
    smoothSpeedButton.setTooltip ("Extra-gentle recovery for natural audiobooks and intimate narration.");

    prevPresetButton.setTooltip ("Jump to the previous preset.");
    nextPresetButton.setTooltip ("Jump to the next preset.");
    presetTrigger.setTooltip ("Open the preset library to pick or save ready-made vocal settings.");
    undoButton.setTooltip ("Undo your last change.");
    redoButton.setTooltip ("Redo a change you just undid.");
    settingsButton.setTooltip ("Open Settings: window size, hover tips toggle, presets folder, updates & reset.");
}

// Brings the controls in line with fineTuneMode, which the caller has already changed. It sets
// every affected state from the flag rather than flipping it, so running it twice in the same mode
// gives the same result.
void TamsioEditor::applyViewMode()
{
    const bool fine = fineTuneMode;
    fineTuneButton.setButtonText (fine ? "SIMPLE VIEW" : "FINE-TUNE MODE");
    fineTuneHint.setText (fine ? "Showing pro controls on all modules" : "Flip all modules to pro controls",
                          juce::dontSendNotification);
    clickSparkView.setVisible (! fine);
    declickSensSlider.getProperties().set ("barTitle", fine ? "SENSITIVITY" : "STRENGTH");

    // The two lists are shown and hidden as opposites. A control in neither list is left alone and
    // stays visible in both views, so it needs a place in both layouts.
    for (auto* component : fineViewControls())
        component->setVisible (fine);
    for (auto* component : simpleViewControls())
        component->setVisible (! fine);

    // The one slider that changes direction between views. The cursor changes with it, so that it
    // keeps pointing along the axis of the drag.
    ceilingSlider.setSliderStyle (fine ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    ceilingSlider.setMouseCursor (fine ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);

    // resized places only the controls of the current view, so the ones just shown may still have
    // old or empty bounds until it runs. The repaint is needed as well: changing a property such
    // as barTitle does not redraw a component, and the size of the editor may be unchanged.
    resized();
    repaint();
}

// Must name the same controls that placeFineView positions beyond the shared ones. One missing
// here would remain visible in the simple view at its old fine position.
std::vector<juce::Component*> TamsioEditor::fineViewControls()
{
    return componentList (declickReduceSlider, declickHfSlider, declickListenButton,
                          saveNoiseButton, loadNoiseButton,
                          eqHpfSlider, eqDeMudSlider, eqPresenceSlider, eqAirSlider, resetCurveButton,
                          levelModeLabel, targetSlider, densitySlider, attackSlider, releaseSlider,
                          deessListenButton, deessFreqSlider, deessWidthSlider,
                          gateReleaseSlider,
                          trimSlider, releaseSpeedCaption, autoSpeedButton, fastSpeedButton, smoothSpeedButton,
                          limiterGrCaption, limiterGrMeter, limiterGrReadout, specChecklist);
}

// The counterpart for placeSimpleView, with the same duty to stay in step. The ceiling slider and
// the peak readout are left out on purpose of both lists, as both views show them.
std::vector<juce::Component*> TamsioEditor::simpleViewControls()
{
    return componentList (clickSparkView,
                          eqCurveView, eqCleanButton, eqDeMudButton, eqPresenceButton, eqAirButton,
                          acxButton, podcastButton, commercialButton, promoButton, lufsMeter, levelReadout,
                          maleButton, femaleButton,
                          ceilingCaption, peakCaption, ceilingReadout);
}

// The array order defines the mode numbers used by buildLevelCard. Reordering it would leave
// buttons with the wrong name and the wrong mode.
std::array<juce::TextButton*, 4> TamsioEditor::levelModeButtons() noexcept
{
    return { &acxButton, &podcastButton, &commercialButton, &promoButton };
}

std::array<juce::TextButton*, 3> TamsioEditor::limiterSpeedButtons() noexcept
{
    return { &autoSpeedButton, &fastSpeedButton, &smoothSpeedButton };
}

// Sets looks and behaviour but neither range nor value; those come from the parameter when the
// attachment is made. The parameter ID serves only to find the default to return to.
void TamsioEditor::setupBarSlider (juce::Slider& slider, const juce::String& caption, const juce::String& parameterId)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    slider.getProperties().set ("barTitle", caption);
    enableReturnToDefault (slider, parameterId);
    addAndMakeVisible (slider);
}

void TamsioEditor::setupCeilingSlider (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    enableReturnToDefault (slider, "ceiling");
    addAndMakeVisible (slider);
}

// A double-click, or a click with Alt held, returns the slider to its
// parameter's default in the parameter's own units.
void TamsioEditor::enableReturnToDefault (juce::Slider& slider, const juce::String& parameterId)
{
    if (auto* parameter = processorRef.valueTreeState.getParameter (parameterId))
    {
        // getDefaultValue is normalised from 0 to 1, while the slider works in real units. With a
        // linear range of 0 to 100 and a stored default of 0.5, the conversion gives 50; without
        // it a double-click would jump to 0.5.
        const auto defaultValue = parameter->getNormalisableRange().convertFrom0to1 (parameter->getDefaultValue());
        slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    }
}

void TamsioEditor::setupToggleButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    // The attachment copies the button's toggle state to the parameter on each click. Without this
    // line a click would leave that state as it was, and the parameter would never change from the
    // button.
    button.setClickingTogglesState (true);
    addAndMakeVisible (button);
}

// The colour is a packed ARGB value with alpha in the top byte, so an opaque one has to start with
// ff.
void TamsioEditor::setupReadoutLabel (juce::Label& label, std::uint32_t colour)
{
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    addAndMakeVisible (label);
}

void TamsioEditor::setupCaptionLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (Palette::grey));
    addAndMakeVisible (label);
}

// The attachment gives the slider its range and current value from the parameter, so no range is
// set by hand. Pass a member that is destroyed before the slider, because the attachment listens
// to the slider and unregisters from it at the end.
void TamsioEditor::addBarSlider (juce::Slider& slider, const juce::String& caption, const char* parameterId,
                                 std::unique_ptr<SliderAttachment>& attachment)
{
    setupBarSlider (slider, caption, parameterId);
    attachment = attachSlider (slider, parameterId);
}

std::unique_ptr<TamsioEditor::ButtonAttachment> TamsioEditor::attachButton (juce::Button& button, const char* parameterId)
{
    return std::make_unique<ButtonAttachment> (processorRef.valueTreeState, parameterId, button);
}

std::unique_ptr<TamsioEditor::SliderAttachment> TamsioEditor::attachSlider (juce::Slider& slider, const char* parameterId)
{
    return std::make_unique<SliderAttachment> (processorRef.valueTreeState, parameterId, slider);
}
