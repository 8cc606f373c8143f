#pragma once

// A private extension the test host uses to make the plug-in act on its own,
// as its editor or its asynchronous updates would. Only built with the tests.

#include <clap/plugin.h>

static CLAP_CONSTEXPR const char TAMSIO_CLAP_EXT_TEST_ACCESS[] = "com.orlenby.tamsio.test-access";

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tamsio_clap_test_access
{
    // Changes a parameter the way the plug-in's own controls do: begin the
    // gesture, set the value with host notification, end the gesture.
    // Returns false for an unknown id. [main-thread]
    bool (CLAP_ABI* change_parameter) (const clap_plugin_t* plugin, clap_id param_id, double plain_value);

    // Announces a non-parameter state change from the framework's message
    // loop, after the call returns. [main-thread]
    void (CLAP_ABI* post_state_change) (const clap_plugin_t* plugin);
} tamsio_clap_test_access_t;

#ifdef __cplusplus
}
#endif

#if TAMSIO_CLAP_TEST_ACCESS
namespace ClapExtensions
{
    extern const tamsio_clap_test_access_t testAccess;
}
#endif
