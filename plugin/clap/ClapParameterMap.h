#pragma once

#include <clap/ext/params.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The processor's parameters as the host sees them: a CLAP id per parameter,
// derived from its ID string (never from its position, so ids survive new or
// reordered parameters), plain values in the parameter's own units, and the
// parameter info. Built once on the main thread; every lookup afterwards is
// allocation-free and safe on the audio thread.
class ClapParameterMap
{
public:
    struct Entry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr;  // null for parameters without a range
        clap_id id = CLAP_INVALID_ID;
        int index = 0;
        bool stepped = false;
    };

    explicit ClapParameterMap (juce::AudioProcessor& processor);

    // The CLAP id of a parameter ID string: 32-bit FNV-1a of its UTF-8 bytes,
    // top bit cleared (some hosts keep ids in signed integers).
    static clap_id idFor (const juce::String& parameterId) noexcept;

    int size() const noexcept { return static_cast<int> (entries.size()); }
    const Entry& at (int index) const noexcept { return entries[static_cast<size_t> (index)]; }

    // The entry of an event: its cookie when the host passes one back, else its id.
    const Entry* find (clap_id id, const void* cookie = nullptr) const noexcept;

    double toPlain (const Entry& entry, float normalisedValue) const noexcept;
    float toNormalised (const Entry& entry, double plainValue) const noexcept;
    double currentPlainValue (const Entry& entry) const noexcept;

    void describe (const Entry& entry, clap_param_info_t& info) const;

private:
    struct IdSlot
    {
        clap_id id;
        int index;
    };

    juce::AudioProcessor& processor;
    std::vector<Entry> entries;
    std::vector<IdSlot> sortedIds;
};
