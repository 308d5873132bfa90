#pragma once

#include <cstdint>

// A use count for shared resources (textures, fonts). NeverUsed means no use has been counted
// yet. Changed on the main thread only.
class CReferenceCounted
{
public:
    static constexpr int32_t NeverUsed = 2147483647;

    virtual ~CReferenceCounted() = default;

    void AddUse() { m_useCount = m_useCount == NeverUsed ? 1 : m_useCount + 1; }
    void ReleaseUse()
    {
        if (m_useCount != NeverUsed)
            m_useCount = m_useCount <= 0 ? 0 : m_useCount - 1;
    }
    int32_t GetUseCount() const { return m_useCount; }

private:
    int32_t m_useCount = NeverUsed;
};
