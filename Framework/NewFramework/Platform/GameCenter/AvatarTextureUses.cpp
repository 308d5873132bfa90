/*
 * Counts registrations per name by binary search over two parallel vectors, in which a name and
 * its count share one index.
 */
#include "Platform/GameCenter/AvatarTextureUses.h"

#include <algorithm>

void CAvatarTextureUses::Register(const std::string& name)
{
    const auto found = std::lower_bound(m_Names.begin(), m_Names.end(), name);
    const auto index = found - m_Names.begin();
    if (found != m_Names.end() && *found == name)
    {
        ++m_Counts[index];
        return;
    }
    // Inserting invalidates found, hence the index taken earlier: "b" between "a" and "c" goes to
    // 1 in both.
    m_Names.insert(found, name);
    m_Counts.insert(m_Counts.begin() + index, 1);
}

int32_t CAvatarTextureUses::GetUses(const std::string& name) const
{
    const auto found = std::lower_bound(m_Names.begin(), m_Names.end(), name);
    return found != m_Names.end() && *found == name ? m_Counts[found - m_Names.begin()] : 0;
}
