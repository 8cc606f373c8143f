/*
 * Resolves an extension id to its static function table by comparing strings in turn. The lookup
 * takes no instance: the tables are shared, and their functions get the instance from the
 * clap_plugin_t they are called with.
 */
#include "ClapExtensions.h"

#include "ClapTestAccess.h"

#include <cstring>

const void* ClapExtensions::find (const char* id) noexcept
{
    // strcmp reads id straight away, so it must not be null; clapGetExtension tests that first.
    const auto is = [id] (const char* candidate) { return std::strcmp (id, candidate) == 0; };

    if (is (CLAP_EXT_AUDIO_PORTS))          return &audioPorts;
    if (is (CLAP_EXT_AUDIO_PORTS_CONFIG))   return &audioPortsConfig;
    if (is (CLAP_EXT_PARAMS))               return &params;
    if (is (CLAP_EXT_STATE))                return &state;
    if (is (CLAP_EXT_LATENCY))              return &latency;
    if (is (CLAP_EXT_GUI))                  return &gui;
   #ifndef _WIN32
    if (is (CLAP_EXT_POSIX_FD_SUPPORT))     return &posixFdSupport;
   #endif
    if (is (CLAP_EXT_TIMER_SUPPORT))        return &timerSupport;

   #if TAMSIO_CLAP_TEST_ACCESS
    if (is (TAMSIO_CLAP_EXT_TEST_ACCESS))   return &testAccess;
   #endif

    return nullptr;
}
