#include "AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    std::atomic<std::size_t> largest { 0 };

    void note (std::size_t size) noexcept
    {
        auto seen = largest.load (std::memory_order_relaxed);
        while (size > seen && ! largest.compare_exchange_weak (seen, size, std::memory_order_relaxed))
        {
        }
    }

    void* allocate (std::size_t size)
    {
        note (size);
        if (auto* memory = std::malloc (size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

// JUCE's memory blocks and heap blocks use malloc directly. With the GNU C
// library, this executable's own malloc, calloc and realloc take precedence
// and pass on to the library's; elsewhere, and under a sanitizer that brings
// its own allocator, only operator new is watched.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TAMSIO_WATCH_MALLOC 0
#elif defined(__GLIBC__)
 #define TAMSIO_WATCH_MALLOC 1
#else
 #define TAMSIO_WATCH_MALLOC 0
#endif

namespace testing_support
{
    void AllocationWatch::reset() noexcept { largest.store (0, std::memory_order_relaxed); }
    std::size_t AllocationWatch::largestRequest() noexcept { return largest.load (std::memory_order_relaxed); }
    bool AllocationWatch::watchesMalloc() noexcept { return TAMSIO_WATCH_MALLOC != 0; }
}

#if TAMSIO_WATCH_MALLOC
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        note (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        note (size != 0 && count > static_cast<std::size_t> (-1) / size ? static_cast<std::size_t> (-1) : count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size)
    {
        note (size);
        return __libc_realloc (memory, size);
    }
}
#endif
