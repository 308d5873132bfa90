#pragma once

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreenPacket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGameSystemPointers;

// The towers of a classic game (ZodaZuzeve, TackTower, SniperZedezo, ZodizZedezo, BombTower,
// IceTower, SuperZedezo, HeliPilot, ZedezoEngineer, VuduzuVod).
inline constexpr uint64_t ClassicTowers = 10750190;
// Read after the default rules in every co-op game.
inline constexpr const char* CoopModeFile = "Modes/Coop.mode";
// Read after the map's file: it moves the start to a later round with the cash for it.
inline constexpr const char* FastTrackModeFile = "Modes/FastTrack.mode";

// A new game as the menus choose it: a track, a difficulty and how it is played.
struct SNewGameChoice
{
    std::string mapName;
    int32_t difficulty = MediumDifficulty;
    int32_t gameMode = CGameProfile::Standard; // mode 1 is the buttons' "Apopalypse"
    bool coop = false;
    bool mastery = false;
    int32_t masteryLevel = 0; // 1 to 5 in mastery mode
};

// Read after the map's file in every boss game.
inline constexpr const char* BossModeFile = "Modes/Boss.mode";

// The setup files of a packet in the order every game reads them, from the most general on:
// "Default/Default.mode", "Modes/Coop.mode" in co-op, the difficulty's (none for a value outside
// 0-3), the game mode's, "Modes/Mastery<level>.mode" in mastery mode, the map's, Fast Track's when
// it is on, and last the file of the game's type when there is one (a mission, a boss game).
std::vector<std::string> ComposeModeFiles(const SGameScreenPacket& packet, const std::string& gameTypeFile);

// "Modes/<name>.mode" of a game mode; empty for the standard game and for a value that is no mode.
std::string GameModeFile(int32_t gameMode);

// The three game modes are played on Medium, whatever difficulty was asked for.
int32_t DifficultyOfChoice(const SNewGameChoice& choice);

// The packet of a new standard game: its kinds and its mode files (ComposeModeFiles; Medium for a
// difficulty outside 0-3).
std::unique_ptr<SGameScreenPacket> MakeNewGamePacket(const SNewGameChoice& choice);

// The key of a track's progress record: its ID, with "_coop" in co-op or "_mastery" in mastery mode.
std::string TrackProgressKey(const std::string& mapName, bool coop, bool mastery);

// The medal bit (SMapProgress) that a won game of the difficulty earns; 0 outside 0-3.
uint32_t MedalOfDifficulty(int32_t difficulty);

// Fast Track is offered to standard and Vuraravori games of one player on a map that is neither
// extreme nor played in mastery mode.
bool IsFastTrackAvailable(int32_t gameMode, bool extreme, bool coop, bool mastery);

// The add-ons on a built packet: Fast Track's file after the map's, the reverse and classic flags,
// and the towers that may be built: the classic set (or every tower) less the towers that the
// rules of its mode files lock.
void FinaliseNewGamePacket(SGameScreenPacket& packet, bool fastTrack, bool reverse, bool classic,
                           CGameSystemPointers* pointers);
