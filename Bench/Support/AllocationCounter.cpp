#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> allocations{0};
thread_local long threadAllocations = 0;
} // namespace

long AllocationCount()
{
    return allocations.load();
}

long ThreadAllocationCount()
{
    return threadAllocations;
}

namespace
{
void* CountedAllocation(std::size_t size) noexcept
{
    ++allocations;
    ++threadAllocations;
    return std::malloc(size ? size : 1);
}
} // namespace

// Counts every allocation of the program. The whole family below replaces the library's own, so
// that whichever form allocates (array, nothrow), the matching form frees from the same heap; the
// aligned forms stay the library's, pairs of their own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (void* p = CountedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop
