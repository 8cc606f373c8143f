/*
 * Answers the host's parameter queries from the ClapParameterMap and hands flushes to ClapPlugin.
 * Queries by id look up the Entry first and return false for an unknown id or a null result
 * pointer. Texts are converted by the parameter itself, which works in normalised values, so the
 * map translates the plain value on the way in or out.
 */
#include "ClapExtensions.h"
#include "ClapPlugin.h"

// Parameter names, ranges and texts never change after construction, so these
// calls need no access to JUCE's message thread.
namespace
{
    const ClapParameterMap::Entry* entryOf (const clap_plugin_t* plugin, clap_id id)
    {
        // These calls carry no cookie, so the entry is found by id, and null means the id is
        // unknown.
        return ClapPlugin::of (plugin).parameters().find (id);
    }

    uint32_t count (const clap_plugin_t* plugin)
    {
        return static_cast<uint32_t> (ClapPlugin::of (plugin).parameters().size());
    }

    bool getInfo (const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info)
    {
        const auto& parameters = ClapPlugin::of (plugin).parameters();
        // The index is unsigned, so this one comparison covers the whole invalid range before at
        // uses it unchecked.
        if (info == nullptr || index >= static_cast<uint32_t> (parameters.size()))
            return false;

        parameters.describe (parameters.at (static_cast<int> (index)), *info);
        return true;
    }

    bool getValue (const clap_plugin_t* plugin, clap_id id, double* value)
    {
        const auto* entry = entryOf (plugin, id);
        if (entry == nullptr || value == nullptr)
            return false;

        *value = ClapPlugin::of (plugin).parameters().currentPlainValue (*entry);
        return true;
    }

    // The processor's own texts, whole as long as the host's buffer holds them.
    bool valueToText (const clap_plugin_t* plugin, clap_id id, double value, char* display, uint32_t size)
    {
        const auto* entry = entryOf (plugin, id);
        if (entry == nullptr || display == nullptr || size == 0)
            return false;

        // toNormalised also truncates stepped values, so a stepped 2.7 shows the text of step 2.
        const auto normalised = ClapPlugin::of (plugin).parameters().toNormalised (*entry, value);
        // One place is kept for the terminator; size 0 was refused above, so the length cannot
        // become negative. copyToUTF8 limits bytes rather than characters, so text with multi-byte
        // characters may end earlier.
        entry->parameter->getText (normalised, static_cast<int> (size) - 1).copyToUTF8 (display, size);
        return true;
    }

    bool textToValue (const clap_plugin_t* plugin, clap_id id, const char* display, double* value)
    {
        const auto* entry = entryOf (plugin, id);
        if (entry == nullptr || display == nullptr || value == nullptr)
            return false;

        const auto normalised = entry->parameter->getValueForText (juce::String::fromUTF8 (display));
        *value = ClapPlugin::of (plugin).parameters().toPlain (*entry, normalised);
        return true;
    }

    void flush (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        ClapPlugin::of (plugin).flushParameters (in, out);
    }
}

const clap_plugin_params_t ClapExtensions::params { count, getInfo, getValue, valueToText, textToValue, flush };
