/*
 * Looks a preset name up in a fixed table of name groups and returns the colour of the group that
 * holds it.
 */
#include "editor/controls/PresetAccentColour.h"

#include "editor/controls/Palette.h"

#include <initializer_list>

juce::Colour presetAccentColour (const juce::String& name)
{
    constexpr std::uint32_t tonalBlue = 0xff60a5fa;

    struct Group
    {
        std::initializer_list<const char*> names;
        std::uint32_t colour;
    };

    static const Group groups[] = {
        { { "INIT - Default" }, Palette::slate },
        { { "Audiobook (ACX)", "Podcast Host", "Commercial Voiceover", "Radio Promo" }, Palette::accent },
        { { "Warm & Deep", "Crisp & Clear", "Natural Light Touch" }, tonalBlue },
        { { "Noisy Room Rescue", "Harsh S-Sound Fix" }, Palette::amber },
    };

    // The comparison is exact and case-sensitive, so a renamed factory preset must be renamed in
    // the table too, or it falls through to the colour for unknown names.
    for (const auto& group : groups)
        for (const char* groupName : group.names)
            if (name == groupName)
                return juce::Colour (group.colour);

    return juce::Colour (Palette::lavender);
}
