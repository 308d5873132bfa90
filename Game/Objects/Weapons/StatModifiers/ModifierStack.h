#pragma once

#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Utilities/BlockPool.h"

#include <cstdint>
#include <vector>

// Modifiers gathered by priority level and folded in one fixed order: levels from 0 upward,
// inside a level by ascending id (the order of addition, ids being process-wide). Lower levels
// act first, so a level-1 multiplier also scales what level 0 added. Copies hold their own
// modifiers and share their sprites.
class CModifierStack : public ITowerStatModifier
{
public:
    struct SEntry
    {
        uint32_t Id = 0;
        CTowerStatModifier Modifier;
    };
    // Every shot copies its tower's stack: the entries live in the thread's block pool.
    using tLevel = std::vector<SEntry, TBlockPoolAllocator<SEntry>>;
    using tLevels = std::vector<tLevel, TBlockPoolAllocator<tLevel>>;

    // Stores an attached copy at the level (made when missing) under a new id.
    uint32_t AddModifier(const CTowerStatModifier& modifier, uint32_t level);
    void RemoveModifier(uint32_t level, uint32_t id);
    // Empties the level; the level itself stays.
    void ClearLevel(uint32_t level);
    float ModifyProjectileCutOff(const float& value) const
    {
        return FoldFloat(eTowerStat::ProjectileCutOff, value);
    }

    // The tower whose generator the modifiers added from now on draw from.
    void SetOwnerTower(CBaseTower* tower) { m_pOwnerTower = tower; }
    CBaseTower* GetOwnerTower() const { return m_pOwnerTower; }
    const tLevels& GetLevels() const { return m_Levels; }
    bool IsEmpty() const;

    // A stack is made of modifiers already attached.
    void Attach(CBaseTower*) override {}
    void Detach() override {}
    void Refresh() {}

    float ModifyCost(const float& value) const override { return FoldFloat(eTowerStat::Cost, value); }
    float ModifyTargetRange(const float& value) const override
    {
        return FoldFloat(eTowerStat::TargetRange, value);
    }
    float ModifyFireDelay(const float& value) const override
    {
        return FoldFloat(eTowerStat::FireDelay, value);
    }
    float ModifyCooldown(const float& value) const override { return FoldFloat(eTowerStat::Cooldown, value); }
    float ModifyProjectileLifetime(const float& value) const override
    {
        return FoldFloat(eTowerStat::ProjectileLifetime, value);
    }
    float ModifyAbilityCooldown(const float& value) const override
    {
        return FoldFloat(eTowerStat::AbilityCooldown, value);
    }
    float ModifyStatusDuration(const float& value) const override
    {
        return FoldFloat(eTowerStat::StatusDuration, value);
    }
    float ModifyStatusSpeedScale(const float& value) const override
    {
        return FoldFloat(eTowerStat::StatusSpeedScale, value);
    }
    float ModifyWeaponTargetingArc(const float& value) const override
    {
        return FoldFloat(eTowerStat::WeaponTargetingArc, value);
    }
    float ModifyAircraftSpeed(const float& value) const override
    {
        return FoldFloat(eTowerStat::AircraftSpeed, value);
    }
    float ModifyProjectileSpeed(const float& value) const override
    {
        return FoldFloat(eTowerStat::ProjectileSpeed, value);
    }
    float ModifyCashPerPop(const float& value) const override
    {
        return FoldFloat(eTowerStat::CashPerPop, value);
    }
    uint32_t ModifyPoppingPower(const float& value) const override
    {
        return FoldCount(eTowerStat::PoppingPower, value);
    }
    uint32_t ApplyDoublePierceChance(const float& value) override;
    uint32_t ModifyDamage(const float& value) const override { return FoldCount(eTowerStat::Damage, value); }
    uint32_t ModifyMotionCurveLoops(const float& value) const override
    {
        return FoldCount(eTowerStat::MotionCurveLoops, value);
    }
    uint32_t ModifyFireCount(const uint32_t& value) const override
    {
        return FoldCount(eTowerStat::FireCount, static_cast<float>(value));
    }
    uint32_t ModifyTargetMode(const uint32_t& modes) const override;
    bool CanTargetCamo(const bool& answer) const override;
    bool CanPopAllPuffets(const bool& answer) const override;
    CCompoundSprite* GetDisplay(CCompoundSprite* const& sprite) const override;
    CCompoundSprite* GetBaseDisplay(CCompoundSprite* const& sprite) const override;
    bool HasDisplay(const bool& answer) const override;
    bool IsSlotEnabled(const bool& answer, int32_t slotIndex, bool slotHasWeapon) const override;
    bool IsSubtaskEnabled(const bool& answer, int32_t slotIndex,
                          const SWeaponTaskAddress& address) const override;
    float ModifyPlacementWidth(const float& value) const override
    {
        return FoldFloat(eTowerStat::PlacementWidth, value);
    }
    float ModifyPlacementHeight(const float& value) const override
    {
        return FoldFloat(eTowerStat::PlacementHeight, value);
    }
    bool HasEnabledSubtasks() const override;
    bool HasDisabledSubtasks() const override;

private:
    float FoldFloat(eTowerStat stat, float value) const
    {
        const uint32_t index = static_cast<uint32_t>(stat);
        for (const tLevel& level : m_Levels)
            for (const SEntry& entry : level)
                value = entry.Modifier.Stats[index].Apply(value);
        return value;
    }
    // Counts are truncated after every step: 5 under ×1.5 twice gives 7, then 10.
    uint32_t FoldCount(eTowerStat stat, float value) const
    {
        const uint32_t index = static_cast<uint32_t>(stat);
        uint32_t count = CTowerStatModifier::TruncateCount(value);
        for (const tLevel& level : m_Levels)
            for (const SEntry& entry : level)
            {
                count = CTowerStatModifier::TruncateCount(entry.Modifier.Stats[index].Apply(value));
                value = static_cast<float>(count);
            }
        return count;
    }
    // Visits every modifier in fold order.
    template <typename Visit> void ForEach(Visit&& visit) const
    {
        for (const tLevel& level : m_Levels)
            for (const SEntry& entry : level)
                visit(entry.Modifier);
    }

    tLevels m_Levels;
    CBaseTower* m_pOwnerTower = nullptr; // not owned
};
