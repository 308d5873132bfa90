#pragma once

#include "Math/RandomNumberGenerator.h"
#include "Networking/WMAPI/SpecialEvents.h"
#include "Utilities/JsonSpirit.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGameSystemPointers;
class CSprite;
class JSON_PropertyReader;
struct SGameScreenPacket;

enum eOdysseyStatus : int32_t
{
    OdysseyNotStarted = 0,
    OdysseyInProgress = 1,
    OdysseyPathComplete = 2,
    OdysseyRewardsAwarded = 3,
};

// One map of a path.
struct SOdysseyPathMap
{
    // Played at the chosen path's difficulty.
    static constexpr int32_t PathDifficulty = 4;

    std::string MapName;
    int32_t Difficulty = PathDifficulty; // eGameDifficulty, or PathDifficulty
};

// One of the three paths; its index is also its difficulty.
struct SOdysseyPath
{
    int32_t Index = 4;                 // 4 on a cleared manager, which stands for 0
    int32_t Health = -1;               // -1: not given, the default of the index
    std::vector<SOdysseyPathMap> Maps; // the first is the odyssey's initial map
    json_spirit::mObject AdditionalRules;
};

// The completion reward of one path.
struct SOdysseyReward
{
    void Reset() { *this = SOdysseyReward(); }

    uint32_t ZedezoMoney = 0;
    uint32_t ZedezoMoneyMultiplier = 1;
    uint32_t XP = 0;
    uint32_t XPMultiplier = 1;
    uint32_t Tokens = 0;
    uint32_t TokensMultiplier = 1;
    bool ZedezoMoneyIgnoreMapRewards = true;
    bool XPIgnoreMapRewards = true;
    bool TokensIgnoreMapRewards = false;
    std::map<uint64_t, int32_t> Agents; // tower type flag: count
    std::map<uint64_t, int32_t> Towers;
};

// The current odyssey: a timed run over the maps of one of three paths with one pool of lives.
// Odysseys are the "zlt5_od" events of the event list, whose "metadata" is the definition; with
// none, the generated odyssey of the week stands in. Holds the player's progress, mirrored in the
// profile's "Odyssey" record (the paths are rebuilt from the id or the seed and the profile's
// track snapshot), the packet of the current map and the path's reward totals. One per process;
// main thread only.
class COdysseyManager
{
public:
    static constexpr int32_t PathCount = 3;
    static constexpr int32_t UnlockRank = 20;
    static constexpr const char* FallbackMap = "zedezo_lane";
    static constexpr const char* ModeFile = "Modes/Odyssey.mode";
    static constexpr const char* LayoutFolder = "Assets/JSON/UILayout/Odyssey Mode/";
    // The badge (and chest) layout of each path: bronze, silver, gold.
    static constexpr const char* OdysseyPathBadgeLayouts[PathCount] = {
        "odyssey_bronze.json", "odyssey_silver.json", "odyssey_gold.json"};
    static constexpr int64_t ExpiryWarningMs = 86'400'000;

    COdysseyManager();
    ~COdysseyManager();
    COdysseyManager(const COdysseyManager&) = delete;
    COdysseyManager& operator=(const COdysseyManager&) = delete;

    // Keeps the pointers, through which the single-player track list is read.
    void SetSystemPointers(CGameSystemPointers* pointers);

    // Events of the odyssey type in the list, whatever their dates.
    int32_t GetOdysseyEventCount() const;
    bool IsOdysseyEventActive() const;
    // The first odyssey event active now; false, logged, with none.
    bool LoadActiveOdyssey();
    // The event of this id, whatever its dates; false when the list lacks it.
    bool LoadOdysseyByID(const std::string& id);
    bool LoadOdysseyFromEvent(const CSpecialEvents::SpecialEvent& event);
    // The odyssey the profile has in progress: its seed's when generated, else its event's.
    bool LoadOdysseyFromProfile();
    void RestoreProgressFromProfile();

    // Fills the paths and rewards from a definition; false, logged, when it is incomplete.
    bool ReadOdysseyFromJSON(json_spirit::mObject definition, const std::string& id);
    void GenerateOdyssey(uint32_t seed);
    // The generated odyssey of the current local week.
    void GenerateWeeklyOdyssey();
    // Years since 1900 + (day of the year - weekday + 10) / 7, on local calendar time.
    static uint32_t WeeklySeed(int64_t utcSeconds);
    // Local midnight starting the Tuesday after a Sunday or Monday, else the next Monday; in ms.
    static int64_t GeneratedEndTimeMs(int64_t utcSeconds);

    void StartNewOdyssey();
    void SelectPath(int32_t path);
    void AdvanceProgress();
    bool IsOnLastMapOfPath() const;
    // The current map's packet, a copy the caller owns (its gameType still to be set); null when
    // the chosen path has no map at its progress.
    SGameScreenPacket* CreateGamePacket();
    void AwardCompletionRewards();
    void ResetOdyssey();
    void SaveToProfile();
    // An odyssey game's lives at a round end or a win: they become the odyssey's and are saved.
    void RecordGameLives(int32_t lives);

    bool HasCurrentOdysseyExpired() const;
    bool IsNewOdysseyAvailable() const;
    bool IsAboutToExpire() const;
    std::string GetTimeLeftText() const;
    std::string GetHoursLeftText() const;
    // Pairs of (layout file, amount text) for the money, tokens and agents of the chosen path.
    std::vector<std::string> GetRewardIconList() const;
    static CSprite* CreateMapThumbnail(CGameSystemPointers* pointers, const std::string& mapName);
    void SendAnalyticsEvent(const std::string& name) const;

    // The chosen path, or null when none is chosen.
    const SOdysseyPath* ChosenPath() const;
    int32_t ChosenProgress() const;
    int64_t GetEndTimeMs() const { return EndTime; }
    int32_t GetStartingLives() const { return StartingLives; }

    eOdysseyStatus Status = OdysseyNotStarted;
    bool InProgress = false;
    bool Loaded = false;
    int64_t EndTime = 0; // server-clock ms
    bool WasRandom = false;
    std::string CurrentID;
    int32_t PathIndex = 0;
    int32_t StartingLives = 0;
    int32_t Health = 0;
    std::array<int32_t, PathCount> Progress{};
    int32_t MoneyTotal = 0;
    int32_t TokensTotal = 0;
    int32_t XPTotal = 0;
    int32_t AgentCount = 0;
    int32_t TowerCount = 0;
    int32_t RandomSeed = 0;
    std::array<std::vector<std::string>, 5> MapPools;
    std::array<SOdysseyPath, PathCount> Paths;
    std::array<SOdysseyReward, PathCount> Rewards;
    int64_t StartTime = 0; // server-clock seconds
    int32_t SessionCount = 0;

    // The default starting lives of paths 0 to 3.
    static constexpr int32_t DefaultPathHealth[4] = {200, 150, 100, 1};

    void BuildMapPools(const std::string& id);
    void ClearPaths();
    std::string PickRandomMap(int32_t pickType, const std::vector<std::string>& excluded);
    SOdysseyPathMap ReadPathMap(JSON_PropertyReader& reader);
    // Path index of the definition: the initial map, then its own maps, reward and rules.
    void ReadPath(JSON_PropertyReader& reader, int32_t index, SOdysseyPathMap& initial,
                  std::vector<std::string>& used, const std::string& id);
    // A map of the path, replaced by a random one when no pool has it.
    void AddPathMap(SOdysseyPath& path, SOdysseyPathMap& map, std::vector<std::string>& used);
    void ValidatePathMap(SOdysseyPathMap& map, int32_t pathIndex, const std::vector<std::string>& used);
    SOdysseyReward ReadReward(JSON_PropertyReader& reader);
    void UpdateStartingLives();
    void CalculatePathRewards();
    void AddMapRewards(const std::string& mapName, int32_t difficulty, int32_t pathIndex, bool ignoreMoney,
                       bool ignoreTokens, bool ignoreXP);
    uint64_t GetAgentRewardType(uint64_t towerType) const;
    // Null, logged, when the chosen path has no map at its progress.
    SGameScreenPacket* BuildGamePacket();

private:
    int64_t NowMs() const;
    void ClearProgress();
    int32_t LabLivesBonus() const;
    // The difficulty a path map is played at.
    int32_t MapDifficulty(const SOdysseyPathMap& map) const;
    bool IsInAnyPool(const std::string& name) const;

    CGameSystemPointers* m_pGamePointers = nullptr;
    MinStd m_Generator{1};
    std::unique_ptr<SGameScreenPacket> m_pPacket;
};
