/*
 * Replaces the global operator new and delete so that a test can count the heap allocations of its
 * own thread. Each new shown here goes through allocate, which adds one to the counter that a
 * thread-local pointer names, if there is one, and then takes the memory from the C library.
 * ScopedAllocationCounter aims that pointer at its own count and puts the former one back when it
 * ends. Counters on one thread therefore nest, the inner one alone counting while it lives.
 */
#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
    thread_local int* allocationsOfThisThread = nullptr;

    // Windows' C library has no aligned_alloc; its aligned blocks have a free
    // of their own.
    void* allocateAligned (std::size_t alignment, std::size_t size)
    {
       #ifdef _WIN32
        return _aligned_malloc (size, alignment);
       #else
        return std::aligned_alloc (alignment, size);
       #endif
    }

    void freeAligned (void* memory, std::size_t alignment) noexcept
    {
       #ifdef _WIN32
        // Has to split at the same alignment as allocate, since a block from _aligned_malloc must
        // not go to std::free, nor the reverse.
        if (alignment > alignof (std::max_align_t))
        {
            _aligned_free (memory);
            return;
        }
       #endif
        (void) alignment;
        std::free (memory);
    }

    void* allocate (std::size_t size, std::size_t alignment)
    {
        if (allocationsOfThisThread != nullptr)
            ++*allocationsOfThisThread;

        // Rounds up to a multiple of the alignment, as std::aligned_alloc may demand, and treats
        // size 0 as 1: at alignment 64, size 0 gives 64 and size 65 gives 128.
        const std::size_t rounded = (std::max<std::size_t> (size, 1) + alignment - 1) / alignment * alignment;
        void* memory = alignment <= alignof (std::max_align_t) ? std::malloc (rounded) : allocateAligned (alignment, rounded);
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
void operator delete (void* memory, std::align_val_t alignment) noexcept { freeAligned (memory, static_cast<std::size_t> (alignment)); }
void operator delete (void* memory, std::size_t, std::align_val_t alignment) noexcept { freeAligned (memory, static_cast<std::size_t> (alignment)); }
