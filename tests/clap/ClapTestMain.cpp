#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

// The plug-in keeps per-user files in the application-data folder, which
// JUCE on Linux takes from the home folder (~/.config; it ignores
// XDG_CONFIG_HOME): the tests move the home folder to a throw-away one.
// "--quick" shortens the signals, for runs under valgrind.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--quick") == 0)
            clap_test::quickRun = true;

    const auto home = std::filesystem::temp_directory_path()
                      / ("tamsio-clap-home-" + std::to_string (std::random_device {}()));
    const auto appData = home / ".config";
    std::filesystem::create_directories (appData);
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", appData.c_str(), 1);

    const int result = RUN_ALL_TESTS();

    clap_test::unloadModule();
    std::filesystem::remove_all (home);
    return result;
}
