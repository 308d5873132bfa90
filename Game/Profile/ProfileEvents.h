#pragma once

#include "Events/Event.h"

#include <cstdint>

// The profile was replaced as a whole: loaded at start-up or by a reload, or taken from the
// cloud copy. Screens that show it redraw.
class SProfileRefreshedEvent : public IEvent
{
};

// Zedezo money the player earned (not bought): what was added, after the specials' multiplier.
class CZedezoMoneyEarned : public IEvent
{
public:
    explicit CZedezoMoneyEarned(uint32_t amount) : m_amount(amount) {}
    uint32_t m_amount;
};

// The player's zedezo money after a change; sent by whoever changed it.
class CZedezoMoneyUpdated : public IEvent
{
public:
    explicit CZedezoMoneyUpdated(int64_t zedezoMoney) : m_zedezoMoney(zedezoMoney) {}
    int64_t m_zedezoMoney;
};

// The player's tokens after a change.
class CTokensUpdated : public IEvent
{
public:
    explicit CTokensUpdated(uint64_t tokens) : m_tokens(tokens) {}
    uint64_t m_tokens;
};

// The player's rank changed; sent by whoever raised it.
class CRankUpdated : public IEvent
{
};

// The cash of the game in progress after a change.
class CMoneyUpdatedEvent : public IEvent
{
public:
    explicit CMoneyUpdatedEvent(double cash) : m_cash(cash) {}
    double m_cash;
};

// A premium upgrade was switched on in the profile (bought, restored or switched back on); an
// open shop shows it.
class CPremiumUpgradeAddedEvent : public IEvent
{
};

// The zedezo-money saver was bought and its plan started.
class CFakeSubPurchasedEvent : public IEvent
{
};

// Currency earned somewhere on the screen flies from there to the menu's top bar.
class CMoveToTopBarEvent : public IEvent
{
public:
    CMoveToTopBarEvent(float x, float y, int32_t zedezoMoney, int32_t tokens)
        : m_x(x), m_y(y), m_zedezoMoney(zedezoMoney), m_tokens(tokens)
    {
    }
    float m_x;
    float m_y;
    int32_t m_zedezoMoney;
    int32_t m_tokens;
};

// A specialty building was bought or raised a tier, after the profile was saved. The daily quest
// about specialty buildings counts it.
class SSpecialityBuildingPurchasedEvent : public IEvent
{
public:
    SSpecialityBuildingPurchasedEvent(uint64_t relatedTower, int32_t level)
        : m_relatedTower(relatedTower), m_level(level)
    {
    }
    uint64_t m_relatedTower; // the building's "RelatedTower" flag
    int32_t m_level;         // the building's level after the purchase, 1 to 4
};
