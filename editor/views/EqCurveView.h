#pragma once

#include "engine/TamsioProcessor.h"
#include "engine/dsp/ToneEq.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The tone EQ's response from 35 Hz to 18 kHz, drawn from the parameters
// through a ToneEq of its own, so the curve comes from the very coefficients
// the engine designs without touching the processor's instance.
class EqCurveView : public juce::Component
{
public:
    static constexpr int numPoints = 49;
    static constexpr float lowestShownDb = -12.0f;
    static constexpr float highestShownDb = 7.0f;

    explicit EqCurveView (TamsioProcessor& processor);
    ~EqCurveView() override;

    // Copies the tone-EQ parameters into the view's model, re-preparing it
    // when the processor's sample rate moved, and repaints when the curve
    // moved. Called by every editor tick.
    void syncFromParameters();

    // Repaints only when the lit state changes.
    void setActive (bool isLit);
    bool isActive() const noexcept { return active; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Frequency of curve point i, logarithmic from 35 Hz to 18 kHz.
    static double pointFrequency (int index) noexcept;

    // Response in dB at every curve point, unclamped; flat while the EQ is off.
    std::array<float, numPoints> responseDb() const noexcept;

    // y of a response in a view of the given height: clamped to -12..+7 dB,
    // nine dB span 46 % of the inner height on either side of the centre.
    static float pointY (float responseDb, int viewHeight) noexcept;

    void paint (juce::Graphics& g) override;

private:
    float readParameter (const char* parameterId, float valueWhenMissing) const;
    bool readSwitch (const char* parameterId, bool valueWhenMissing) const;
    juce::Path curvePath() const;

    TamsioProcessor& processorRef;
    ToneEq toneEq;
    double sampleRate;
    bool active = true;
    std::array<float, numPoints> shownResponse {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqCurveView)
};
