#include "Game/Screens/QuickPlay.h"

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/ProfileRecords.h"
#include "Game/Screens/NewGamePacket.h"

#include <charconv>
#include <string_view>

namespace
{
constexpr std::string_view CoopField = "coop=";
constexpr std::string_view ModeField = "mode=";
constexpr std::string_view MasteryField = "mastery=";
constexpr std::string_view ModeFileEnd = ".mode";
constexpr const char* GameUsage = "MAP:DIFFICULTY[:FIELD...]";

std::vector<std::string> SplitFields(const std::string& text)
{
    std::vector<std::string> fields;
    for (size_t begin = 0;;)
    {
        const size_t colon = text.find(':', begin);
        fields.push_back(text.substr(begin, colon == std::string::npos ? std::string::npos : colon - begin));
        if (colon == std::string::npos)
            return fields;
        begin = colon + 1;
    }
}

// A whole number of the text within the bounds.
std::optional<int32_t> WholeWithin(std::string_view text, int32_t low, int32_t high)
{
    int32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// One field into the game; false with the message.
bool ReadGameField(const std::string& field, SQuickPlayGame& game, std::string& error)
{
    const std::string_view text = field;
    if (text == "fasttrack")
        game.fastTrack = true;
    else if (text == "reverse")
        game.reverse = true;
    else if (text == "classic")
        game.classic = true;
    else if (text.starts_with(ModeField))
    {
        int32_t mode = 0;
        if (!GameModeFromString(text.substr(ModeField.size()), mode) || mode == CGameProfile::Standard)
            return error = "mode= takes Vuraravori, Deflation or Sandbox", false;
        game.gameMode = mode;
    }
    else if (text.starts_with(MasteryField))
    {
        const auto level = WholeWithin(text.substr(MasteryField.size()), 1, SMastery::MaxLevel);
        if (!level)
            return error = "mastery= takes a level from 1 to 5", false;
        game.masteryLevel = *level;
    }
    else if (text.starts_with(CoopField))
    {
        const auto side = WholeWithin(text.substr(CoopField.size()), 0, 1);
        if (!side)
            return error = "coop= takes the side 0 or 1", false;
        game.coopSide = side;
    }
    else if (text.size() > ModeFileEnd.size() && text.ends_with(ModeFileEnd))
        game.extraModeFiles.push_back(field);
    else if (text.empty())
        return error = "an empty field", false;
    else
        return error = "unknown field \"" + field + "\"", false;
    return true;
}

// False with the message for a game no menu starts.
bool IsMenuGame(const SQuickPlayGame& game, std::string& error)
{
    const bool coop = game.coopSide.has_value();
    const bool mastery = game.masteryLevel > 0;
    if (game.gameMode != CGameProfile::Standard && (coop || mastery))
        error = "mode= is not played in co-op or in mastery mode";
    else if (coop && mastery)
        error = "mastery= is not played in co-op";
    else if (game.fastTrack && !IsFastTrackAvailable(game.gameMode, false, coop, mastery))
        error = "fasttrack goes with a standard or Vuraravori game of one player outside mastery mode";
    return error.empty();
}
} // namespace

std::optional<SQuickPlayGame> ParseQuickPlayGame(const std::string& text, std::string& error)
{
    const std::vector<std::string> fields = SplitFields(text);
    SQuickPlayGame game;
    if (fields.size() < 2 || fields[0].empty())
    {
        error = std::string("a map and a difficulty are needed: ") + GameUsage;
        return std::nullopt;
    }
    game.map = fields[0];
    if (!GameDifficultyFromString(fields[1], game.difficulty))
    {
        error = "unknown difficulty \"" + fields[1] + "\" (Easy, Medium, Hard or Zarodazeze)";
        return std::nullopt;
    }
    for (size_t i = 2; i < fields.size(); ++i)
        if (!ReadGameField(fields[i], game, error))
            return std::nullopt;
    if (!IsMenuGame(game, error))
        return std::nullopt;
    return game;
}

std::optional<int32_t> QuickPlayCoopSide(const SQuickPlayGame& game)
{
    return game.coopSide;
}

std::unique_ptr<SGameScreenPacket> MakeQuickPlayPacket(const SQuickPlayGame& game,
                                                       CGameSystemPointers* pointers)
{
    const SNewGameChoice choice{.mapName = game.map,
                                .difficulty = game.difficulty,
                                .gameMode = game.gameMode,
                                .coop = game.coopSide.has_value(),
                                .mastery = game.masteryLevel > 0,
                                .masteryLevel = game.masteryLevel};
    std::unique_ptr<SGameScreenPacket> packet = MakeNewGamePacket(choice);
    packet->localPlayerIndex = game.coopSide.value_or(0);
    packet->modeFiles.insert(packet->modeFiles.end(), game.extraModeFiles.begin(), game.extraModeFiles.end());
    FinaliseNewGamePacket(*packet, game.fastTrack, game.reverse, game.classic, pointers);
    return packet;
}
