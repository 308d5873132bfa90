#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The use counts of the player photo textures the social screens show, by texture name. Names
// stay in name order and are never removed; the counts lie side by side in that order, so that a
// screen walking every photo each frame reads one array. Adding a name moves the entries after
// it: a holder of positions or count pointers looks again when the size has changed.
class CAvatarTextureUses
{
public:
    // One more use of the name; a new name starts at 1.
    void Register(const std::string& name);
    // The name's count; 0 for a name never registered.
    int32_t GetUses(const std::string& name) const;

    size_t Size() const { return m_Names.size(); }
    const std::vector<std::string>& GetNames() const { return m_Names; }
    std::span<int32_t> GetCounts() { return m_Counts; }

private:
    std::vector<std::string> m_Names;
    std::vector<int32_t> m_Counts;
};
