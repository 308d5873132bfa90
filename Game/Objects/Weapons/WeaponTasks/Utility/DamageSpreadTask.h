#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>
#include <vector>

struct SWeaponTaskReadContext;

// Deals one pool of damage out over the puffets around its fire point ("DamageSpread"),
// strongest first: each takes what it can absorb, and a pool that outlasts a puffet pours into
// the layers inside it. Ends inside FireAt.
class CDamageSpreadTask : public CWeaponTask
{
public:
    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    uint32_t GetDamageTypes() const override { return DamageTypes; }
    void ReadKeys(const SWeaponTaskReadContext& context);

    // Passes over the list until the pool is spent or a pass deals nothing.
    void SpreadDamage(const std::vector<CPuffet*>& puffets);
    // Stronger (by strength total) first, then farther along its path.
    static bool ComparePuffets(const CPuffet* a, const CPuffet* b);

    float Range = 0.0f;
    uint32_t MaxTargets = 0; // part of the definition; the spread does not limit itself by it
    uint32_t DamageTypes = 0;
    uint32_t Amount = 0; // the pool; the fired copy spends it
    float BossDamageFactor = 1.0f;

private:
    // One puffet's share of a pass; what was dealt.
    float DealTo(CPuffet& puffet);
    // A popped puffet whose children are still to come takes a child's health more.
    float DealToLayers(CPuffet& puffet);
    void Spend(float dealt);
};
