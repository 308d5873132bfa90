#pragma once

#include "Game/Profile/CycleEventInfo.h"
#include "Game/Profile/GameKinds.h"
#include "Math/Vec2.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CBaseFileIO;
class CGameSystemPointers;
class CPlayerProfileV1;
class IEvent;
struct SGameScreenPacket;
struct SGameSetup;

// The puffet hunt running in a game; type 1 and round -1 mean none.
struct SGameHuntRecord
{
    std::string EventID;
    int32_t Type = 1; // hunted puffet type bit
    int32_t Round = -1;
    int32_t Index = 0;
    int32_t MMAward = 0;
    float MMRangeX = 0.0f;
    float MMRangeY = 0.0f;
    uint64_t AgentAward = 0;
    int32_t RespawnTime = 0; // seconds
    std::string RulesStr;    // the game's additional rules as JSON text

    bool operator==(const SGameHuntRecord&) const = default;
};

// What the co-op partner brought to the game.
struct SPartnerLoadout
{
    std::vector<std::string> Specialties;
    std::vector<int32_t> SpecialtyLevels;
    std::vector<std::string> Products;
    std::vector<std::string> LabItems;
    std::vector<int32_t> LabXP;
    uint64_t SpecialItems = 0;
};

// The record of the game being played: its kind, options and events, lives, cash, round, clock
// and inventory, and its save file. Owned by whoever runs the game (the game screen, the
// simulation harness) and published in the registry. Main thread only.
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

    static constexpr int32_t SaveFormat = 1;
    // More saved towers than this are cut, logged.
    static constexpr size_t MaxSavedTowers = 1000;
    static constexpr uint32_t MaxUpgradeLevel = 4;

    CGameProfile(CGameSystemPointers* systemPointers, int32_t localPlayerIndex = 0);

    // The packet's values and the setup's lives, cash, start round and inventory; the map name
    // comes from the loaded map when there is one.
    void SetupFromPacket(const SGameScreenPacket& packet, const SGameSetup* setup);

    // "Odyssey.save", "Puffetvasion.save", or "Game.save" for every other value.
    static std::string GetSaveFileName(int32_t gameType);
    // Boss, TheCrucible, MixNMatch, Sandbox and co-op games are never saved.
    bool CanSave() const;
    // Writes the record and its towers to the save of its game type with the safe-write
    // protocol; false, writing nothing, when CanSave is false or a kind has no name.
    bool Save() const;
    // Reads the save of the game type; false, leaving the record as it was, when it is missing,
    // unreadable, of another save file's type or names an unknown kind or no map. With
    // restoreObjects its towers join the tower manager. A save file that is there but could not
    // be read refuses saving for this game (m_SaveRefused), and the player is told.
    bool Load(int32_t gameType, bool restoreObjects);
    // Removes the save with its temporary and backup copies (a copy kept as damaged stays).
    static void DeleteSave(CBaseFileIO* fileIO, int32_t gameType);
    static bool HasValidSave(CBaseFileIO* fileIO, int32_t gameType);

    // Cash never drops below 0; a negative or non-finite amount counts as 0. Both announce the
    // cash with CMoneyUpdatedEvent.
    void AddMoney(double amount);
    void RemoveMoney(double amount);

    // One more tower of the type in the game's inventory.
    void AddToInventory(uint64_t towerType);
    uint32_t GetInventoryCount(uint64_t towerType) const;
    // Takes one of the type; false when there is none.
    bool TakeInventoryAgent(uint64_t towerType);
    // An inventory entry whose definition is an agent.
    bool HasAgentInInventory() const;

    // Never null: a game without the event holds an empty record.
    CPreferredZedezoInfo* GetPreferredZedezoInfo() { return &m_PreferredZedezoInfo; }
    CZedezoTeamInfo* GetZedezoTeamInfo() { return &m_ZedezoTeamInfo; }
    CTheCrucibleInfo* GetTheCrucibleInfo() { return &m_TheCrucibleInfo; }
    CMixNMatchInfo* GetMixNMatchInfo() { return &m_MixNMatchInfo; }
    const CPreferredZedezoInfo* GetPreferredZedezoInfo() const { return &m_PreferredZedezoInfo; }
    const CZedezoTeamInfo* GetZedezoTeamInfo() const { return &m_ZedezoTeamInfo; }
    const CTheCrucibleInfo* GetTheCrucibleInfo() const { return &m_TheCrucibleInfo; }
    const CMixNMatchInfo* GetMixNMatchInfo() const { return &m_MixNMatchInfo; }

    // The hunt is over for this game.
    void ClearHuntEvent() { m_Hunt = SGameHuntRecord(); }

    // The record as its save file holds it, towers included.
    json_spirit::mObject ToJSON() const;

    CGameSystemPointers* m_pSystemPointers = nullptr;
    int32_t m_LocalPlayerIndex = 0;
    bool m_IsCoop = false;
    int32_t m_GameType = StandardGame;
    int32_t m_Mode = Standard;
    int32_t m_Difficulty = EasyDifficulty;
    std::string m_MapName;
    int32_t m_MapDifficultyClass = 0; // the track list's group; 4 is an extreme map
    std::string m_MissionId;
    std::string m_MissionLocId;
    uint64_t m_AllowedTowers = 0; // 0: no restriction
    bool m_FastTrackEnabled = false;
    bool m_ReverseEnabled = false;
    bool m_ClassicEnabled = false;
    bool m_Mastery = false;
    uint32_t m_MasteryLevel = 0;
    std::string m_CollectibleEventID;
    int32_t m_CollectibleReward = 0;
    int32_t m_CollectibleStartDay = 0;
    SGameHuntRecord m_Hunt;
    bool m_PreferredZedezoRewardConditionsMet = false;
    int32_t m_Health = 0; // lives
    double m_Cash = 0.0;
    int32_t m_CurrentRound = 0;
    double m_TimePlayed = 0.0; // game seconds
    bool m_Ready = false;
    // Won, lost or the boss destroyed: towers and rounds stop.
    bool m_Finished = false;
    // The save file was there but could not be read when the game began: this game never writes
    // or deletes it.
    bool m_SaveRefused = false;
    bool m_TowerBoostUsed = false;
    bool m_PuffetScramblerUsed = false;
    std::map<uint64_t, int32_t> m_Inventory; // tower type → count
    float m_AllyCash = 0.0f;
    int32_t m_AllyFreeplayDecision = 0;
    std::string m_LocalPlayerName = "PLAYER";
    std::string m_PartnerName;
    SPartnerLoadout m_PartnerLoadout;
    // Scroll positions of the in-game panels, kept for the game only.
    float m_TowerPanelScroll = 0.0f;
    float m_AgentListScroll = 0.0f;
    float m_AbilityListScroll = 0.0f;

private:
    // Fills the record from a save read from fileName; false, logged, when its header names an
    // unknown kind, no map, or a game that another file holds.
    bool ReadSave(const json_spirit::mObject& object, const std::string& fileName);
    void ReadHeader(const json_spirit::mObject& object, const std::string& fileName);
    json_spirit::mArray TowersToJSON() const;
    // Positions move by the change of the map offset since the save.
    void RestoreTowers(const json_spirit::mObject& object, const std::string& fileName);
    void RestoreTower(const json_spirit::mObject& entry, size_t index, const CVec2& shift,
                      const std::string& fileName);
    CBaseFileIO* FileIO() const;
    CPlayerProfileV1* PlayerProfile() const;
    CVec2 MapOffset() const;
    void SendEvent(IEvent&& event) const;

    CPreferredZedezoInfo m_PreferredZedezoInfo;
    CZedezoTeamInfo m_ZedezoTeamInfo;
    CTheCrucibleInfo m_TheCrucibleInfo;
    CMixNMatchInfo m_MixNMatchInfo;
};
