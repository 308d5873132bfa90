/*
 * Four effects that mark a puffet: one regrows it through its remembered types, one sets its camo
 * skin bit, one strips camo, and one flags a hit that overshot its health. OnApply does the work
 * in each, and only regrowth also has a timed step. Clones of the regrow effect carry the type
 * history and lowest type on.
 */
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"

namespace
{
// Effects that carry or freeze the puffet pause its regrowth.
constexpr uint32_t PausesRegrowth =
    StatusEffect::Ice | StatusEffect::ShredPuffet | StatusEffect::MoveOnCurve | StatusEffect::VacStatus;
constexpr int32_t SkinCamo = 1;
} // namespace

CRegenStatusEffect::CRegenStatusEffect() : CStatusEffect(-1) {}

uint32_t CRegenStatusEffect::GetType() const
{
    return StatusEffect::Regen;
}

CStatusEffect* CRegenStatusEffect::Clone() const
{
    // The regrow timer is not copied: a clone starts from zero unless TakeOverTimer gives it the
    // parent's.
    auto* clone = new CRegenStatusEffect();
    clone->Layers = Layers;
    clone->LayersRemaining = LayersRemaining;
    clone->TypeHistory = TypeHistory;
    clone->LowestType = LowestType;
    return clone;
}

void CRegenStatusEffect::OnApply()
{
    const uint32_t type = Owner->GetType();
    // Types compare as numbers: a line that has been down to 2 and is applied to a 4 again pays no
    // cash, and the lowest stays 2.
    if (type > LowestType)
        Owner->GivesCash = false;
    else
        LowestType = type;
    // Process leaves the type to grow into on top of the stack, so applying the effect to that
    // type must not push it twice.
    if (TypeHistory.empty() || TypeHistory.back() != type)
        TypeHistory.push_back(type);
    Owner->SetSkin(Owner->Skin | CPuffet::SKIN_REGROW);
}

void CRegenStatusEffect::OnRemove()
{
    Owner->SetSkin(Owner->Skin & ~CPuffet::SKIN_REGROW);
}

void CRegenStatusEffect::Process(const GameTime& time)
{
    // A pause holds the timer where it is rather than resetting it.
    if (!Owner->HasStatusEffect(PausesRegrowth))
        RegrowTimer += time.deltaSeconds;
    if (RegrowInterval < 0.0f || RegrowTimer < RegrowInterval)
        return;
    RegrowTimer -= RegrowInterval;
    // The last entry is the type the line started as, so there is nothing further to grow into;
    // the interval is still used up.
    if (TypeHistory.size() < 2)
        return;
    TypeHistory.pop_back();
    Owner->UpgradeToType = TypeHistory.back();
}

uint32_t CCamoStatusEffect::GetType() const
{
    return StatusEffect::Camo;
}

CStatusEffect* CCamoStatusEffect::Clone() const
{
    auto* clone = new CCamoStatusEffect();
    clone->Layers = Layers;
    clone->LayersRemaining = Layers;
    return clone;
}

void CCamoStatusEffect::OnApply()
{
    Owner->SetSkin(Owner->Skin | SkinCamo);
}

void CCamoStatusEffect::OnRemove()
{
    Owner->SetSkin(Owner->Skin & ~SkinCamo);
}

uint32_t CSignalFlareStatusEffect::GetType() const
{
    return StatusEffect::SignalFlare;
}

CStatusEffect* CSignalFlareStatusEffect::Clone() const
{
    auto* clone = new CSignalFlareStatusEffect();
    clone->Layers = Layers;
    clone->LayersRemaining = LayersRemaining;
    return clone;
}

void CSignalFlareStatusEffect::OnApply()
{
    Owner->RemoveStatusEffects(StatusEffect::Camo);
}

uint32_t CMultiLayerDamageEffect::GetType() const
{
    return StatusEffect::MultiLayerDamage;
}

CStatusEffect* CMultiLayerDamageEffect::Clone() const
{
    auto* clone = new CMultiLayerDamageEffect(Kill);
    clone->Layers = Layers;
    clone->LayersRemaining = LayersRemaining;
    clone->SetTower(GetTower());
    return clone;
}

// Only a hit that went past the puffet's health leaves the mark.
void CMultiLayerDamageEffect::OnApply()
{
    // Health must already include the hit: at -3 the mark stays, at exactly 0 it expires.
    if (!(Owner->Health < 0.0f))
        Expired = true;
}
