#include "Game/Objects/Puffets/StatusEffects/FreeplayStatusEffect.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"

CStatusEffect* CFreeplayStatusEffect::Clone() const
{
    auto* clone = new CFreeplayStatusEffect();
    clone->CopyStateFrom(*this);
    return clone;
}

uint32_t CFreeplayStatusEffect::GetType() const
{
    return StatusEffect::Freeplay;
}

// The cash value follows its base here: no tower's cash modifiers have touched the puffet yet,
// and a hit refreshes it from the base.
void CFreeplayStatusEffect::OnApply()
{
    if (Owner->GetType() != PuffetType::Ceramic)
        return;
    Owner->Health = CeramicHealth;
    Owner->BaseCashValue = CeramicCashPerPop;
    Owner->CashValue = static_cast<float>(CeramicCashPerPop);
}
