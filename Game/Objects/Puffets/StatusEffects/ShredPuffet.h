#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"

#include <cstdint>
#include <memory>

class CCompoundSprite;

// A captured puffet inside its tower: hidden and held at the tower, it takes a shred of damage at
// a fixed interval until its plan is done, and whatever survives is thrown back out behind the
// tower onto the point of its path where it was taken. Ceramics are shredded one health point at
// a time, VAZI-class puffets in shreds of 100 (not faster than one per 0.8 s) with their
// destruction animation on the tower; every other puffet takes one shred.
class CShredPuffet : public CStatusEffect
{
public:
    CShredPuffet(uint32_t damage, bool shredsMultipleLayers, float duration, float shredInterval);
    ~CShredPuffet() override;

    // The same settings, time left and tower; a fresh plan (made again when it is applied).
    CStatusEffect* Clone() const override;
    uint32_t GetType() const override;
    void OnApply() override;
    // A living puffet is released: the store hears of it, and a curve flies it back to its path.
    void OnRemove() override;
    void Process(const GameTime& time) override;

    float GetWorkingInterval() const { return m_WorkingInterval; }
    uint32_t GetShredsLeft() const { return m_ShredsLeft; }
    uint32_t GetShredDamage() const { return m_ShredDamage; }
    CCompoundSprite* GetDestructionSprite() const { return m_pDestructionSprite.get(); }

private:
    void ShowDestruction();
    void PlanShreds();
    void Shred();
    void ReleaseToPath();

    float m_ShredInterval;
    float m_WorkingInterval;
    float m_ShredTimer = 0.0f;
    uint32_t m_ShredsLeft = 0;
    uint32_t m_ShredDamage;
    bool m_ShredsMultipleLayers;
    std::unique_ptr<CCompoundSprite> m_pDestructionSprite;
};
