#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
    thread_local int* allocationsOfThisThread = nullptr;

    void* allocate (std::size_t size, std::size_t alignment)
    {
        if (allocationsOfThisThread != nullptr)
            ++*allocationsOfThisThread;

        const std::size_t rounded = (std::max<std::size_t> (size, 1) + alignment - 1) / alignment * alignment;
        void* memory = alignment <= alignof (std::max_align_t) ? std::malloc (rounded) : std::aligned_alloc (alignment, rounded);
        if (memory == nullptr)
            throw std::bad_alloc();
        return memory;
    }
}

namespace testing_support
{
    ScopedAllocationCounter::ScopedAllocationCounter() noexcept
        : previous (allocationsOfThisThread)
    {
        allocationsOfThisThread = &allocations;
    }

    ScopedAllocationCounter::~ScopedAllocationCounter()
    {
        allocationsOfThisThread = previous;
    }
}

// The array and nothrow forms of the standard library call these.
void* operator new (std::size_t size) { return allocate (size, alignof (std::max_align_t)); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocate (size, static_cast<std::size_t> (alignment)); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
