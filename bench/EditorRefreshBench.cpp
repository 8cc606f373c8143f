#include "editor/TamsioEditor.h"
#include "tests/editor/support/EditorTestAccess.h"
#include "tests/editor/support/RecordingWindow.h"
#include "tests/editor/support/ViewReadings.h"

#include <benchmark/benchmark.h>

namespace
{
    void setStoppedReadings (MeterReadings& readings)
    {
        readings.outputLoudnessDb = -16.2f;
        readings.truePeakDb = -1.6f;
        readings.specPass = true;
        readings.hasNoiseProfile = true;
    }

    // The editor in a window that records what it repaints; each tick is
    // followed by drawing those areas with the software renderer, as the
    // window system would.
    struct WindowedEditor
    {
        WindowedEditor (int width, int height)
        {
            processor.prepareToPlay (48000.0, 512);
            holder.reset (processor.createEditorIfNeeded());
            auto& editor = EditorTestAccess::of (*holder);
            EditorTestAccess::releaseSize (editor);
            editor.setSize (width, height);
            window = std::make_unique<testing_support::RecordingWindow> (editor);
            picture = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        }

        ~WindowedEditor()
        {
            window.reset();
            processor.editorBeingDeleted (holder.get());
        }

        void tickAndDraw()
        {
            EditorTestAccess::tick (EditorTestAccess::of (*holder));
            window->paintRepaintsInto (picture);
        }

        TamsioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> holder;
        std::unique_ptr<testing_support::RecordingWindow> window;
        juce::Image picture;
    };

    // One refresh tick of the editor followed by a repaint of the whole
    // window, drawn by the software renderer into an image of its size.
    void tickAndRepaint (benchmark::State& state)
    {
        const int width = static_cast<int> (state.range (0));
        const int height = static_cast<int> (state.range (1));

        TamsioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        std::unique_ptr<juce::AudioProcessorEditor> editorHolder (processor.createEditorIfNeeded());
        auto& editor = EditorTestAccess::of (*editorHolder);
        EditorTestAccess::releaseSize (editor);
        editor.setSize (width, height);
        setStoppedReadings (processor.meterReadings);

        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            EditorTestAccess::tick (editor);
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
        }

        processor.editorBeingDeleted (editorHolder.get());
    }

    // A tick whose readings are those of the last one, with what it repaints.
    void unchangedTick (benchmark::State& state)
    {
        WindowedEditor windowed (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
        setStoppedReadings (windowed.processor.meterReadings);
        for (int i = 0; i < 100; ++i)
            windowed.tickAndDraw();

        for (auto _ : state)
            windowed.tickAndDraw();
    }

    // A tick while audio plays: every reading moved and records arrived; the
    // delivery verdict and the noise profile hold, as they do over seconds.
    void playingTick (benchmark::State& state)
    {
        WindowedEditor windowed (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
        int tick = 0;
        for (auto _ : state)
        {
            testing_support::writePlayingReadings (windowed.processor, ++tick);
            windowed.processor.meterReadings.specPass = true;
            windowed.processor.meterReadings.hasNoiseProfile = true;
            windowed.tickAndDraw();
        }
    }
}

BENCHMARK (tickAndRepaint)->Args ({ 1140, 652 })->Args ({ 1680, 960 })->Unit (benchmark::kMillisecond);
BENCHMARK (unchangedTick)->Args ({ 1140, 652 })->Args ({ 1680, 960 })->Unit (benchmark::kMillisecond);
BENCHMARK (playingTick)->Args ({ 1140, 652 })->Args ({ 1680, 960 })->Unit (benchmark::kMillisecond);
