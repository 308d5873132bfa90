#pragma once

#include "Networking/Core/NetworkMessage.h"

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
    explicit CGameEventNetworkMessage(const std::string& payload);
    // The game event a received message carries, if it is one: see IsValid.
    explicit CGameEventNetworkMessage(const CNetworkMessage& received);

    // Takes the other message's bytes and reads the tag and the payload from where this message's
    // read cursor stands; false for another tag or a string that runs past the end.
    bool ReadFrom(const CNetworkMessage& message) override;

    const std::string& GetPayload() const { return m_payload; }
    bool IsValid() const { return m_valid; }

private:
    std::string m_payload;
    bool m_valid = false;
};
} // namespace LegacyNet
