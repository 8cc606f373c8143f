/*
 * Tells a CLAP host about the processor's main input and output, at most one port in each
 * direction. The bus is looked up again on each call, so the answers follow the layout in force at
 * that moment.
 */
#include "ClapExtensions.h"
#include "ClapPlugin.h"

namespace
{
    // One main port each way; both carry id 0, and each is the other's
    // in-place pair.
    constexpr clap_id mainPortId = 0;

    uint32_t count (const clap_plugin_t* plugin, bool isInput)
    {
        return ClapPlugin::of (plugin).processor().getBusCount (isInput) > 0 ? 1 : 0;
    }

    bool get (const clap_plugin_t* plugin, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        auto* bus = ClapPlugin::of (plugin).processor().getBus (isInput, 0);
        // Checked before anything is written, so a refused call leaves info as it was.
        if (index != 0 || bus == nullptr || info == nullptr)
            return false;

        const auto channels = bus->getCurrentLayout();
        *info = {};
        info->id = mainPortId;
        bus->getName().copyToUTF8 (info->name, sizeof (info->name));
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = static_cast<uint32_t> (channels.size());
        // A layout that is neither mono nor stereo gets a null type and is described by its
        // channel count alone.
        info->port_type = channels == juce::AudioChannelSet::mono()     ? CLAP_PORT_MONO
                        : channels == juce::AudioChannelSet::stereo()   ? CLAP_PORT_STEREO
                                                                        : nullptr;
        info->in_place_pair = mainPortId;
        return true;
    }
}

const clap_plugin_audio_ports_t ClapExtensions::audioPorts { count, get };
