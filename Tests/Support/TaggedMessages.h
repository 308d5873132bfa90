#pragma once

#include "Networking/Core/NetworkMessage.h"
#include "Networking/Legacy/LegacyNetMessages.h"

#include <string>
#include <vector>

// The messages of one tag, in the order they came.
inline std::vector<CNetworkMessage> MessagesOfTag(const std::vector<CNetworkMessage>& messages,
                                                  const std::string& tag)
{
    std::vector<CNetworkMessage> found;
    for (const CNetworkMessage& message : messages)
        if (LegacyNet::PeekTag(message) == tag)
            found.push_back(message);
    return found;
}
