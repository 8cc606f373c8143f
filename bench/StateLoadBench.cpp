/*
 * Measures how long the processor takes to load and to save a state swollen with made-up
 * attributes, made-up elements or a very long preset name. Each blob starts as a state the
 * processor saved itself, gains its extra XML in stateWith and is encoded again before timing
 * begins. It then goes through restore, which times setStateInformation, or through
 * saveAfterRestoring, which loads it once untimed and times getStateInformation.
 */
#include "engine/StateBlob.h"
#include "engine/TamsioProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
    // The processor's own state with something added to its XML, as a blob.
    juce::MemoryBlock stateWith (const std::function<void (juce::XmlElement&)>& addTo)
    {
        TamsioProcessor processor;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // getXmlFromBinary gives null for data not in copyXmlToBinary's format, so the dereference
        // below relies on getStateInformation saving in that format.
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        addTo (*xml);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        return blob;
    }

    juce::MemoryBlock unknownRootAttributes (int count)
    {
        return stateWith ([count] (juce::XmlElement& xml)
        {
            // The index keeps the names apart, since setting the same attribute twice only
            // overwrites it: a count of 3 adds unknown0, unknown1 and unknown2.
            for (int i = 0; i < count; ++i)
                xml.setAttribute ("unknown" + juce::String (i), i);
        });
    }

    juce::MemoryBlock unknownChildren (int count)
    {
        return stateWith ([count] (juce::XmlElement& xml)
        {
            for (int i = 0; i < count; ++i)
                xml.createNewChildElement ("PARAM")->setAttribute ("id", "unknown" + juce::String (i));
        });
    }

    juce::MemoryBlock longPresetName (int characters)
    {
        return stateWith ([characters] (juce::XmlElement& xml)
        {
            // Replaces the name if the state already has one. The letter takes one byte in UTF-8,
            // so an argument of 1000000 adds about a million bytes.
            xml.setAttribute ("currentPresetName", juce::String::repeatedString ("a", characters));
        });
    }

    // One restore of the blob into a processor made once.
    void restore (benchmark::State& state, const juce::MemoryBlock& blob)
    {
        // Made outside the loop so that its construction is not timed; from the second iteration
        // on, the blob is loaded over the state the previous one left.
        TamsioProcessor processor;
        for (auto _ : state)
            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        state.counters["blobBytes"] = static_cast<double> (blob.getSize());
    }

    // One state taken after the blob was restored: what is kept of it is
    // written again at every save of the host's project.
    void saveAfterRestoring (benchmark::State& state, const juce::MemoryBlock& blob)
    {
        TamsioProcessor processor;
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        juce::MemoryBlock saved;
        for (auto _ : state)
            processor.getStateInformation (saved);
        state.counters["blobBytes"] = static_cast<double> (blob.getSize());
        // Set against blobBytes, this shows how much of the added data outlived the restore.
        state.counters["savedBytes"] = static_cast<double> (saved.getSize());
    }

    void restoreUnknownRootAttributes (benchmark::State& state)
    {
        restore (state, unknownRootAttributes (static_cast<int> (state.range (0))));
    }

    void restoreUnknownChildren (benchmark::State& state)
    {
        restore (state, unknownChildren (static_cast<int> (state.range (0))));
    }

    void restoreLongPresetName (benchmark::State& state)
    {
        restore (state, longPresetName (static_cast<int> (state.range (0))));
    }

    void saveAfterUnknownRootAttributes (benchmark::State& state)
    {
        saveAfterRestoring (state, unknownRootAttributes (static_cast<int> (state.range (0))));
    }

    void saveAfterUnknownChildren (benchmark::State& state)
    {
        saveAfterRestoring (state, unknownChildren (static_cast<int> (state.range (0))));
    }
}

// Up to the largest blob taken (StateBlob::maximumBytes), and one beyond it.
BENCHMARK (restoreUnknownRootAttributes)->Arg (1000)->Arg (10000)->Arg (30000)->Arg (45000)->Arg (60000)
    ->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (restoreUnknownChildren)->Arg (1000)->Arg (10000)->Arg (30000)->Arg (35000)
    ->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (restoreLongPresetName)->Arg (1000000)->Arg (2000000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (saveAfterUnknownRootAttributes)->Arg (45000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (saveAfterUnknownChildren)->Arg (35000)->Unit (benchmark::kMillisecond)->Iterations (3);
