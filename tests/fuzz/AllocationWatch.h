#pragma once

#include <cstddef>

namespace testing_support
{
    // The largest single request made through operator new (strings, XML
    // elements, value trees, vars) and, where the platform lets this
    // executable replace them, malloc, calloc and realloc (memory blocks) since
    // the last reset.
    struct AllocationWatch
    {
        static void reset() noexcept;
        static std::size_t largestRequest() noexcept;
        static bool watchesMalloc() noexcept;
    };
}
