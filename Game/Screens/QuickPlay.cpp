#include "Game/Screens/QuickPlay.h"

#include "Game/Profile/GameKinds.h"

std::vector<std::string> QuickPlayModeFiles(const std::string& map, const std::string& difficultyName)
{
    return {"Default/Default.mode", "Difficulty/" + difficultyName + ".mode", "Maps/" + map + ".mode"};
}

std::optional<SQuickPlayGame> ParseQuickPlayGame(const std::string& text, std::string& error)
{
    std::vector<std::string> fields;
    for (size_t begin = 0;;)
    {
        const size_t colon = text.find(':', begin);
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
    for (const std::string& file : game.extraModeFiles)
        if (file.empty())
        {
            error = "an empty mode file name";
            return std::nullopt;
        }
    return game;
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
    packet->modeFiles.insert(packet->modeFiles.end(), game.extraModeFiles.begin(), game.extraModeFiles.end());
    return packet;
}
