/*
 * Hands out blocks by moving one offset forward through the buffer, aligning the real address and
 * not the offset.
 */
#include "Math/LinearAllocator.h"

void* CLinearAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(m_buffer) + m_offset;
    const uintptr_t misalignment = alignment > 1 ? at & (alignment - 1) : 0;
    // Address 1003 with alignment 8 is 3 past a boundary and gets 5 bytes of padding.
    const uint64_t padding = misalignment ? alignment - misalignment : 0;
    const uint64_t end = m_offset + padding + size;
    if (end > m_capacity || end < m_offset)
        return nullptr;
    m_offset = end;
    return m_buffer + (end - size);
}
