#pragma once

#include "Math/Allocator.h"

#include <cstdint>

// Bump allocation from a buffer it does not own: no per-block free; Reset reuses the buffer.
// One thread at a time.
class CLinearAllocator : public IAllocator
{
public:
    CLinearAllocator(void* buffer, uint64_t capacity)
        : m_buffer(static_cast<uint8_t*>(buffer)), m_capacity(capacity)
    {
    }

    // Null, with the offset unchanged, when the aligned block does not fit.
    void* Allocate(size_t size, size_t alignment) override;
    void Free(void*) override {}
    void Reset() { m_offset = 0; }
    uint64_t GetOffset() const { return m_offset; }

private:
    uint8_t* m_buffer;
    uint64_t m_capacity;
    uint64_t m_offset = 0;
};
