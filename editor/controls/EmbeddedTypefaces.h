#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The typefaces the editor ships with: Inter (regular, bold, black) under the
// editor's typeface name "Avenir Next", and DejaVu Sans Mono (book, bold) for
// the platform's default monospaced name, so every machine draws the same
// faces. Loaded once per module while any holder exists (hold it through a
// juce::SharedResourcePointer).
//
// The framework asks its default look-and-feel for every typeface it has not
// cached yet, whichever look-and-feel draws; so this object makes itself that
// default for as long as it lives and answers with the embedded faces. When it
// goes, the framework falls back to its own default look-and-feel.
class EmbeddedTypefaces : public juce::LookAndFeel_V4
{
public:
    EmbeddedTypefaces();
    ~EmbeddedTypefaces() override;

    static constexpr const char* sansName = "Avenir Next";

    // The embedded face for a font of one of the names above, or null.
    juce::Typeface::Ptr embeddedTypefaceFor (const juce::Font& font) const;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    juce::Typeface::Ptr sansRegular, sansBold, sansHeavy, monoRegular, monoBold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTypefaces)
};
