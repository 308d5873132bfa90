#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <array>
#include <cstdint>
#include <memory>

class CCompoundSprite;
struct SCompoundSprite;
struct SWeaponTaskReadContext;

// A tower absorbs its owner's other towers in its range ("Sacrifice"): the money spent on them,
// by category, unlocks one tier slot per category and adds damage to the weapon of slot 7.
// It plays its sprite's animation first and applies the sacrifice when the animation is over.
class CSacrificeTask : public CWeaponTask
{
public:
    static constexpr size_t CategoryCount = 5;
    // A category reaches tier k (1 to 5) when its total exceeds limit k - 1.
    static constexpr std::array<uint32_t, 5> TierLimits = {0, 1500, 4000, 10000, 30000};
    static constexpr uint32_t FirstTierSlot = 9;
    static constexpr uint32_t BonusSlot = 7;
    static constexpr uint32_t ManualSlot = 8;

    explicit CSacrificeTask(CWeaponFactory* factory) : CWeaponTask(factory) {}
    CSacrificeTask(const CSacrificeTask& source);
    ~CSacrificeTask() override;

    void ReadKeys(const SWeaponTaskReadContext& context);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void DrawTask() override;
    CSprite* GetSkinnedSprite() override;

    // The category a tower type is absorbed into.
    static size_t CategoryOf(uint64_t towerType);
    // The highest tier the total reaches (0: none).
    static uint32_t TierOf(uint32_t total);
    // Enables the tier slots and slot 7, gives slot 7's weapon its damage bonus and releases the
    // weapons of the tier slots left disabled.
    void ApplySacrifice();

    std::array<uint32_t, CategoryCount> CategoryTotals{};

private:
    void Absorb(CBaseTower& tower);
    void StartSpriteAnimation();
    bool IsSpriteAnimating() const;

    std::unique_ptr<CCompoundSprite> m_pSprite;
};
