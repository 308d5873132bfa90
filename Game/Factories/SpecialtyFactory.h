#pragma once

#include "Game/Factories/BaseFactory.h"
#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A modifier a tier adds to every tower whose flags pass the filter.
struct STierTowerModifier
{
    CTowerStatModifier Modifier;
    CTowerTargetingFilter Filter;
};

// A modifier a tier gives the weapon in a slot on every Period-th shot.
struct STierSlotModifier
{
    uint32_t WeaponSlotIndex = 0;
    uint32_t Period = 0;
    CTowerStatModifier Modifier;
    CTowerTargetingFilter Filter;
};

// Free towers put into the game's inventory: Count towers of the types.
struct SSpecialtyInventoryBonus
{
    uint64_t TowerTypes = 0;
    int32_t Count = 0;

    bool operator==(const SSpecialtyInventoryBonus&) const = default;
};

struct SSpecialtyTier
{
    std::string Text;
    // Used as a count (0 or 1) of the lower tiers this one replaces.
    bool ReplacesPreviousTier = false;
    std::vector<STierTowerModifier> TowerModifiers;
    std::vector<STierSlotModifier> SlotModifiers;
    // Given once when a new game starts.
    std::vector<SSpecialtyInventoryBonus> GameStartBonuses;
    // Given at every round that is a multiple of the period, by period.
    std::map<uint32_t, SSpecialtyInventoryBonus> RoundBonuses;
};

// One specialty building as its file gives it; shared and read-only once cached.
struct CSpecialtyInfo
{
    std::string FileName;
    std::string Name;
    std::string Icon;
    std::string Building;
    uint64_t RelatedTowerFlags = 0;
    std::string RelatedTower;
    std::vector<uint32_t> Prices; // entry n raises level n to n + 1
    std::vector<std::unique_ptr<SSpecialtyTier>> Tiers;
    // Scratch space of the tower factory's active-tier query, refilled on every call.
    std::vector<SSpecialtyTier*> ActiveTiers;
};

// Reads the specialty buildings ("Assets/JSON/SpecialtyDefinitions/", every file of its
// CacheList at start-up). Users look definitions up by file name and never instantiate them.
class CSpecialtyFactory : public CBaseFactory<CSpecialtyInfo, CSpecialtyInfo>
{
public:
    static constexpr const char* SpecialtyFolder = "Assets/JSON/SpecialtyDefinitions/";

    explicit CSpecialtyFactory(std::shared_ptr<tFactoryData> store = nullptr);

    // Remembers the file so that bad data is logged with its name.
    // Never null: a required key that is missing or mistyped ends reading there, and the
    // record keeps what came before (a tier cut short is left out).
    std::unique_ptr<CSpecialtyInfo> Create(const json_spirit::mObject& object) override;
    // Always null, logged: definitions are shared, look them up with GetInfo.
    std::unique_ptr<CSpecialtyInfo> Instantiate(CSpecialtyInfo* info, int32_t value) override;

    // The first cached building whose related tower is exactly the name; null when none.
    CSpecialtyInfo* FindByRelatedTower(const std::string& towerName) const;

    // The key where reading of the last definition stopped ("" when it read through).
    const std::string& GetStopKey() const { return StopKey; }

private:
    void ReadKeys(CSpecialtyInfo& info, const json_spirit::mObject& object);
    std::unique_ptr<SSpecialtyTier> ReadTier(const json_spirit::mObject& tierObject);
    void ReadTowerModifiers(SSpecialtyTier& tier, const json_spirit::mArray& modifiers);
    void ReadInventoryBonuses(SSpecialtyTier& tier, const json_spirit::mArray& bonuses);

    std::string StopKey;
};
