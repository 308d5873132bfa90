#pragma once

#include "Game/Objects/Puffets/StatusEffects/IceStatusEffect.h"

// The deep freeze of an ability: ice in every way, under a type of its own so that it neither
// meets nor blocks an ordinary freeze.
class CAbsoluteZeroStatusEffect : public CIceStatusEffect
{
public:
    using CIceStatusEffect::CIceStatusEffect;

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
};
