#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
    // Counts the processor's notifications of a changed state outside the
    // parameters, the ones that mark the host's project modified.
    struct StateChangeCounter : juce::AudioProcessorListener
    {
        int stateChanges = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++stateChanges;
        }
    };
}
