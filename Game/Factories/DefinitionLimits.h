#pragma once

#include <cstdint>

// The largest numbers a definition may give, far beyond anything the shipped content needs but
// small enough that no sum or count built from them overflows or keeps a round from ending. A
// definition beyond one is read with the bound and a log line.

// Shots of one multiple-fire burst.
inline constexpr uint32_t MaxFireCount = 1000;
// Further hits of a projectile, chain or effect (-1: without a limit).
inline constexpr int32_t MaxPersistCount = 10000;
// Puffets a puffet stands for, its children's included.
inline constexpr uint32_t MaxRPE = 1000000;
// Children a puffet pops into.
inline constexpr uint32_t MaxChildPuffets = 100;
// Puffets of one wave.
inline constexpr uint32_t MaxWaveCount = 10000;
// A tower's price.
inline constexpr uint32_t MaxTowerCost = 10000000;
// A round number: a mode's start round and the round it starts counting from.
inline constexpr int32_t MaxGameRound = 10000;
// The round a mode is won at: Sandbox's 100000 is one no game reaches.
inline constexpr int32_t MaxTargetRound = 100000;
// A mode's starting lives and money.
inline constexpr int32_t MaxStartingLives = 1000000;
inline constexpr float MaxStartingMoney = 1e9f;
// A mode's multiplier of the cash of each pop.
inline constexpr float MaxCashPerPopModifier = 1000.0f;
