/*
 * Holds the built-in presets as constant data: a table of names with descriptions, one list of
 * base parameter values, and a recipe for each preset. A recipe pairs a level mode with the values
 * in which the preset departs from the base. Table and recipes are linked by position alone, so
 * adding, removing or moving a preset means the same change in both, along with
 * FactoryPreset::count. Each list is a function-local static, built on the first call and handed
 * out by reference.
 */
#include "engine/FactoryPreset.h"

#include "engine/ParameterSet.h"

namespace
{
    // Switches are stored as 1 or 0 because they share one list with dB, Hz and ratio values.
    constexpr float on = 1.0f;
    constexpr float off = 0.0f;

    constexpr int acx = static_cast<int> (LevelMode::Acx);
    constexpr int podcast = static_cast<int> (LevelMode::Podcast);
    constexpr int commercial = static_cast<int> (LevelMode::Commercial);
    constexpr int promo = static_cast<int> (LevelMode::Promo);

    constexpr float limiterFast = static_cast<float> (LimiterSpeed::Fast);
    constexpr float limiterSmooth = static_cast<float> (LimiterSpeed::Smooth);
}

// The position of a row is the index that forPreset takes: row 4, Radio Promo, belongs to the
// fifth recipe.
const FactoryPreset::Table& FactoryPreset::table()
{
    static const Table presets { {
        { "INIT - Default",       "Clean balanced starting point" },
        { "Audiobook (ACX)",      "-20 dB RMS, -3 dBTP Audible spec" },
        { "Podcast Host",         "Warm, smooth -16 LUFS broadcast" },
        { "Commercial Voiceover", "Punchy, forward -14 LUFS agency read" },
        { "Radio Promo",          "High-impact -12 LUFS station imaging" },
        { "Warm & Deep",          "Broadcast booth warmth for thin mics" },
        { "Crisp & Clear",        "Maximum clarity for e-learning & corporate" },
        { "Noisy Room Rescue",    "Heavy cleanup for untreated rooms" },
        { "Harsh S-Sound Fix",    "Targeted sibilance taming without dulling" },
        { "Natural Light Touch",  "Transparent polish for great rooms & mics" },
    } };
    return presets;
}

// Supplies a value for each parameter that a recipe leaves out, so a parameter used by any recipe
// needs an entry here too. denoiseOn shows why: a single recipe turns it on, and the others rely
// on the off given here. The level mode is missing from the list because each recipe names its
// own.
const std::vector<PresetValue>& FactoryPresetRecipe::baseValues()
{
    using namespace ParamIds;
    // The vector allocates when it is built, so the first call costs more than later ones, which
    // only return the reference.
    static const std::vector<PresetValue> values {
        { masterActive, on }, { declickOn, on }, { declickSens, 0.55f }, { declickReduce, 24.0f },
        { declickHf, 0.1f }, { declickListen, off }, { denoiseOn, off }, { denoiseDepth, 0.4f },
        { eqOn, on }, { eqClean, on }, { eqDeMud, off }, { eqPresence, off }, { eqAir, off },
        { eqHpfHz, 80.0f }, { eqDeMudDb, -2.5f }, { eqPresenceDb, 1.5f }, { eqAirDb, 1.5f },
        { levelAuto, on }, { gateOn, on }, { gateThreshold, -42.0f }, { gateRange, 18.0f },
        { gateRelease, 130.0f }, { deessOn, off }, { deessFreq, 6000.0f }, { deessAmount, 0.45f },
        { deessWidth, 0.65f }, { deessListen, off }, { outputOn, on }, { ceiling, -1.0f },
        { limiterSpeed, static_cast<float> (LimiterSpeed::Auto) }, { outputTrim, 0.0f }, { monoCheck, off },
    };
    return values;
}

// Recipe 0 has no overrides and stands for the base values in podcast mode. Recipe 4 selects
// promo, raises eqHpfHz from 80 to 90 and replaces the Auto limiter speed with Fast, while its
// ceiling stays at the base's -1. A changed base value reaches only the recipes that do not list
// that parameter: a new gateThreshold would pass by recipes 5, 7 and 9. The array's size is fixed
// by FactoryPreset::count, so surplus entries do not compile, but missing ones become empty
// recipes without an error.
const FactoryPresetRecipe& FactoryPresetRecipe::forPreset (int index)
{
    using namespace ParamIds;
    // Some overrides repeat a base value; they are kept so each preset reads
    // as its own complete list.
    static const std::array<FactoryPresetRecipe, FactoryPreset::count> recipes { {
        { podcast, {} },
        { acx, { { declickSens, 0.5f }, { eqHpfHz, 75.0f }, { deessOn, on }, { deessFreq, 6500.0f },
                 { deessAmount, 0.35f } } },
        { podcast, { { eqDeMud, on }, { eqPresence, on }, { eqPresenceDb, 1.2f }, { deessOn, on },
                     { deessFreq, 6000.0f }, { deessAmount, 0.4f } } },
        { commercial, { { declickSens, 0.6f }, { eqHpfHz, 85.0f }, { eqDeMud, on }, { eqPresence, on },
                        { eqPresenceDb, 2.0f }, { eqAir, on }, { eqAirDb, 1.5f }, { deessOn, on },
                        { deessFreq, 6000.0f }, { deessAmount, 0.45f } } },
        { promo, { { declickSens, 0.6f }, { eqHpfHz, 90.0f }, { eqDeMud, on }, { eqDeMudDb, -3.0f },
                   { eqPresence, on }, { eqPresenceDb, 2.5f }, { eqAir, on }, { eqAirDb, 2.0f },
                   { deessOn, on }, { deessFreq, 6000.0f }, { deessAmount, 0.5f },
                   { limiterSpeed, limiterFast } } },
        { podcast, { { declickSens, 0.5f }, { eqHpfHz, 65.0f }, { eqDeMud, off }, { eqPresence, on },
                     { eqPresenceDb, 1.0f }, { eqAir, off }, { gateThreshold, -36.0f }, { gateRange, 22.0f },
                     { deessOn, on }, { deessFreq, 6000.0f }, { deessAmount, 0.35f } } },
        { podcast, { { eqHpfHz, 90.0f }, { eqDeMud, on }, { eqDeMudDb, -2.5f }, { eqPresence, on },
                     { eqPresenceDb, 2.2f }, { eqAir, on }, { eqAirDb, 1.8f }, { gateRange, 26.0f },
                     { deessOn, on }, { deessFreq, 6500.0f }, { deessAmount, 0.45f } } },
        { podcast, { { declickSens, 0.65f }, { denoiseOn, on }, { denoiseDepth, 0.6f }, { eqHpfHz, 100.0f },
                     { eqDeMud, on }, { eqDeMudDb, -3.0f }, { gateThreshold, -31.0f }, { gateRange, 36.0f },
                     { deessOn, on }, { deessAmount, 0.4f } } },
        { podcast, { { eqHpfHz, 80.0f }, { eqDeMud, on }, { eqAir, off }, { deessOn, on },
                     { deessFreq, 6500.0f }, { deessAmount, 0.65f }, { deessWidth, 0.6f } } },
        // ACX's -3 dBTP is set back to -1 afterwards.
        { acx, { { declickSens, 0.35f }, { eqHpfHz, 75.0f }, { gateThreshold, -42.0f }, { gateRange, 14.0f },
                 { ceiling, -1.0f }, { limiterSpeed, limiterSmooth } } },
    } };

    // The caller must pass an index from 0 to count - 1; jassert checks this in debug builds only.
    jassert (index >= 0 && index < FactoryPreset::count);
    return recipes[static_cast<size_t> (index)];
}
