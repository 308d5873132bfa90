#pragma once

#include "Events/Event.h"

#include <cstdint>

// Rewards a collectable (or another game object) hands to the player of the game in progress.
// The game screen books them; the event manager deletes them after delivery. The cash reward
// is CGiveMoneyEvent (WeaponEvents.h).

// Lives to add; negative takes lives away.
class CGiveLivesEvent : public IEvent
{
public:
    explicit CGiveLivesEvent(int32_t amount) : Amount(amount) {}
    int32_t Amount;
};

// Zedezo money earned in play; the profile applies the running specials.
class CGiveZedezoMoneyEvent : public IEvent
{
public:
    explicit CGiveZedezoMoneyEvent(uint32_t amount) : Amount(amount) {}
    uint32_t Amount;
};

// The hunt's agent was awarded; X and Y are where its drop was collected.
class CGiveAgentEvent : public IEvent
{
public:
    CGiveAgentEvent(float x, float y) : X(x), Y(y) {}
    float X;
    float Y;
};

// Cash the game screen added for a CGiveMoneyEvent, after doubling (daily quests count it).
class SCollectedCashEvent : public IEvent
{
public:
    SCollectedCashEvent(uint32_t amount, uint64_t towerType, bool fromBank)
        : Amount(amount), TowerType(towerType), FromBank(fromBank)
    {
    }
    uint32_t Amount;
    uint64_t TowerType;
    bool FromBank;
};

// The player's rank rose to Rank through experience earned in a game.
class CRankUpEvent : public IEvent
{
public:
    explicit CRankUpEvent(int32_t rank) : Rank(rank) {}
    int32_t Rank;
};
