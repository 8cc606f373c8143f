/*
 * Makes changes start on the plug-in's side. A parameter edit runs within the call, while a state
 * announcement is queued and runs later from the message loop.
 */
#include "ClapTestAccess.h"

#if TAMSIO_CLAP_TEST_ACCESS

#include "ClapPlugin.h"

namespace
{
    bool changeParameter (const clap_plugin_t* plugin, clap_id id, double plainValue)
    {
        auto& self = ClapPlugin::of (plugin);
        const auto* entry = self.parameters().find (id);
        if (entry == nullptr)
            return false;

        // Locks only while JUCE runs its own message thread and the caller is another thread;
        // otherwise this does nothing.
        const ScopedMessageThreadAccess access;
        entry->parameter->beginChangeGesture();
        entry->parameter->setValueNotifyingHost (self.parameters().toNormalised (*entry, plainValue));
        entry->parameter->endChangeGesture();
        return true;
    }

    void postStateChange (const clap_plugin_t* plugin)
    {
        const ScopedMessageThreadAccess access;
        // The weak reference turns the queued call into a no-op if the instance is destroyed
        // first.
        juce::MessageManager::callAsync ([instance = juce::WeakReference<ClapPlugin> (&ClapPlugin::of (plugin))]
        {
            if (auto* alive = instance.get())
                alive->processor().updateHostDisplay (juce::AudioProcessorListener::ChangeDetails()
                                                          .withNonParameterStateChanged (true));
        });
    }
}

const tamsio_clap_test_access_t ClapExtensions::testAccess { changeParameter, postStateChange };

#endif
