/*
 * Forwards timer ticks with the instance's address as key, so the loop ignores unconnected
 * instances.
 */
#include "ClapExtensions.h"
#include "ClapPlugin.h"

namespace
{
    void onTimer (const clap_plugin_t* plugin, clap_id timerId)
    {
        auto& self = ClapPlugin::of (plugin);
        self.messageLoop().dispatchTimer (&self, timerId);
    }
}

const clap_plugin_timer_support_t ClapExtensions::timerSupport { onTimer };
