/*
 * Encodes and decodes the messages of the partner link and of matchmaking. A writer puts down the
 * tag and then the fields in a fixed order; its reader works on a copy of the bytes, skips the
 * tag, takes the fields in the same order and yields a value if no read failed, no byte is left
 * and the limits hold. Readers do not compare the tag they skip, so a caller first picks the
 * reader, for instance with PeekTag. Apart from the cut in WriteError, limits are enforced on
 * reading, not on writing. A changed layout must be changed in both halves.
 */
#include "Networking/Legacy/LegacyNetMessages.h"

#include <chrono>
#include <cmath>

namespace LegacyNet
{
namespace
{
// A message that starts with its tag.
CNetworkMessage Tagged(const char* tag)
{
    CNetworkMessage message;
    message.AddString(tag);
    return message;
}

// A reader past the message's tag.
CNetworkMessage AfterTag(const CNetworkMessage& message)
{
    // Reading from a copy leaves the caller's message as it was. A tag that cannot be read is not
    // reported here; the callers count on EndsCleanly to see the failure.
    CNetworkMessage reader(message.GetBytes());
    std::string tag;
    reader.ReadString(tag);
    return reader;
}

bool EndsCleanly(const CNetworkMessage& reader)
{
    // A failed read stays recorded in the reader, so one test after the last field covers the
    // earlier reads. The second half refuses a message with extra bytes at its end.
    return !reader.HasFailed() && reader.Remaining() == 0;
}
} // namespace

std::optional<std::string> PeekTag(const CNetworkMessage& message)
{
    CNetworkMessage reader(message.GetBytes());
    std::string tag;
    // Only the tag is read, so an answer says nothing about whether the fields behind it are
    // sound.
    if (!reader.ReadString(tag))
        return std::nullopt;
    return tag;
}

CNetworkMessage WritePing(const char* tag, const SPing& ping)
{
    CNetworkMessage message;
    WritePing(message, tag, ping);
    return message;
}

void WritePing(CNetworkMessage& message, const char* tag, const SPing& ping)
{
    // For "PING" this makes 4 bytes of string length, 4 of tag, 4 of sequence and 8 of time: 20,
    // which is LargestProbeBytes. A longer tag or a new field must raise that constant too.
    message.Clear();
    message.AddString(tag);
    message.AddUInt32(ping.Sequence);
    message.AddUInt64(ping.EchoMicroseconds);
}

std::optional<SPing> ReadPing(const CNetworkMessage& message)
{
    CNetworkMessage reader = AfterTag(message);
    SPing ping;
    // The results are not tested one by one; if the message is too short, EndsCleanly turns the
    // half-filled ping into nothing.
    reader.ReadUInt32(ping.Sequence);
    reader.ReadUInt64(ping.EchoMicroseconds);
    if (!EndsCleanly(reader))
        return std::nullopt;
    return ping;
}

void WriteLatencyReport(CNetworkMessage& message, uint32_t roundTripMs)
{
    // With the tag "LAT" this takes 4 + 3 + 4 = 11 bytes, which fits within LargestProbeBytes.
    message.Clear();
    message.AddString(LatencyTag);
    message.AddUInt32(roundTripMs);
}

std::optional<uint32_t> ReadLatencyReport(const CNetworkMessage& message)
{
    CNetworkMessage reader = AfterTag(message);
    uint32_t roundTripMs = 0;
    reader.ReadUInt32(roundTripMs);
    if (!EndsCleanly(reader))
        return std::nullopt;
    return roundTripMs;
}

CNetworkMessage WriteReady()
{
    CNetworkMessage message = Tagged(ReadyTag);
    return message;
}

CNetworkMessage WriteBye(int32_t reason)
{
    CNetworkMessage message = Tagged(ByeTag);
    message.AddInt32(reason);
    return message;
}

bool IsWellFormedControl(const std::string& tag, const CNetworkMessage& message)
{
    // The tag argument chooses the layout and is not compared with the message's own tag. PING and
    // PONG share one layout.
    if (tag == PingTag || tag == PongTag)
        return ReadPing(message).has_value();
    if (tag == LatencyTag)
        return ReadLatencyReport(message).has_value();
    // Tags not handled above, RDY among them, must have no fields. For BYE the reason is read just
    // to move past it: without its 4 bytes the read fails, and with a fifth byte one is left over,
    // so both are refused.
    CNetworkMessage reader = AfterTag(message);
    if (tag == ByeTag)
    {
        int32_t reason = 0;
        reader.ReadInt32(reason);
    }
    return EndsCleanly(reader);
}

uint64_t SteadyMicroseconds()
{
    // The steady clock counts from an arbitrary start, so a value has meaning only against another
    // from the same clock: 1,250,000 minus 1,200,000 is 50 ms. A peer can echo such a value but
    // not interpret it.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

namespace
{
void AddIds(CNetworkMessage& message, const SGameIds& ids)
{
    // ReadIds takes the two in this order. Both are int32, so a swap on one side would go
    // unnoticed by the readers.
    message.AddInt32(ids.GameId);
    message.AddInt32(ids.SubId);
}

// A string of at most limit bytes; the length is checked before anything is copied.
bool ReadBoundedString(CNetworkMessage& reader, std::string& out, size_t limit)
{
    // The probe reads the length prefix while the reader stays in front of it, so ReadString can
    // read the prefix again. With a limit of 32, a length of 33 is refused without marking the
    // reader as failed; callers must therefore test this result and not rely on EndsCleanly.
    CNetworkMessage probe = reader;
    uint32_t length = 0;
    if (!probe.ReadUInt32(length) || length > limit)
        return false;
    return reader.ReadString(out);
}
} // namespace

bool IsValidId(const std::string& id)
{
    if (id.empty() || id.size() > MaxIdBytes)
        return false;
    // Bytes from 0x80 up fail whether char is signed or not: as negative values they are below
    // 0x21, as positive ones above 0x7e.
    for (char c : id)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

bool IsValidToken(const std::string& token)
{
    // The length must match exactly, and upper-case digits are refused, so a token has a single
    // accepted spelling.
    if (token.size() != TokenChars)
        return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

CNetworkMessage WriteHello(const SGameIds& ids)
{
    CNetworkMessage message = Tagged("HELLO");
    // The version stands directly after the tag, ahead of the ids.
    message.AddUInt16(ProtocolVersion);
    AddIds(message, ids);
    return message;
}

CNetworkMessage WriteHi()
{
    CNetworkMessage message = Tagged("HI");
    message.AddUInt16(ProtocolVersion);
    return message;
}

CNetworkMessage WriteTagOnly(const char* tag)
{
    return Tagged(tag);
}

CNetworkMessage WriteLookingForGame(const SGameIds& ids, uint32_t choiceMask, float rank)
{
    CNetworkMessage message = Tagged("PLZ");
    AddIds(message, ids);
    message.AddUInt32(choiceMask);
    // The rank must be finite, or ReadLookingForGame refuses the whole message.
    message.AddFloat(rank);
    return message;
}

CNetworkMessage WriteCreatePrivateMatch(const SGameIds& ids, const std::string& matchId)
{
    CNetworkMessage message = Tagged("CPM");
    AddIds(message, ids);
    message.AddString(matchId);
    return message;
}

CNetworkMessage WriteInvite(const std::string& matchId, const std::vector<std::string>& playerIds)
{
    CNetworkMessage message = Tagged("INV");
    message.AddString(matchId);
    // The count goes ahead of the ids, because ReadIdList needs it to know how many to read. With
    // more than MaxInvitedPlayers ids, or one that IsValidId refuses, ReadInvite rejects the
    // message as a whole.
    message.AddUInt32(static_cast<uint32_t>(playerIds.size()));
    for (const std::string& id : playerIds)
        message.AddString(id);
    return message;
}

CNetworkMessage WriteFindInvitedGames(const std::string& playerId)
{
    CNetworkMessage message = Tagged("FIG");
    message.AddString(playerId);
    return message;
}

CNetworkMessage WriteInvited(const std::vector<std::string>& matchIds)
{
    CNetworkMessage message = Tagged("INVITED");
    // Same list form as in WriteInvite, but read with the higher limit MaxInvitedMatches. An empty
    // list is valid and is sent as a count of 0.
    message.AddUInt32(static_cast<uint32_t>(matchIds.size()));
    for (const std::string& id : matchIds)
        message.AddString(id);
    return message;
}

CNetworkMessage WriteLookForPrivateGame(const SGameIds& ids, const std::string& ownId,
                                        const std::string& matchId)
{
    CNetworkMessage message = Tagged("LPG");
    AddIds(message, ids);
    // Two strings of the same form follow each other, so the reader could not tell if they were
    // swapped: the player's own id goes first, then the match.
    message.AddString(ownId);
    message.AddString(matchId);
    return message;
}

CNetworkMessage WriteError(int32_t code, const std::string& text)
{
    CNetworkMessage message = Tagged("ERR");
    message.AddInt32(code);
    // Cut to what ReadError accepts: a text of 300 bytes is sent as its first 256. The cut counts
    // bytes, so it can fall inside a multi-byte character.
    message.AddString(text.substr(0, MaxErrorTextBytes));
    return message;
}

CNetworkMessage WritePaired(const SPaired& paired)
{
    CNetworkMessage message = Tagged("PAIRED");
    // Sent as exactly 0 or 1, the two values ReadPaired accepts.
    message.AddUInt8(paired.IsHost ? 1 : 0);
    message.AddString(paired.LinkHost);
    message.AddUInt16(paired.LinkPort);
    message.AddString(paired.Token);
    return message;
}

CNetworkMessage WriteJoin(const SGameIds& ids, const std::string& token)
{
    CNetworkMessage message = Tagged("JOIN");
    AddIds(message, ids);
    message.AddString(token);
    return message;
}

std::optional<uint16_t> ReadHi(const CNetworkMessage& message)
{
    CNetworkMessage reader = AfterTag(message);
    // The version is handed back as read; comparing it with ProtocolVersion is left to the caller.
    uint16_t version = 0;
    reader.ReadUInt16(version);
    if (!EndsCleanly(reader))
        return std::nullopt;
    return version;
}

std::optional<SError> ReadError(const CNetworkMessage& message)
{
    CNetworkMessage reader = AfterTag(message);
    SError error;
    reader.ReadInt32(error.Code);
    // The text's own result has to be tested, since an overlong text does not mark the reader as
    // failed. A failed read of the code shows up in EndsCleanly.
    if (!ReadBoundedString(reader, error.Text, MaxErrorTextBytes) || !EndsCleanly(reader))
        return std::nullopt;
    return error;
}

std::optional<SPaired> ReadPaired(const CNetworkMessage& message)
{
    CNetworkMessage reader = AfterTag(message);
    SPaired paired;
    // Starts at a value that the test below refuses, so a missing byte cannot pass for "not host".
    // Received values from 2 to 255 are refused by the same test.
    uint8_t isHost = 2;
    reader.ReadUInt8(isHost);
    if (!ReadBoundedString(reader, paired.LinkHost, MaxLinkHostBytes))
        return std::nullopt;
    reader.ReadUInt16(paired.LinkPort);
    // The order matters: the token is the last field, so it must be read before EndsCleanly looks
    // for leftover bytes.
    if (!ReadBoundedString(reader, paired.Token, TokenChars) || !EndsCleanly(reader) || isHost > 1 ||
        !IsValidToken(paired.Token))
        return std::nullopt;
    paired.IsHost = isHost == 1;
    return paired;
}

namespace
{
bool ReadIds(CNetworkMessage& reader, SGameIds& ids)
{
    return reader.ReadInt32(ids.GameId) && reader.ReadInt32(ids.SubId);
}

// A match or player id, checked for its length before it is copied.
bool ReadId(CNetworkMessage& reader, std::string& id)
{
    // The length limit comes first, so an overlong id is refused before it is copied; IsValidId
    // then refuses an empty one and characters outside its range.
    return ReadBoundedString(reader, id, MaxIdBytes) && IsValidId(id);
}

// Ids counted by a uint32 of at most limit, each read and checked in turn.
bool ReadIdList(CNetworkMessage& reader, std::vector<std::string>& ids, size_t limit)
{
    uint32_t count = 0;
    // Checked before the loop, so a huge count in a short message cannot make the vector grow.
    if (!reader.ReadUInt32(count) || count > limit)
        return false;
    // A bad id leaves the ids read so far, and the bad one, in the vector; ReadWhole then discards
    // it. Duplicates are kept, and a count of 0 succeeds with an empty list.
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadId(reader, ids.emplace_back()))
            return false;
    return true;
}
} // namespace

namespace
{
// A record read by its fields after the tag, or nothing when a field fails or bytes are left.
template <typename T, typename F> std::optional<T> ReadWhole(const CNetworkMessage& message, F readFields)
{
    // readFields must itself return false for a value out of range, since EndsCleanly sees just
    // failed reads and leftover bytes. A partly filled value does not get out.
    CNetworkMessage reader = AfterTag(message);
    T value{};
    if (!readFields(reader, value) || !EndsCleanly(reader))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<std::vector<std::string>> ReadInvited(const CNetworkMessage& message)
{
    return ReadWhole<std::vector<std::string>>(message,
                                               [](CNetworkMessage& reader, std::vector<std::string>& ids)
                                               { return ReadIdList(reader, ids, MaxInvitedMatches); });
}

std::optional<SHello> ReadHello(const CNetworkMessage& message)
{
    // As in ReadHi, a version other than ProtocolVersion still yields a value, so the caller can
    // see which one the peer speaks.
    return ReadWhole<SHello>(message, [](CNetworkMessage& reader, SHello& hello)
                             { return reader.ReadUInt16(hello.Version) && ReadIds(reader, hello.Ids); });
}

std::optional<SLookingForGame> ReadLookingForGame(const CNetworkMessage& message)
{
    return ReadWhole<SLookingForGame>(message,
                                      [](CNetworkMessage& reader, SLookingForGame& request)
                                      {
                                          // The chain stops at the first field that fails. The
                                          // last test keeps out infinities and NaN, which compares
                                          // false even with itself and would upset any ordering by
                                          // rank.
                                          return ReadIds(reader, request.Ids) &&
                                                 reader.ReadUInt32(request.ChoiceMask) &&
                                                 reader.ReadFloat(request.Rank) &&
                                                 std::isfinite(request.Rank);
                                      });
}

std::optional<SCreatePrivateMatch> ReadCreatePrivateMatch(const CNetworkMessage& message)
{
    return ReadWhole<SCreatePrivateMatch>(
        message, [](CNetworkMessage& reader, SCreatePrivateMatch& request)
        { return ReadIds(reader, request.Ids) && ReadId(reader, request.MatchId); });
}

std::optional<SInvite> ReadInvite(const CNetworkMessage& message)
{
    return ReadWhole<SInvite>(message,
                              [](CNetworkMessage& reader, SInvite& invite) {
                                  // The match id is checked before the list, so a bad one ends the
                                  // read with no player id copied.
                                  return ReadId(reader, invite.MatchId) &&
                                         ReadIdList(reader, invite.PlayerIds, MaxInvitedPlayers);
                              });
}

std::optional<std::string> ReadFindInvitedGames(const CNetworkMessage& message)
{
    // ReadId already has the signature ReadWhole expects, so it serves as the field reader without
    // a lambda.
    return ReadWhole<std::string>(message, ReadId);
}

std::optional<SLookForPrivateGame> ReadLookForPrivateGame(const CNetworkMessage& message)
{
    return ReadWhole<SLookForPrivateGame>(message,
                                          [](CNetworkMessage& reader, SLookForPrivateGame& request) {
                                              return ReadIds(reader, request.Ids) &&
                                                     ReadId(reader, request.OwnId) &&
                                                     ReadId(reader, request.MatchId);
                                          });
}

std::optional<SJoin> ReadJoin(const CNetworkMessage& message)
{
    return ReadWhole<SJoin>(message,
                            [](CNetworkMessage& reader, SJoin& join)
                            {
                                // TokenChars is an upper bound while reading; IsValidToken then
                                // insists on the exact length, so a token of 31 characters passes
                                // the first test and fails the second.
                                return ReadIds(reader, join.Ids) &&
                                       ReadBoundedString(reader, join.Token, TokenChars) &&
                                       IsValidToken(join.Token);
                            });
}

bool IsTagOnly(const CNetworkMessage& message)
{
    // Which tag it is goes unchecked: a message with another tag and no fields passes too.
    return EndsCleanly(AfterTag(message));
}
} // namespace LegacyNet
