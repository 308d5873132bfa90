#pragma once

#include "Game/Screens/GameScreenPacket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Read after the default rules in every co-op game, as the co-op lobbies compose theirs.
inline constexpr const char* CoopModeFile = "Modes/Coop.mode";

// A new Standard game on a map at a difficulty, as quick play starts one.
struct SQuickPlayGame
{
    std::string map;
    int32_t difficulty = 0; // eGameDifficulty
    // Mode files read after the map's, in order.
    std::vector<std::string> extraModeFiles;
};

// "MAP:DIFFICULTY[:FILE...]"; null with a message for an empty map, an unknown difficulty or an
// empty file name.
std::optional<SQuickPlayGame> ParseQuickPlayGame(const std::string& text, std::string& error);

// The side of a "coop=SIDE" game (0 hosts); nothing for a game of one player.
std::optional<int32_t> QuickPlayCoopSide(const SQuickPlayGame& game);

// The packet that opens "GameScreen" for the game.
std::unique_ptr<SGameScreenPacket> MakeQuickPlayPacket(const SQuickPlayGame& game);
