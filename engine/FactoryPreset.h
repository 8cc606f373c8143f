#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// One entry of the fixed table of factory presets: what the preset library
// shows. The index in the table is the preset's number everywhere.
struct FactoryPreset
{
    static constexpr int count = 10;

    juce::String name;          // becomes the current preset name when loaded
    juce::String description;   // one line for the preset library

    using Table = std::array<FactoryPreset, count>;

    // Built on first use; never changes afterwards.
    static const Table& table();
};

// One parameter value a preset sets, in the parameter's own units (bools 0 or
// 1, choices their index).
struct PresetValue
{
    const char* parameterId;
    float value;
};

// How a factory preset is loaded after the base values: the level mode it
// selects, then its own overrides in order.
struct FactoryPresetRecipe
{
    int levelMode;
    std::vector<PresetValue> overrides;

    // Every parameter except the level mode and the four values it sets, at its
    // default; set at the start of every factory load.
    static const std::vector<PresetValue>& baseValues();

    // The recipe of a factory preset; index must be within the table.
    static const FactoryPresetRecipe& forPreset (int index);
};
