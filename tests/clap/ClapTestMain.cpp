#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

// The plug-in keeps per-user files in the application-data folder
// (XDG_CONFIG_HOME); the tests point it at a throw-away folder. "--quick"
// shortens the signals, for runs under valgrind.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--quick") == 0)
            clap_test::quickRun = true;

    const auto appData = std::filesystem::temp_directory_path()
                         / ("tamsio-clap-appdata-" + std::to_string (std::random_device {}()));
    std::filesystem::create_directories (appData);
    setenv ("XDG_CONFIG_HOME", appData.c_str(), 1);

    const int result = RUN_ALL_TESTS();

    clap_test::unloadModule();
    std::filesystem::remove_all (appData);
    return result;
}
