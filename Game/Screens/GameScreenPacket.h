#pragma once

#include "BaseApplication/ScreenData.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CBaseTower;

// What starts a game: filled by whichever screen starts one and handed to "GameScreen", which
// copies it. Kinds and types are the values of GameKinds.h; puffet types are bits of the puffet
// vocabulary, 1 meaning none.
struct SGameScreenPacket : public IScreenData
{
    int32_t difficulty = 0;
    int32_t gameMode = 0;
    int32_t gameType = 0; // also picks the save file
    // Towers that may be built (bits of the tower vocabulary); absent: any.
    std::optional<uint64_t> allowedTowers;
    std::string missionId;
    std::string missionTitle;
    std::string missionLocId;
    // Game-setup files under "Assets/JSON/GameModeDefinitions/", combined in list order.
    std::vector<std::string> modeFiles;
    std::string mapName;
    bool isNewGame = true; // false: resume the saved game of gameType
    bool fastTrackEnabled = false;
    bool reverseEnabled = false;
    bool classicEnabled = false;
    bool masteryEnabled = false;
    uint32_t masteryLevel = 0;
    int32_t bossType = 1; // read only in boss games
    std::string puffetvasionEventId;
    std::string puffetHuntEventId;
    int32_t puffetHuntIndex = 0;
    int32_t puffetHuntType = 1;
    int32_t puffetHuntRound = -1;
    int32_t puffetHuntMMAward = 0;
    float puffetHuntMMRangeX = 0.0f;
    float puffetHuntMMRangeY = 0.0f;
    uint64_t puffetHuntAgentAward = 0;
    int32_t puffetHuntRespawnTime = 0; // seconds
    std::string preferredZedezoEventId;
    int32_t preferredZedezoEventCycle = -1;
    std::string theCrucibleEventId;
    int32_t theCrucibleEventCycle = -1;
    std::string mixNMatchEventId;
    int32_t mixNMatchEventCycle = -1;
    std::string zedezoTeamEventId;
    int32_t zedezoTeamEventCycle = -1;
    std::string collectibleEventId;
    int32_t collectibleReward = 0;
    int32_t collectibleStartDay = 0;
    int32_t localPlayerIndex = 0; // co-op: 0 hosts, 1 joined
    // The game's seed, which a map's random entrances follow (a partner plays with the host's);
    // 0: the game takes the calendar second, which a synthetic clock keeps the same run to run.
    uint32_t gameSeed = 0;
    // Co-op: the key of the private-game service the match was made through (0: none).
    int32_t privateGameType = 0;
    bool isCoop = false;
    // A co-op game the launcher plays with no partner link at all (scripted tests): it has no
    // partner to lose, so the connection watch leaves it alone.
    bool coopWithoutLink = false;
    int32_t coopConnectionHandle = 0;
    std::string allyName;
    double allyCash = 0.0;
    uint64_t allyCashExtra = 0; // carried with the ally's cash; no builder sets it
    std::vector<std::string> allySpecialties;
    std::vector<int32_t> allySpecialtyLevels;
    std::vector<std::string> allySkins; // product ids the partner owns
    std::vector<std::string> allyLabItems;
    std::vector<int32_t> allyLabXP;
    uint64_t allyItemFlags = 0;       // bit 0: owns the puffet scrambler
    CBaseTower* dummyTower = nullptr; // borrowed
    // Rules and setup applied after modeFiles.
    json_spirit::mObject additionalRules;

    // A hunt runs only with both a hunted type and a round.
    bool HasPuffetHunt() const { return puffetHuntType != 1 && puffetHuntRound != -1; }
};
