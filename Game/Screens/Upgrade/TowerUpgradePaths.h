#pragma once

#include <cstdint>

class CBaseTower;
class CGameScreen;
class CGameSystemPointers;
struct STowerInfo;

// Why a path's next upgrade can or cannot be bought. 2 is not used.
enum eUpgradeAvailability : int32_t
{
    eUpgradeAvailable = 0,
    eUpgradeTooExpensive = 1,
    eUpgradeCapped = 3,
    eUpgradeRankLocked = 4,
    eUpgradeXPLocked = 5,
    eUpgradeMaxed = 6,
    eUpgradeUnknown = 7, // nothing drawn yet
};

// After a local upgrade: the tower and its child towers take a seed of the launcher's seed and
// the time played in whole milliseconds, so that runs repeat, and the co-op partner hears of
// the upgrade with that seed.
void SendTowerUpgradedEvent(CGameScreen& game, CBaseTower& tower);

// The rules of a tower's two upgrade paths in a running game: whether the next upgrade of a path
// can be bought, what it costs under the game's rules, and the purchase itself. Path 0 is A, 1 is
// B. Reads the game's cash, mode and rules from the game screen and the player's rank and tower
// experience from the profile. Main thread only.
class CTowerUpgradePaths
{
public:
    // Only one path may go beyond this level.
    static constexpr int32_t SharedLevelCap = 2;
    static constexpr const char* IgnoreLevelSwitch = "towerUpgradesIgnoreLevel";
    static constexpr const char* IgnoreMoneySwitch = "towerUpgradesIgnoreMoney";

    CTowerUpgradePaths(CGameSystemPointers* registry, CGameScreen* game);

    eUpgradeAvailability GetUpgradeAvailability(const CBaseTower* tower, const STowerInfo* info,
                                                uint32_t path) const;
    // The next upgrade's price under the game's rules; 0 when the path has none.
    uint32_t GetPathPrice(const CBaseTower* tower, const STowerInfo* info, uint32_t path) const;
    // Takes the price (re-read now; never below 0 cash), upgrades the tower with the price added to
    // its money spent, and reseeds and announces it. False, logged, when the upgrade cannot be
    // applied: nothing is then taken.
    bool BuyUpgrade(CBaseTower& tower, const STowerInfo& info, uint32_t path) const;

    // The path whose avatar the portrait shows: the higher level, on a tie B only when the tower
    // was upgraded on it last; -1 before any upgrade.
    static int32_t GetLeadingPath(const CBaseTower& tower);

private:
    // Rank or experience below the path's next gateway.
    bool IsBelowGateway(const CBaseTower& tower, const STowerInfo& info, uint32_t path,
                        eUpgradeAvailability& status) const;
    bool IsSwitchOn(const char* name) const;

    CGameSystemPointers* m_pRegistry;
    CGameScreen* m_pGame;
};
