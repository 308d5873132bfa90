#include "Game/Events/CoopMessages.h"

#include "Events/EventManager.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <utility>

namespace CoopRecordDetail
{
void SRecordReader::operator()(float& value)
{
    ok = message.ReadFloat(value) && std::isfinite(value) && ok;
}

void SRecordReader::operator()(double& value)
{
    ok = message.ReadDouble(value) && std::isfinite(value) && ok;
}
} // namespace CoopRecordDetail

namespace
{
template <size_t I> bool TranslateCoopRecord(CEventManager* events, CNetworkMessage& message, int32_t number)
{
    if constexpr (I == std::tuple_size_v<CoopRecordTypes>)
    {
        SKY_LOG("Co-op message %d is not one the game knows; dropped", number);
        return false;
    }
    else
    {
        using Record = std::tuple_element_t<I, CoopRecordTypes>;
        if (Record::Number != number)
            return TranslateCoopRecord<I + 1>(events, message, number);
        Record record;
        if (!ReadCoopRecordFields(message, record))
        {
            SKY_LOG("Co-op message %d is malformed (%u bytes); dropped", number, message.GetSize());
            return false;
        }
        if (events)
            events->SendEvent(new CGameNetworkEvent<Record::Number>(&record));
        return true;
    }
}
} // namespace

int32_t PeekCoopMessageNumber(const CNetworkMessage& message)
{
    CNetworkMessage copy(message.GetBytes());
    int32_t number = -1;
    return copy.ReadInt32(number) ? number : -1;
}

bool NetworkMessageTranslator(CEventManager* events, const CNetworkMessage& received)
{
    CNetworkMessage message(received.GetBytes());
    int32_t number = 0;
    if (!message.ReadInt32(number))
    {
        SKY_LOG("Co-op message of %u bytes has no number; dropped", received.GetSize());
        return false;
    }
    return TranslateCoopRecord<0>(events, message, number);
}
