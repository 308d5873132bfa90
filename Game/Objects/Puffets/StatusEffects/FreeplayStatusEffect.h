#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"

// The mark of a puffet released after the rules' target round. It survives every pop, so the
// whole line keeps it, and it makes Ceramics tougher and worth more. It draws nothing.
class CFreeplayStatusEffect : public CStatusEffect
{
public:
    static constexpr float CeramicHealth = 38.0f;
    static constexpr int32_t CeramicCashPerPop = 80;

    CFreeplayStatusEffect() : CStatusEffect(-1) {}

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
};
