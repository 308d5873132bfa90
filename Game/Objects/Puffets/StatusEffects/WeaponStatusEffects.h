#pragma once

#include "Game/Objects/Puffets/StatusEffects/StatusEffect.h"

class CWeapon;

// Turns its puffet into a firing point for one of a tower's weapons: by its fire mode (the
// FireMode flags) the weapon fires from the puffet at the puffet when the effect is applied,
// every frame, when the puffet pops, when its last layer pops or when the effect goes. The
// weapon belongs to a slot of the tower, which the effect keeps alive with a counted reference;
// the weapon is looked up through that slot each time, since an upgrade may swap it.
class CWeaponStatusEffect : public CStatusEffect
{
public:
    // A negative apply delay never lets "FireOnApply" fire.
    CWeaponStatusEffect(uint32_t type, uint32_t fireMode, CWeapon* weapon, int32_t layers, int32_t applyDelay);
    ~CWeaponStatusEffect() override;

    CStatusEffect* Clone() const override;
    uint32_t GetType() const override { return Type; }
    void OnApply() override;
    void OnRemove() override;
    void Process(const GameTime& time) override;
    // Fires the weapon from the owner at the owner.
    virtual void Fire();

    // The weapon now in the slot the effect was made with; null when the slot is empty.
    CWeapon* GetWeapon() const;
    CBaseTower* GetWeaponTower() const { return WeaponTower; }
    uint32_t GetFireModes() const { return FireModes; }
    int32_t GetApplyDelay() const { return ApplyDelay; }
    bool WasPoppedAtApply() const { return PoppedAtApply; }

protected:
    // The source's layers, time, weapon slot and a tower reference of this effect's own.
    void CopyWeaponFrom(const CWeaponStatusEffect& source);
    // Fires the weapon from the puffet at it; the weapon keeps no pointer to the puffet after.
    void FireWeaponAt(CPuffet& target);

private:
    bool OwnerPoppedSinceApply() const;

    uint32_t Type;
    uint32_t FireModes;
    CWeapon* Weapon;
    CBaseTower* WeaponTower;
    int32_t SlotIndex;
    int32_t ApplyDelay;
    bool PoppedAtApply = false;
};

// Viral frost: waits on a frozen puffet until the puffet just behind it can be frozen too, then
// fires its weapon at that one, handing on its remaining time and one spread fewer, and ends.
// A puffet behind it immune to both ice and viral frost stops the spread for good.
class CViralFrostStatusEffect : public CWeaponStatusEffect
{
public:
    CViralFrostStatusEffect(CWeapon* weapon, int32_t viralDepth, float duration);

    CStatusEffect* Clone() const override;
    void Process(const GameTime& time) override;
    void Fire() override;

    int32_t GetViralDepth() const { return ViralDepth; }
    void SetViralDepth(int32_t depth) { ViralDepth = depth; }

    // How far from the infected puffet the next one may be.
    static constexpr float SpreadRadius = 10.0f;

private:
    CPuffet* FindSpreadTarget();
    void HandOnTo(CPuffet& target);

    int32_t ViralDepth;
};
