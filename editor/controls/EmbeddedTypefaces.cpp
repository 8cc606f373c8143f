/*
 * Loads five faces from font data built into the program and hands them out by typeface name and
 * style. Construction loads the faces, empties the framework's typeface cache and then installs
 * the object as default look-and-feel, so later lookups arrive at getTypefaceForFont. Names it
 * does not know pass on to the base class.
 */
#include "editor/controls/EmbeddedTypefaces.h"

#include "TamsioFonts.h"

namespace
{
    juce::Typeface::Ptr load (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }

    bool isHeavyStyle (const juce::String& style)
    {
        return style.containsIgnoreCase ("Heavy") || style.containsIgnoreCase ("Black");
    }
}

EmbeddedTypefaces::EmbeddedTypefaces()
    : sansRegular (load (TamsioFonts::InterRegular_otf, TamsioFonts::InterRegular_otfSize)),
      sansBold (load (TamsioFonts::InterBold_otf, TamsioFonts::InterBold_otfSize)),
      sansHeavy (load (TamsioFonts::InterBlack_otf, TamsioFonts::InterBlack_otfSize)),
      monoRegular (load (TamsioFonts::DejaVuSansMono_ttf, TamsioFonts::DejaVuSansMono_ttfSize)),
      monoBold (load (TamsioFonts::DejaVuSansMonoBold_ttf, TamsioFonts::DejaVuSansMonoBold_ttfSize))
{
    // Faces resolved before this existed may be the framework's fallback.
    juce::Typeface::clearTypefaceCache();
    // Done last, when the faces are loaded and the object can answer requests.
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

EmbeddedTypefaces::~EmbeddedTypefaces() = default;

juce::Typeface::Ptr EmbeddedTypefaces::embeddedTypefaceFor (const juce::Font& font) const
{
    const auto name = font.getTypefaceName();
    const auto style = font.getTypefaceStyle();

    // Heavy is tested before bold, so a style containing both words gets the heavy face.
    if (name == sansName)
        return isHeavyStyle (style) ? sansHeavy : (style.containsIgnoreCase ("Bold") ? sansBold : sansRegular);

    // There is no heavy monospaced face, so heavy styles share the bold one.
    if (name == juce::Font::getDefaultMonospacedFontName())
        return style.containsIgnoreCase ("Bold") || isHeavyStyle (style) ? monoBold : monoRegular;

    return nullptr;
}

juce::Typeface::Ptr EmbeddedTypefaces::getTypefaceForFont (const juce::Font& font)
{
    if (auto embedded = embeddedTypefaceFor (font))
        return embedded;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}
