#pragma once

#include "ClapAbiAdditions.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

// The plug-in side of every extension the module offers, one file each.
namespace ClapExtensions
{
    extern const clap_plugin_audio_ports_t audioPorts;
    extern const clap_plugin_audio_ports_config_t audioPortsConfig;
    extern const clap_plugin_params_t params;
    extern const clap_plugin_state_t state;
    extern const clap_plugin_latency_t latency;
    extern const clap_plugin_gui_t gui;
    extern const clap_plugin_posix_fd_support_t posixFdSupport;
    extern const clap_plugin_timer_support_t timerSupport;

    // The extension table for a CLAP extension id; null for one not offered.
    const void* find (const char* id) noexcept;
}
