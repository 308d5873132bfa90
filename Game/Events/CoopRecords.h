#pragma once

#include <cstdint>
#include <vector>

// The co-op messages one device sends the other. On the wire each is its int32 number, then its
// fields in the order Fields lists them, little-endian and unpadded (Game/Events/CoopMessages.h
// writes and reads them). Positions are offsets: a new tower's from the centre of the play area,
// every other point from the position of the tower or aircraft concerned.

// One object's aim in a co-op tick: its id and its point relative to its anchor (a tower's own
// position, an aircraft's parent tower).
struct SNetTickEntry
{
    int32_t Id = 0;
    float X = 0.0f;
    float Y = 0.0f;

    bool operator==(const SNetTickEntry&) const = default;
    template <typename V> void Fields(V& v)
    {
        v(Id);
        v(X);
        v(Y);
    }
};

struct SOpponentLoaded
{
    static constexpr int32_t Number = 8;
    template <typename V> void Fields(V&) {}
};

struct SOpponentSyncRetrieved
{
    static constexpr int32_t Number = 9;
    int32_t LivesTotal = 0;
    template <typename V> void Fields(V& v) { v(LivesTotal); }
};

struct SRequestStartRound
{
    static constexpr int32_t Number = 13;
    int32_t Round = 0;
    template <typename V> void Fields(V& v) { v(Round); }
};

struct SHostStartingARound
{
    static constexpr int32_t Number = 14;
    int32_t RoundSeed = 0;
    int32_t TowerSeed = 0;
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
    static constexpr int32_t Number = 15;
    bool On = false;
    template <typename V> void Fields(V& v) { v(On); }
};

struct SFastForward
{
    static constexpr int32_t Number = 16;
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
    static constexpr int32_t Number = 17;
    int32_t Round = 0;
    template <typename V> void Fields(V& v) { v(Round); }
};

struct SOpponentBuiltATower
{
    static constexpr int32_t Number = 18;
    int32_t TowerId = 0;
    uint64_t TowerType = 0;
    float X = 0.0f;
    float Y = 0.0f;
    uint32_t Seed = 0;
    double ActivationTime = -1.0; // -1: at once
    std::vector<int32_t> AircraftIds;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(TowerType);
        v(X);
        v(Y);
        v(Seed);
        v(ActivationTime);
        v(AircraftIds);
    }
};

struct SOpponentConfirmBuiltATower
{
    static constexpr int32_t Number = 19;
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
    static constexpr int32_t Number = 20;
    int32_t TowerId = 0;
    template <typename V> void Fields(V& v) { v(TowerId); }
};

struct SOpponentUpgradedATower
{
    static constexpr int32_t Number = 21;
    int32_t TowerId = 0;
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
};

struct SOpponentTowerTargetModeChanged
{
    static constexpr int32_t Number = 27;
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
    static constexpr int32_t Number = 28;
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
    static constexpr int32_t Number = 29;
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
    static constexpr int32_t Number = 30;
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
    static constexpr int32_t Number = 31;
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
    static constexpr int32_t Number = 32;
    int32_t AircraftId = 0;
    float X1 = 0.0f;
    float Y1 = 0.0f;
    float X2 = 0.0f;
    float Y2 = 0.0f;
    template <typename V> void Fields(V& v)
    {
        v(AircraftId);
        v(X1);
        v(Y1);
        v(X2);
        v(Y2);
    }
};

struct SOpponentRedeploy
{
    static constexpr int32_t Number = 33;
    int32_t AircraftId = 0;
    int32_t TargetTowerId = 0;
    float X = 0.0f;
    float Y = 0.0f;
    template <typename V> void Fields(V& v)
    {
        v(AircraftId);
        v(TargetTowerId);
        v(X);
        v(Y);
    }
};

struct SOpponentOverclock
{
    static constexpr int32_t Number = 34;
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
    static constexpr int32_t Number = 35;
    int32_t TowerId = 0;
    float X = 0.0f;
    float Y = 0.0f;
    bool Aircraft = false;
    template <typename V> void Fields(V& v)
    {
        v(TowerId);
        v(X);
        v(Y);
        v(Aircraft);
    }
};

struct SAllyGaveMoney
{
    static constexpr int32_t Number = 38;
    double Amount = 0.0;
    template <typename V> void Fields(V& v) { v(Amount); }
};

struct SAllySentMoneyUpdate
{
    static constexpr int32_t Number = 39;
    double Cash = 0.0;
    template <typename V> void Fields(V& v) { v(Cash); }
};

struct SAllyFreeplayDecision
{
    static constexpr int32_t Number = 40;
    int32_t Decision = 0;
    template <typename V> void Fields(V& v) { v(Decision); }
};

// The periodic co-op sync of one player's cash and aim.
struct SGameNetTick
{
    static constexpr int32_t Number = 42;
    double Cash = 0.0;
    std::vector<SNetTickEntry> Towers;
    std::vector<SNetTickEntry> Aircraft;
    template <typename V> void Fields(V& v)
    {
        v(Cash);
        v(Towers);
        v(Aircraft);
    }
};
