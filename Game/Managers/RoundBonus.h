#pragma once

#include <cstdint>

class CGameSystemPointers;

// A reward the round manager hands out at the start of a game, every few rounds or at one
// round.
class CRoundBonus
{
public:
    virtual ~CRoundBonus() = default;
    virtual void Apply() = 0;
};

// Agents of one tower type put into the inventory of the game being played.
class CInventoryTowerRoundBonus : public CRoundBonus
{
public:
    CInventoryTowerRoundBonus(CGameSystemPointers* systemPointers, uint64_t towerType, uint32_t count)
        : m_pSystemPointers(systemPointers), m_TowerType(towerType), m_Count(count)
    {
    }

    // Nothing without a game.
    void Apply() override;

private:
    CGameSystemPointers* m_pSystemPointers;
    uint64_t m_TowerType;
    uint32_t m_Count;
};
