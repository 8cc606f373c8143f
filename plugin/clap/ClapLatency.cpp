/*
 * Reports the latency ClapPlugin holds for the host, in samples.
 */
#include "ClapExtensions.h"
#include "ClapPlugin.h"

namespace
{
    std::uint32_t get (const clap_plugin_t* plugin)
    {
        return ClapPlugin::of (plugin).latency();
    }
}

const clap_plugin_latency_t ClapExtensions::latency { get };
