#include "Networking/Legacy/GameEventNetworkMessage.h"

namespace LegacyNet
{
CGameEventNetworkMessage::CGameEventNetworkMessage(const std::string& payload)
{
    AddString(Tag);
    AddString(payload);
}

CGameEventNetworkMessage::CGameEventNetworkMessage(const CNetworkMessage& received)
{
    m_valid = ReadFrom(received);
}

bool CGameEventNetworkMessage::ReadFrom(const CNetworkMessage& message)
{
    if (&message != this)
        CopyBytesFrom(message);
    std::string tag;
    if (!ReadString(tag) || tag != Tag)
        return false;
    return ReadString(m_payload);
}
} // namespace LegacyNet
