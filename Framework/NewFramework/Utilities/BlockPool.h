#pragma once

#include <cstddef>
#include <cstdint>

// Keeps the memory of objects made and dropped by the hundred a second (a game's puffets, their
// sprites and status effects, a shot's tasks): a block given back waits in a free list of its
// size for the next object of that size instead of going back to the heap, so that once a game
// has warmed up its pops and shots allocate nothing.
//
// A class takes part by declaring its operator new and delete as Allocate and Release. Its
// objects take a block from the pool in use on the thread (CUse), or from the heap while none
// is. Each block remembers where it came from and goes back there wherever it is deleted; a
// pool's blocks may outlive the pool, whose lists then stay until the last of them is back.
// Blocks of one pool are made and given back on one thread at a time.
class CBlockPool
{
    struct SState;
    struct SHeader;

public:
    // Blocks larger than this come from the heap.
    static constexpr size_t LargestBlock = 4096;

    CBlockPool();
    ~CBlockPool();
    CBlockPool(const CBlockPool&) = delete;
    CBlockPool& operator=(const CBlockPool&) = delete;

    // Makes the pool the thread's pool while the scope lasts; null takes blocks from the heap
    // (objects that outlive a game, such as definitions, are made so).
    class CUse
    {
    public:
        explicit CUse(CBlockPool* pool);
        ~CUse();
        CUse(const CUse&) = delete;
        CUse& operator=(const CUse&) = delete;

    private:
        SState* m_Previous;
    };

    static void* Allocate(size_t size);
    static void Release(void* object) noexcept;

    // Blocks waiting for reuse, and the pool's blocks in use.
    size_t FreeBlocks() const;
    size_t BlocksInUse() const;

private:
    // The thread's pool, null while blocks come from the heap.
    static SState*& Current();
    static void* BodyOf(SHeader* header);
    static SHeader* HeaderOf(void* object);

    SState* m_State;
};

// A container's storage from the thread's block pool, like the objects that hold it.
template <typename T> struct TBlockPoolAllocator
{
    using value_type = T;

    TBlockPoolAllocator() = default;
    template <typename U> TBlockPoolAllocator(const TBlockPoolAllocator<U>&) {}

    T* allocate(size_t count) { return static_cast<T*>(CBlockPool::Allocate(count * sizeof(T))); }
    void deallocate(T* items, size_t) noexcept { CBlockPool::Release(items); }

    template <typename U> bool operator==(const TBlockPoolAllocator<U>&) const { return true; }
};
