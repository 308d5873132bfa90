/*
 * Describes the co-op messages as plain structs whose layout is spelled out once, in a Fields
 * template that hands the members to a visitor. Sizing, writing and reading in CoopMessages.h are
 * all such visitors, so one list of calls fixes both directions of the wire format. A sent record
 * is measured, then written; for a received one the number is read first, picks the type, and
 * Fields fills the rest. Received messages reuse one record object per type and thread, so a
 * member that Fields skipped would keep the previous message's value. A few records can also be
 * filled from JSON.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The co-op messages one device sends the other. On the wire each is its int32 number, then its
// fields in the order Fields lists them, little-endian and unpadded; a string or a list is its
// uint32 count, then its bytes or elements (Game/Events/CoopMessages.h writes and reads them).
// Positions are offsets: a new tower's from the centre of the play area, every other point from
// the position of the tower or aircraft concerned. Records that nobody sends here still have their
// layouts, so that a partner that sends them is read correctly.

enum eNetworkEventType : int32_t
{
    // These values travel on the wire and also pick the translator, at index number - 1 of a table
    // built from CoopRecordTypes: 18 uses entry 17. Renumbering breaks the exchange with the
    // partner, and a static_assert there stops the build when a record's Number and its place in
    // the tuple disagree.
    eNET_SendingPlayerInfo = 1,
    // A reserved number still has an entry in CoopRecordTypes, a record without fields, which
    // keeps the table free of gaps. Such a message is accepted only when nothing follows its
    // number.
    eNET_Reserved2 = 2,
    eNET_OpponentSelectedTower = 3,
    eNET_OpponentDeselectedTower = 4,
    eNET_Reserved5 = 5,
    eNET_ChangeGameMode = 6,
    eNET_ChangeMap = 7,
    eNET_OpponentLoaded = 8,
    eNET_OpponentSyncRetrieved = 9,
    eNET_Reserved10 = 10,
    eNET_Reserved11 = 11,
    eNET_Reserved12 = 12,
    eNET_RequestStartRound = 13,
    eNET_HostStartingARound = 14,
    eNET_RequestFastForward = 15,
    eNET_FastForward = 16,
    eNET_OpponentRoundComplete = 17,
    eNET_OpponentBuiltATower = 18,
    eNET_OpponentConfirmBuiltATower = 19,
    eNET_OpponentSoldATower = 20,
    eNET_OpponentUpgradedATower = 21,
    eNET_OpponentSentPuffetWave = 22,
    eNET_OpponentRemovedPuffetWave = 23,
    eNET_Reserved24 = 24,
    eNET_Reserved25 = 25,
    eNET_Reserved26 = 26,
    eNET_OpponentTowerTargetModeChanged = 27,
    eNET_OpponentFlightPathChanged = 28,
    eNET_OpponentUsedAbility = 29,
    eNET_OpponentTargetPositionChanged = 30,
    eNET_OpponentMovementPositionChanged = 31,
    eNET_OpponentPatrolPositionChanged = 32,
    eNET_OpponentRedeploy = 33,
    eNET_OpponentOverclock = 34,
    eNET_OpponentCollectedCollectable = 35,
    eNET_OpponentActivatedTowerBoost = 36,
    eNET_OpponentActivatedPuffetBoost = 37,
    eNET_AllyGaveMoney = 38,
    eNET_AllySentMoneyUpdate = 39,
    eNET_AllyFreeplayDecision = 40,
    eNET_AllyRequestCash = 41,
    // The upper bound for received numbers is the size of CoopRecordTypes, not this enumerator: a
    // number 43 would also need a record at the end of that tuple before it is delivered.
    eNET_GameNetTick = 42,
};

// The record of a message that carries nothing but its number.
template <int32_t N> struct SNetworkEventData
{
    static constexpr int32_t Number = N;
    // Visiting nothing makes the whole message the 4 bytes of its number; a single byte more
    // leaves the reader short of the end, and the message is dropped.
    template <typename V> void Fields(V&) {}
};

using SOpponentLoaded = SNetworkEventData<eNET_OpponentLoaded>;
using SOpponentActivatedTowerBoost = SNetworkEventData<eNET_OpponentActivatedTowerBoost>;
using SOpponentActivatedPuffetBoost = SNetworkEventData<eNET_OpponentActivatedPuffetBoost>;
using SAllyRequestCash = SNetworkEventData<eNET_AllyRequestCash>;

// The player information the two lobbies exchange once connected. Each list has its own count,
// even where two lists run in parallel.
struct SSendingPlayerInfo
{
    static constexpr int32_t Number = eNET_SendingPlayerInfo;
    std::string PlayerName{};
    std::string MapName{};
    int32_t Difficulty = 0;
    uint8_t PacketFlagA = 0;
    uint8_t PacketFlagB = 0;
    // Signed, unlike the masks around it, so that -1 can stand for a missing value.
    int64_t PacketValue = 0; // -1: the host's packet has none
    int32_t Spare = 0;
    uint32_t ChoiceMask = 0;
    uint64_t UnlockedTowers = 0;
    uint8_t PrivateMatch = 0;
    std::vector<std::string> SpecialtyBuildings{};
    // Nothing in the reader compares this count with that of SpecialtyBuildings, so code that
    // walks both lists has to check the two sizes itself.
    std::vector<int32_t> SpecialtyLevels{};
    std::vector<std::string> PremiumUpgrades{};
    std::vector<std::string> LabItems{};
    std::vector<uint32_t> LabXp{};
    uint64_t SpecialItems = 0;
    std::string PacketText1{};
    int32_t PacketInt1 = 0;
    std::string PacketText2{};
    int32_t PacketInt2 = 0;
    // Not const because the reader fills the members through it, yet the sizer and the writer call
    // it on const records through a const_cast: it must only pass members on, never change them.
    // With all strings and lists empty these fields take 83 bytes, 87 with the number.
    template <typename V> void Fields(V& v)
    {
        v(PlayerName);
        v(MapName);
        v(Difficulty);
        v(PacketFlagA);
        v(PacketFlagB);
        v(PacketValue);
        v(Spare);
        v(ChoiceMask);
        v(UnlockedTowers);
        v(PrivateMatch);
        v(SpecialtyBuildings);
        v(SpecialtyLevels);
        v(PremiumUpgrades);
        v(LabItems);
        v(LabXp);
        v(SpecialItems);
        v(PacketText1);
        v(PacketInt1);
        v(PacketText2);
        v(PacketInt2);
    }
};

// Layouts without a sender or an observer: what their fields mean is not known.
struct SOpponentSelectedTower
{
    static constexpr int32_t Number = eNET_OpponentSelectedTower;
    int32_t First = 0;
    uint64_t Second = 0;
    template <typename V> void Fields(V& v)
    {
        // On the wire the second field follows at once, at offset 4, whatever padding the compiler
        // puts between the two in memory.
        v(First);
        v(Second);
    }
};

// The record of a message with a single int32 after its number, 8 bytes in all. Each N is a type
// of its own, so observers of different numbers stay apart although the layouts are equal.
template <int32_t N> struct SNetworkEventValue
{
    static constexpr int32_t Number = N;
    int32_t Value = 0;
    template <typename V> void Fields(V& v) { v(Value); }
};

using SOpponentDeselectedTower = SNetworkEventValue<eNET_OpponentDeselectedTower>;
using SChangeGameMode = SNetworkEventValue<eNET_ChangeGameMode>;
using SOpponentRemovedPuffetWave = SNetworkEventValue<eNET_OpponentRemovedPuffetWave>;

struct SChangeMap
{
    static constexpr int32_t Number = eNET_ChangeMap;
    std::string MapName{};
    template <typename V> void Fields(V& v) { v(MapName); }
};

struct SOpponentSentPuffetWave
{
    static constexpr int32_t Number = eNET_OpponentSentPuffetWave;
    uint32_t PuffetSetType = 0;
    uint32_t WaveId = 0;
    // A byte rather than a bool: the reader turns any non-zero bool byte into true, while here a 2
    // arrives as 2.
    uint8_t IsCamo = 0;
    uint8_t IsRegen = 0;
    template <typename V> void Fields(V& v)
    {
        v(PuffetSetType);
        v(WaveId);
        v(IsCamo);
        v(IsRegen);
    }
    template <typename J> void ReadJson(J& json)
    {
        // The flags are read as 32-bit numbers and then cut to their low byte, so 1 stays 1 but
        // 256 becomes 0. A missing key throws midway, which can leave the first two members
        // already changed and the flags as they were.
        uint32_t camo = 0;
        uint32_t regen = 0;
        json.Read(PuffetSetType, "PuffetSetType");
        json.Read(WaveId, "WaveID");
        json.Read(camo, "IsCamo");
        json.Read(regen, "IsRegen");
        IsCamo = static_cast<uint8_t>(camo);
        IsRegen = static_cast<uint8_t>(regen);
    }
};

// One object's aim in a co-op tick: its id and its point relative to its anchor (a tower's own
// position, an aircraft's parent tower).
struct SNetTickEntry
{
    int32_t Id = 0;
    float X = 0.0f;
    float Y = 0.0f;

    // Compares member by member and by value, so 0.0f and -0.0f count as equal.
    bool operator==(const SNetTickEntry&) const = default;
    template <typename V> void Fields(V& v)
    {
        // These three calls follow the members' order in memory, 12 bytes without a gap, which
        // lets a little-endian machine copy a whole list at once. Another order, or a bool member,
        // would send lists through here entry by entry. An Id of -1 has the bits of a non-finite
        // float and triggers the closer check, but that looks only at X and Y, so the entry
        // passes.
        v(Id);
        v(X);
        v(Y);
    }
};

struct SOpponentSyncRetrieved
{
    static constexpr int32_t Number = eNET_OpponentSyncRetrieved;
    int32_t LivesTotal = 0;
    template <typename V> void Fields(V& v) { v(LivesTotal); }
};

struct SRequestStartRound
{
    static constexpr int32_t Number = eNET_RequestStartRound;
    int32_t Round = 0;
    template <typename V> void Fields(V& v) { v(Round); }
};

struct SHostStartingARound
{
    static constexpr int32_t Number = eNET_HostStartingARound;
    int32_t RoundSeed = 0;
    int32_t TowerSeed = 0;
    // Has to be finite, as every floating-point field: an infinity or a NaN makes the reader
    // refuse the whole record.
    double HostTime = 0.0;
    template <typename V> void Fields(V& v)
    {
        v(RoundSeed);
        v(TowerSeed);
        v(HostTime);
    }
};

struct SRequestFastForward
{
    static constexpr int32_t Number = eNET_RequestFastForward;
    bool On = false;
    template <typename V> void Fields(V& v) { v(On); }
};

struct SFastForward
{
    static constexpr int32_t Number = eNET_FastForward;
    bool On = false;
    bool Update = false;
    template <typename V> void Fields(V& v)
    {
        v(On);
        v(Update);
    }
};

struct SOpponentRoundComplete
{
    static constexpr int32_t Number = eNET_OpponentRoundComplete;
    int32_t Round = 0;
    template <typename V> void Fields(V& v) { v(Round); }
};

struct SOpponentBuiltATower
{
    static constexpr int32_t Number = eNET_OpponentBuiltATower;
    int32_t TowerId = 0;
    uint64_t TowerType = 0;
    float X = 0.0f;
    float Y = 0.0f;
    uint32_t Seed = 0;
    // The marker is an ordinary number because the reader would reject an infinity or a NaN.
    double ActivationTime = -1.0; // -1: at once
    std::vector<int32_t> AircraftIds{};
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(TowerType);
        v(X);
        v(Y);
        v(Seed);
        v(ActivationTime);
        // With no aircraft the message takes 40 bytes, number included; each id adds 4, so two
        // make 48.
        v(AircraftIds);
    }
    // The aircraft ids are not part of the JSON form.
    template <typename J> void ReadJson(J& json)
    {
        // Read as unsigned and converted to the signed member with the same bits: 4294967295
        // becomes -1.
        uint32_t id = 0;
        json.Read(id, "TowerID");
        TowerId = static_cast<int32_t>(id);
        json.Read(TowerType, "TowerType");
        json.Read(X, "Position.x");
        json.Read(Y, "Position.y");
        json.Read(Seed, "RandSeed");
        json.Read(ActivationTime, "BuildTime");
    }
};

struct SOpponentConfirmBuiltATower
{
    static constexpr int32_t Number = eNET_OpponentConfirmBuiltATower;
    int32_t TowerId = 0;
    double ActivationTime = 0.0;
    bool Ok = false;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(ActivationTime);
        v(Ok);
    }
};

struct SOpponentSoldATower
{
    static constexpr int32_t Number = eNET_OpponentSoldATower;
    int32_t TowerId = 0;
    template <typename V> void Fields(V& v) { v(TowerId); }
};

struct SOpponentUpgradedATower
{
    static constexpr int32_t Number = eNET_OpponentUpgradedATower;
    int32_t TowerId = 0;
    // Two bytes each on the wire; widening them would shift Seed and break the exchange with a
    // partner that keeps this layout.
    int16_t LevelA = 0;
    int16_t LevelB = 0;
    int32_t Seed = 0;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(LevelA);
        v(LevelB);
        v(Seed);
    }
    template <typename J> void ReadJson(J& json)
    {
        // All four values go into locals first, so a missing key throws before the record is
        // touched. The levels keep only their low 16 bits: 70000 would become 4464.
        uint32_t id = 0;
        int32_t levelA = 0;
        int32_t levelB = 0;
        uint32_t seed = 0;
        json.Read(id, "TowerID");
        json.Read(levelA, "Levels[0]");
        json.Read(levelB, "Levels[1]");
        json.Read(seed, "RandSeed");
        TowerId = static_cast<int32_t>(id);
        LevelA = static_cast<int16_t>(levelA);
        LevelB = static_cast<int16_t>(levelB);
        Seed = static_cast<int32_t>(seed);
    }
};

struct SOpponentTowerTargetModeChanged
{
    static constexpr int32_t Number = eNET_OpponentTowerTargetModeChanged;
    int32_t TowerId = 0;
    int32_t Mode = 0;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(Mode);
    }
};

struct SOpponentFlightPathChanged
{
    static constexpr int32_t Number = eNET_OpponentFlightPathChanged;
    int32_t AircraftId = 0;
    int32_t Value = 0;
    template <typename V> void Fields(V& v)
    {
        v(AircraftId);
        v(Value);
    }
};

struct SOpponentUsedAbility
{
    static constexpr int32_t Number = eNET_OpponentUsedAbility;
    int32_t TowerId = 0;
    int32_t Slot = 0;
    bool Aircraft = false;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(Slot);
        v(Aircraft);
    }
};

struct SOpponentTargetPositionChanged
{
    static constexpr int32_t Number = eNET_OpponentTargetPositionChanged;
    int32_t TowerId = 0;
    float X = 0.0f;
    float Y = 0.0f;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(X);
        v(Y);
    }
};

struct SOpponentMovementPositionChanged
{
    static constexpr int32_t Number = eNET_OpponentMovementPositionChanged;
    int32_t AircraftId = 0;
    float X = 0.0f;
    float Y = 0.0f;
    template <typename V> void Fields(V& v)
    {
        v(AircraftId);
        v(X);
        v(Y);
    }
};

struct SOpponentPatrolPositionChanged
{
    static constexpr int32_t Number = eNET_OpponentPatrolPositionChanged;
    int32_t AircraftId = 0;
    float X1 = 0.0f;
    float Y1 = 0.0f;
    float X2 = 0.0f;
    float Y2 = 0.0f;
    template <typename V> void Fields(V& v)
    {
        // The coordinates go point by point, x before y. All four are floats, so swapping two
        // calls would still compile and read without an error, only with the wrong points.
        v(AircraftId);
        v(X1);
        v(Y1);
        v(X2);
        v(Y2);
    }
};

struct SOpponentRedeploy
{
    static constexpr int32_t Number = eNET_OpponentRedeploy;
    int32_t AircraftId = 0;
    int32_t TargetTowerId = 0;
    float X = 0.0f;
    float Y = 0.0f;
    template <typename V> void Fields(V& v)
    {
        // Both ids are int32, so nothing but this order tells the aircraft from its target tower.
        v(AircraftId);
        v(TargetTowerId);
        v(X);
        v(Y);
    }
};

struct SOpponentOverclock
{
    static constexpr int32_t Number = eNET_OpponentOverclock;
    int32_t TowerId = 0;
    float X = 0.0f;
    float Y = 0.0f;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(X);
        v(Y);
    }
};

struct SOpponentCollectedCollectable
{
    static constexpr int32_t Number = eNET_OpponentCollectedCollectable;
    int32_t TowerId = 0;
    float X = 0.0f;
    float Y = 0.0f;
    bool Aircraft = false;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(X);
        v(Y);
        // Written as 0 or 1; on reading, any non-zero byte counts as true.
        v(Aircraft);
    }
};

struct SAllyGaveMoney
{
    static constexpr int32_t Number = eNET_AllyGaveMoney;
    double Amount = 0.0;
    template <typename V> void Fields(V& v) { v(Amount); }
};

struct SAllySentMoneyUpdate
{
    static constexpr int32_t Number = eNET_AllySentMoneyUpdate;
    double Cash = 0.0;
    template <typename V> void Fields(V& v) { v(Cash); }
};

struct SAllyFreeplayDecision
{
    static constexpr int32_t Number = eNET_AllyFreeplayDecision;
    int32_t Decision = 0;
    template <typename V> void Fields(V& v) { v(Decision); }
};

// The periodic co-op sync of one player's cash and aim.
struct SGameNetTick
{
    static constexpr int32_t Number = eNET_GameNetTick;
    double Cash = 0.0;
    std::vector<SNetTickEntry> Towers{};
    std::vector<SNetTickEntry> Aircraft{};
    template <typename V> void Fields(V& v)
    {
        v(Cash);
        // Each list's count is checked against the bytes left before anything is reserved: a count
        // of 3 with 24 bytes left fails, as three entries need 36. Two towers and one aircraft
        // make a message of 56 bytes: 4 for the number, 8 for Cash, 4 + 24 and 4 + 12 for the
        // lists.
        v(Towers);
        v(Aircraft);
    }
};
