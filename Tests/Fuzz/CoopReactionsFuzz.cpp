// What the game does with the partner's co-op messages, from arbitrary input: a JSON list whose
// first entry picks the local player's side (0 the host, 1 the guest) and whose other entries
// are messages [number, [fields]] as scripts give them. Each message that its record takes is
// delivered through the translator to a co-op game on the test pack's TestMap, and a frame of
// the game runs after it. Whatever the partner sends, the game answers it or logs a refusal.
#include "FuzzFolder.h"
#include "BaseApplication/GameTime.h"
#include "Game/Events/CoopMessageFields.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Profile/GameKinds.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/GameScreenServices.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The file IO and the game's services, made once; each input opens a game of its own and
// closes it again.
struct SCoopWorld
{
    SCoopWorld() : files(MakeFiles()), games(files.get()) {}

    static std::unique_ptr<CLinuxFileIO> MakeFiles()
    {
        UseFuzzUserFolders();
        auto files = std::make_unique<CLinuxFileIO>();
        files->SetAssetRoot(FuzzPackRoot().string());
        return files;
    }

    std::unique_ptr<CLinuxFileIO> files;
    GameScreenServices games;
};

// The message of an entry [number, [fields]] when its record takes the fields.
bool MessageOf(const json_spirit::mValue& entry, CNetworkMessage& message)
{
    if (entry.type() != json_spirit::array_type)
        return false;
    const json_spirit::mArray& parts = entry.get_array();
    if (parts.size() != 2 || parts[0].type() != json_spirit::int_type ||
        parts[1].type() != json_spirit::array_type)
        return false;
    const int64_t number = parts[0].get_int64();
    std::string error;
    return number >= 0 && number <= 64 &&
           WriteCoopMessageFromFields(static_cast<int32_t>(number), parts[1].get_array(), message, error);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SCoopWorld world;
    json_spirit::mValue value;
    if (!json_spirit::read(std::string(reinterpret_cast<const char*>(data), size), value) ||
        value.type() != json_spirit::array_type || value.get_array().empty() ||
        value.get_array()[0].type() != json_spirit::int_type)
        return 0;
    const json_spirit::mArray& entries = value.get_array();
    SGameScreenPacket packet = GameScreenServices::Packet(StandardGame);
    packet.isCoop = true;
    packet.localPlayerIndex = entries[0].get_int64() == 1 ? 1 : 0;
    CGameScreen& game = world.games.Open(packet);
    std::vector<CNetworkMessage> sent;
    game.m_pSentNetworkMessages = &sent;
    SetNetworkEventsEnabled(true);
    GameTime time;
    time.deltaSeconds = 1.0f / 30.0f;
    for (size_t i = 1; i < entries.size(); ++i)
    {
        CNetworkMessage message;
        if (!MessageOf(entries[i], message))
            continue;
        NetworkMessageTranslator(&world.games.events, GameEventMessageOf(message));
        time.totalSeconds += time.deltaSeconds;
        game.Process(time);
    }
    world.games.Close(game);
    return 0;
}
