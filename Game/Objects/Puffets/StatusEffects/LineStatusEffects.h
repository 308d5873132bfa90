#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"

#include <cstdint>
#include <vector>

// Regrow: the line remembers its types and, every interval, grows back one step towards the
// type it started as; grown-back puffets pay no cash.
class CRegenStatusEffect : public CStatusEffect
{
public:
    CRegenStatusEffect();

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;

    // The first child of a pop continues its parent's schedule.
    void TakeOverTimer(const CRegenStatusEffect& parent) { RegrowTimer = parent.RegrowTimer; }

    std::vector<uint32_t, TBlockPoolAllocator<uint32_t>> TypeHistory; // a stack of the types it was
    uint32_t LowestType = 0x8000;
    float RegrowTimer = 0.0f;
    float RegrowInterval = 3.0f;
};

// Camo: the Camo bit of the puffet's active effects is the mark; the effect switches the look.
class CCamoStatusEffect : public CStatusEffect
{
public:
    CCamoStatusEffect() : CStatusEffect(-1) {}

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    void OnRemove() override;
};

// Signal flare: strips camo when applied and stays, so the whole line stays visible.
class CSignalFlareStatusEffect : public CStatusEffect
{
public:
    CSignalFlareStatusEffect() : CStatusEffect(-1) {}

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
};

// The mark of a hit that went past the puffet's health: the manager carries the overflow into
// the children when the puffet pops (or, with Kill, destroys it whole).
class CMultiLayerDamageEffect : public CStatusEffect
{
public:
    explicit CMultiLayerDamageEffect(bool kill) : CStatusEffect(1000), Kill(kill) {}

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;

    bool Kill;
};
