#pragma once

#include <juce_core/juce_core.h>

// Numbers as the user reads them, in readouts and parameter texts alike.
struct DecimalText
{
    // One decimal, trailing zero kept: -20 gives "-20.0". A value that rounds
    // to zero gives "0.0", never "-0.0", whichever side of zero it lies on.
    static juce::String oneDecimal (float value);
};
