/*
 * Stores modifiers by level and passes a value through them one after another, each result being
 * the input of the next. For overrides and sprites this means that the last modifier with
 * something to say wins, and that an empty stack returns what it was given. Levels are made on
 * demand and may stand empty, which the folds simply pass over. The owner tower must be set before
 * modifiers are added, since it is handed to them at that moment only.
 */
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"

#include <algorithm>

namespace
{
// Process-wide, so that no two stacks share an id; the first id is 1.
uint32_t g_LastModifierId = 0;
} // namespace

uint32_t CModifierStack::AddModifier(const CTowerStatModifier& modifier, uint32_t level)
{
    // Adding at level 3 to an empty stack makes levels 0 to 3. Appending keeps the ids inside a
    // level ascending, as the fold order requires.
    if (m_Levels.size() <= level)
        m_Levels.resize(level + 1);
    const uint32_t id = ++g_LastModifierId;
    SEntry& stored = m_Levels[level].emplace_back(SEntry{id, modifier});
    // The stored copy is attached, not the argument, so the caller's modifier keeps its
    // prototypes. With no owner tower Attach does nothing and the copy goes on sharing them.
    stored.Modifier.Attach(m_pOwnerTower);
    return id;
}

void CModifierStack::RemoveModifier(uint32_t level, uint32_t id)
{
    // An unknown level or id is ignored, so removing twice does no harm.
    if (level >= m_Levels.size())
        return;
    tLevel& entries = m_Levels[level];
    const auto found =
        std::find_if(entries.begin(), entries.end(), [id](const SEntry& entry) { return entry.Id == id; });
    if (found == entries.end())
        return;
    found->Modifier.Detach();
    entries.erase(found);
}

void CModifierStack::ClearLevel(uint32_t level)
{
    // No Detach is needed: destroying the entries releases their shares of the sprites.
    if (level < m_Levels.size())
        m_Levels[level].clear();
}

bool CModifierStack::IsEmpty() const
{
    // Levels that were emptied count as empty, and so does a stack without levels.
    return std::all_of(m_Levels.begin(), m_Levels.end(), [](const tLevel& level) { return level.empty(); });
}

uint32_t CModifierStack::ApplyDoublePierceChance(const float& value)
{
    uint32_t count = CTowerStatModifier::TruncateCount(value);
    // Each modifier rolls for itself and doublings compound: 3 with two hits gives 6, then 12. The
    // loop is written out because ForEach hands out const modifiers, while a roll is not const.
    for (tLevel& level : m_Levels)
        for (SEntry& entry : level)
            count = entry.Modifier.ApplyDoublePierceChance(static_cast<float>(count));
    return count;
}

uint32_t CModifierStack::ModifyTargetMode(const uint32_t& modes) const
{
    uint32_t result = modes;
    ForEach([&result](const CTowerStatModifier& modifier) { result = modifier.ModifyTargetMode(result); });
    return result;
}

bool CModifierStack::CanTargetCamo(const bool& answer) const
{
    bool result = answer;
    ForEach([&result](const CTowerStatModifier& modifier) { result = modifier.CanTargetCamo(result); });
    return result;
}

bool CModifierStack::CanPopAllPuffets(const bool& answer) const
{
    bool result = answer;
    ForEach([&result](const CTowerStatModifier& modifier) { result = modifier.CanPopAllPuffets(result); });
    return result;
}

CCompoundSprite* CModifierStack::GetDisplay(CCompoundSprite* const& sprite) const
{
    CCompoundSprite* result = sprite;
    // The pointer returned may belong to a modifier in this stack, so it lasts only while some
    // copy of that modifier holds the sprite.
    ForEach([&result](const CTowerStatModifier& modifier) { result = modifier.GetDisplay(result); });
    return result;
}

CCompoundSprite* CModifierStack::GetBaseDisplay(CCompoundSprite* const& sprite) const
{
    CCompoundSprite* result = sprite;
    ForEach([&result](const CTowerStatModifier& modifier) { result = modifier.GetBaseDisplay(result); });
    return result;
}

bool CModifierStack::HasDisplay(const bool& answer) const
{
    bool result = answer;
    ForEach([&result](const CTowerStatModifier& modifier) { result = modifier.HasDisplay(result); });
    return result;
}

bool CModifierStack::IsSlotEnabled(const bool& answer, int32_t slotIndex, bool slotHasWeapon) const
{
    bool result = answer;
    ForEach([&](const CTowerStatModifier& modifier)
            { result = modifier.IsSlotEnabled(result, slotIndex, slotHasWeapon); });
    return result;
}

bool CModifierStack::IsSubtaskEnabled(const bool& answer, int32_t slotIndex,
                                      const SWeaponTaskAddress& address) const
{
    bool result = answer;
    // A later modifier can switch back on what an earlier one switched off.
    ForEach([&](const CTowerStatModifier& modifier)
            { result = modifier.IsSubtaskEnabled(result, slotIndex, address); });
    return result;
}

bool CModifierStack::HasEnabledSubtasks() const
{
    bool result = false;
    // Joined by "or", since these queries take no incoming answer and a plain assignment would
    // keep only the last modifier's.
    ForEach([&result](const CTowerStatModifier& modifier)
            { result = result || modifier.HasEnabledSubtasks(); });
    return result;
}

bool CModifierStack::HasDisabledSubtasks() const
{
    bool result = false;
    ForEach([&result](const CTowerStatModifier& modifier)
            { result = result || modifier.HasDisabledSubtasks(); });
    return result;
}
