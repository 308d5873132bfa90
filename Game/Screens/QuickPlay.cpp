/*
 * Reads a quick play game from one line of text and builds the packet that opens the game screen
 * for it. The co-op side gets no field of its own: it stays among the extra mode files as
 * "coop=SIDE", and FindCoopSide looks it up each time it is needed. Parsing refuses a bad side,
 * while the packet builder takes the side as it finds it.
 */
#include "Game/Screens/QuickPlay.h"

#include "Game/Factories/GameSetupFactory.h"
#include "Game/Profile/GameKinds.h"

#include <string_view>

namespace
{
constexpr std::string_view CoopField = "coop=";

// A "coop=SIDE" field among the files makes a co-op game with no connection, played on SIDE (0
// hosts); nullopt without one, -1 for a side other than 0 or 1.
std::optional<int32_t> FindCoopSide(const std::vector<std::string>& fields)
{
    // The first coop= field decides the side; the search stops there.
    for (const std::string& field : fields)
        if (field.starts_with(CoopField))
        {
            const std::string side = field.substr(CoopField.size());
            return side == "0" ? 0 : side == "1" ? 1 : -1;
        }
    return std::nullopt;
}

bool CoopSideOf(const SQuickPlayGame& game, std::string& error)
{
    // A game without the field counts as side 0 here and passes; only the -1 of a bad side fails.
    if (FindCoopSide(game.extraModeFiles).value_or(0) >= 0)
        return true;
    error = "coop= takes the side 0 or 1";
    return false;
}
} // namespace

std::optional<SQuickPlayGame> ParseQuickPlayGame(const std::string& text, std::string& error)
{
    std::vector<std::string> fields;
    for (size_t begin = 0;;)
    {
        const size_t colon = text.find(':', begin);
        // The last field runs to the end of the text, so "A:Hard:" gives "A", "Hard" and an empty
        // third field, which is refused below as a file name.
        fields.push_back(text.substr(begin, colon == std::string::npos ? std::string::npos : colon - begin));
        if (colon == std::string::npos)
            break;
        begin = colon + 1;
    }
    SQuickPlayGame game;
    if (fields.size() < 2 || fields[0].empty())
    {
        error = "a map and a difficulty are needed: MAP:DIFFICULTY[:FILE...]";
        return std::nullopt;
    }
    game.map = fields[0];
    if (!GameDifficultyFromString(fields[1], game.difficulty))
    {
        error = "unknown difficulty \"" + fields[1] + "\" (Easy, Medium, Hard or Zarodazeze)";
        return std::nullopt;
    }
    game.extraModeFiles.assign(fields.begin() + 2, fields.end());
    if (!CoopSideOf(game, error))
        return std::nullopt;
    for (const std::string& file : game.extraModeFiles)
        if (file.empty())
        {
            error = "an empty mode file name";
            return std::nullopt;
        }
    return game;
}

std::optional<int32_t> QuickPlayCoopSide(const SQuickPlayGame& game)
{
    return FindCoopSide(game.extraModeFiles);
}

std::unique_ptr<SGameScreenPacket> MakeQuickPlayPacket(const SQuickPlayGame& game)
{
    auto packet = std::make_unique<SGameScreenPacket>();
    packet->difficulty = game.difficulty;
    packet->gameMode = 0;
    packet->gameType = StandardGame;
    packet->mapName = game.map;
    packet->isNewGame = true;
    packet->modeFiles = QuickPlayModeFiles(game.map, GameKindName(GameDifficultyNames, game.difficulty));
    const std::optional<int32_t> coopSide = FindCoopSide(game.extraModeFiles);
    packet->isCoop = coopSide.has_value();
    packet->localPlayerIndex = coopSide.value_or(0);
    // Inserting at the second place needs at least one file already in the list.
    if (packet->isCoop)
        packet->modeFiles.insert(packet->modeFiles.begin() + 1, CoopModeFile);
    for (const std::string& file : game.extraModeFiles)
        if (!file.starts_with(CoopField))
            packet->modeFiles.push_back(file);
    return packet;
}
