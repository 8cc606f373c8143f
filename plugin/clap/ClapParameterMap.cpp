/*
 * Translates between JUCE's normalised parameters and CLAP's ids and plain values. The constructor
 * makes one Entry per parameter, in the processor's order, plus a list sorted by id for find to
 * search. The conversions then work on an Entry, so a caller looks one up first, by index, id or
 * cookie. Neither list may change after construction, because the host holds Entry addresses as
 * cookies.
 */
#include "ClapParameterMap.h"

#include "ClapAbiAdditions.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A parameter without an ID string uses its index as text, such as "3", so its CLAP id follows
    // its position.
    juce::String parameterIdOf (juce::AudioProcessorParameter& parameter)
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
            return withId->getParameterID();

        return juce::String (parameter.getParameterIndex());
    }

    // Integer-valued in CLAP's sense: the host truncates its values.
    bool isStepped (const juce::AudioProcessorParameter& parameter, const juce::RangedAudioParameter* ranged)
    {
        if (parameter.isBoolean())
            return true;

        if (ranged == nullptr || ! parameter.isDiscrete())
            return false;

        const auto& range = ranged->getNormalisableRange();
        // Whole steps from a whole start keep legal values integral: a start of 2 gives 2, 3, 4. A
        // start of 0.5 would give 0.5, 1.5, which truncation would alter.
        return range.interval == 1.0f && std::floor (range.start) == range.start;
    }

    bool isEnumeration (const juce::AudioProcessorParameter& parameter)
    {
        return parameter.isBoolean() || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr;
    }

    juce::String modulePathOf (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter)
    {
        // Groups come outermost first, giving a path such as "Filter/Envelope"; a parameter
        // outside any group gets an empty one.
        juce::StringArray names;
        for (auto* group : processor.getParameterTree().getGroupsForParameter (&parameter))
            names.add (group->getName());

        return names.joinIntoString ("/");
    }
}

ClapParameterMap::ClapParameterMap (juce::AudioProcessor& processorToMap)
    : processor (processorToMap)
{
    const auto& parameters = processor.getParameters();
    entries.reserve (static_cast<size_t> (parameters.size()));
    sortedIds.reserve (static_cast<size_t> (parameters.size()));

    for (int index = 0; index < parameters.size(); ++index)
    {
        Entry entry;
        entry.parameter = parameters[index];
        entry.ranged = dynamic_cast<juce::RangedAudioParameter*> (entry.parameter);
        entry.id = idFor (parameterIdOf (*entry.parameter));
        entry.index = index;
        entry.stepped = isStepped (*entry.parameter, entry.ranged);
        entries.push_back (entry);
        sortedIds.push_back ({ entry.id, index });
    }

    // find relies on this order for its binary search. Each slot keeps the index, so entries can
    // stay in the processor's order.
    std::sort (sortedIds.begin(), sortedIds.end(), [] (const IdSlot& a, const IdSlot& b) { return a.id < b.id; });

    // Two ID strings with one hash would make one of them unreachable for the host.
    jassert (std::adjacent_find (sortedIds.begin(), sortedIds.end(),
                                 [] (const IdSlot& a, const IdSlot& b) { return a.id == b.id; }) == sortedIds.end());
}

clap_id ClapParameterMap::idFor (const juce::String& parameterId) noexcept
{
    constexpr std::uint32_t offsetBasis = 2166136261u;
    constexpr std::uint32_t prime = 16777619u;

    std::uint32_t hash = offsetBasis;
    for (auto* byte = parameterId.toRawUTF8(); *byte != 0; ++byte)
    {
        // The cast keeps bytes above 127 from being sign-extended where char is signed. The
        // product wraps modulo 2^32, as the hash requires: "a" gives 0xE40C292C, which the mask
        // below turns into 0x640C292C.
        hash ^= static_cast<std::uint8_t> (*byte);
        hash *= prime;
    }

    // Clearing the top bit also means no parameter can receive CLAP_INVALID_ID, which has all bits
    // set.
    return hash & 0x7fffffffu;
}

const ClapParameterMap::Entry* ClapParameterMap::find (clap_id id, const void* cookie) const noexcept
{
    // A cookie is the Entry address that describe handed out, so it must come from this map; the
    // id is not looked at in this case.
    if (cookie != nullptr)
        return static_cast<const Entry*> (cookie);

    const auto slot = std::lower_bound (sortedIds.begin(), sortedIds.end(), id,
                                        [] (const IdSlot& s, clap_id wanted) { return s.id < wanted; });

    // lower_bound stops at the first id not below the wanted one, which may be a larger id, so
    // equality still has to be tested.
    if (slot == sortedIds.end() || slot->id != id)
        return nullptr;

    return &entries[static_cast<size_t> (slot->index)];
}

double ClapParameterMap::toPlain (const Entry& entry, float normalisedValue) const noexcept
{
    if (entry.ranged == nullptr)
        return normalisedValue;

    return entry.ranged->convertFrom0to1 (normalisedValue);
}

float ClapParameterMap::toNormalised (const Entry& entry, double plainValue) const noexcept
{
    // Truncation comes before the conversion: 2.9 selects step 2, not 3.
    if (entry.stepped)
        plainValue = std::trunc (plainValue);

    // Without a range the plain value is the normalised one, and only needs limiting to 0..1.
    if (entry.ranged == nullptr)
        return juce::jlimit (0.0f, 1.0f, static_cast<float> (plainValue));

    return entry.ranged->convertTo0to1 (static_cast<float> (plainValue));
}

double ClapParameterMap::currentPlainValue (const Entry& entry) const noexcept
{
    return toPlain (entry, entry.parameter->getValue());
}

void ClapParameterMap::describe (const Entry& entry, clap_param_info_t& info) const
{
    auto& parameter = *entry.parameter;

    // Zeroing first matters because the flags below are only ever added with |=.
    info = {};
    info.id = entry.id;
    // CLAP's cookie is a plain void pointer, hence the const_cast; find turns it back into a const
    // Entry.
    info.cookie = const_cast<Entry*> (&entry);

    if (parameter.isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;
    if (entry.stepped)
        info.flags |= CLAP_PARAM_IS_STEPPED;
    // The enumeration flag is set only together with the stepped one.
    if (entry.stepped && isEnumeration (parameter))
        info.flags |= CLAP_PARAM_IS_ENUM;

    parameter.getName (CLAP_NAME_SIZE - 1).copyToUTF8 (info.name, sizeof (info.name));
    modulePathOf (processor, parameter).copyToUTF8 (info.module, sizeof (info.module));

    // The limits run through the same conversion as the values, so both use one unit: a range of
    // -60 to 12 reports exactly those ends. A parameter without a range reports 0 and 1.
    info.min_value = toPlain (entry, 0.0f);
    info.max_value = toPlain (entry, 1.0f);
    info.default_value = toPlain (entry, parameter.getDefaultValue());
}
