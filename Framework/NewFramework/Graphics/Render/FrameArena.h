#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Memory for what one frame's commands carry. Allocations come from blocks the arena keeps: a
// rewind makes them all free again, so a frame that needs no more than the frames before it
// allocates nothing. Nothing is destroyed on a rewind; keep only trivially destructible data here.
class CFrameArena
{
public:
    static constexpr size_t BlockSize = 32 * 1024;

    CFrameArena() = default;
    CFrameArena(const CFrameArena&) = delete;
    CFrameArena& operator=(const CFrameArena&) = delete;

    // Alignment up to that of std::max_align_t. A request larger than a block gets a block of its
    // own, which is kept like the others.
    void* Allocate(size_t size, size_t alignment);
    // Everything allocated so far is free again; the blocks stay.
    void Rewind();
    // Gives the blocks back to the heap.
    void Release();

    size_t GetCapacity() const;
    size_t GetBlockCount() const { return m_blocks.size(); }

private:
    struct SBlock
    {
        std::unique_ptr<std::byte[]> data;
        size_t size;
    };

    std::vector<SBlock> m_blocks;
    // The block allocations come from, and how much of it is used.
    size_t m_current = 0;
    size_t m_used = 0;
};
