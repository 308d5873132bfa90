// Everything that reads bytes a realtime peer sends: the stream decoder (with the split of the
// reads and the length limit taken from the input), the datagram parser, the message readers, and
// what the partner and the matchmaking server send (the control messages, the "GE" message and
// every co-op record) and what clients send the server. The first input byte picks the target. What a
// datagram parses to must write back to the same bytes, no reader may pass the end of its message, and what a
// control reader accepts keeps its limits.

#include "Events/EventManager.h"
#include "Game/Events/CoopMessages.h"
#include "Networking/Core/DatagramFraming.h"
#include "Networking/Core/NetworkMessage.h"
#include "Networking/Core/StreamFraming.h"
#include "Networking/Legacy/GameEventNetworkMessage.h"
#include "Networking/Legacy/LegacyNetMessages.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename T> bool Read(CNetworkMessage& message, bool (CNetworkMessage::*read)(T&))
{
    T value;
    return (message.*read)(value);
}

// Reads the message as a script: each byte names the next read. Reads never pass the end and a
// failed read sticks.
void ReadAll(CNetworkMessage& message)
{
    uint8_t op;
    while (message.ReadUInt8(op))
    {
        const uint32_t before = message.Remaining();
        bool ok = false;
        switch (op % 12)
        {
        case 0:
        {
            std::string text;
            ok = message.ReadString(text);
            Check(!ok || text.size() + 4 == before - message.Remaining());
            break;
        }
        case 1:
            ok = Read(message, &CNetworkMessage::ReadBool);
            break;
        case 2:
            ok = Read(message, &CNetworkMessage::ReadInt16);
            break;
        case 3:
            ok = Read(message, &CNetworkMessage::ReadUInt16);
            break;
        case 4:
            ok = Read(message, &CNetworkMessage::ReadInt32);
            break;
        case 5:
            ok = Read(message, &CNetworkMessage::ReadUInt32);
            break;
        case 6:
            ok = Read(message, &CNetworkMessage::ReadInt64);
            break;
        case 7:
            ok = Read(message, &CNetworkMessage::ReadUInt64);
            break;
        case 8:
            ok = Read(message, &CNetworkMessage::ReadFloat);
            break;
        case 9:
            ok = Read(message, &CNetworkMessage::ReadDouble);
            break;
        case 10:
        {
            uint8_t bytes[7];
            ok = message.ReadBytes(bytes, sizeof bytes);
            break;
        }
        default:
            ok = Read(message, &CNetworkMessage::ReadUInt8);
            break;
        }
        Check(message.Remaining() <= before);
        if (!ok)
        {
            Check(message.HasFailed());
            Check(!message.ReadUInt8(op));
            return;
        }
    }
}

void FuzzStream(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // The split of the reads comes from the input too.
    const size_t chunk = data[0] % 32 + 1;
    const uint32_t limit = 64 + data[1] * 16;
    data += 2;
    size -= 2;
    CStreamDecoder decoder(limit);
    size_t delivered = 0;
    auto sink = [&](std::vector<uint8_t>&& bytes)
    {
        Check(!bytes.empty() && bytes.size() <= limit);
        delivered += bytes.size() + StreamFraming::HeaderBytes;
        CNetworkMessage message(std::move(bytes));
        ReadAll(message);
        return true;
    };
    for (size_t offset = 0; offset < size; offset += chunk)
    {
        CStreamDecoder::eResult result = decoder.Feed(data + offset, std::min(chunk, size - offset), sink);
        if (result == CStreamDecoder::eResult::Oversize)
        {
            Check(decoder.GetOversizeLength() > limit);
            break;
        }
    }
    Check(delivered <= size);
}

void FuzzDatagram(const uint8_t* data, size_t size)
{
    DatagramFraming::SDatagram datagram;
    if (DatagramFraming::Parse(data, size, 1446, datagram) != DatagramFraming::eParseResult::Ok)
        return;
    // What parses is exactly what the sender would have written.
    std::vector<uint8_t> again;
    DatagramFraming::Append(datagram.kind, datagram.connectionId, datagram.sequence, datagram.message,
                            datagram.messageSize, again);
    Check(again == std::vector<uint8_t>(data, data + size));
    CNetworkMessage message(std::vector<uint8_t>(datagram.message, datagram.message + datagram.messageSize));
    ReadAll(message);
}
template <size_t... I> void ReadEveryRecord(const CNetworkMessage& message, std::index_sequence<I...>)
{
    (ReadCoopRecord<std::tuple_element_t<I, CoopRecordTypes>>(message), ...);
}

// What a client sends the matchmaking server and relay: what a reader accepts keeps its limits.
void FuzzServerRequest(const CNetworkMessage& message)
{
    LegacyNet::ReadHello(message);
    if (const std::optional<LegacyNet::SLookingForGame> request = LegacyNet::ReadLookingForGame(message))
        Check(std::isfinite(request->Rank));
    if (const std::optional<LegacyNet::SCreatePrivateMatch> request =
            LegacyNet::ReadCreatePrivateMatch(message))
        Check(LegacyNet::IsValidId(request->MatchId));
    if (const std::optional<LegacyNet::SInvite> invite = LegacyNet::ReadInvite(message))
    {
        Check(LegacyNet::IsValidId(invite->MatchId) &&
              invite->PlayerIds.size() <= LegacyNet::MaxInvitedPlayers);
        for (const std::string& id : invite->PlayerIds)
            Check(LegacyNet::IsValidId(id));
    }
    if (const std::optional<std::string> playerId = LegacyNet::ReadFindInvitedGames(message))
        Check(LegacyNet::IsValidId(*playerId));
    if (const std::optional<LegacyNet::SLookForPrivateGame> request =
            LegacyNet::ReadLookForPrivateGame(message))
        Check(LegacyNet::IsValidId(request->OwnId) && LegacyNet::IsValidId(request->MatchId));
    if (const std::optional<LegacyNet::SJoin> join = LegacyNet::ReadJoin(message))
        Check(LegacyNet::IsValidToken(join->Token));
}

void FuzzPartnerMessage(const uint8_t* data, size_t size)
{
    const CNetworkMessage message(std::vector<uint8_t>(data, data + size));
    if (const std::optional<std::string> tag = LegacyNet::PeekTag(message))
        LegacyNet::IsWellFormedControl(*tag, message);
    LegacyNet::ReadHi(message);
    if (const std::optional<LegacyNet::SError> error = LegacyNet::ReadError(message))
        Check(error->Text.size() <= LegacyNet::MaxErrorTextBytes);
    if (const std::optional<LegacyNet::SPaired> paired = LegacyNet::ReadPaired(message))
        Check(LegacyNet::IsValidToken(paired->Token) &&
              paired->LinkHost.size() <= LegacyNet::MaxLinkHostBytes);
    if (const std::optional<std::vector<std::string>> matches = LegacyNet::ReadInvited(message))
    {
        Check(matches->size() <= LegacyNet::MaxInvitedMatches);
        for (const std::string& id : *matches)
            Check(LegacyNet::IsValidId(id));
    }
    FuzzServerRequest(message);
    const LegacyNet::CGameEventNetworkMessage event(message);
    Check(!event.IsValid() || event.GetPayload().size() + 10 <= size);
    static CEventManager events;
    NetworkMessageTranslator(&events, message);
    ReadEveryRecord(message, std::make_index_sequence<std::tuple_size_v<CoopRecordTypes>>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 4)
    {
    case 0:
        FuzzStream(data + 1, size - 1);
        break;
    case 1:
        FuzzDatagram(data + 1, size - 1);
        break;
    case 2:
        FuzzPartnerMessage(data + 1, size - 1);
        break;
    default:
    {
        CNetworkMessage message(std::vector<uint8_t>(data + 1, data + size));
        ReadAll(message);
        break;
    }
    }
    return 0;
}
