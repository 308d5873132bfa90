#pragma once

#include "Game/Factories/BaseFactory.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One level of a lab item: the tower bonus it gives and the data its other users read.
struct SLabLevel
{
    // Rule and setup adjustments of the level; empty adjusts nothing.
    json_spirit::mObject FactoryData;
    // Neutral when the level gives no tower bonus.
    CTowerStatModifier Modifier;
    bool HasModifier = false;
    std::string DisplayValueString;
};

// A lab item as its file gives it: texts, icon ("zedezo_lab" sheet), the experience each level
// needs and the levels' bonuses. Entry k of Upgrades belongs to level k + 1.
struct SLabInfo
{
    std::string Name;
    std::string Description;
    std::string LevelDescription;
    std::string Icon;
    // Ascending: an item's level is the number of thresholds its experience has reached.
    std::vector<uint32_t> LevelGateway;
    std::vector<SLabLevel> Upgrades;

    uint32_t GetLevel(uint32_t experience) const;
};

// Reads lab items ("Assets/JSON/LabDefinitions/<Item>.json"). Definitions are shared: users
// look them up with GetInfo and never instantiate them.
class CLabFactory : public CBaseFactory<SLabInfo, SLabInfo>
{
public:
    static constexpr const char* LabFolder = "Assets/JSON/LabDefinitions/";
    static constexpr const char* Extension = ".json";

    explicit CLabFactory(std::shared_ptr<tFactoryData> store = nullptr);

    // Remembers the file so that bad data is logged with its name.
    // Never null: a required key missing or of the wrong kind ends reading there (logged); the
    // record keeps what came before, without the level being read.
    std::unique_ptr<SLabInfo> Create(const json_spirit::mObject& object) override;
    // Always null: the cached definition is all there is.
    std::unique_ptr<SLabInfo> Instantiate(SLabInfo* info, int32_t value) override;

private:
    void ReadKeys(SLabInfo& info);
    SLabLevel ReadLevel(const json_spirit::mObject& levelObject);
};
