/*
 * Carries one computed EditorLayout into the editor: each child component gets its bounds, and the
 * rectangles that painting needs are kept in members. resized() computes the layout from the
 * usable area, places the header and hero, then the view selected by fineTuneMode, and finally any
 * open panels. The controls common to both views go through one template, so the two views differ
 * only in their own extras. The stored areas and several of the child bounds feed backingState(),
 * so a new layout also makes the cached window backing redraw.
 */
#include "editor/TamsioEditor.h"

#include "editor/controls/UiScale.h"

void TamsioEditor::resized()
{
    // Everything below derives from this area, so it is set first; the layout is computed from its
    // size, not from the full component size.
    layoutArea = layoutAreaWithin (getWidth(), getHeight());
    const auto layout = EditorLayout::compute (layoutArea.getWidth(), layoutArea.getHeight());
    // Part of the backing state: a changed scale alone is enough to redraw the backing image.
    uiScale = layout.scale;
    saveSizeAfterUserDrag();

    placeHeaderAndHero (layout);
    // The order matters to cardLit(), which uses the same index for its title buttons: card 0 is
    // lit by declickTitle, for example. The fine-tune card has no title there and is lit
    // regardless of the master.
    cardAreas = layout.cardAreas;

    const auto& titles = layout.titles;
    declickTitle.setBounds (titles.declick);
    denoiseTitle.setBounds (titles.denoise);
    eqTitle.setBounds (titles.eq);
    levelTitle.setBounds (titles.level);
    deessTitle.setBounds (titles.deess);
    gateTitle.setBounds (titles.gate);
    outputTitle.setBounds (titles.output);

    // Only the shown view is placed: the other view's controls keep their
    // bounds while hidden.
    if (fineTuneMode)
        placeFineView (layout.fine);
    else
        placeSimpleView (layout.simple);

    fineTuneButton.setBounds (layout.fineTune.button);
    fineTuneHint.setBounds (layout.fineTune.hint);

    // Covers the full component rather than layoutArea. The false argument raises it without
    // taking keyboard focus.
    tooltipOverlay.setBounds (getLocalBounds());
    tooltipOverlay.toFront (false);
    // Has to follow placeHeaderAndHero(), because the panels anchor to presetBlockArea and to the
    // new bounds of settingsButton.
    placeOpenPanels();
}

void TamsioEditor::placeHeaderAndHero (const EditorLayout& layout)
{
    const auto& header = layout.header;
    masterButton.setBounds (header.master);
    settingsButton.setBounds (header.settings);
    monoButton.setBounds (header.mono);
    // No component has these bounds: paintHeader() draws the box behind the preset buttons from
    // them.
    presetBlockArea = header.presetBlock;
    prevPresetButton.setBounds (header.prevPreset);
    presetTrigger.setBounds (header.presetTrigger);
    nextPresetButton.setBounds (header.nextPreset);
    undoButton.setBounds (header.undo);
    redoButton.setBounds (header.redo);

    const auto& hero = layout.hero;
    heroArea = hero.area;
    // The pill's box, and its glow when the spec passes, are painted by the editor around these
    // bounds.
    statusPill.setBounds (hero.statusPill);
    floorCaption.setBounds (hero.floor.caption);
    floorValue.setBounds (hero.floor.value);
    truePeakCaption.setBounds (hero.truePeak.caption);
    truePeakValue.setBounds (hero.truePeak.value);
    outCaption.setBounds (hero.out.caption);
    outValue.setBounds (hero.out.value);
    inCaption.setBounds (hero.in.caption);
    inValue.setBounds (hero.in.value);
    waveformView.setBounds (hero.waveform);
}

// The controls both views show, each at its place in the view shown.
template <typename View>
void TamsioEditor::placeControlsOfBothViews (const View& view)
{
    declickSensSlider.setBounds (view.declickSens);
    clicksLabel.setBounds (view.clicks);
    captureButton.setBounds (view.capture);
    // paintCaptureStatusBacking() draws the frame behind this label from its bounds.
    denoiseStatusLabel.setBounds (view.denoiseStatus);
    noiseProfileView.setBounds (view.noiseProfile);
    denoiseDepthSlider.setBounds (view.denoiseDepth);
    denoiseReductionLabel.setBounds (view.denoiseReduction);
    levelGrMeter.setBounds (view.levelGrMeter);
    levelGrLabel.setBounds (view.levelGr);
    deessAmountSlider.setBounds (view.deessAmount);
    deessLabel.setBounds (view.deessLabel);
    gateThresholdSlider.setBounds (view.gateThreshold);
    gateRangeSlider.setBounds (view.gateRange);
    gateLabel.setBounds (view.gateLabel);
    ceilingSlider.setBounds (view.ceilingSlider);
    outputMeter.setBounds (view.outputMeter);
    peakReadout.setBounds (view.peakReadout);
    if (deEssPad != nullptr)
        deEssPad->setBounds (view.deEssPad);
}

void TamsioEditor::placeSimpleView (const EditorLayout::SimpleView& view)
{
    // The template reads fields by name, so a control added there needs a field of that name in
    // both SimpleView and FineView.
    placeControlsOfBothViews (view);

    // Views placed only here keep stale bounds in the fine view; coveredParts() ignores them only
    // while they are hidden.
    clickSparkView.setBounds (view.clickSpark);
    eqCurveView.setBounds (view.eqCurve);
    eqCleanButton.setBounds (view.eqClean);
    eqDeMudButton.setBounds (view.eqDeMud);
    eqPresenceButton.setBounds (view.eqPresence);
    eqAirButton.setBounds (view.eqAir);

    acxButton.setBounds (view.acx);
    podcastButton.setBounds (view.podcast);
    commercialButton.setBounds (view.commercial);
    promoButton.setBounds (view.promo);
    lufsMeter.setBounds (view.lufsMeter);
    levelReadout.setBounds (view.levelReadout);

    maleButton.setBounds (view.male);
    femaleButton.setBounds (view.female);

    ceilingCaption.setBounds (view.ceilingCaption);
    peakCaption.setBounds (view.peakCaption);
    ceilingReadout.setBounds (view.ceilingReadout);
}

void TamsioEditor::placeFineView (const EditorLayout::FineView& view)
{
    placeControlsOfBothViews (view);

    // Slider bounds also decide which parts of the backing are left undrawn, since coveredBoxes()
    // takes in every slider that is a direct child.
    declickReduceSlider.setBounds (view.declickReduce);
    declickHfSlider.setBounds (view.declickHf);
    declickListenButton.setBounds (view.declickListen);

    saveNoiseButton.setBounds (view.saveNoise);
    loadNoiseButton.setBounds (view.loadNoise);

    eqHpfSlider.setBounds (view.eqHpf);
    eqDeMudSlider.setBounds (view.eqDeMud);
    eqPresenceSlider.setBounds (view.eqPresence);
    eqAirSlider.setBounds (view.eqAir);
    resetCurveButton.setBounds (view.resetCurve);

    levelModeLabel.setBounds (view.levelMode);
    targetSlider.setBounds (view.target);
    densitySlider.setBounds (view.density);
    attackSlider.setBounds (view.attack);
    releaseSlider.setBounds (view.release);

    deessFreqSlider.setBounds (view.deessFreq);
    deessWidthSlider.setBounds (view.deessWidth);
    deessListenButton.setBounds (view.deessListen);

    gateReleaseSlider.setBounds (view.gateRelease);

    trimSlider.setBounds (view.trim);
    releaseSpeedCaption.setBounds (view.releaseSpeedCaption);
    autoSpeedButton.setBounds (view.autoSpeed);
    fastSpeedButton.setBounds (view.fastSpeed);
    smoothSpeedButton.setBounds (view.smoothSpeed);
    limiterGrCaption.setBounds (view.limiterGrCaption);
    limiterGrReadout.setBounds (view.limiterGrReadout);
    limiterGrMeter.setBounds (view.limiterGrMeter);
    specChecklist.setBounds (view.specChecklist);
}

// An open panel covers the whole editor and re-anchors to the moved header.
void TamsioEditor::placeOpenPanels()
{
    const auto whole = layoutArea;
    // A hidden panel is skipped and keeps its old bounds, which may no longer fit the window.
    if (presetOverlay != nullptr && presetOverlay->isVisible())
    {
        presetOverlay->setBounds (whole);
        presetOverlay->showAt (presetBlockArea);
    }
    if (settingsOverlay != nullptr && settingsOverlay->isVisible())
    {
        settingsOverlay->setBounds (whole);
        // Passes the current view mode and tooltip setting again along with the new anchor.
        settingsOverlay->showAt (settingsButton.getBounds(), layoutArea.getWidth(), fineTuneMode, processorRef.showTooltips);
    }
    // The casts give both pointers one type for the list; an overlay that does not exist stays
    // null and is skipped. Neither has an anchor, so bounds are enough.
    for (juce::Component* panel : { static_cast<juce::Component*> (aboutOverlay.get()),
                                    static_cast<juce::Component*> (updateOverlay.get()) })
        if (panel != nullptr && panel->isVisible())
            panel->setBounds (whole);
}
