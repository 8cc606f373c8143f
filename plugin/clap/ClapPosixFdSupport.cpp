/*
 * Hands a descriptor the host reports to the shared message loop, which runs its callback.
 */
#include "ClapExtensions.h"
#include "ClapPlugin.h"

namespace
{
    void onFd (const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t)
    {
        ClapPlugin::of (plugin).messageLoop().dispatchFd (fd);
    }
}

const clap_plugin_posix_fd_support_t ClapExtensions::posixFdSupport { onFd };
