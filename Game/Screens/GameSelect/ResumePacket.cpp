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

void AddModeFile(SGameScreenPacket& packet, int32_t mode)
{
    if (mode == CGameProfile::Standard)
        return;
    if (const std::string file = GameModeFile(mode); !file.empty())
        packet.modeFiles.push_back(file);
    else
    {
        SKY_LOG("Unhandled game mode: %d.", mode);
        packet.gameMode = CGameProfile::Standard;
    }
}

void AddGameTypeFiles(SGameScreenPacket& packet, const CGameProfile& saved)
{
    switch (saved.m_GameType)
    {
    case StandardGame:
        break;
    case RandomGame:
    case SpecialGame:
        packet.modeFiles.push_back(saved.m_GameType == RandomGame
                                       ? "missions/" + saved.m_MissionId + ".txt"
                                       : "special_missions/" + saved.m_MissionId + ".mode");
        packet.gameType = saved.m_GameType;
        packet.missionId = saved.m_MissionId;
        packet.missionLocId = saved.m_MissionLocId;
        break;
    case ChallengeGame:
        packet.allowedTowers = saved.m_AllowedTowers;
        if (const char* challenge = GameKindName(ChallengeModes, saved.m_Difficulty))
            packet.modeFiles.push_back(std::string("Modes/") + challenge + ".mode");
        packet.gameType = ChallengeGame;
        break;
    default:
        SKY_LOG("Unhandled game type: %d.", saved.m_GameType);
        break;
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
    if (!hunt.RulesStr.empty() && json_spirit::read(hunt.RulesStr, rules) &&
        rules.type() == json_spirit::obj_type)
        packet.additionalRules = rules.get_obj();
    else if (!hunt.RulesStr.empty())
        SKY_LOG("The saved hunt's rules are not a JSON object; the game resumes without them");
}
} // namespace

std::unique_ptr<SGameScreenPacket> MakeResumePacket(const CGameProfile& saved)
{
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
    packet->gameMode = saved.m_Mode;
    packet->modeFiles.push_back("Default/Default.mode");
    if (const char* difficulty = GameKindName(GameDifficultyNames, saved.m_Difficulty))
        packet->modeFiles.push_back(std::string("Difficulty/") + difficulty + ".mode");
    else
        SKY_LOG("Trying to load a game with no difficulty");
    AddModeFile(*packet, saved.m_Mode);
    if (saved.m_Mastery)
        packet->modeFiles.push_back("Modes/Mastery" + std::to_string(saved.m_MasteryLevel) + ".mode");
    packet->modeFiles.push_back("Maps/" + saved.m_MapName + ".mode");
    // The save keeps the game's fast track, whose rules come after the map's.
    if (saved.m_FastTrackEnabled)
        packet->modeFiles.push_back(FastTrackModeFile);
    AddGameTypeFiles(*packet, saved);
    if (saved.m_ClassicEnabled)
        packet->allowedTowers = ClassicTowers;
    packet->mapName = saved.m_MapName;
    packet->fastTrackEnabled = saved.m_FastTrackEnabled;
    packet->reverseEnabled = saved.m_ReverseEnabled;
    packet->classicEnabled = saved.m_ClassicEnabled;
    packet->masteryEnabled = saved.m_Mastery;
    packet->masteryLevel = saved.m_MasteryLevel;
    packet->isNewGame = false;
    CopyEvents(*packet, saved);
    return packet;
}
