#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

// The plug-in keeps per-user files in the application-data folder, which a
// test build of the module takes from TAMSIO_APPLICATION_DATA: the tests point
// it at a throw-away folder. "--quick" shortens the signals, for runs under
// valgrind.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--quick") == 0)
            clap_test::quickRun = true;

    const auto appData = std::filesystem::temp_directory_path()
                         / ("tamsio-clap-appdata-" + std::to_string (std::random_device {}()));
    std::filesystem::create_directories (appData);
   #ifdef _WIN32
    _putenv_s ("TAMSIO_APPLICATION_DATA", appData.string().c_str());
   #else
    setenv ("TAMSIO_APPLICATION_DATA", appData.c_str(), 1);
   #endif

    const int result = RUN_ALL_TESTS();

    clap_test::unloadModule();
    std::filesystem::remove_all (appData);
    return result;
}
