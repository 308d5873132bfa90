/*
 * Turns a saved profile into the packet that opens the game screen on that saved game.
 * MakeResumePacket checks the names that end up in file paths, copies the plain options, lets
 * SetGameTypeFields add what depends on the game type and hand back that type's file, and then
 * composes the mode files. ComposeModeFiles is given the packet itself, so the difficulty, mode,
 * map and type have to be in it by then. The event fields are copied last and take no part in the
 * choice of files.
 */
#include "Game/Screens/GameSelect/ResumePacket.h"

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/Generic/Menu/MissionInfoPanel.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <string>

namespace
{
constexpr const char* ChallengeModes[] = {"ChallengeEasy", "ChallengeMedium", "ChallengeHard",
                                          "ChallengeZarodazeze"};

// The saved mode, or the standard game for a value that is no mode.
int32_t SavedGameMode(int32_t mode)
{
    // Standard passes before its file is looked up, so it raises no log even if GameModeFile has
    // nothing for it. Any other mode counts as known only when GameModeFile names a file.
    if (mode == CGameProfile::Standard || !GameModeFile(mode).empty())
        return mode;
    SKY_LOG("Unhandled game mode: %d.", mode);
    return CGameProfile::Standard;
}

// The fields of the saved game's type; the file of the type, when it has one.
std::string SetGameTypeFields(SGameScreenPacket& packet, const CGameProfile& saved)
{
    // The id goes into the path as it stands, because MakeResumePacket has already checked it for
    // these two types. A random game with the id "x7" gives "missions/x7.txt", a special one
    // "special_missions/x7.mode". A standard or unknown type leaves the packet's own default type
    // in place.
    switch (saved.m_GameType)
    {
    case StandardGame:
        return {};
    case RandomGame:
    case SpecialGame:
        packet.gameType = saved.m_GameType;
        packet.missionId = saved.m_MissionId;
        packet.missionLocId = saved.m_MissionLocId;
        return saved.m_GameType == RandomGame ? "missions/" + saved.m_MissionId + ".txt"
                                              : "special_missions/" + saved.m_MissionId + ".mode";
    case ChallengeGame:
        packet.allowedTowers = saved.m_AllowedTowers;
        packet.gameType = ChallengeGame;
        // The saved difficulty picks the name. Without a match the game still resumes as a
        // challenge with its saved towers, only without a challenge file.
        if (const char* challenge = GameKindName(ChallengeModes, saved.m_Difficulty))
            return std::string("Modes/") + challenge + ".mode";
        return {};
    default:
        SKY_LOG("Unhandled game type: %d.", saved.m_GameType);
        return {};
    }
}

void CopyEvents(SGameScreenPacket& packet, const CGameProfile& saved)
{
    packet.collectibleEventId = saved.m_CollectibleEventID;
    packet.collectibleReward = saved.m_CollectibleReward;
    packet.collectibleStartDay = saved.m_CollectibleStartDay;
    packet.preferredZedezoEventId = saved.GetPreferredZedezoInfo()->eventID;
    packet.preferredZedezoEventCycle = saved.GetPreferredZedezoInfo()->cycle;
    packet.zedezoTeamEventId = saved.GetZedezoTeamInfo()->eventID;
    packet.zedezoTeamEventCycle = saved.GetZedezoTeamInfo()->cycle;
    const SGameHuntRecord& hunt = saved.m_Hunt;
    // An empty event id means the save holds no hunt, so the hunt fields keep the packet's
    // defaults.
    if (hunt.EventID.empty())
        return;
    packet.puffetHuntEventId = hunt.EventID;
    packet.puffetHuntType = hunt.Type;
    packet.puffetHuntRound = hunt.Round;
    packet.puffetHuntIndex = hunt.Index;
    packet.puffetHuntMMAward = hunt.MMAward;
    packet.puffetHuntMMRangeX = hunt.MMRangeX;
    packet.puffetHuntMMRangeY = hunt.MMRangeY;
    packet.puffetHuntAgentAward = hunt.AgentAward;
    packet.puffetHuntRespawnTime = hunt.RespawnTime;
    json_spirit::mValue rules;
    // The type is tested before get_obj, which throws on anything but an object: "[1,2]" parses
    // well but is an array.
    if (!hunt.RulesStr.empty() && json_spirit::read(hunt.RulesStr, rules) &&
        rules.type() == json_spirit::obj_type)
        packet.additionalRules = rules.get_obj();
    else if (!hunt.RulesStr.empty())
        SKY_LOG("The saved hunt's rules are not a JSON object; the game resumes without them");
}
} // namespace

std::unique_ptr<SGameScreenPacket> MakeResumePacket(const CGameProfile& saved)
{
    // The mission id is checked only for the types that build a path from it, so a leftover id in
    // a standard or challenge save does not stop the resume.
    const bool missionGame = saved.m_GameType == RandomGame || saved.m_GameType == SpecialGame;
    if (!CBaseFileIO::IsPlainName(saved.m_MapName) ||
        (missionGame && !CMissionInfoPanel::IsMissionFileId(saved.m_GameType, saved.m_MissionId)))
    {
        SKY_LOG("The saved game names its map \"%s\" or mission \"%s\" with more than a plain name; it is "
                "not resumed",
                saved.m_MapName, saved.m_MissionId);
        return nullptr;
    }
    auto packet = std::make_unique<SGameScreenPacket>();
    packet->difficulty = saved.m_Difficulty;
    packet->gameMode = SavedGameMode(saved.m_Mode);
    if (!GameKindName(GameDifficultyNames, saved.m_Difficulty))
        SKY_LOG("Trying to load a game with no difficulty");
    packet->mapName = saved.m_MapName;
    // The save keeps the game's fast track, whose rules come after the map's.
    packet->fastTrackEnabled = saved.m_FastTrackEnabled;
    packet->reverseEnabled = saved.m_ReverseEnabled;
    packet->classicEnabled = saved.m_ClassicEnabled;
    packet->masteryEnabled = saved.m_Mastery;
    packet->masteryLevel = saved.m_MasteryLevel;
    const std::string typeFile = SetGameTypeFields(*packet, saved);
    packet->modeFiles = ComposeModeFiles(*packet, typeFile);
    // Has to follow SetGameTypeFields, which writes the saved towers of a challenge game into the
    // same field; the classic set wins.
    if (saved.m_ClassicEnabled)
        packet->allowedTowers = ClassicTowers;
    packet->isNewGame = false;
    CopyEvents(*packet, saved);
    return packet;
}
