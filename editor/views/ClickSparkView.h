#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// One spark per editor tick in which a click was repaired, over the last 64
// ticks (about 2.1 s); the newest spark is the brightest.
class ClickSparkView : public juce::Component
{
public:
    static constexpr int numSlots = 64;

    ClickSparkView();
    ~ClickSparkView() override;

    // One tick's slot: a spark when a click was repaired since the last tick.
    // Repaints only when the picture moves: a spark shows or moves along, or
    // the lit state changes.
    void pushEvent (bool clicked, bool isLit);
    // The same slot without a repaint, while the window is off screen.
    void recordEvent (bool clicked, bool isLit);

    bool isActive() const noexcept { return active; }

    // The slot value i ticks after the oldest one (0 oldest, 63 newest).
    float sparkAt (int age) const noexcept;

    // Brightness of the spark in place i (0 oldest, 63 newest), 0.25..1 when lit.
    static float sparkBrightness (int index, bool lit) noexcept;

    void paint (juce::Graphics& g) override;

private:
    bool anySparkShown() const noexcept;
    void paintSpark (juce::Graphics& g, int index, float value, float innerHeight, float innerWidth, float midY);

    std::array<float, numSlots> sparks {};
    int nextSlot = 0;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickSparkView)
};
