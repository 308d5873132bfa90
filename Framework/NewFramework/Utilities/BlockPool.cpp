#include "Utilities/BlockPool.h"

#include <sanitizer/asan_interface.h>

#include <new>

namespace
{
// Blocks come in sizes of whole granules; the header takes one granule before the object, so that
// the object keeps the heap's alignment.
constexpr size_t Granule = alignof(std::max_align_t);
constexpr size_t SizeClasses = CBlockPool::LargestBlock / Granule;

constexpr size_t BlockBytes(size_t sizeClass)
{
    return Granule + (sizeClass + 1) * Granule;
}
} // namespace

// Before each block: its pool (null for the heap) and size while in use, the next block of its
// size while it waits in the pool.
struct CBlockPool::SHeader
{
    union
    {
        SState* Pool;
        SHeader* NextFree;
    };
    uint32_t SizeClass;
};

struct CBlockPool::SState
{
    SHeader* Free[SizeClasses] = {};
    size_t FreeCount = 0;
    size_t InUse = 0;
    bool Owned = true; // false once the pool is gone: blocks coming back then go to the heap
};

CBlockPool::CBlockPool() : m_State(new SState) {}

CBlockPool::~CBlockPool()
{
    for (size_t sizeClass = 0; sizeClass < SizeClasses; ++sizeClass)
        for (SHeader* header = m_State->Free[sizeClass]; header;)
        {
            ASAN_UNPOISON_MEMORY_REGION(header, BlockBytes(sizeClass));
            SHeader* next = header->NextFree;
            ::operator delete(header);
            header = next;
        }
    if (m_State->InUse == 0)
    {
        delete m_State;
        return;
    }
    m_State->Owned = false;
    m_State->FreeCount = 0;
}

CBlockPool::SState*& CBlockPool::Current()
{
    thread_local SState* current = nullptr;
    return current;
}

void* CBlockPool::BodyOf(SHeader* header)
{
    static_assert(sizeof(SHeader) <= Granule);
    return reinterpret_cast<std::byte*>(header) + Granule;
}

CBlockPool::SHeader* CBlockPool::HeaderOf(void* object)
{
    return reinterpret_cast<SHeader*>(static_cast<std::byte*>(object) - Granule);
}

CBlockPool::CUse::CUse(CBlockPool* pool) : m_Previous(Current())
{
    Current() = pool ? pool->m_State : nullptr;
}

CBlockPool::CUse::~CUse()
{
    Current() = m_Previous;
}

void* CBlockPool::Allocate(size_t size)
{
    SState* pool = Current();
    if (!pool || size > LargestBlock)
    {
        auto* header = static_cast<SHeader*>(::operator new(Granule + size));
        header->Pool = nullptr;
        header->SizeClass = 0;
        return BodyOf(header);
    }
    const size_t sizeClass = size == 0 ? 0 : (size - 1) / Granule;
    SHeader* header = pool->Free[sizeClass];
    if (header)
    {
        ASAN_UNPOISON_MEMORY_REGION(header, BlockBytes(sizeClass));
        pool->Free[sizeClass] = header->NextFree;
        --pool->FreeCount;
        // Objects are often made in runs of one size (a compound sprite's actors, a shot's
        // tasks): the next block's header is fetched while this one is filled.
        __builtin_prefetch(pool->Free[sizeClass], 1);
    }
    else
        header = static_cast<SHeader*>(::operator new(BlockBytes(sizeClass)));
    header->Pool = pool;
    header->SizeClass = static_cast<uint32_t>(sizeClass);
    ++pool->InUse;
    return BodyOf(header);
}

void CBlockPool::Release(void* object) noexcept
{
    if (!object)
        return;
    SHeader* header = HeaderOf(object);
    SState* pool = header->Pool;
    if (!pool)
    {
        ::operator delete(header);
        return;
    }
    --pool->InUse;
    if (!pool->Owned)
    {
        ::operator delete(header);
        if (pool->InUse == 0)
            delete pool;
        return;
    }
    const uint32_t sizeClass = header->SizeClass;
    header->NextFree = pool->Free[sizeClass];
    pool->Free[sizeClass] = header;
    ++pool->FreeCount;
    // A freed object stays out of bounds for the sanitizer until the block is handed out again.
    ASAN_POISON_MEMORY_REGION(header, BlockBytes(sizeClass));
}

size_t CBlockPool::FreeBlocks() const
{
    return m_State->FreeCount;
}

size_t CBlockPool::BlocksInUse() const
{
    return m_State->InUse;
}
