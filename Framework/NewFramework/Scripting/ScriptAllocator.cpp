#include "Scripting/ScriptAllocator.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

CScriptAllocator::~CScriptAllocator()
{
    for (SFreeBlock* list : m_free)
        while (list)
        {
            ASAN_UNPOISON_MEMORY_REGION(list, sizeof(SFreeBlock));
            SFreeBlock* next = list->next;
            std::free(list);
            list = next;
        }
}

void* CScriptAllocator::Reallocate(void* user, void* block, size_t oldSize, size_t newSize)
{
    auto& allocator = *static_cast<CScriptAllocator*>(user);
    // Without a block, the old size tells what kind of object Lua makes.
    const size_t held = block ? oldSize : 0;
    if (newSize == 0)
    {
        allocator.Give(block, held);
        allocator.m_bytes -= held;
        allocator.m_blocks -= block ? 1 : 0;
        return nullptr;
    }
    if (newSize > held)
    {
        if (allocator.m_bytes - held + newSize > allocator.m_limit)
        {
            allocator.RefuseAtLimit();
            return nullptr;
        }
        if (!allocator.PayFromCallBudget(newSize))
            return nullptr;
    }
    void* moved = allocator.Resize(block, held, newSize);
    if (moved)
    {
        allocator.m_bytes = allocator.m_bytes - held + newSize;
        allocator.m_blocks += block ? 0 : 1;
    }
    return moved;
}

void CScriptAllocator::RefuseAtLimit() const
{
    if (m_budgetOpen && m_handlers.onRefusedAtLimit)
        m_handlers.onRefusedAtLimit(m_handlers.context, m_blocks);
}

bool CScriptAllocator::PayFromCallBudget(size_t bytes)
{
    if (!m_budgetOpen)
        return true;
    if (!m_budgetSpent && bytes <= m_budgetLeft)
    {
        m_budgetLeft -= bytes;
        return true;
    }
    if (!m_budgetSpent)
    {
        m_budgetSpent = true;
        if (m_handlers.onSpent)
            m_handlers.onSpent(m_handlers.context);
    }
    return false;
}

void* CScriptAllocator::Resize(void* block, size_t held, size_t newSize)
{
    if (held > LargestPooled && newSize > LargestPooled)
        return std::realloc(block, newSize);
    if (held != 0 && held <= LargestPooled && newSize <= LargestPooled && SizeClassOf(held) == SizeClassOf(newSize))
        return block;
    void* moved = Take(newSize);
    if (!moved)
        return newSize < held ? block : nullptr; // a block that shrinks may stay where it is
    if (held == 0)
        return moved;
    std::memcpy(moved, block, std::min(held, newSize));
    Give(block, held);
    return moved;
}

void* CScriptAllocator::Take(size_t size)
{
    if (size > LargestPooled)
        return std::malloc(size);
    const size_t sizeClass = SizeClassOf(size);
    SFreeBlock* block = m_free[sizeClass];
    if (!block)
        return std::malloc((sizeClass + 1) * Granule);
    ASAN_UNPOISON_MEMORY_REGION(block, (sizeClass + 1) * Granule);
    m_free[sizeClass] = block->next;
    return block;
}

void CScriptAllocator::Give(void* block, size_t size)
{
    if (!block)
        return;
    if (size > LargestPooled)
    {
        std::free(block);
        return;
    }
    const size_t sizeClass = SizeClassOf(size);
    auto* freed = static_cast<SFreeBlock*>(block);
    freed->next = m_free[sizeClass];
    m_free[sizeClass] = freed;
    // A given-back block stays out of bounds for the sanitizer until it is taken again.
    ASAN_POISON_MEMORY_REGION(freed, (sizeClass + 1) * Granule);
}
