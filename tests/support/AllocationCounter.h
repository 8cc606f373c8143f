#pragma once

namespace testing_support
{
    // Counts the heap allocations the constructing thread makes while this
    // object lives (the test executable's operator new reports to it).
    class ScopedAllocationCounter
    {
    public:
        ScopedAllocationCounter() noexcept;
        ~ScopedAllocationCounter();

        int count() const noexcept { return allocations; }

    private:
        int allocations = 0;
        int* previous = nullptr;
    };
}
