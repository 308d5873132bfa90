/*
 * Turns a menu's choice of game into the packet a game screen starts from. MakeNewGamePacket
 * corrects the choice, fills in the packet's kinds and then derives the list of mode files from
 * those fields. FinaliseNewGamePacket works on a packet that is already built: it extends that
 * list, then composes rules from it to narrow the mask of allowed towers. The other functions map
 * a kind or a set of flags to a file name, a record key, a medal bit or a yes/no, and keep no
 * state.
 */
#include "Game/Screens/NewGamePacket.h"

#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Profile/ProfileRecords.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
bool IsDifficulty(int32_t difficulty)
{
    return GameKindName(GameDifficultyNames, difficulty) != nullptr;
}
} // namespace

std::vector<std::string> ComposeModeFiles(const SGameScreenPacket& packet, const std::string& gameTypeFile)
{
    std::vector<std::string> files{"Default/Default.mode"};
    if (packet.isCoop)
        files.emplace_back(CoopModeFile);
    if (const char* difficulty = GameKindName(GameDifficultyNames, packet.difficulty))
        files.push_back(std::string("Difficulty/") + difficulty + ".mode");
    // The standard game and unknown modes come back as an empty string, so they add no entry to
    // the list.
    if (std::string mode = GameModeFile(packet.gameMode); !mode.empty())
        files.push_back(std::move(mode));
    if (packet.masteryEnabled)
        files.push_back("Modes/Mastery" + std::to_string(packet.masteryLevel) + ".mode");
    files.push_back("Maps/" + packet.mapName + ".mode");
    if (packet.fastTrackEnabled)
        files.emplace_back(FastTrackModeFile);
    if (!gameTypeFile.empty())
        files.push_back(gameTypeFile);
    return files;
}

std::string GameModeFile(int32_t gameMode)
{
    if (gameMode == CGameProfile::Standard)
        return {};
    const char* name = GameKindName(GameModeNames, gameMode);
    return name ? std::string("Modes/") + name + ".mode" : std::string();
}

int32_t DifficultyOfChoice(const SNewGameChoice& choice)
{
    if (choice.gameMode != CGameProfile::Standard)
        return MediumDifficulty;
    return IsDifficulty(choice.difficulty) ? choice.difficulty : MediumDifficulty;
}

std::unique_ptr<SGameScreenPacket> MakeNewGamePacket(const SNewGameChoice& choice)
{
    // Only an out-of-range difficulty is logged. A game mode that forces Medium on a valid
    // difficulty passes silently.
    if (!IsDifficulty(choice.difficulty))
        SKY_LOG("A game of difficulty %d is played on Medium", choice.difficulty);
    auto packet = std::make_unique<SGameScreenPacket>();
    packet->difficulty = DifficultyOfChoice(choice);
    packet->gameMode =
        GameKindName(GameModeNames, choice.gameMode) ? choice.gameMode : CGameProfile::Standard;
    packet->gameType = StandardGame;
    packet->mapName = choice.mapName;
    packet->isCoop = choice.coop;
    packet->masteryEnabled = choice.mastery;
    // The clamp comes before the cast: a level of -1 would otherwise become 4294967295 and end up
    // in the mastery file's name.
    packet->masteryLevel = choice.mastery ? static_cast<uint32_t>(std::max(choice.masteryLevel, 0)) : 0;
    // Has to come last, since it reads the fields set above. A standard game has no type file,
    // hence the empty string.
    packet->modeFiles = ComposeModeFiles(*packet, std::string());
    return packet;
}

std::string TrackProgressKey(const std::string& mapName, bool coop, bool mastery)
{
    // Co-op is tested first, so a co-op game in mastery mode uses the "_coop" record.
    if (coop)
        return mapName + "_coop";
    return mastery ? mapName + "_mastery" : mapName;
}

uint32_t MedalOfDifficulty(int32_t difficulty)
{
    // Indexed by the difficulty, so the order must follow the difficulty values: 2 gives
    // HardMedal. IsDifficulty keeps the index within the table.
    static constexpr uint32_t Medals[] = {SMapProgress::EasyMedal, SMapProgress::MediumMedal,
                                          SMapProgress::HardMedal, SMapProgress::ZarodazezeMedal};
    return IsDifficulty(difficulty) ? Medals[difficulty] : 0;
}

bool IsFastTrackAvailable(int32_t gameMode, bool extreme, bool coop, bool mastery)
{
    return (gameMode == CGameProfile::Standard || gameMode == CGameProfile::Vuraravori) && !extreme &&
           !coop && !mastery;
}

void FinaliseNewGamePacket(SGameScreenPacket& packet, bool fastTrack, bool reverse, bool classic,
                           CGameSystemPointers* pointers)
{
    packet.fastTrackEnabled = fastTrack;
    // The file is appended to the existing list, not composed anew, so a second call with Fast
    // Track on would list it twice.
    if (fastTrack)
        packet.modeFiles.emplace_back(FastTrackModeFile);
    packet.reverseEnabled = reverse;
    packet.classicEnabled = classic;
    // Classic replaces any mask already there. Otherwise a mask that is set is kept, and an unset
    // one becomes all 64 bits, so the dereference below has a value.
    if (classic)
        packet.allowedTowers = ClassicTowers;
    else if (!packet.allowedTowers)
        packet.allowedTowers = ~uint64_t{0};
    // Runs after Fast Track's file is added, so that file's locks count too. Locked bits are
    // cleared from the mask: allowed 1110 with locked 0100 leaves 1010. Without rules the mask
    // stays as it is.
    if (const std::unique_ptr<CGameRules> rules = ComposeGameRules(pointers, packet.modeFiles, nullptr, {}))
        *packet.allowedTowers &= ~rules->LockedTowers;
}
