/*
 * Deals a limited pool of damage to the puffets in range, pass after pass, until the pool is empty
 * or a pass achieves nothing. FireAt gathers and orders the puffets, SpreadDamage walks them, and
 * each goes to DealTo while whole or to DealToLayers once popped. Amount is both the setting read
 * from the definition and the pool that Spend wears down, so a clone made after firing copies only
 * what is left.
 */
#include "Game/Objects/Weapons/WeaponTasks/Utility/DamageSpreadTask.h"

#include "Game/Factories/GameRules.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/PuffetInfo.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
constexpr uint32_t DamageTypeCategory = 1;
} // namespace

std::unique_ptr<CWeaponTask> CDamageSpreadTask::Clone() const
{
    return std::make_unique<CDamageSpreadTask>(*this);
}

void CDamageSpreadTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    ReadScaledTaskKey(context, Range, "Range", true);
    reader.Read(MaxTargets, "MaxTargets");
    reader.Read(Amount, "Amount");
    uint64_t types = DamageTypes;
    reader.ReadFlags(types, "DamageType", context.Factory, DamageTypeCategory);
    DamageTypes = static_cast<uint32_t>(types);
    reader.Read(BossDamageFactor, "BossDamageMod");
}

// Higher RPE comes first, and among equals the puffet with the greater distance. Full ties compare
// as equal, so the stable sort keeps them in the query's order.
bool CDamageSpreadTask::ComparePuffets(const CPuffet* a, const CPuffet* b)
{
    if (a->GetRPE() != b->GetRPE())
        return a->GetRPE() > b->GetRPE();
    return a->GetDistance() > b->GetDistance();
}

void CDamageSpreadTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 /*direction*/)
{
    SetXY(position);
    CPuffetTargetingFilter filter = MakeWeaponTaskFilter(*this, true);
    std::vector<CPuffet*> candidates;
    {
        // The query is closed before any damage is dealt; only the list of puffets outlives it.
        const CScopedPuffetQuery query(*this, filter);
        candidates = query.Near(position, Range);
    }
    std::stable_sort(candidates.begin(), candidates.end(), ComparePuffets);
    SpreadDamage(candidates);
    Terminate();
}

// Passes go on while they deal something and spend the pool: past 2^24 a deal below the float
// pool's step leaves the pool as it was, and the passes would never end.
void CDamageSpreadTask::SpreadDamage(const std::vector<CPuffet*>& puffets)
{
    while (Amount > 0)
    {
        // Kept to see whether the pass has moved the pool at all. With a pool of 10 and two
        // ordinary puffets of health 3 and 4, the first pass leaves 3 for the second.
        const uint32_t before = Amount;
        float dealt = 0.0f;
        for (CPuffet* puffet : puffets)
        {
            if (Amount == 0)
                break;
            // Checked on each pass, because damage dealt earlier in the spread may have changed
            // the puffet.
            if (puffet->Removed || !puffet->Targetable)
                continue;
            dealt += puffet->Popped ? DealToLayers(*puffet) : DealTo(*puffet);
        }
        if (dealt <= 0.0f)
            return;
        // Floats near 20,000,000 lie 2 apart, so taking 1 off rounds back to 20,000,000: damage
        // was dealt, yet the pool stands still.
        if (Amount == before)
        {
            SKY_LOG("DamageSpread: a pool of %u is too large for its deals to spend; the spread stops",
                    Amount);
            return;
        }
    }
}

float CDamageSpreadTask::DealTo(CPuffet& puffet)
{
    const float pool = static_cast<float>(Amount);
    // The boss factor scales what the pool can do, but the pool pays for the damage dealt. With a
    // factor of 0.5, a pool of 100 deals 50 to a boss of health 80 and keeps 50.
    const float dealt = std::min(puffet.Health, puffet.IsBoss ? BossDamageFactor * pool : pool);
    puffet.ApplyDamage(DamageTypes, false, dealt);
    Spend(dealt);
    // The pop is credited here, once, as later passes send a popped puffet to DealToLayers, which
    // credits none.
    if (puffet.Popped)
        if (CBaseTower* tower = GetTower())
            tower->AddPops(1, &puffet);
    return dealt;
}

// Damages a popped puffet further, by the health of one child, so that the overflow can reach its
// layers. Zero means it can take no more, which lets SpreadDamage stop. The overflow is the health
// below zero: at health -12 with an RPE of 10 nothing more is dealt.
float CDamageSpreadTask::DealToLayers(CPuffet& puffet)
{
    const CGameSystemPointers* registry = GetSystemPointers();
    CPuffetFactory* factory = registry ? registry->m_pPuffetFactory : nullptr;
    if (puffet.GetType() == PuffetType::Red || !puffet.Info || puffet.Info->ChildPuffets.empty() || !factory)
        return 0.0f;
    // Past its strength the overflow destroys the puffet outright: its layers take no more.
    if (-puffet.Health > static_cast<float>(puffet.GetRPE()))
        return 0.0f;
    // The first child type sets the size of the deal, whatever the other children are.
    const SPuffetInfo* child = factory->GetInfo(puffet.Info->ChildPuffets.front());
    if (!child)
        return 0.0f;
    const CGameRules* rules = registry->m_pGameRules;
    // Without a round manager the multiplier is looked up for round 0.
    const int32_t round = registry->m_pRoundManager ? registry->m_pRoundManager->GetRoundNumber() : 0;
    const float multiplier = rules ? rules->GetPuffetHealthMultiplier(child->Type, round) : 1.0f;
    // A child of health 10 with a multiplier of 1.5 would take 15; a pool of 12 limits the deal to
    // 12.
    const float dealt = std::min(child->InitialHealth * multiplier, static_cast<float>(Amount));
    puffet.ApplyDamage(DamageTypes, false, dealt);
    puffet.AddStatusEffect(new CMultiLayerDamageEffect(true), false);
    Spend(dealt);
    return dealt;
}

void CDamageSpreadTask::Spend(float dealt)
{
    // The pool is a whole number while deals are floats, so the remainder is turned back into a
    // count here.
    Amount = CTowerStatModifier::TruncateCount(static_cast<float>(Amount) - dealt);
}
