#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskAddress.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class CBaseTower;
class CCompoundSprite;

// The numbers a modifier changes, each by value × multiplier + addend.
enum class eTowerStat : uint32_t
{
    Cost,
    TargetRange,
    FireDelay,
    Cooldown,
    CashPerPop,
    AbilityCooldown,
    ProjectileLifetime,
    ProjectileCutOff,
    StatusDuration,
    StatusSpeedScale,
    PoppingPower,
    Damage,
    MotionCurveLoops,
    FireCount,
    WeaponTargetingArc,
    AircraftSpeed,
    ProjectileSpeed,
    PlacementWidth,
    PlacementHeight,
    Count
};

struct SStatPair
{
    float Multiplier = 1.0f;
    float Addend = 0.0f;

    // Fused, so that every device rounds the same way.
    float Apply(float value) const { return std::fmaf(value, Multiplier, Addend); }
    bool operator==(const SStatPair&) const = default;
};

// Whether the weapon in a slot is active.
struct SSlotRule
{
    int32_t SlotIndex = 0;
    bool Active = false;
};

// A sub-task of the weapon in a slot, named by its place in the task tree. The weapon type of
// the address takes no part in comparisons.
struct SSubtaskRule
{
    int32_t SlotIndex = 0;
    SWeaponTaskAddress Address;

    bool operator==(const SSubtaskRule& other) const
    {
        return SlotIndex == other.SlotIndex && Address.Path == other.Address.Path;
    }
};

// What changes a tower's numbers and switches: one modifier or a stack of them answer alike.
// Every query takes the value (or the default answer) that holds without this modifier.
class ITowerStatModifier
{
public:
    virtual ~ITowerStatModifier() = default;

    virtual void Attach(CBaseTower* tower) = 0;
    virtual void Detach() = 0;
    virtual float ModifyCost(const float& value) const = 0;
    virtual float ModifyTargetRange(const float& value) const = 0;
    virtual float ModifyFireDelay(const float& value) const = 0;
    virtual float ModifyCooldown(const float& value) const = 0;
    virtual float ModifyProjectileLifetime(const float& value) const = 0;
    virtual float ModifyAbilityCooldown(const float& value) const = 0;
    virtual float ModifyStatusDuration(const float& value) const = 0;
    virtual float ModifyStatusSpeedScale(const float& value) const = 0;
    virtual float ModifyWeaponTargetingArc(const float& value) const = 0;
    virtual float ModifyAircraftSpeed(const float& value) const = 0;
    virtual float ModifyProjectileSpeed(const float& value) const = 0;
    virtual float ModifyCashPerPop(const float& value) const = 0;
    virtual uint32_t ModifyPoppingPower(const float& value) const = 0;
    // May draw from the owner tower's generator, so not const.
    virtual uint32_t ApplyDoublePierceChance(const float& value) = 0;
    virtual uint32_t ModifyDamage(const float& value) const = 0;
    virtual uint32_t ModifyMotionCurveLoops(const float& value) const = 0;
    virtual uint32_t ModifyFireCount(const uint32_t& value) const = 0;
    virtual uint32_t ModifyTargetMode(const uint32_t& modes) const = 0;
    virtual bool CanTargetCamo(const bool& answer) const = 0;
    virtual bool CanPopAllPuffets(const bool& answer) const = 0;
    virtual CCompoundSprite* GetDisplay(CCompoundSprite* const& sprite) const = 0;
    virtual CCompoundSprite* GetBaseDisplay(CCompoundSprite* const& sprite) const = 0;
    virtual bool HasDisplay(const bool& answer) const = 0;
    // slotHasWeapon: the slot exists and holds a weapon (a slot without one is never enabled).
    virtual bool IsSlotEnabled(const bool& answer, int32_t slotIndex, bool slotHasWeapon) const = 0;
    virtual bool IsSubtaskEnabled(const bool& answer, int32_t slotIndex,
                                  const SWeaponTaskAddress& address) const = 0;
    virtual float ModifyPlacementWidth(const float& value) const = 0;
    virtual float ModifyPlacementHeight(const float& value) const = 0;
    virtual bool HasEnabledSubtasks() const = 0;
    virtual bool HasDisabledSubtasks() const = 0;
};

// One modifier as a definition gives it: a (multiplier, addend) pair per number, overrides,
// replacement sprites and the slots and sub-tasks it switches. Copies share the sprites.
class CTowerStatModifier : public ITowerStatModifier
{
public:
    // A value that becomes a count: the unsigned truncation of the fused step.
    static uint32_t TruncateCount(float value);

    void Attach(CBaseTower* tower) override;
    // Lets go of the sprites made by Attach; the owner tower stays recorded.
    void Detach() override;

    float ModifyCost(const float& value) const override { return Apply(eTowerStat::Cost, value); }
    float ModifyTargetRange(const float& value) const override
    {
        return Apply(eTowerStat::TargetRange, value);
    }
    float ModifyFireDelay(const float& value) const override { return Apply(eTowerStat::FireDelay, value); }
    float ModifyCooldown(const float& value) const override { return Apply(eTowerStat::Cooldown, value); }
    float ModifyProjectileLifetime(const float& value) const override
    {
        return Apply(eTowerStat::ProjectileLifetime, value);
    }
    float ModifyAbilityCooldown(const float& value) const override
    {
        return Apply(eTowerStat::AbilityCooldown, value);
    }
    float ModifyStatusDuration(const float& value) const override
    {
        return Apply(eTowerStat::StatusDuration, value);
    }
    float ModifyStatusSpeedScale(const float& value) const override
    {
        return Apply(eTowerStat::StatusSpeedScale, value);
    }
    float ModifyWeaponTargetingArc(const float& value) const override
    {
        return Apply(eTowerStat::WeaponTargetingArc, value);
    }
    float ModifyAircraftSpeed(const float& value) const override
    {
        return Apply(eTowerStat::AircraftSpeed, value);
    }
    float ModifyProjectileSpeed(const float& value) const override
    {
        return Apply(eTowerStat::ProjectileSpeed, value);
    }
    float ModifyCashPerPop(const float& value) const override { return Apply(eTowerStat::CashPerPop, value); }
    uint32_t ModifyPoppingPower(const float& value) const override
    {
        return TruncateCount(Apply(eTowerStat::PoppingPower, value));
    }
    uint32_t ApplyDoublePierceChance(const float& value) override;
    uint32_t ModifyDamage(const float& value) const override
    {
        return TruncateCount(Apply(eTowerStat::Damage, value));
    }
    uint32_t ModifyMotionCurveLoops(const float& value) const override
    {
        return TruncateCount(Apply(eTowerStat::MotionCurveLoops, value));
    }
    uint32_t ModifyFireCount(const uint32_t& value) const override
    {
        return TruncateCount(Apply(eTowerStat::FireCount, static_cast<float>(value)));
    }
    uint32_t ModifyTargetMode(const uint32_t& modes) const override
    {
        return TargetMode != 0 ? TargetMode : modes;
    }
    bool CanTargetCamo(const bool& answer) const override
    {
        return CamoOverride.Sets ? CamoOverride.Value : answer;
    }
    bool CanPopAllPuffets(const bool& answer) const override
    {
        return PopAllOverride.Sets ? PopAllOverride.Value : answer;
    }
    CCompoundSprite* GetDisplay(CCompoundSprite* const& sprite) const override
    {
        return Display ? Display.get() : sprite;
    }
    CCompoundSprite* GetBaseDisplay(CCompoundSprite* const& sprite) const override
    {
        return BaseDisplay ? BaseDisplay.get() : sprite;
    }
    bool HasDisplay(const bool& answer) const override { return Display ? true : answer; }
    bool IsSlotEnabled(const bool& answer, int32_t slotIndex, bool slotHasWeapon) const override;
    bool IsSubtaskEnabled(const bool& answer, int32_t slotIndex,
                          const SWeaponTaskAddress& address) const override;
    float ModifyPlacementWidth(const float& value) const override
    {
        return Apply(eTowerStat::PlacementWidth, value);
    }
    float ModifyPlacementHeight(const float& value) const override
    {
        return Apply(eTowerStat::PlacementHeight, value);
    }
    bool HasEnabledSubtasks() const override { return !EnabledSubtasks.empty(); }
    bool HasDisabledSubtasks() const override { return !DisabledSubtasks.empty(); }

    // Files the rule under enabled or disabled, taking it out of the other list.
    void SetSubtaskRule(const SSubtaskRule& rule, bool enabled);

    float Apply(eTowerStat stat, float value) const { return Stat(stat).Apply(value); }
    SStatPair& Stat(eTowerStat stat) { return Stats[static_cast<uint32_t>(stat)]; }
    const SStatPair& Stat(eTowerStat stat) const { return Stats[static_cast<uint32_t>(stat)]; }

    struct SOverride
    {
        bool Sets = false;
        bool Value = false;
    };

    std::array<SStatPair, static_cast<uint32_t>(eTowerStat::Count)> Stats{};
    float DoublePierceChance = 0.0f;
    uint32_t TargetMode = 0; // 0: no override
    SOverride CamoOverride;
    SOverride PopAllOverride;
    // Shared with every copy: a definition holds the prototypes, an attached modifier its own
    // instances, which stack copies taken for shots keep alive.
    std::shared_ptr<CCompoundSprite> Display;
    std::shared_ptr<CCompoundSprite> BaseDisplay;
    std::vector<SSlotRule> SlotRules;
    std::vector<SSubtaskRule> EnabledSubtasks;
    std::vector<SSubtaskRule> DisabledSubtasks;
    CBaseTower* OwnerTower = nullptr; // not owned

private:
    static std::shared_ptr<CCompoundSprite> MakeInstance(const CCompoundSprite& prototype);
};
