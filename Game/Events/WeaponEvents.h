#pragma once

#include "Events/Event.h"

#include "Math/Vec2.h"

#include <cstdint>

// A bank weapon pays out what it holds, or a collectable is picked up; the game credits the
// player with Amount (doubled under double cash).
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

// A collectable grants lives; negative amounts take them.
class CGiveLivesEvent : public IEvent
{
public:
    explicit CGiveLivesEvent(int32_t amount) : Amount(amount) {}
    int32_t Amount;
};

// A collectable grants premium currency; the profile applies the currency special.
class CGiveZedezoMoneyEvent : public IEvent
{
public:
    explicit CGiveZedezoMoneyEvent(int32_t amount) : Amount(amount) {}
    int32_t Amount;
};

// A collectable grants one special agent, whose icon flies from Position to the HUD.
class CGiveAgentEvent : public IEvent
{
public:
    explicit CGiveAgentEvent(CVec2 position) : Position(position) {}
    CVec2 Position;
};

// A manually fired weapon (a special ability) fired; WeaponType is its weapon-type index.
class SFiredSpecialAbilityEvent : public IEvent
{
public:
    explicit SFiredSpecialAbilityEvent(uint32_t weaponType) : WeaponType(weaponType) {}
    uint32_t WeaponType;
};
