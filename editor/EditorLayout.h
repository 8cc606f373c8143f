#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where every child of the editor goes at one window size, in the editor's own
// coordinates. A pure function of the size: the card contents of both views
// are computed, and the editor places the set of the view it shows, so the
// controls of the other view keep their last bounds.
struct EditorLayout
{
    using Box = juce::Rectangle<int>;

    // Card order of cardAreas.
    enum Card { declickCard, denoiseCard, eqCard, levelCard, deessCard, gateCard, outputCard, fineTuneCard, numCards };

    struct Header
    {
        Box master, mono, settings;
        Box presetBlock, prevPreset, presetTrigger, nextPreset;
        Box undo, redo;
    };

    struct Readout
    {
        Box caption, value;
    };

    struct Hero
    {
        Box area, statusPill;
        Readout in, out, truePeak, floor;
        Box waveform;
    };

    struct Titles
    {
        Box declick, denoise, eq, level, deess, gate, output;
    };

    struct SimpleView
    {
        Box clickSpark, declickSens, clicks;
        Box capture, denoiseStatus, noiseProfile, denoiseDepth, denoiseReduction;
        Box eqCurve, eqClean, eqDeMud, eqPresence, eqAir;
        Box acx, podcast, commercial, promo, lufsMeter, levelReadout, levelGrMeter, levelGr;
        Box male, female, deEssPad, deessAmount, deessLabel;
        Box gateThreshold, gateRange, gateLabel;
        Box ceilingCaption, peakCaption, ceilingSlider, outputMeter, ceilingReadout, peakReadout;
    };

    struct FineView
    {
        Box declickSens, declickReduce, declickHf, declickListen, clicks;
        Box capture, denoiseStatus, noiseProfile, saveNoise, loadNoise, denoiseDepth, denoiseReduction;
        Box eqHpf, eqDeMud, eqPresence, eqAir, resetCurve;
        Box levelGrMeter, levelGr, levelMode, target, density, attack, release;
        Box deEssPad, deessFreq, deessAmount, deessWidth, deessListen, deessLabel;
        Box gateThreshold, gateRange, gateRelease, gateLabel;
        Box ceilingSlider, trim, releaseSpeedCaption, autoSpeed, fastSpeed, smoothSpeed;
        Box limiterGrCaption, limiterGrReadout, limiterGrMeter, specChecklist, outputMeter, peakReadout;
    };

    struct FineTuneCard
    {
        Box button, hint;
    };

    float scale = 1.0f;
    Header header;
    Hero hero;
    std::array<Box, numCards> cardAreas;
    Titles titles;
    SimpleView simple;
    FineView fine;
    FineTuneCard fineTune;

    // The UI scale of a window of this width: clamp(max(width, 940) / 1140, 0.85, 1.85).
    static float scaleForWidth (int width) noexcept;

    static EditorLayout compute (int width, int height);
};
