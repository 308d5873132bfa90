// Co-op messages from arbitrary bytes, as the partner's connection delivers them: the translator
// reads every record type and hands the well-formed ones to the event manager. The same bytes
// after their first as a JSON list of fields (as scripts give them): what a record accepts must
// write a record that the translator reads as well-formed from its "GE" message.
#include "Events/EventManager.h"
#include "Game/Events/CoopMessageFields.h"
#include "Game/Events/CoopMessages.h"
#include "Networking/Core/NetworkMessage.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CEventManager events;
    NetworkMessageTranslator(&events, CNetworkMessage(std::vector<uint8_t>(data, data + size)));
    if (size == 0)
        return 0;
    json_spirit::mValue fields;
    if (!json_spirit::read(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), fields) ||
        fields.type() != json_spirit::array_type)
        return 0;
    const int32_t number = data[0] % 64;
    CNetworkMessage message;
    std::string error;
    if (WriteCoopMessageFromFields(number, fields.get_array(), message, error) &&
        !NetworkMessageTranslator(&events, GameEventMessageOf(message)))
        std::abort();
    return 0;
}
