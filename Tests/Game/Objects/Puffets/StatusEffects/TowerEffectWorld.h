#pragma once

#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"
#include "Game/Objects/Weapons/WeaponTasks/PuffetTaskWorld.h"

// Puffets on the straight path (y 160, x = distance - 100) and the tower at (200, 200), with
// effects handed to puffets as the status task hands them: the tower set first, then forced.
class TowerEffectWorld : public PuffetTaskWorld
{
protected:
    // Effects hold the tower, which goes before the puffet manager.
    ~TowerEffectWorld() override { manager.Clear(); }

    // The effect as the puffet holds it; null when it was refused.
    template <typename T> T* Apply(CPuffet* puffet, T* effect, bool withTower = true)
    {
        const uint32_t type = effect->GetType();
        if (withTower)
            effect->SetTower(&tower);
        puffet->AddStatusEffect(effect, true);
        return dynamic_cast<T*>(puffet->GetStatusEffect(type));
    }

    // The first live puffet of the type in the manager's list.
    CPuffet* FindLive(uint32_t type) const
    {
        for (CPuffet* puffet : manager.GetObjects())
            if (!puffet->Popped && puffet->GetType() == type)
                return puffet;
        return nullptr;
    }
};
