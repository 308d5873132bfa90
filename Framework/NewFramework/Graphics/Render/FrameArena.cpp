#include "Graphics/Render/FrameArena.h"

#include "Utilities/Assert.h"

#include <algorithm>

void* CFrameArena::Allocate(size_t size, size_t alignment)
{
    SKY_ASSERT(alignment <= alignof(std::max_align_t) && (alignment & (alignment - 1)) == 0,
               "Unsupported frame arena alignment.");
    // The blocks are walked in order, so frames that ask for the same sizes in the same order
    // land in the same places.
    for (; m_current < m_blocks.size(); ++m_current, m_used = 0)
    {
        const size_t start = (m_used + alignment - 1) & ~(alignment - 1);
        if (start + size <= m_blocks[m_current].size)
        {
            m_used = start + size;
            return m_blocks[m_current].data.get() + start;
        }
    }
    const size_t blockSize = std::max(size, BlockSize);
    m_blocks.push_back({std::make_unique_for_overwrite<std::byte[]>(blockSize), blockSize});
    m_used = size;
    return m_blocks.back().data.get();
}

void CFrameArena::Rewind()
{
    m_current = 0;
    m_used = 0;
}

void CFrameArena::Release()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    Rewind();
}

size_t CFrameArena::GetCapacity() const
{
    size_t capacity = 0;
    for (const SBlock& block : m_blocks)
        capacity += block.size;
    return capacity;
}
