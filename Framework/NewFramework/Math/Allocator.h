#pragma once

#include <cstddef>

// A source of raw memory blocks.
class IAllocator
{
public:
    virtual ~IAllocator() = default;
    // alignment is a power of two; null when the request cannot be met.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Free(void* block) = 0;
};
