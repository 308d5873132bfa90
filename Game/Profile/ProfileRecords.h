/*
 * Defines the plain records that the profile saves, one struct for each nested group of keys.
 * Every Persist lists a record's keys for a visitor, and the same list serves both writing and
 * reading, so the two cannot drift apart. The key strings are the save format: a member may be
 * renamed freely, but a changed key no longer finds the data in existing saves. Limits go along
 * with the fields that need them, and the defaulted comparisons cover every member.
 */
#pragma once

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/SaveFields.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// The records nested in "Profile.save", each named after its keys. Times say their clock:
// server ms (UTC corrected by the server), game clock s (the application's play clock), device s.

// The persistent state of the game clock.
struct STimers
{
    // Self is a template parameter so that one body can take a const record as well as one that is
    // filled in.
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("SeenServerTime", self.SeenServerTime);
        v.Field("FirstServerTime", self.FirstServerTime);
        v.Field("OfflineTimer", self.OfflineTimer, NonNegative);
    }
    // A new member joins the comparison by itself, but it is saved only once it has its own line
    // in Persist.
    bool operator==(const STimers&) const = default;

    bool SeenServerTime = false;
    int64_t FirstServerTime = 0; // ms
    int64_t OfflineTimer = 0;    // ms; the application keeps it equal to the game clock
};

struct SMastery
{
    // CPlayerProfileV1::SetMasteryLevel clamps to this same value, so raising it here moves both
    // the setter's limit and the one given to the saved field.
    static constexpr int32_t MaxLevel = 5;

    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("Enabled", self.Enabled);
        v.Field("UnlockedLevel", self.UnlockedLevel, SLimits{.min = 0, .max = MaxLevel});
    }
    bool operator==(const SMastery&) const = default;

    bool Enabled = false;
    int32_t UnlockedLevel = 0;
};

// One zedezo-money-saver plan; at most one per kind.
struct SFakeSubscription
{
    // Fields are handled one record at a time, so a repeated kind cannot be noticed here; that
    // takes the whole list, in KeepFirstOfEachKind.
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("FakeSubKind", self.FakeSubKind);
        v.Field("FakeSubAwardsRemaining", self.FakeSubAwardsRemaining, NonNegative);
        v.Field("FakeSubLastCollected", self.FakeSubLastCollected, NonNegative);
    }
    bool operator==(const SFakeSubscription&) const = default;

    // A kind has at most one record; read files may hold more.
    static void KeepFirstOfEachKind(std::vector<SFakeSubscription>& records)
    {
        std::unordered_set<int32_t> kinds;
        // insert reports false for a kind that is already in the set, and that record is erased:
        // kinds 1, 2, 1 become 1, 2. The set is captured by reference because the algorithm may
        // copy the predicate, and all copies must share what was seen.
        std::erase_if(records, [&](const SFakeSubscription& record)
                      { return !kinds.insert(record.FakeSubKind).second; });
    }

    int32_t FakeSubKind = 0;
    int32_t FakeSubAwardsRemaining = 0;
    int64_t FakeSubLastCollected = 0; // server ms
};

// One track's medals and best result, under its progress key (the map name, or the name with
// "_coop" or "_mastery" after it).
struct SMapProgress
{
    // Medal bits, as the track screens read them.
    static constexpr uint32_t EasyMedal = 1;
    // No medal has the value 2, so the bits cannot be worked out by counting medals. The save
    // holds one flag per medal and not these numbers.
    static constexpr uint32_t MediumMedal = 4;
    static constexpr uint32_t HardMedal = 8;
    static constexpr uint32_t ReverseMedal = 16;
    static constexpr uint32_t ZarodazezeMedal = 32;
    static constexpr uint32_t ClassicMedal = 64;

    uint32_t GetMedals() const
    {
        // Easy and Hard together give 1 | 8 = 9.
        return (HasBronze ? EasyMedal : 0) | (HasSilver ? MediumMedal : 0) | (HasGold ? HardMedal : 0) |
               (HasReverse ? ReverseMedal : 0) | (HasZarodazeze ? ZarodazezeMedal : 0) |
               (HasClassic ? ClassicMedal : 0);
    }
    // Exactly the medals of the bits.
    void SetMedals(uint32_t medals)
    {
        // Every flag is overwritten, so a medal missing from the mask is taken away. To add one,
        // pass GetMedals() with the new bit set. Bits that belong to no medal are dropped: a mask
        // of 2 clears all six flags.
        HasBronze = medals & EasyMedal;
        HasSilver = medals & MediumMedal;
        HasGold = medals & HardMedal;
        HasReverse = medals & ReverseMedal;
        HasZarodazeze = medals & ZarodazezeMedal;
        HasClassic = medals & ClassicMedal;
    }

    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("HasBronze", self.HasBronze);
        v.Field("HasSilver", self.HasSilver);
        v.Field("HasGold", self.HasGold);
        v.Field("HasZarodazeze", self.HasZarodazeze);
        v.Field("HasReverse", self.HasReverse);
        v.Field("HasClassic", self.HasClassic);
        v.Field("HighestRound", self.HighestRound, NonNegative);
        v.Field("DifficultyLevel", self.DifficultyLevel, NonNegative);
    }
    bool operator==(const SMapProgress&) const = default;

    bool HasBronze = false; // Easy
    bool HasSilver = false; // Medium
    bool HasGold = false;   // Hard
    bool HasZarodazeze = false;
    bool HasReverse = false;
    bool HasClassic = false;
    // The round of the best result, which need not be the highest ever played. With difficulty 0
    // at round 80 stored, finishing difficulty 1 at round 60 with a target of 60 stores 60,
    // because RecordTrackResult puts difficulty first.
    int32_t HighestRound = 0;
    int32_t DifficultyLevel = 0;
};

struct SMissions
{
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        // Both lists are sets in effect: an id is either completed or not, and the order carries
        // no meaning for the lookups in CPlayerProfileV1.
        v.Field("Random", self.Random, UniqueIds);
        v.Field("Special", self.Special, UniqueIds);
    }
    bool operator==(const SMissions&) const = default;

    std::vector<int32_t> Random; // mission numbers
    std::vector<std::string> Special;
};

struct SBossRecord
{
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("EventID", self.EventID);
        v.Field("StartTime", self.StartTime);
        v.Field("SeenTime", self.SeenTime);
        v.Field("BossAttempt", self.BossAttempt, NonNegative);
        v.Field("BossIndex", self.BossIndex, NonNegative);
    }
    bool operator==(const SBossRecord&) const = default;

    std::string EventID;
    uint64_t StartTime = 0; // server ms
    uint64_t SeenTime = 0;  // server ms
    int32_t BossAttempt = 0;
    int32_t BossIndex = 0;
};

struct SPuffetvasionRecord
{
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("Rewards", self.Rewards);
        v.Field("EventID", self.EventID);
        v.Field("LastAttempt", self.LastAttempt);
        v.Field("AttemptDayIndex", self.AttemptDayIndex);
        // The minimum is -1 and not NonNegative because -1 is the default; index 0 is a valid
        // prize and could not stand for "none".
        v.Field("PrizeIndexSeen", self.PrizeIndexSeen, SLimits{.min = -1});
        v.Field("PrevHighestRound", self.PrevHighestRound, NonNegative);
        v.Field("HighestRound", self.HighestRound, NonNegative);
    }
    bool operator==(const SPuffetvasionRecord&) const = default;

    std::vector<std::string> Rewards;
    std::string EventID;
    uint64_t LastAttempt = 0; // server ms
    int32_t AttemptDayIndex = 0;
    int32_t PrizeIndexSeen = -1;
    int32_t PrevHighestRound = 0;
    int32_t HighestRound = 0;
};

struct SOdysseyRecord
{
    // Sets the length of Progress and the highest PathIndex, which is 2.
    static constexpr size_t PathCount = 3;

    // Only "CurrentID" and "InProgress" are written while no odyssey is in progress; the other
    // keys then read back as their defaults.
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("CurrentID", self.CurrentID);
        v.Field("InProgress", self.InProgress);
        // Only writing stops here; reading goes on through all keys. InProgress has to be handled
        // before this test, and a field that must outlast an odyssey belongs above it, next to
        // CurrentID.
        if (V::Writing && !self.InProgress)
            return;
        // Valid paths are 0 to 2, and -1, the default, means no path. Check for it before using
        // the value as an index into Progress.
        v.Field("PathIndex", self.PathIndex, SLimits{.min = -1, .max = PathCount - 1});
        // The limit given is only an upper one, so code that indexes the list should check its
        // size.
        v.Field("Progress", self.Progress, SLimits{.maxEntries = PathCount});
        v.Field("Health", self.Health);
        v.Field("Status", self.Status);
        v.Field("WasRandom", self.WasRandom);
        v.Field("RandomSeed", self.RandomSeed);
        v.Field("StartTime", self.StartTime);
        v.Field("SessionCount", self.SessionCount, NonNegative);
        v.Field("ExpiryWarningSeen", self.ExpiryWarningSeen);
        v.Field("TracksId", self.TracksId);
        v.Field("Tracks", self.Tracks);
    }
    bool operator==(const SOdysseyRecord&) const = default;

    std::string CurrentID;
    bool InProgress = false;
    int32_t PathIndex = -1;
    // The parentheses matter: they make three zeros, while braces would make a list of the two
    // values 3 and 0.
    std::vector<int32_t> Progress = std::vector<int32_t>(PathCount, 0);
    int32_t Health = 0;
    int32_t Status = 0;
    bool WasRandom = false;
    int32_t RandomSeed = 0;
    int64_t StartTime = 0; // seconds
    int32_t SessionCount = 0;
    bool ExpiryWarningSeen = false;
    std::string TracksId;
    std::vector<std::string> Tracks;
};

struct SPuffetHuntRecord
{
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("EventID", self.EventID);
        v.Field("Index", self.Index, NonNegative);
        v.Field("StartTime", self.StartTime);
    }
    bool operator==(const SPuffetHuntRecord&) const = default;

    std::string EventID;
    int32_t Index = 0;     // hunts taken
    int64_t StartTime = 0; // game clock s: the end of the hunt cooldown
};

struct SCollectibleRecord
{
    // The members are spelled exactly like their keys, which explains the mixed naming styles.
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("currency", self.currency, NonNegative);
        v.Field("reward_idx", self.reward_idx, NonNegative);
        v.Field("currentMapIndex", self.currentMapIndex, NonNegative);
        v.Field("currentMapStartTime", self.currentMapStartTime);
        v.Field("currentMapEndTime", self.currentMapEndTime);
        v.Field("collectedMaps", self.collectedMaps, UniqueIds);
        // -1, the default, is allowed as the value before any day was collected, so that day 0
        // stays usable.
        v.Field("collectedDay", self.collectedDay, SLimits{.min = -1});
    }
    bool operator==(const SCollectibleRecord&) const = default;

    int32_t currency = 0;
    int32_t reward_idx = 0;
    int32_t currentMapIndex = 0;
    int64_t currentMapStartTime = 0; // game clock s
    int64_t currentMapEndTime = 0;   // game clock s
    std::vector<std::string> collectedMaps;
    int32_t collectedDay = -1;
};

struct SChestRecord
{
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        // The key differs from the member's name and has to stay as it is for existing saves to be
        // read.
        v.Field("NextTime3.3", self.NextTime);
        // This counter and the next are unsigned, so they need no NonNegative limit.
        v.Field("DaysInRow", self.DaysInRow);
        v.Field("ChestRewardIndex", self.ChestRewardIndex);
    }
    bool operator==(const SChestRecord&) const = default;

    int64_t NextTime = 0; // game clock s
    uint32_t DaysInRow = 0;
    uint32_t ChestRewardIndex = 0;
};

struct SDailyChallengeRecord
{
    // A reference keeps the array type, which std::size needs for counting. A name added to
    // GameDifficultyNames therefore enlarges Difficulties and adds its keys without a change here.
    static constexpr const auto& DifficultyNames = GameDifficultyNames;
    static constexpr size_t DifficultyCount = std::size(DifficultyNames);

    struct SDifficulty
    {
        bool operator==(const SDifficulty&) const = default;

        bool Completed = false; // today
        int32_t ChallengeSeed = 0;
        bool ChallengeLocked = false;
        int32_t ThisWeek = 0;
        int32_t SpinsToday = 0;
    };

    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        for (size_t i = 0; i < DifficultyCount; ++i)
        {
            // The name is part of the key, in front for the last two fields and at the end for the
            // others: a difficulty "X" gives "CompletedX" and "XThisWeek". Reordering the names
            // keeps saved data with its difficulty, but renaming one loses touch with its old
            // keys.
            const std::string name = DifficultyNames[i];
            auto& difficulty = self.Difficulties[i];
            v.Field("Completed" + name, difficulty.Completed);
            v.Field("ChallengeSeed" + name, difficulty.ChallengeSeed);
            v.Field("ChallengeLocked" + name, difficulty.ChallengeLocked);
            v.Field(name + "ThisWeek", difficulty.ThisWeek, NonNegative);
            v.Field(name + "SpinsToday", difficulty.SpinsToday, NonNegative);
        }
        // Stored once for the whole record, so all difficulties share one day mark.
        v.Field("LastTime", self.LastTime);
        v.Field("TotalEver", self.TotalEver, NonNegative);
    }
    bool operator==(const SDailyChallengeRecord&) const = default;

    std::array<SDifficulty, DifficultyCount> Difficulties;
    int64_t LastTime = 0; // device s: a local midnight
    int32_t TotalEver = 0;
};

// One active daily quest.
struct SQuestProgress
{
    template <class Self, class V> static void Persist(Self& self, V& v)
    {
        v.Field("Name", self.Name);
        v.Field("RewardClaimed", self.RewardClaimed);
        v.Field("Day", self.Day);
        v.Field("Progress", self.Progress, NonNegative);
    }
    bool operator==(const SQuestProgress&) const = default;

    std::string Name; // quest id
    bool RewardClaimed = false;
    // Saved without a lower limit, so the -1 of a quest that has no start day yet can be stored
    // too.
    int32_t Day = -1; // start day, whole UTC days
    int32_t Progress = 0;
};
