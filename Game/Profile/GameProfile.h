#pragma once

#include <cstdint>
#include <map>
#include <string>

class CGameSystemPointers;

// The record of the game being played: its kind, lives, cash, round and clock. Owned by
// whoever runs the game (the game screen, the simulation harness).
class CGameProfile
{
public:
    // Game modes: rounds are generated endlessly in mode 1.
    enum eGameMode : int32_t
    {
        Standard = 0,
        Vuraravori = 1,
        Deflation = 2,
        Sandbox = 3,
    };

    CGameProfile(CGameSystemPointers* systemPointers, int32_t localPlayerIndex)
        : m_pSystemPointers(systemPointers), m_LocalPlayerIndex(localPlayerIndex)
    {
    }

    // One more tower of the type in the game's inventory.
    void AddToInventory(uint64_t towerType) { ++m_Inventory[towerType]; }

    CGameSystemPointers* m_pSystemPointers = nullptr;
    int32_t m_LocalPlayerIndex = 0;
    int32_t m_GameType = 0;
    int32_t m_Mode = Standard;
    int32_t m_Difficulty = 0;
    std::string m_MapName;
    int32_t m_Health = 0; // lives
    double m_Cash = 0.0;
    int32_t m_CurrentRound = 0;
    double m_TimePlayed = 0.0; // game seconds
    bool m_Ready = false;
    // Won, lost or the boss destroyed: towers and rounds stop.
    bool m_Finished = false;
    bool m_TowerBoostUsed = false;
    std::map<uint64_t, int32_t> m_Inventory; // tower type → count
};
