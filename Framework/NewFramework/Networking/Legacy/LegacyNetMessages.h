#pragma once

#include "Networking/Core/NetworkMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The control messages of the co-op partner link. Each is a tag string, then its fields; a
// control message is read strictly: every field present and nothing after them.
namespace LegacyNet
{
inline constexpr const char* PingTag = "PING";
inline constexpr const char* PongTag = "PONG";
inline constexpr const char* LatencyTag = "LAT";
inline constexpr const char* ReadyTag = "RDY";
inline constexpr const char* ByeTag = "BYE";

// The tag at the front of a message; nothing when it has none.
std::optional<std::string> PeekTag(const CNetworkMessage& message);

// A latency probe, answered at once with the same fields under PONG.
struct SPing
{
    uint32_t Sequence = 0;
    uint64_t EchoMicroseconds = 0; // the sender's steady clock
};
CNetworkMessage WritePing(const char* tag, const SPing& ping);
// The same written into a message, emptied first: a message kept for each probe keeps its storage
// and allocates only for the first.
void WritePing(CNetworkMessage& message, const char* tag, const SPing& ping);
std::optional<SPing> ReadPing(const CNetworkMessage& message);

// The bytes of the largest probe, a PING or PONG.
inline constexpr size_t LargestProbeBytes = 2 * sizeof(uint32_t) + 4 + sizeof(uint64_t);

// The round trip the sender measured, in whole milliseconds, written into a message emptied
// first, as WritePing does.
void WriteLatencyReport(CNetworkMessage& message, uint32_t roundTripMs);
std::optional<uint32_t> ReadLatencyReport(const CNetworkMessage& message);

CNetworkMessage WriteReady();
// The reason the sender is closing the link.
CNetworkMessage WriteBye(int32_t reason);
// Whether a control message of that tag has exactly its fields.
bool IsWellFormedControl(const std::string& tag, const CNetworkMessage& message);

// The steady wall clock in microseconds, never the game's synthetic clock.
uint64_t SteadyMicroseconds();

// The matchmaking connection and the first messages of the partner link. Each reader answers
// nothing for a message that is not exactly of its layout and limits.
inline constexpr uint16_t ProtocolVersion = 1;
inline constexpr size_t MaxIdBytes = 64;
inline constexpr size_t MaxInvitedPlayers = 16;
inline constexpr size_t MaxInvitedMatches = 64;
inline constexpr size_t MaxErrorTextBytes = 256;
inline constexpr size_t MaxLinkHostBytes = 255;
inline constexpr size_t TokenChars = 32;

// Match and player ids: 1 to 64 bytes of printable ASCII without spaces.
bool IsValidId(const std::string& id);
// 32 lower-case hexadecimal characters.
bool IsValidToken(const std::string& token);

struct SGameIds
{
    int32_t GameId = 0;
    int32_t SubId = 0;
    bool operator==(const SGameIds&) const = default;
};

struct SPaired
{
    bool IsHost = false;
    std::string LinkHost;  // empty: the server's host
    uint16_t LinkPort = 0; // 0: the server's port
    std::string Token;
};

struct SError
{
    int32_t Code = 0;
    std::string Text;
};

CNetworkMessage WriteHello(const SGameIds& ids);
CNetworkMessage WriteHi();
CNetworkMessage WriteTagOnly(const char* tag);
CNetworkMessage WriteLookingForGame(const SGameIds& ids, uint32_t choiceMask, float rank);
CNetworkMessage WriteCreatePrivateMatch(const SGameIds& ids, const std::string& matchId);
CNetworkMessage WriteInvite(const std::string& matchId, const std::vector<std::string>& playerIds);
CNetworkMessage WriteFindInvitedGames(const std::string& playerId);
CNetworkMessage WriteInvited(const std::vector<std::string>& matchIds);
CNetworkMessage WriteLookForPrivateGame(const SGameIds& ids, const std::string& ownId,
                                        const std::string& matchId);
CNetworkMessage WriteError(int32_t code, const std::string& text);
CNetworkMessage WritePaired(const SPaired& paired);
CNetworkMessage WriteJoin(const SGameIds& ids, const std::string& token);

// What the server reads from its clients.
struct SHello
{
    uint16_t Version = 0;
    SGameIds Ids;
};
struct SLookingForGame
{
    SGameIds Ids;
    uint32_t ChoiceMask = 0;
    float Rank = 0.0f; // finite
};
struct SCreatePrivateMatch
{
    SGameIds Ids;
    std::string MatchId;
};
struct SInvite
{
    std::string MatchId;
    std::vector<std::string> PlayerIds; // at most MaxInvitedPlayers
};
struct SLookForPrivateGame
{
    SGameIds Ids;
    std::string OwnId;
    std::string MatchId;
};
struct SJoin
{
    SGameIds Ids;
    std::string Token;
};

std::optional<SHello> ReadHello(const CNetworkMessage& message);
std::optional<SLookingForGame> ReadLookingForGame(const CNetworkMessage& message);
std::optional<SCreatePrivateMatch> ReadCreatePrivateMatch(const CNetworkMessage& message);
std::optional<SInvite> ReadInvite(const CNetworkMessage& message);
std::optional<std::string> ReadFindInvitedGames(const CNetworkMessage& message);
std::optional<SLookForPrivateGame> ReadLookForPrivateGame(const CNetworkMessage& message);
std::optional<SJoin> ReadJoin(const CNetworkMessage& message);

// What the client reads from the server.
std::optional<uint16_t> ReadHi(const CNetworkMessage& message);
std::optional<SError> ReadError(const CNetworkMessage& message);
std::optional<SPaired> ReadPaired(const CNetworkMessage& message);
std::optional<std::vector<std::string>> ReadInvited(const CNetworkMessage& message);
// Whether the message is exactly its tag.
bool IsTagOnly(const CNetworkMessage& message);
} // namespace LegacyNet
