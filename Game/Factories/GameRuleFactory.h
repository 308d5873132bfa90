#pragma once

#include "Game/Factories/BaseFactory.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/LabAdjustments.h"

#include <memory>

#include <string>
#include <vector>

// Reads the "Rules" member of game mode files. A game's rules come from an ordered list of
// files, most general first: each file's record is a copy of the current one with the file's
// keys replacing values, so callers set CurrentInfo to each record in turn. Adjustments (lab
// upgrades) add to numbers and OR bools instead, in place. Made on the stack for one
// composition; its records die with it.
class CGameRuleFactory : public CBaseFactory<SGameRulesInfo, CGameRules>
{
public:
    static constexpr const char* FolderName = "Assets/JSON/GameModeDefinitions/";
    // The key a game start's own rules object is read under, on top of the composed rules.
    static constexpr const char* AdditionalRulesKey = "AdditionalRules";

    CGameRuleFactory();

    SGameRulesInfo* GetInfo(json_spirit::mObject object, const std::string& key) override;
    SGameRulesInfo* GetInfo(const std::string& name) override;
    // A new record: a copy of the current info (defaults without one) with the object's rules.
    std::unique_ptr<SGameRulesInfo> Create(const json_spirit::mObject& object) override;
    // Null for a null record (logged).
    std::unique_ptr<CGameRules> Instantiate(SGameRulesInfo* info, int32_t value) override;

    // Adds the adjustment's values to the current info; null, changing nothing, without one.
    SGameRulesInfo* ApplyAdjustments(const json_spirit::mObject& adjustment);

    // Reads every file of the list in order and leaves CurrentInfo at the last one's record;
    // a name already read changes nothing. Null for an empty list.
    SGameRulesInfo* Compose(const std::vector<std::string>& modeNames);

    // The last record read; not owned.
    SGameRulesInfo* CurrentInfo = nullptr;

private:
    // Reads the object's "Rules" into the record; a bad value ends the reading, logged.
    void ReadRules(SGameRulesInfo& target, const json_spirit::mObject& object);
    void ReadRulesMembers(SGameRulesInfo& target, const json_spirit::mObject& rules);
    void ReadReward(SGameRulesInfo& target, const json_spirit::mObject& rules);
    void ReadPuffetLevelOffsets(SGameRulesInfo& target, const json_spirit::mObject& rules);
    void ReadLockedUpgrades(SGameRulesInfo& target, const json_spirit::mObject& rules);
    void ReadHealthModifiers(SGameRulesInfo& target, const json_spirit::mObject& rules);
    void ReadCashRoundModifiers(SGameRulesInfo& target, const json_spirit::mObject& rules);
    // ORs the bits of the named types of an array of names into flags.
    template <size_t N>
    void ReadFlagNames(uint64_t& flags, const char* key, const char* const (&names)[N],
                       const json_spirit::mObject& rules);
    // Points the reader's object or array slot of the current mode at a nested value.
    void UseObject(const json_spirit::mObject* object);
    void UseArray(const json_spirit::mArray* array);
    // Logs the keys a composition's first file must set and leaves out.
    void ReportMissingFirstKeys(const json_spirit::mObject& rules) const;

    bool m_Adjusting = false;
    // What is being read, for the log: the file (or key) and its member.
    std::string m_Source;
    std::string m_Section;
};

// The rules of a game: the mode files in order, the lab items the composed rules allow (on the
// last file's record), then the start's own object (read under "AdditionalRules") when given
// and not empty, which replaces the last file's rules. Null, logged, when no file was read.
std::unique_ptr<CGameRules> ComposeGameRules(CGameSystemPointers* systemPointers,
                                             const std::vector<std::string>& modeNames,
                                             const json_spirit::mObject* additionalRules,
                                             const SLabLoadout& labs);

// The premium currency a list of mode files rewards, with the active zedezo-money special.
uint32_t GetZedezoMoneyRewardForMode(CGameSystemPointers* systemPointers,
                                     const std::vector<std::string>& modeNames);
// The experience a list of mode files rewards (what an extreme map pays in place of the currency).
uint32_t GetXPRewardForMode(CGameSystemPointers* systemPointers, const std::vector<std::string>& modeNames);
