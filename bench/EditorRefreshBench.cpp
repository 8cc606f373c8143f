/*
 * Times one refresh tick of the editor and a full software repaint, at two window sizes. The
 * processor, the editor and the image are set up once, outside the timed loop, and no audio is
 * run, so the meter readings are filled in by hand. Each pass ticks before it paints.
 */
#include "editor/TamsioEditor.h"
#include "tests/editor/support/EditorTestAccess.h"

#include <benchmark/benchmark.h>

namespace
{
    // One refresh tick of the editor followed by the full repaint it asks for,
    // drawn by the software renderer into an image of the window's size.
    void tickAndRepaint (benchmark::State& state)
    {
        const int width = static_cast<int> (state.range (0));
        const int height = static_cast<int> (state.range (1));

        TamsioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        // Declared after the processor, so the editor is destroyed first.
        std::unique_ptr<juce::AudioProcessorEditor> editorHolder (processor.createEditorIfNeeded());
        auto& editor = EditorTestAccess::of (*editorHolder);
        EditorTestAccess::releaseSize (editor);
        editor.setSize (width, height);

        auto& readings = processor.meterReadings;
        readings.outputLoudnessDb = -16.2f;
        readings.truePeakDb = -1.6f;
        readings.specPass = true;
        readings.hasNoiseProfile = true;

        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            EditorTestAccess::tick (editor);
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
        }

        // The processor must let go of its active editor before the holder deletes it at the end
        // of the scope.
        processor.editorBeingDeleted (editorHolder.get());
    }
}

BENCHMARK (tickAndRepaint)->Args ({ 1140, 652 })->Args ({ 1680, 960 })->Unit (benchmark::kMillisecond);
