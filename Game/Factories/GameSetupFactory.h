#pragma once

#include "Game/Factories/BaseFactory.h"
#include "Game/Factories/GameRuleFactory.h"

#include <cstdint>
#include <string>
#include <vector>

// Towers of one type handed to the in-game inventory.
struct SInventoryEntry
{
    uint64_t TowerType = 0; // one bit of the tower vocabulary; 0 for a name outside it
    int32_t Amount = 0;     // never negative
};

// A tower standing on the map when the game starts. Lists are kept as written: the game screen
// skips a placement with fewer than two coordinates and counts missing upgrades as 0.
struct STowerPlacement
{
    std::string Type;
    std::vector<double> Position;   // x, y in map units
    std::vector<uint32_t> Upgrades; // upgrades on path 0, path 1
};

// What a game starts from: lives, cash, the first round, the inventory, the towers already
// placed and the round files asked for rounds, in order.
struct SGameSetup
{
    int32_t Health = 0;
    float Money = 0.0f;
    int32_t StartRound = 0;
    std::vector<std::string> RoundFiles;
    std::vector<SInventoryEntry> Inventory;
    std::vector<STowerPlacement> Towers;
};

// Reads the "Setup" member of game mode files, composed like their "Rules": each file's record
// is a copy of the current one with the file's values replacing numbers, its inventory and
// round files put in front (so the more specific file is asked first) and its towers appended.
// Adjustments (lab upgrades) add to the numbers, in place. Made on the stack for one
// composition; its records die with it.
class CGameSetupFactory : public CBaseFactory<SGameSetup, SGameSetup>
{
public:
    // The same files the rules come from.
    static constexpr const char* FolderName = CGameRuleFactory::FolderName;
    static constexpr const char* TowerFolder = "Assets/JSON/TowerDefinitions/";

    CGameSetupFactory();

    SGameSetup* GetInfo(json_spirit::mObject object, const std::string& key) override;
    SGameSetup* GetInfo(const std::string& name) override;
    // A new record: a copy of the current info (a blank one without it) with the object's setup.
    std::unique_ptr<SGameSetup> Create(const json_spirit::mObject& object) override;
    // A copy of the record; null for a null record (logged).
    std::unique_ptr<SGameSetup> Instantiate(SGameSetup* info, int32_t value) override;

    // Adds the adjustment's values to the current info; null, changing nothing, without one.
    SGameSetup* ApplyAdjustments(const json_spirit::mObject& adjustment);

    // Reads every file of the list in order and leaves CurrentInfo at the last one's record; a
    // name already read changes nothing. Null for an empty list.
    SGameSetup* Compose(const std::vector<std::string>& modeNames);

    // The last record read; not owned.
    SGameSetup* CurrentInfo = nullptr;

private:
    // Reads the object's "Setup" into the record; a bad value ends the reading, logged.
    void ReadSetup(SGameSetup& target, const json_spirit::mObject& object);
    void ReadInventory(SGameSetup& target, const json_spirit::mObject& setup);
    void ReadTowers(SGameSetup& target, const json_spirit::mObject& setup);
    void ReadRoundFiles(SGameSetup& target, const json_spirit::mObject& setup);
    // The Pro form's name when the player has maxed the type and the Pro form has a definition.
    std::string EarnedForm(const std::string& type) const;
    // Points the reader's object slot of the current mode at the setup object.
    void UseObject(const json_spirit::mObject* object);

    bool m_Adjusting = false;
    // What is being read, for the log: the file or the key.
    std::string m_Source;
};

// The setup of a game: the mode files in order, then the start's own object (read under
// "AdditionalRules" when given), then each adjustment (the lab upgrades the rules allow).
SGameSetup ComposeGameSetup(CGameSystemPointers* systemPointers, const std::vector<std::string>& modeNames,
                            const json_spirit::mObject* additionalRules,
                            const std::vector<json_spirit::mObject>& adjustments);

// The mode files of a new game on a map at a difficulty, most general first: the default's, the
// difficulty's, the map's.
std::vector<std::string> QuickPlayModeFiles(const std::string& map, const std::string& difficultyName);
