#pragma once

#include "Events/Event.h"

#include <cstdint>

class CBaseTower;
class CWeapon;

// News about one tower, sent on the registry's event manager.
class CBaseTowerEvent : public IEvent
{
public:
    explicit CBaseTowerEvent(CBaseTower* tower) : Tower(tower) {}
    CBaseTower* Tower;
};

// A tower was placed (or spawned by a task) and is live.
class CTowerSpawnedEvent : public CBaseTowerEvent
{
public:
    using CBaseTowerEvent::CBaseTowerEvent;
};

// A tower is leaving the map; the pointer is still valid during delivery.
class CTowerRemovedEvent : public CBaseTowerEvent
{
public:
    using CBaseTowerEvent::CBaseTowerEvent;
};

// An upgrade was applied to the tower.
class CTowerUpgradedEvent : public CBaseTowerEvent
{
public:
    using CBaseTowerEvent::CBaseTowerEvent;
};

// A tower was dragged (Placed false; Value -9999) or set down after a move of its own (Placed
// true; Value its x before the move).
class CTowerMovedEvent : public CBaseTowerEvent
{
public:
    CTowerMovedEvent(CBaseTower* tower, bool placed, float value)
        : CBaseTowerEvent(tower), Placed(placed), Value(value)
    {
    }
    bool Placed;
    float Value;
};

// A manually fired weapon joined or left a tower; the manual weapon manager keeps its list by them.
class CTowerAddedManualWeaponEvent : public CBaseTowerEvent
{
public:
    CTowerAddedManualWeaponEvent(CBaseTower* tower, CWeapon* weapon) : CBaseTowerEvent(tower), Weapon(weapon)
    {
    }
    CWeapon* Weapon;
};

class CTowerRemovedManualWeaponEvent : public CBaseTowerEvent
{
public:
    CTowerRemovedManualWeaponEvent(CBaseTower* tower, CWeapon* weapon)
        : CBaseTowerEvent(tower), Weapon(weapon)
    {
    }
    CWeapon* Weapon;
};

// An agent joins the game: bought in the shop (tower null), or awarded (a hunt's drop).
class CTowerPurchaseAgentEvent : public CBaseTowerEvent
{
public:
    CTowerPurchaseAgentEvent(CBaseTower* tower, uint64_t agentType, bool awarded)
        : CBaseTowerEvent(tower), AgentType(agentType), Awarded(awarded)
    {
    }
    uint64_t AgentType;
    bool Awarded;
};

// The player sold the tower: it is already dying and paid for when this is sent.
class CTowerSoldEvent : public CBaseTowerEvent
{
public:
    using CBaseTowerEvent::CBaseTowerEvent;
};
