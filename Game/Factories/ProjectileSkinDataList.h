#pragma once

#include "Game/Factories/BaseDataList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A sprite that a skin puts in place of another: the name Prefix + Name, found in Location (a
// sheet, or a folder of compounds).
struct SSpriteReplacement
{
    std::string Prefix;
    std::string Name;
    std::string Location;

    std::string GetJoinedName() const { return Prefix + Name; }
    bool operator==(const SSpriteReplacement&) const = default;
};

// A skin: its shop data and the sprites it replaces, of projectiles and of towers, by the name
// of the sprite replaced.
struct SProjectileSkinInfo
{
    std::string ID;
    std::string DisplayIcon;
    std::string SmallIcon;
    std::string RequiresSkin;
    std::string RequiresTower;
    uint64_t Cost = 0;
    uint64_t MedallionCost = 0;
    std::string Type;
    std::string Group;
    std::vector<std::string> Tags;
    std::map<std::string, SSpriteReplacement> ProjectileMap;
    std::map<std::string, SSpriteReplacement> TowerMap;
};

// The skins of one folder ("ProjectileSkinDefinitions/" or "TowerSkinDefinitions/"), indexed by
// "ID".
class CProjectileSkinDataList : public CBaseDataList<SProjectileSkinInfo>
{
public:
    static constexpr const char* ProjectileSkinFolder = "Assets/JSON/ProjectileSkinDefinitions/";
    static constexpr const char* TowerSkinFolder = "Assets/JSON/TowerSkinDefinitions/";

    CProjectileSkinDataList();

    // Null, logged, when a key holds a value of the wrong kind.
    std::unique_ptr<SProjectileSkinInfo> Create(const json_spirit::mObject& object, int32_t position) override;

    // The skin that requires the tower; of several, the one with the lowest ID. Null when none.
    SProjectileSkinInfo* GetSkinForTower(const std::string& towerName);
    // The base (or an empty skin) with the maps of the named skins merged in, in order: a sprite
    // the result already maps takes only the later replacement's Name. Unknown names assert.
    std::unique_ptr<SProjectileSkinInfo> BuildCombinedSkinData(const SProjectileSkinInfo* base,
                                                               const std::vector<std::string>& names);
};
