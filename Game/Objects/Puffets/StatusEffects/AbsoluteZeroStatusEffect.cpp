/*
 * Gives the ice effect a type of its own and a clone that keeps that type, copying the ice state
 * after construction.
 */
#include "Game/Objects/Puffets/StatusEffects/AbsoluteZeroStatusEffect.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"

CStatusEffect* CAbsoluteZeroStatusEffect::Clone() const
{
    auto* clone = new CAbsoluteZeroStatusEffect(GetTextureManager(), Layers, Duration);
    CopyIceStateTo(*clone);
    return clone;
}

uint32_t CAbsoluteZeroStatusEffect::GetType() const
{
    return StatusEffect::AbsoluteZero;
}
