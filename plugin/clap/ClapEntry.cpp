// The module's entry point and its plug-in factory: one plug-in, described by
// the build-time values of the product.

#include "ClapPlugin.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace
{
    // CLAP reads the feature list up to a null pointer, so nullptr has to stay the last element.
    const char* features[] = { TAMSIO_CLAP_FEATURES, nullptr };

    const clap_plugin_descriptor_t descriptor {
        CLAP_VERSION_INIT,
        TAMSIO_CLAP_ID,
        TAMSIO_CLAP_NAME,
        TAMSIO_CLAP_VENDOR,
        "",
        "",
        "",
        TAMSIO_CLAP_VERSION,
        TAMSIO_CLAP_DESCRIPTION,
        features,
    };

    uint32_t getPluginCount (const clap_plugin_factory_t*)
    {
        return 1;
    }

    // An index other than 0 yields null, in step with the count of one that getPluginCount
    // reports.
    const clap_plugin_descriptor_t* getPluginDescriptor (const clap_plugin_factory_t*, uint32_t index)
    {
        return index == 0 ? &descriptor : nullptr;
    }

    const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
    {
        // The order matters: host is tested before its clap_version is read, and pluginId before
        // strcmp walks it. A refused request allocates nothing.
        if (host == nullptr || pluginId == nullptr || ! clap_version_is_compatible (host->clap_version)
            || std::strcmp (pluginId, descriptor.id) != 0)
            return nullptr;

        // The caller receives just the clap_plugin_t, so no owner is kept here; the instance lives
        // until the host calls destroy, where clapDestroy deletes it. The processor is not built
        // yet, that happens in init.
        return (new ClapPlugin (*host, descriptor))->clapPlugin();
    }

    const clap_plugin_factory_t factory { getPluginCount, getPluginDescriptor, createPlugin };

    // Nothing to set up per module: JUCE starts with the first instance.
    bool initModule (const char*)
    {
        return true;
    }

    void deinitModule() {}

    const void* getFactory (const char* factoryId)
    {
        // Ids are compared by content because the host passes its own copy of the string.
        return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    }
}

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry { CLAP_VERSION_INIT, initModule, deinitModule, getFactory };
