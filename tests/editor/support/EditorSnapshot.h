#pragma once

#include "engine/TamsioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace testing_support
{
    // A processor with its editor open in a real top-level window on the
    // display, as a host shows it, an update check recorded just before.
    class OpenEditor
    {
    public:
        explicit OpenEditor (int width = 1140, int height = 652);
        ~OpenEditor();

        TamsioProcessor& processor() noexcept { return *processorInstance; }
        juce::AudioProcessorEditor& editor() noexcept { return *editorInstance; }

        // Resizes the window the way a host does (no mouse button held).
        void setSize (int width, int height);

        // Writes what the window shows into the build folder's snapshots/ as
        // name.png and returns the file.
        juce::File writeSnapshot (const juce::String& name);

    private:
        std::unique_ptr<TamsioProcessor> processorInstance;
        std::unique_ptr<juce::AudioProcessorEditor> editorInstance;
    };

    juce::File snapshotFolder();
}
