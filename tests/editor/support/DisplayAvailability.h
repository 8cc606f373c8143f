#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testing_support
{
    // True when windows can be shown: on Windows always, elsewhere when the X
    // server that DISPLAY names answers. Asked once per process.
    bool displayAvailable();

    // Names the display a window test looked for and did not find.
    inline std::string missingDisplayMessage()
    {
        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == '\0')
            return "no display: DISPLAY is not set (the test command runs the suites under xvfb-run)";
        return std::string ("no display: the X server at DISPLAY=") + name + " does not answer";
    }
}

// Skips a test that shows a real window when there is no display for it; in a
// fixture's SetUp it skips every test of the fixture.
#define TAMSIO_SKIP_WITHOUT_DISPLAY()                  \
    if (::testing_support::displayAvailable()) {}      \
    else                                               \
        GTEST_SKIP() << ::testing_support::missingDisplayMessage()
