#pragma once

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/XPProgress.h"
#include "Game/Profile/ProfileRecords.h"
#include "Utilities/JsonSpirit.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CBaseFileIO;
class CCloudSaveSystem;
class CGameSystemPointers;
class IProfileClock;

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
    uint64_t ZedezoMoney = 0;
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
    // (the flag says so), and a damaged file has been kept aside.
    bool Load(CBaseFileIO* fileIO, bool reset);

    // Writes the profile to its file, unless the previous write was less than a second ago: the
    // request then waits, with its flags, for ProcessPendingSave. A failed write waits the same
    // way (and is logged once per series). stampTime sets "DateTime" to now. writeQuests asks the
    // daily quests to store their records first; the registry holds no quest manager yet.
    bool InternalSave(CBaseFileIO* fileIO, bool stampTime, bool writeQuests);
    // Performs a waiting save once the second has passed; true when nothing is waiting afterwards.
    bool ProcessPendingSave(CBaseFileIO* fileIO);
    // Writes now, whatever the spacing; true when the file holds the profile in memory.
    bool Flush(CBaseFileIO* fileIO);
    bool HasPendingSave() const { return m_savePending; }

    // Replaces the profile by the local copy of the cloud document (makeCurrent: and writes it to
    // the profile's file, stamped, keeping the previous file as its backup) or only reads it into
    // this profile (a peek, which writes nothing). False, changing nothing, when the cloud is
    // not usable or its copy is not a readable profile.
    bool LoadCloudProfile(bool makeCurrent);
    // Writes the profile now and hands the written file to the cloud.
    bool SaveToCloud();
    // "DateTime" of the local copy of the cloud document; 0 when it is missing or unreadable.
    int64_t ReadCloudFileDateTime();
    bool ShouldShowCloudPrompt(int32_t minimumRank, int32_t days, const std::string& id);

    // Adds experience, raising the rank while the table's thresholds are reached; true when the
    // rank rose. A non-positive or non-finite amount changes nothing.
    bool AddRankXP(float xp);
    // The XP rank needs to reach the next one.
    double GetRankXPNeeded(int32_t rank) const;

    bool HasViewedScreenHelp(const std::string& id) const;
    // The game clock in seconds: the application keeps "OfflineTimer" equal to it every frame.
    int64_t GetGameClockSeconds() const { return Timers.OfflineTimer / 1000; }

    // The file's object: the known keys over the unknown ones kept from the last load.
    json_spirit::mObject ToJSON() const;
    // Reads the known keys of the object over the current values and keeps the unknown ones.
    void ApplyJSON(const json_spirit::mObject& object);

    // The clock stays the caller's; null restores the system's.
    void SetClock(const IProfileClock* clock);

    std::string m_fileName = "TestProfile";
    CGameSystemPointers* m_pSystemPointers = nullptr;
    // Not saved.
    bool m_bFreshProfile = false;  // the last Load found nothing to read
    bool m_bClockStarted = false;  // the game clock has run in this process
    bool m_bReverseActive = false; // add-ons chosen for the next game
    bool m_bClassicActive = false;

private:
    bool WritePending(CBaseFileIO* fileIO);
    bool WroteWithinSpacing() const;
    void RefreshRankLevel();
    void SendRefreshed();
    CBaseFileIO* FileIO() const;
    CCloudSaveSystem* UsableCloud() const;
    bool ReadCloudCopy(json_spirit::mObject& copy);

    const IProfileClock* m_clock;
    std::vector<double> m_rankGateways;
    json_spirit::mObject m_unknownKeys;

    bool m_savePending = false;
    bool m_pendingStampTime = false;
    bool m_hasWritten = false;
    double m_lastWriteTime = 0.0;
    bool m_failureLogged = false;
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
