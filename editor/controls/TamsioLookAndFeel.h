#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of every framework control inside the editor, in the palette, scale
// and fonts of the editor. Holds no state.
class TamsioLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TamsioLookAndFeel();
    ~TamsioLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamsioLookAndFeel)
};
