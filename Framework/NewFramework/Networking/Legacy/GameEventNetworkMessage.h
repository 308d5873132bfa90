#pragma once

#include "Networking/Core/NetworkMessage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace LegacyNet
{
// One co-op game event on the partner link: the tag string "GE", then the event's record as a
// second string (its uint32 length, then the record's bytes, the event type first).
class CGameEventNetworkMessage : public CNetworkMessage
{
public:
    static constexpr const char* Tag = "GE";

    // The message that carries this record.
    explicit CGameEventNetworkMessage(std::span<const uint8_t> payload);
    explicit CGameEventNetworkMessage(const std::string& payload);
    // The message of a record of payloadSize bytes, which write puts at the pointer it is handed,
    // written over the storage of the message given (CNetworkMessage::Rewrite).
    template <typename Write>
    CGameEventNetworkMessage(CNetworkMessage&& storage, uint32_t payloadSize, Write&& write)
        : CNetworkMessage(std::move(storage))
    {
        if (uint8_t* payload = StartPayload(payloadSize))
            write(payload);
    }
    // The game event a received message carries, if it is one: see IsValid.
    explicit CGameEventNetworkMessage(const CNetworkMessage& received);

    // Takes the other message's bytes and reads the tag and the payload from where this message's
    // read cursor stands; false for another tag or a string that runs past the end.
    bool ReadFrom(const CNetworkMessage& message) override;

    // The record a game event message carries, found from its first byte without a copy: it lives
    // as long as the message's bytes. Nothing for another tag or a string that runs past the end.
    static std::optional<std::span<const uint8_t>> PayloadOf(const CNetworkMessage& message);

    const std::string& GetPayload() const { return m_payload; }
    bool IsValid() const { return m_valid; }

private:
    // Makes the message the tag, the payload's length and room for the payload, which starts at
    // the pointer answered; null when the message would be too large.
    uint8_t* StartPayload(uint32_t payloadSize);

    std::string m_payload;
    bool m_valid = false;
};
} // namespace LegacyNet
