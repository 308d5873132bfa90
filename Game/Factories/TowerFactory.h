#pragma once

#include "Utilities/JsonSpirit.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class CTargetingFilter;
class CTextureManager;
class CTowerStatModifier;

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

    // Reads a stat-modifier definition ("Modifier", and "TargetingFilter" when a filter is
    // given) into a modifier the caller made neutral. Absent keys leave values as they were; a
    // short or mistyped element inside "PlacementRect", "EnabledSubtasks" or "ActiveWeapon"
    // throws JSON_PropertyException, the keys before it kept. Display sprites load through the
    // texture manager when one is given; source names the definition in log lines.
    static void ReadStatModifier(const json_spirit::mObject& object, CTowerStatModifier& modifier,
                                 CTargetingFilter* filter, CTextureManager* textures, std::string_view source);
};
