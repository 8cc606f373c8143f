/*
 * Offers the host a fixed choice of stereo or mono. One table serves the whole extension: its rows
 * are what the host lists, and the id it picks leads back to a row whose layout the plug-in is
 * asked to take.
 */
#include "ClapExtensions.h"
#include "ClapPlugin.h"

#include <iterator>

namespace
{
    // Input and output always share one width; stereo comes first, as the
    // processor starts in stereo.
    struct PortsConfig
    {
        // Matched by value in select, which takes the first hit, so ids must be unique but need
        // not equal the row index.
        clap_id id;
        const char* name;
        // A function, so the channel set is built when needed and not during static
        // initialisation.
        juce::AudioChannelSet (*channels)();
        const char* portType;
    };

    const PortsConfig configs[] = {
        { 0, "Stereo", juce::AudioChannelSet::stereo, CLAP_PORT_STEREO },
        { 1, "Mono", juce::AudioChannelSet::mono, CLAP_PORT_MONO },
    };

    uint32_t count (const clap_plugin_t*)
    {
        return static_cast<uint32_t> (std::size (configs));
    }

    bool get (const clap_plugin_t*, uint32_t index, clap_audio_ports_config_t* config)
    {
        if (index >= std::size (configs) || config == nullptr)
            return false;

        const auto& entry = configs[index];
        const auto width = static_cast<uint32_t> (entry.channels().size());

        *config = {};
        config->id = entry.id;
        juce::String (entry.name).copyToUTF8 (config->name, sizeof (config->name));
        config->input_port_count = config->output_port_count = 1;
        config->has_main_input = config->has_main_output = true;
        config->main_input_channel_count = config->main_output_channel_count = width;
        config->main_input_port_type = config->main_output_port_type = entry.portType;
        return true;
    }

    bool select (const clap_plugin_t* plugin, clap_id configId)
    {
        for (const auto& entry : configs)
            if (entry.id == configId)
                return ClapPlugin::of (plugin).selectLayout (entry.channels());

        // An unknown id changes nothing.
        return false;
    }
}

const clap_plugin_audio_ports_config_t ClapExtensions::audioPortsConfig { count, get, select };
