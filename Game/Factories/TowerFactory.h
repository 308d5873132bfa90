#pragma once

#include <array>
#include <cstdint>
#include <vector>

// One level of an upgrade path: the player rank and the tower experience that open it.
struct STowerUpgradeGateway
{
    uint32_t Rank = 0;
    float XP = 0.0f;
};

// The definition of a tower type, as far as the profile and the rewards read it: how the type
// unlocks, the level gates of its two paths ("UpgradeGateway") and its prototype's agent mark.
struct STowerInfo
{
    uint32_t PopsToUnlock = 0;
    std::array<std::vector<STowerUpgradeGateway>, 2> UpgradeGateways; // path A, path B
    bool IsAgent = false;
};

// The tower factory as the profile and the rewards call it: the definitions by tower type and
// the unlock announcements. The definition reader fills it in; tests answer with their own
// definitions. All calls on the main thread.
class CTowerFactory
{
public:
    virtual ~CTowerFactory() = default;

    // The definition of a one-bit tower type; null when the type has none.
    virtual STowerInfo* GetTowerInfo(uint64_t type) = 0;
    // Every ordinary tower type that unlocks by pops, in type order.
    virtual std::vector<uint64_t> GetPopUnlockTowerTypes() = 0;
    // Announces the tower unlocks and level-ups that the rank and the profile have reached.
    virtual void CheckTowerUnlocks(uint64_t rank) = 0;
};
