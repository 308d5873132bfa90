#pragma once

#include "Game/Screens/GameScreenPacket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CGameSystemPointers;

// A new Standard game on a map at a difficulty, as quick play starts one, and as the launcher
// starts any game the menus would: a game mode (played on Medium), the add-ons, mastery mode and
// co-op.
struct SQuickPlayGame
{
    std::string map;
    int32_t difficulty = 0; // eGameDifficulty
    // Mode files read after the map's, in order (before Fast Track's).
    std::vector<std::string> extraModeFiles;
    int32_t gameMode = 0;     // CGameProfile::eGameMode
    int32_t masteryLevel = 0; // 1 to 5 in mastery mode
    bool fastTrack = false;
    bool reverse = false;
    bool classic = false;
    std::optional<int32_t> coopSide; // 0 hosts; none for a game of one player

    // A standard game of one player with nothing added.
    static SQuickPlayGame OnMap(std::string map, int32_t difficulty)
    {
        SQuickPlayGame game;
        game.map = std::move(map);
        game.difficulty = difficulty;
        return game;
    }
};

// "MAP:DIFFICULTY[:FIELD...]", each field one of "mode=Vuraravori|Deflation|Sandbox",
// "fasttrack", "reverse", "classic", "mastery=N" (1 to 5), "coop=SIDE" (0 or 1) or a ".mode" file
// read after the map's; null with a message for an empty map, an unknown difficulty, a field it
// does not know, or a game the menus never start (a game mode in co-op or mastery mode, Fast Track
// where it is not offered, mastery mode in co-op).
std::optional<SQuickPlayGame> ParseQuickPlayGame(const std::string& text, std::string& error);

// The side of a "coop=SIDE" game (0 hosts); nothing for a game of one player.
std::optional<int32_t> QuickPlayCoopSide(const SQuickPlayGame& game);

// The packet that opens "GameScreen" for the game, built as the game mode screens build theirs;
// the registry's mode files give the towers the rules lock.
std::unique_ptr<SGameScreenPacket> MakeQuickPlayPacket(const SQuickPlayGame& game,
                                                       CGameSystemPointers* pointers);
