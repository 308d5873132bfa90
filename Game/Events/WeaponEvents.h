#pragma once

#include "Events/Event.h"

#include <cstdint>

// A bank weapon pays out what it holds; the game credits the player with Amount.
class CGiveMoneyEvent : public IEvent
{
public:
    CGiveMoneyEvent(uint32_t amount, uint64_t towerType, bool fromBank)
        : Amount(amount), TowerType(towerType), FromBank(fromBank)
    {
    }
    uint32_t Amount;
    uint64_t TowerType; // 0 when the weapon has no tower
    bool FromBank;
};

// A manually fired weapon (a special ability) fired; WeaponType is its weapon-type index.
class SFiredSpecialAbilityEvent : public IEvent
{
public:
    explicit SFiredSpecialAbilityEvent(uint32_t weaponType) : WeaponType(weaponType) {}
    uint32_t WeaponType;
};
