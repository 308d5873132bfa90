#pragma once

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/XPProgress.h"
#include "Game/Profile/ProfileRecords.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/RepeatedFailureLog.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CBaseFileIO;
class CCloudSaveSystem;
class CGameSystemPointers;
class IEvent;
class IProfileClock;
class CTowerFactory;
struct STowerInfo;

// Everything "Profile.save" holds, with the values of a new profile. Fields are named after
// their keys; towers are keyed by their vocabulary names, so that entries of towers a newer
// version added survive untouched.
struct SPlayerProfileData
{
    // Lists every key of the file once, for reading and for writing.
    template <class Self, class V> static void Persist(Self& self, V& v);

    bool operator==(const SPlayerProfileData&) const = default;

    // Identity and bookkeeping. The version is the one that last wrote the file; start-up sets
    // the application's before loading, so a new profile carries it.
    int32_t VersionMajor = 0;
    int32_t VersionMinor = 0;
    int32_t VersionPatch = 0;
    int64_t DateTime = 0; // UTC s of the last stamped save
    std::string LanguageCode;

    // Rank and currencies. The progress's value is "CurrentRankXP"; its end, "RankXP", is the XP
    // the rank needs and always comes from the rank table.
    int32_t Rank = 1;
    SXPProgress RankProgress;
    uint32_t ZedezoMoney = 0; // saturates: 32-bit readers see every amount
    uint64_t Tokens = 0;
    int32_t RewardZedezoMoneyMultiplier = 1;
    int64_t RewardZedezoMoneyMultiplierEnd = 0; // server s; 0 for none
    uint64_t SpecialItems = 0;                  // bit n: special item n

    // Settings.
    bool MusicOn = true;
    bool SFXOn = true;
    bool ShowHints = true;
    bool AutoRoundOn = false;
    bool EveryplayOn = true;
    bool ControlScheme = false;
    bool BypassRanks = false;
    bool UnlockAll = false;
    int64_t DebugTime = 0; // ms
    STimers Timers;

    // Towers, by tower name.
    std::map<std::string, bool> UnlockedTowers;
    std::vector<std::string> UnlockedLevel4Upgrades;
    std::map<std::string, uint32_t> UnlockedTowerLevelUps;                // bit path * 4 + level
    std::map<std::string, std::array<int32_t, 2>> UnlockedTowerLevelSeen; // tiers shown, per path
    std::map<std::string, float> TowerXP;                                 // "Towers"
    std::map<std::string, uint32_t> TowerUnlockPopCount;
    std::map<std::string, uint32_t> TowerInventory; // agents and towers owned
    std::vector<std::string> ViewedAgents;
    uint64_t pendingLevelUpTower = 0; // tower type; 0 for none

    // Statistics and achievements.
    uint64_t TotalPuffetsPopped = 0;
    uint64_t TotalDIVAdPopped = 0; // VAZI puffets
    uint64_t TotalDOZsPopped = 0;
    uint64_t TotalDADEsPopped = 0;
    uint64_t TotalLeadPuffetsPopped = 0;
    uint64_t TotalCeramicPuffetsPopped = 0;
    uint64_t TotalCamoPuffetsPopped = 0;
    uint64_t TotalTokensEarned = 0;
    std::map<std::string, float> Achievements; // percent complete
    std::vector<std::string> ViewedAchievementUnlocks;

    // Products and subscriptions.
    std::vector<std::string> PremiumUpgrades;      // owned and switched on
    std::vector<std::string> PremiumProducts;      // ever bought
    std::map<std::string, uint64_t> Subscriptions; // product id: expiry, UTC ms
    std::vector<SFakeSubscription> FakeSubscriptionArray;

    // Specialty buildings, lab, mastery.
    std::map<std::string, int32_t> Specialties; // bought buildings: level 1-4
    std::vector<std::string> ActiveSpecialties;
    std::vector<std::string> LabItems; // active lab items
    std::map<std::string, float> LabXP;
    SMastery Mastery;

    // Viewed lists, tips, prompts.
    std::vector<std::string> ViewedScreenHelp;
    std::vector<std::string> ViewedGenericUnlocks;
    std::vector<std::string> ViewedMapUnlocks;
    std::vector<std::string> ViewedTowerUnlocks;
    std::vector<std::string> ViewedEventInfo;
    uint32_t TipsSeen = 0; // bit n: tip n
    int32_t GamePlaysSinceAd = 0;
    int64_t LastCloudSavePromptTime = 0; // game clock s
    std::map<std::string, int32_t> PromotionShowCounts;

    // Front-end flags.
    bool UsedQuickPlay = false;
    bool HasPushedChallengeButton = false;
    bool SandboxUnlocked = false;
    bool FastTrackUnlocked = false;
    bool FastTrackActive = false;

    // Track progress and missions.
    std::map<std::string, SMapProgress> MapProgress;
    SMissions Missions;

    // Timed features and events.
    SBossRecord Bosses;
    SPuffetvasionRecord Puffetvasion;
    SOdysseyRecord Odyssey;
    std::vector<std::string> OdysseysCompleted;
    SPuffetHuntRecord PuffetHunt;
    std::string LastCollectibleEventPopup;
    SCollectibleRecord CollectibleEvent;
    std::string LastPreferredZedezoEventPopup;
    std::string LastZedezoTeamEventPopup;
    std::string CurrentTheCrucibleEvent;
    std::string LastCompletedTheCrucibleEvent;
    int32_t LastCompletedTheCrucibleEventCycle = -1;
    std::string CurrentMixNMatchEvent;
    std::string LastCompletedMixNMatchEvent;
    int32_t LastCompletedMixNMatchEventCycle = -1;
    std::string LastCompletedPreferredZedezoEvent;
    int32_t LastCompletedPreferredZedezoEventCycle = -1;
    std::string LastCompletedZedezoTeamEvent;
    int32_t LastCompletedZedezoTeamEventCycle = -1;
    SChestRecord Chest;
    SDailyChallengeRecord DailyChallenge;
    std::vector<SQuestProgress> QuestProgress; // "Quests"/"QuestProgress"
};

// The player profile: what the player keeps from one game to the next, saved to its file in the
// documents folder in the protected save format, at most once a second, and mirrored to the
// cloud document on request. Main thread only.
//
// Saving never loses the last good file: a damaged file is recovered from its working copies or
// kept aside, never replaced by a fresh profile unseen. Keys this version does not know are kept
// and written back, so a newer version's data survives a save by an older one.
class CPlayerProfileV1 : public SPlayerProfileData
{
public:
    static constexpr const char* RankGatewaysFile = "Assets/JSON/RankGateways.json";
    // The XP needed beyond the end of the rank table: the rank stops rising there.
    static constexpr double RankXPBeyondTable = 1.0e9;
    // Saves asked for within this many seconds of the previous write wait for the next frame
    // that is past it.
    static constexpr double SaveSpacingSeconds = 1.0;

    CPlayerProfileV1();

    // Every saved field back to its default and the unknown keys dropped; keeps the file name,
    // the registry, the rank table, the version stamp and the run's marks.
    void Reset();

    // Reads the rank table: "RankXP"[r - 1] is the XP from rank r to r + 1. Entries that are not
    // finite or below 1 read as 1. Without a table every rank needs the value beyond the table.
    bool LoadRankGateways(CBaseFileIO* fileIO);
    // False when neither the file nor a copy of it could be read: the profile is then a fresh one
    // (the flag says so), and a damaged file has been kept aside. A file that is there but could
    // not be read is not a missing one: the profile takes what its copies hold (or starts
    // fresh), and for the rest of the run nothing is written over the file; the player is told.
    bool Load(CBaseFileIO* fileIO, bool reset);
    // The profile's file could not be read when it was loaded: this run saves nothing.
    bool IsSavingRefused() const { return m_bSavingRefused; }

    // Every save file's failures meet here: the first of a series is logged with its reason,
    // repeats are counted, and the player is told once in the run that progress is not being
    // saved. A success ends the file's series.
    // what names the save in the log line ("the profile", "the game").
    void ReportSaveFailure(const std::string& fileName, const std::string& what, const std::string& reason);
    void ReportSaveSuccess(const std::string& fileName);
    // A save file that is there but could not be read: logged, and the player is told once.
    void ReportUnreadableSave(const std::string& fileName, const std::string& reason);
    // The player heard that progress is not being saved (once per run).
    bool HasToldSavingTrouble() const { return m_bToldSavingTrouble; }
    // The texts of that notice.
    static constexpr const char* SavingTroubleTitle = "LOC_SAVING_TROUBLE_TITLE";
    static constexpr const char* SavingFailsText = "LOC_SAVING_FAILS";
    static constexpr const char* SaveUnreadableText = "LOC_SAVE_UNREADABLE";

    // Writes the profile to its file, unless the previous write was less than a second ago: the
    // request then waits, with its flags, for ProcessPendingSave. A failed write waits the same
    // way (and is logged once per series). stampTime sets "DateTime" to now. writeQuests asks the
    // daily quests to store their records first.
    bool InternalSave(CBaseFileIO* fileIO, bool stampTime, bool writeQuests);
    // Performs a waiting save once the second has passed; true when nothing is waiting afterwards.
    bool ProcessPendingSave(CBaseFileIO* fileIO);
    // Writes now, whatever the spacing; true when the file holds the profile in memory.
    bool Flush(CBaseFileIO* fileIO);
    bool HasPendingSave() const { return m_savePending; }
    // Writes that reached the file since the profile was made: a later count holds every change
    // made before an earlier reading.
    uint64_t GetSavedWriteCount() const { return m_savedWrites; }

    // Replaces the profile by the local copy of the cloud document (makeCurrent: and writes it to
    // the profile's file, stamped, keeping the previous file as its backup) or only reads it into
    // this profile (a peek, which writes nothing). False, changing nothing, when the cloud is
    // not usable or its copy is not a readable profile. Made current, the daily quests drop their
    // active quests first; the caller brings them back with UpdateQuests(true) after a good load.
    bool LoadCloudProfile(bool makeCurrent);
    // Writes the profile now and hands the written file to the cloud.
    bool SaveToCloud();
    // "DateTime" of the local copy of the cloud document; 0 when it is missing or unreadable.
    int64_t ReadCloudFileDateTime();
    bool ShouldShowCloudPrompt(int32_t minimumRank, int32_t days, const std::string& id);

    // Adds experience, raising the rank while the table's thresholds are reached; true when the
    // rank rose. A non-positive or non-finite amount changes nothing.
    bool AddRankXP(float xp)
    {
        // Every pop adds experience and nearly all stay inside the level: that case is one sum.
        if (xp > 0.0f && RankProgress.value + xp < RankProgress.levelEnd)
        {
            RankProgress.value += xp;
            return false;
        }
        return AddRankXPAcrossLevels(xp);
    }
    // The XP rank needs to reach the next one.
    double GetRankXPNeeded(int32_t rank) const;

    // The game clock in seconds: the application keeps "OfflineTimer" equal to it every frame.
    int64_t GetGameClockSeconds() const { return Timers.OfflineTimer / 1000; }

    // Currencies. Nothing here saves the profile or sends CZedezoMoneyUpdated: callers do.
    // Adds a positive amount times the zedezo-money special, saturating; announce sends what was
    // added as CZedezoMoneyEarned (money earned in play, not bought). Returns what was added.
    uint32_t AddZedezoMoney(int64_t amount, bool announce);
    // Subtracts when the player has enough and reports the spending to analytics.
    bool SpendZedezoMoney(uint32_t amount, const std::string& description, const std::string& place);
    // Gives back exactly what a charge that bought nothing took.
    void RefundZedezoMoney(uint32_t amount);
    // Adds a positive amount to the tokens and to "TotalTokensEarned".
    void AddTokens(int64_t amount);
    // Subtracts when the player has enough and sends CTokensUpdated.
    bool SpendTokens(uint32_t amount);
    // True while a reward multiplier above 1 runs; clears one that has ended.
    bool IsRewardZedezoMoneyMultiplierActive();
    // The running reward multiplier; 1 when none runs.
    int32_t GetRewardZedezoMoneyMultiplier();
    // A reward's multiplier for some hours: the larger multiplier runs, and the hours add to
    // what is left of a running one.
    void AddRewardZedezoMoneyMultiplier(int32_t multiplier, int32_t hours);

    // Towers, by one-bit tower type; a type that is 0, has several bits or no name changes
    // nothing and reads as nothing. Paths are 0 and 1, levels 0 to 3.
    bool IsTowerUnlocked(uint64_t type) const;
    void UnlockTower(uint64_t type);
    bool IsLevel4UpgradeUnlocked(uint64_t type) const;
    void UnlockLevel4Upgrade(uint64_t type);
    bool IsTowerLevelUpUnlocked(uint64_t type, uint32_t path, uint32_t level) const;
    void UnlockTowerLevelUp(uint64_t type, uint32_t path, uint32_t level);
    // The level-up tiers of the path the player has been shown.
    int32_t GetTowerLevelSeen(uint64_t type, uint32_t path) const;
    void SetTowerLevelSeen(uint64_t type, uint32_t path, int32_t count);
    // The type's experience, created at 0.
    float& GetTowerXP(uint64_t type);
    void AddTowerXP(uint64_t type, float amount);
    // The experience has reached the first level gate of path A, which makes an agent Pro.
    bool HasMaxTowerXP(uint64_t type) const;
    struct STowerXPProgress
    {
        uint32_t xp = 0;
        uint32_t threshold = 0; // 0 without a definition
    };
    STowerXPProgress GetTowerXPProgress(uint64_t type) const;
    uint32_t GetTowerUnlockPopCount(uint64_t type) const;

    // The agents and towers the player owns outside games.
    void AddToTowerInventory(uint64_t type, uint32_t count = 1);
    uint32_t GetTowerInventoryCount(uint64_t type) const;
    // Takes one; false when there is none.
    bool TakeTowerInventory(uint64_t type);
    // Moves every one of from onto to (its Pro form, say).
    void ReplaceTowerInventoryType(uint64_t from, uint64_t to);
    bool HasAgentInTowerInventory() const;
    bool HasViewedAgent(uint64_t type) const;
    void SetViewedAgent(uint64_t type);

    // Counts a popped puffet (popCount pops: its layers, or 1) in the statistics and toward the
    // towers that unlock by pops; the tower factory is asked to announce an unlock reached.
    void RecordPop(uint64_t puffetType, uint64_t statusEffects, uint32_t popCount);
    float GetAchievementProgress(const std::string& id) const;
    // Keeps the best percent; true when this call completes the achievement.
    bool RecordAchievementProgress(const std::string& id, float percent);
    void SetAchievementViewed(const std::string& id, bool viewed);
    bool HasViewedAchievement(const std::string& id) const;

    // Products bought in the store; premium upgrades are the ones owned and switched on.
    void RegisterPremiumProduct(const std::string& id);
    // Asked on every pop (double cash): a product id is compared, never copied.
    bool HasRegisteredPremiumProduct(std::string_view id) const;
    // Whether any of the ids is registered, in one walk of the products; inline, as a pop asks.
    bool HasRegisteredAnyPremiumProduct(std::initializer_list<std::string_view> ids) const
    {
        for (const std::string& product : PremiumProducts)
            for (const std::string_view id : ids)
                if (product == id)
                    return true;
        return false;
    }
    void AddPremiumUpgrade(const std::string& id, bool on);
    bool HasPremiumUpgrade(const std::string& id) const;
    const std::vector<std::string>& GetPremiumUpgrades() const { return PremiumUpgrades; }
    // UTC ms; 0 without a subscription.
    int64_t GetSubscriptionExpiry(const std::string& id) const;
    const std::map<std::string, uint64_t>& GetSubscriptions() const { return Subscriptions; }
    void SetSubscriptions(const std::map<std::string, uint64_t>& subscriptions)
    {
        Subscriptions = subscriptions;
    }
    // A daily award of the zedezo-money saver plans waits to be collected.
    bool IsSubscriptionAwardDue() const;

    // Specialty buildings by file name: bought ones have a level (1-4); the active list holds
    // the one in use.
    int32_t GetSpecialtyLevel(const std::string& name) const;
    bool HasSpecialty(const std::string& name) const;
    void AddSpecialty(const std::string& name);
    void SetSpecialtyLevel(const std::string& name, int32_t level);
    const std::vector<std::string>& GetSpecialtyBuildings() const { return ActiveSpecialties; }
    bool HasSpecialtyBuilding(const std::string& name) const;
    void SetSpecialtyActive(const std::string& name, bool on);
    void ClearActiveSpecialties() { ActiveSpecialties.clear(); }
    // Lab items by name: the tokens spent on each, and the ones in use.
    float& GetLabXP(const std::string& name);
    void AddLabXP(const std::string& name, float amount);
    bool IsLabItemActive(const std::string& name) const;
    void SetLabItemActive(const std::string& name, bool active);
    const std::vector<std::string>& GetLabItems() const { return LabItems; }
    int32_t GetMaxLabLevel() const { return Mastery.UnlockedLevel + 8; }
    void SetMasteryLevel(int32_t level);

    // Help and unlocks the player has seen; each id once.
    bool HasViewedScreenHelp(const std::string& id) const;
    void SetViewedScreenHelp(const std::string& id, bool add = true);
    bool HasViewedGenericUnlock(const std::string& id) const;
    void SetViewedGenericUnlock(const std::string& id);
    bool HasViewedMapUnlock(const std::string& id) const;
    void AddViewedMapUnlock(const std::string& id);
    bool HasViewedTowerUnlock(const std::string& key) const;
    void SetViewedTowerUnlock(const std::string& key);
    bool HasViewedEventInfo(const std::string& id) const;
    void SetViewedEventInfo(const std::string& id);

    // 0 with the control scheme switch off; else 2 with a mouse, 1 with touches.
    int32_t GetControlScheme() const;
    // Flips the switch; the scheme now in force.
    int32_t ToggleControlScheme();
    // Stores the language; a change of language is reported to analytics.
    void SetLanguage(const std::string& code);
    int32_t GetPromotionShowCount(const std::string& key) const;
    void AddPromotionShowCount(const std::string& key, int32_t count);

    // Track records by progress key: the map name, or the name with "_coop" or "_mastery".
    SMapProgress* GetMapProgress(const std::string& key);
    SMapProgress& GetOrCreateMapProgress(const std::string& key);
    uint32_t GetMapMedals(const std::string& key) const;
    // Tracks played alone and without mastery that hold the medal.
    int32_t GetMedalCount(uint32_t medal) const;
    // Keeps the better of the stored result and this one: the higher difficulty, then the higher
    // round. A result short of the target round never replaces one that reached it.
    void RecordTrackResult(const std::string& key, int32_t difficulty, int32_t round, int32_t targetRound);
    bool IsRandomMissionCompleted(int32_t number) const;
    void AddRandomMissionCompleted(int32_t number);
    int32_t GetRandomMissionsCompletedCount() const { return static_cast<int32_t>(Missions.Random.size()); }
    void ClearRandomMissionsCompleted() { Missions.Random.clear(); }
    bool IsSpecialMissionCompleted(const std::string& id) const;
    void AddSpecialMissionCompleted(const std::string& id);
    int32_t GetSpecialMissionsCompletedCount() const { return static_cast<int32_t>(Missions.Special.size()); }

    // Boss, invasion, odyssey and hunt records.
    void ResetBossRecord();
    // A new invasion event: its id, day and rounds start over; the rewards list stays.
    void ResetPuffetvasionEvent();
    void ResetPuffetvasionDay();
    bool HasOdysseyInProgress() const;
    const std::string& GetOdysseyID() const { return Odyssey.CurrentID; }
    // A changed id clears the expiry warning; the progress becomes pathCount zeros.
    void SetOdysseyID(const std::string& id, int32_t pathCount);
    void SetOdysseyInProgress(bool inProgress) { Odyssey.InProgress = inProgress; }
    int32_t GetOdysseyPathIndex() const { return Odyssey.PathIndex; }
    void SetOdysseyPathIndex(int32_t pathIndex);
    int32_t GetOdysseyHealth() const { return Odyssey.Health; }
    void SetOdysseyHealth(int32_t health) { Odyssey.Health = health; }
    int32_t GetOdysseyProgress(int32_t path) const;
    void SetOdysseyProgress(int32_t path, int32_t value);
    // The stored tracks when they belong to the odyssey id; else none.
    std::vector<std::string> GetOdysseyTracks(const std::string& id) const;
    void SetOdysseyTracks(const std::string& id, const std::vector<std::string>& tracks);
    void AddCompletedOdyssey(const std::string& id);
    bool IsOdysseyCompleted(const std::string& id) const;
    void SetOdysseyExpiryWarningSeen() { Odyssey.ExpiryWarningSeen = true; }
    void ResetPuffetHuntRecord(const std::string& eventId);
    // A golden puffet appeared: the next may come after the cooldown (game clock).
    void RecordPuffetHuntSpawn(int32_t cooldownSeconds);
    int32_t GetPuffetHuntIndex() const { return PuffetHunt.Index; }
    int64_t GetPuffetHuntStartTime() const { return PuffetHunt.StartTime; }
    // The end of the hunt cooldown in game clock ms.
    int64_t GetNextHuntTimeMs() const { return PuffetHunt.StartTime * 1000; }
    // A hunt event runs, the rank reaches it and the map is in the rotation of the hunts taken.
    bool IsPuffetHuntRewardAvailableOnMap(const std::string& map) const;

    // The collectible record of the collectible event in "last_collectible_event_popup".
    void ResetCollectibleEventData();
    // A game of the event begins: the current map's time starts, unless it already runs.
    void RecordCollectibleGameStart(const CZLT5SpecialEvents::CollectibleEvent& event);
    // A won game of the event: the collectibles, and the map done (today's, or the next one in
    // order after the difficulty's wait).
    void RecordCollectibleWin(const CZLT5SpecialEvents::CollectibleEvent& event, uint32_t count,
                              const std::string& map, int32_t difficulty);
    void AdvanceCollectibleMap();
    // A collectible event runs, has rewards left for the player and has the map open for them.
    bool IsCollectibleAvailableOnMap(const std::string& map) const;

    // Rotating-cycle events: the last cycle the player completed, per kind.
    void ClearTheCrucibleProgress();
    void ClearMixNMatchProgress();
    void SetLastCompletedTheCrucible(const std::string& id, int32_t cycle);
    void SetLastCompletedMixNMatch(const std::string& id, int32_t cycle);
    void SetLastCompletedPreferredZedezo(const std::string& id, int32_t cycle);
    void SetLastCompletedZedezoTeam(const std::string& id, int32_t cycle);
    bool IsTheCrucibleCycleCompleted(const std::string& id, int32_t cycle) const;
    bool IsMixNMatchCycleCompleted(const std::string& id, int32_t cycle) const;
    bool IsPreferredZedezoCycleCompleted(const std::string& id, int32_t cycle) const;
    bool IsZedezoTeamCycleCompleted(const std::string& id, int32_t cycle) const;

    // Daily challenge: a new day clears the day's draws and wins; a new week the week's wins.
    void UpdateDailyChallengeDay();
    // The first win of the day at the difficulty counts; false for a repeated win.
    bool RecordDailyChallengeWin(int32_t difficulty);

    // Daily quest records, by quest id.
    SQuestProgress* GetQuestRecord(const std::string& id);
    // Creates the record when missing; true when it is new or anything changed.
    bool SetQuestRecord(const std::string& id, bool claimed, int32_t day, int32_t progress);
    void RemoveQuestRecord(const std::string& id);
    void ClearQuestRecords() { QuestProgress.clear(); }

    // The file's object: the known keys over the unknown ones kept from the last load.
    json_spirit::mObject ToJSON() const;
    // Reads the known keys of the object over the current values and keeps the unknown ones.
    void ApplyJSON(const json_spirit::mObject& object);

    // The clock stays the caller's; null restores the system's.
    void SetClock(const IProfileClock* clock);
    const IProfileClock& GetClock() const { return *m_clock; }

    std::string m_fileName = "TestProfile";
    CGameSystemPointers* m_pSystemPointers = nullptr;
    // Not saved.
    bool m_bFreshProfile = false;  // the last Load found nothing to read
    bool m_bClockStarted = false;  // the game clock has run in this process
    bool m_bReverseActive = false; // add-ons chosen for the next game
    bool m_bClassicActive = false;

private:
    // The name a tower type is stored under; null, with a line naming the operation, for a
    // value that is not a tower type.
    const char* TowerName(uint64_t type, const char* operation) const;
    CTowerFactory* TowerFactory() const;
    STowerInfo* TowerInfo(uint64_t type) const;
    // The experience that makes the type's agent Pro; none without a definition.
    std::optional<float> MaxTowerXP(uint64_t type) const;
    // Adds a positive finite amount to the entry, stopping at the largest float.
    static void AddExperience(std::map<std::string, float>& experience, const std::string& name,
                              float amount);
    void SendEvent(IEvent* event) const;
    // The first local Sunday 00:00 at or after the time.
    int64_t WeekEnd(int64_t time) const;

    bool WritePending(CBaseFileIO* fileIO);
    bool WroteWithinSpacing() const;
    // Once per run: the notice with the text of that id.
    void TellSavingTrouble(const char* textId);
    void RefreshRankLevel();
    // AddRankXP for an amount that may reach the level's end (or is not a usable amount).
    bool AddRankXPAcrossLevels(float xp);
    void CountPopsTowardUnlocks(CTowerFactory& definitions, const std::vector<uint64_t>& popUnlockTypes,
                                uint32_t popCount);
    CBaseFileIO* FileIO() const;
    CCloudSaveSystem* UsableCloud() const;
    bool ReadCloudCopy(json_spirit::mObject& copy);

    const IProfileClock* m_clock;
    // Where experience asked for under no name goes, so that the reference is always valid.
    float m_scratchXP = 0.0f;
    std::vector<double> m_rankGateways;
    json_spirit::mObject m_unknownKeys;

    bool m_savePending = false;
    bool m_pendingStampTime = false;
    bool m_pendingWriteQuests = false;
    bool m_hasWritten = false;
    double m_lastWriteTime = 0.0;
    uint64_t m_savedWrites = 0;
    CRepeatedFailureLog m_saveFailures;
    bool m_bSavingRefused = false;
    bool m_bToldSavingTrouble = false;
};

template <class Self, class V> void SPlayerProfileData::Persist(Self& self, V& v)
{
    v.Field("VersionMajor", self.VersionMajor);
    v.Field("VersionMinor", self.VersionMinor);
    v.Field("VersionPatch", self.VersionPatch);
    v.Field("DateTime", self.DateTime, NonNegative);
    v.Field("LanguageCode", self.LanguageCode);

    v.Field("Rank", self.Rank, SLimits{.min = 1});
    v.Field("CurrentRankXP", self.RankProgress.value, NonNegative);
    v.Computed("RankXP", self.RankProgress.levelEnd);
    v.Field("ZedezoMoney", self.ZedezoMoney);
    v.Field("Tokens", self.Tokens);
    v.Field("RewardZedezoMoneyMultiplier", self.RewardZedezoMoneyMultiplier, SLimits{.min = 1});
    v.Field("RewardZedezoMoneyMultiplierEnd", self.RewardZedezoMoneyMultiplierEnd, NonNegative);
    v.Field("SpecialItems", self.SpecialItems);

    v.Field("MusicOn", self.MusicOn);
    v.Field("SFXOn", self.SFXOn);
    v.Field("ShowHints", self.ShowHints);
    v.Field("AutoRoundOn", self.AutoRoundOn);
    v.Field("EveryplayOn", self.EveryplayOn);
    v.Field("ControlScheme", self.ControlScheme);
    v.Field("BypassRanks", self.BypassRanks);
    v.Field("UnlockAll", self.UnlockAll);
    v.Field("DebugTime", self.DebugTime);
    v.Field("Timers", self.Timers);

    v.Field("UnlockedTowers", self.UnlockedTowers);
    v.Field("UnlockedLevel4Upgrades", self.UnlockedLevel4Upgrades, UniqueIds);
    v.Field("UnlockedTowerLevelUps", self.UnlockedTowerLevelUps, SLimits{.max = 0xFF});
    v.Field("UnlockedTowerLevelSeen", self.UnlockedTowerLevelSeen, SLimits{.min = 0, .max = 4});
    v.Field("Towers", self.TowerXP, NonNegative);
    v.Field("TowerUnlockPopCount", self.TowerUnlockPopCount);
    v.NamedValues("TowerInventory", "Amount", self.TowerInventory);
    if constexpr (!V::Writing)
        std::erase_if(self.TowerInventory, [](const auto& entry) { return entry.second == 0; });
    v.Field("ViewedAgents", self.ViewedAgents, UniqueIds);
    // Saved by name; a tower this version does not know reads as none.
    const char* pendingName = NameOfBit(TowerType::Names, self.pendingLevelUpTower);
    std::string pending = V::Writing && pendingName ? pendingName : "";
    v.Field("PendingLevelUpTower", pending);
    if constexpr (!V::Writing)
        self.pendingLevelUpTower = BitOfName(TowerType::Names, pending);

    v.Field("TotalPuffetsPopped", self.TotalPuffetsPopped);
    v.Field("TotalDIVAdPopped", self.TotalDIVAdPopped);
    v.Field("TotalDOZsPopped", self.TotalDOZsPopped);
    v.Field("TotalDADEsPopped", self.TotalDADEsPopped);
    v.Field("TotalLeadPuffetsPopped", self.TotalLeadPuffetsPopped);
    v.Field("TotalCeramicPuffetsPopped", self.TotalCeramicPuffetsPopped);
    v.Field("TotalCamoPuffetsPopped", self.TotalCamoPuffetsPopped);
    v.Field("TotalTokensEarned", self.TotalTokensEarned);
    v.Field("Achievements", self.Achievements, SLimits{.min = 0, .max = 100});
    v.Field("ViewedAchievementUnlocks", self.ViewedAchievementUnlocks, UniqueIds);

    v.Field("PremiumUpgrades", self.PremiumUpgrades, UniqueIds);
    v.Field("PremiumProducts", self.PremiumProducts, UniqueIds);
    v.Field("Subscriptions", self.Subscriptions);
    v.Field("FakeSubscriptionArray", self.FakeSubscriptionArray);
    if constexpr (!V::Writing)
        SFakeSubscription::KeepFirstOfEachKind(self.FakeSubscriptionArray);

    v.NamedValues("Specialties", "Level", self.Specialties, SLimits{.min = 1, .max = 4});
    v.Field("ActiveSpecialties", self.ActiveSpecialties, UniqueIds);
    v.Field("LabItems", self.LabItems, UniqueIds);
    v.Field("LabXP", self.LabXP, NonNegative);
    v.Field("Mastery", self.Mastery);

    v.Field("ViewedScreenHelp", self.ViewedScreenHelp, UniqueIds);
    v.Field("ViewedGenericUnlocks", self.ViewedGenericUnlocks, UniqueIds);
    v.Field("ViewedMapUnlocks", self.ViewedMapUnlocks, UniqueIds);
    v.Field("ViewedTowerUnlocks", self.ViewedTowerUnlocks, UniqueIds);
    v.Field("ViewedEventInfo", self.ViewedEventInfo, UniqueIds);
    v.Field("TipsSeen", self.TipsSeen);
    v.Field("GamePlaysSinceAd", self.GamePlaysSinceAd, NonNegative);
    v.Field("LastCloudSavePromptTime", self.LastCloudSavePromptTime, NonNegative);
    v.Field("PromotionShowCounts", self.PromotionShowCounts, NonNegative);

    v.Field("UsedQuickPlay", self.UsedQuickPlay);
    v.Field("HasPushedChallengeButton", self.HasPushedChallengeButton);
    v.Field("SandboxUnlocked", self.SandboxUnlocked);
    v.Field("FastTrackUnlocked", self.FastTrackUnlocked);
    v.Field("FastTrackActive", self.FastTrackActive);

    v.Field("MapProgress", self.MapProgress);
    v.Field("Missions", self.Missions);

    v.Field("Bosses", self.Bosses);
    v.Field("Puffetvasion", self.Puffetvasion);
    v.Field("Odyssey", self.Odyssey);
    v.Field("Odysseys_Completed", self.OdysseysCompleted, UniqueIds);
    v.Field("PuffetHunt", self.PuffetHunt);
    v.Field("last_collectible_event_popup", self.LastCollectibleEventPopup);
    v.Field("CollectibleEvent", self.CollectibleEvent);
    v.Field("last_preferred_zedezo_event_popup", self.LastPreferredZedezoEventPopup);
    v.Field("last_zedezo_team_event_popup", self.LastZedezoTeamEventPopup);
    v.Field("current_the_crucible_event", self.CurrentTheCrucibleEvent);
    v.Field("last_completed_the_crucible_event", self.LastCompletedTheCrucibleEvent);
    v.Field("last_completed_the_crucible_event_cycle", self.LastCompletedTheCrucibleEventCycle,
            SLimits{.min = -1});
    v.Field("current_mix_n_match_event", self.CurrentMixNMatchEvent);
    v.Field("last_completed_mix_n_match_event", self.LastCompletedMixNMatchEvent);
    v.Field("last_completed_mix_n_match_event_cycle", self.LastCompletedMixNMatchEventCycle,
            SLimits{.min = -1});
    v.Field("last_completed_preferred_zedezo_event", self.LastCompletedPreferredZedezoEvent);
    v.Field("last_completed_preferred_zedezo_event_cycle", self.LastCompletedPreferredZedezoEventCycle,
            SLimits{.min = -1});
    v.Field("last_completed_zedezo_team_event", self.LastCompletedZedezoTeamEvent);
    v.Field("last_completed_zedezo_team_event_cycle", self.LastCompletedZedezoTeamEventCycle,
            SLimits{.min = -1});
    v.Field("Chest", self.Chest);
    v.Field("DailyChallenge", self.DailyChallenge);
    v.Object("Quests", [&](auto& quests) { quests.Field("QuestProgress", self.QuestProgress); });
}
