#pragma once

#include "Game/Factories/BaseFactory.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One entry of a tower type's upgrade file: the fragments its upgrade applies to the tower and
// to the tower's weapons. A fragment given in the file counts as present even when empty.
struct SUpgradeInfo
{
    json_spirit::mObject TowerUpgrade;
    json_spirit::mObject WeaponUpgrade;
    // Applied in order, after WeaponUpgrade.
    std::vector<json_spirit::mObject> WeaponUpgrades;
    bool HasTowerUpgrade = false;
    bool HasWeaponUpgrade = false;
    bool HasWeaponUpgrades = false;
    // The entry goes to each aircraft the tower has launched instead of to the tower.
    bool IsAircraftUpgrade = false;
};

// A whole upgrade file: its entries by upgrade name, in byte-wise name order.
using tUpgradeMap = std::map<std::string, SUpgradeInfo>;

// Reads "Assets/JSON/UpgradeDefinitions/<TowerType>.upgrades" files, cached by file name. One
// thread at a time (the game thread, or the caching thread while a run is active).
class CUpgradeFactory : public CBaseFactory<tUpgradeMap, tUpgradeMap>
{
public:
    static constexpr const char* UpgradeFolder = "Assets/JSON/UpgradeDefinitions/";
    static constexpr const char* Extension = ".upgrades";

    explicit CUpgradeFactory(std::shared_ptr<tFactoryData> store = nullptr);

    // The entries of a whole file. A malformed file (no "Upgrades" array, an entry that is not
    // an object or has no string "Name", a fragment of the wrong kind) throws the property
    // reader's exception and nothing of it is kept; a later entry of an equal name replaces the
    // earlier one whole.
    std::unique_ptr<tUpgradeMap> Create(const json_spirit::mObject& object) override;
    // An independent copy of the map; the value is not used.
    std::unique_ptr<tUpgradeMap> Instantiate(tUpgradeMap* info, int32_t value) override;

    // The entry of an upgrade in a file; null, with a log line, when the file is missing or
    // malformed or has no entry of that name. A file that cannot be read is read and told once;
    // later look-ups in it answer null in silence. Never throws.
    const SUpgradeInfo* FindUpgrade(const std::string& fileName, const std::string& upgradeName);

private:
    std::set<std::string> m_UnreadableFiles;
};
