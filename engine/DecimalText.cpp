/*
 * Formats first and compares the text, so -0.04 yields "0.0".
 */
#include "engine/DecimalText.h"

juce::String DecimalText::oneDecimal (float value)
{
    const juce::String text (value, 1);
    return text == "-0.0" ? juce::String ("0.0") : text;
}
