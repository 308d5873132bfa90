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
    // Scripts make and drop small objects far more often than anything is resized: making a small
    // block and giving one back take the short ways.
    if (newSize == 0)
    {
        allocator.Free(block, oldSize);
        return nullptr;
    }
    if (!block && newSize <= LargestPooled)
        return allocator.MakeSmall(newSize);
    return allocator.ResizeOrMakeLarge(block, oldSize, newSize);
}

void CScriptAllocator::Free(void* block, size_t size)
{
    if (!block)
        return;
    Give(block, size);
    m_bytes -= size;
    --m_blocks;
}

bool CScriptAllocator::MayGrow(size_t held, size_t newSize)
{
    if (m_bytes - held + newSize > m_limit)
    {
        RefuseAtLimit();
        return false;
    }
    return PayFromCallBudget(newSize);
}

void* CScriptAllocator::MakeSmall(size_t size)
{
    if (!MayGrow(0, size))
        return nullptr;
    void* made = Take(size);
    if (made)
    {
        m_bytes += size;
        ++m_blocks;
    }
    return made;
}

// Kept out of Reallocate, whose short ways then need no registers saved.
[[gnu::noinline]] void* CScriptAllocator::ResizeOrMakeLarge(void* block, size_t oldSize, size_t newSize)
{
    // Without a block, the old size tells what kind of object Lua makes.
    const size_t held = block ? oldSize : 0;
    if (newSize > held && !MayGrow(held, newSize))
        return nullptr;
    void* moved = Resize(block, held, newSize);
    if (moved)
    {
        m_bytes = m_bytes - held + newSize;
        m_blocks += block ? 0 : 1;
    }
    return moved;
}

void CScriptAllocator::RefuseAtLimit() const
{
    if (m_budgetOpen && m_handlers.onRefusedAtLimit)
        m_handlers.onRefusedAtLimit(m_handlers.context, m_blocks);
}

void CScriptAllocator::SpendCallBudget()
{
    if (m_budgetSpent)
        return;
    m_budgetSpent = true;
    if (m_handlers.onSpent)
        m_handlers.onSpent(m_handlers.context);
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
    // The collector gives blocks back in bursts, and by the time they are taken again they have
    // left the cache: the next block of this size is fetched now, so that taking it (which reads
    // its link) does not wait for memory.
    __builtin_prefetch(m_free[sizeClass], 1);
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
