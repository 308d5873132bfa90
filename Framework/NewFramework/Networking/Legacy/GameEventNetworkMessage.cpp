/*
 * Builds and reads messages made of two length-prefixed strings, the tag and the event's record.
 * Writing goes through StartPayload, which lays out everything before the record and leaves the
 * record's bytes to its caller. Reading either copies the record out with ReadFrom or views it in
 * place with PayloadOf.
 */
#include "Networking/Legacy/GameEventNetworkMessage.h"

#include <cstring>
#include <string_view>

namespace LegacyNet
{
CGameEventNetworkMessage::CGameEventNetworkMessage(std::span<const uint8_t> payload)
{
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (uint8_t* out = StartPayload(static_cast<uint32_t>(payload.size())); out && !payload.empty())
        std::memcpy(out, payload.data(), payload.size());
}

uint8_t* CGameEventNetworkMessage::StartPayload(uint32_t payloadSize)
{
    constexpr uint32_t tagSize = std::char_traits<char>::length(Tag);
    constexpr size_t headerSize = 2 * sizeof(uint32_t) + tagSize;
    // A 3-byte record needs 4 + 2 + 4 + 3 = 13 bytes and starts at offset 10.
    uint8_t* out = Rewrite(headerSize + size_t(payloadSize));
    if (!out)
        return nullptr;
    // Shifts put the lowest byte first whatever the machine's byte order; PayloadOf reads it back
    // the same way.
    const auto putLength = [](uint8_t* at, uint32_t length)
    {
        for (size_t i = 0; i < sizeof length; ++i)
            at[i] = static_cast<uint8_t>(length >> (8 * i));
    };
    putLength(out, tagSize);
    std::memcpy(out + sizeof(uint32_t), Tag, tagSize);
    putLength(out + sizeof(uint32_t) + tagSize, payloadSize);
    return out + headerSize;
}

CGameEventNetworkMessage::CGameEventNetworkMessage(const std::string& payload)
    : CGameEventNetworkMessage(std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()))
{
}

std::optional<std::span<const uint8_t>> CGameEventNetworkMessage::PayloadOf(const CNetworkMessage& message)
{
    std::span<const uint8_t> rest(message.GetData(), message.GetSize());
    // A string at the front of rest, which then starts after it.
    const auto nextString = [&rest]() -> std::optional<std::span<const uint8_t>>
    {
        if (rest.size() < sizeof(uint32_t))
            return std::nullopt;
        const uint32_t length =
            uint32_t(rest[0]) | uint32_t(rest[1]) << 8 | uint32_t(rest[2]) << 16 | uint32_t(rest[3]) << 24;
        // The size check above keeps this subtraction from wrapping; adding 4 to length instead
        // could overflow.
        if (length > rest.size() - sizeof(uint32_t))
            return std::nullopt;
        const std::span<const uint8_t> text = rest.subspan(sizeof(uint32_t), length);
        rest = rest.subspan(sizeof(uint32_t) + length);
        return text;
    };
    const std::optional<std::span<const uint8_t>> tag = nextString();
    if (!tag || std::string_view(reinterpret_cast<const char*>(tag->data()), tag->size()) != Tag)
        return std::nullopt;
    return nextString();
}

CGameEventNetworkMessage::CGameEventNetworkMessage(const CNetworkMessage& received)
{
    // The validity flag is set here alone, so messages built from a payload report false.
    m_valid = ReadFrom(received);
}

bool CGameEventNetworkMessage::ReadFrom(const CNetworkMessage& message)
{
    // Reading from itself skips the copy onto its own bytes.
    if (&message != this)
        CopyBytesFrom(message);
    std::string tag;
    if (!ReadString(tag) || tag != Tag)
        return false;
    return ReadString(m_payload);
}
} // namespace LegacyNet
