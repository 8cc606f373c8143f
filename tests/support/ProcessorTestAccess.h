#pragma once

#include "engine/TamsioProcessor.h"

// The processor's private entries that tests reach directly: the profile
// install and clear that a restored plug-in state uses, and the denoiser's
// try-lock, to stand in for a message thread that holds it.
struct ProcessorTestAccess
{
    static bool installStateProfile (TamsioProcessor& processor, const std::vector<float>& values)
    {
        return processor.installStateProfile (values.data(), static_cast<int> (values.size()));
    }

    static void clearStateProfile (TamsioProcessor& processor) { processor.clearStateProfile(); }

    static StoredNoiseProfile profileForState (TamsioProcessor& processor)
    {
        StoredNoiseProfile profile;
        processor.copyProfileForState (profile);
        return profile;
    }

    static void holdDenoiseLock (TamsioProcessor& processor)
    {
        while (! processor.tryLockDenoiser()) {}
    }

    static void releaseDenoiseLock (TamsioProcessor& processor) { processor.unlockDenoiser(); }

    static bool denoiserIsLearning (const TamsioProcessor& processor) { return processor.denoiser.isLearning(); }

    // Returns once the processor counts its audio as stopped: no block for
    // its idle time, however long this thread was kept from running.
    static void waitUntilAudioCountsAsStopped (const TamsioProcessor& processor)
    {
        while (processor.audioRanRecently())
            juce::Thread::sleep (5);
    }
};
