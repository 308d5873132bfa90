#include "Game/Events/CoopMessages.h"

#include "Events/EventManager.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Utilities/Logger.h"

#include <atomic>
#include <cmath>
#include <string>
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
std::atomic<bool> networkEventsEnabled{true};

template <size_t I> bool TranslateCoopRecord(CEventManager* events, CNetworkMessage& record, int32_t number)
{
    using Record = std::tuple_element_t<I, CoopRecordTypes>;
    if constexpr (I + 1 < std::tuple_size_v<CoopRecordTypes>)
        if (Record::Number != number)
            return TranslateCoopRecord<I + 1>(events, record, number);
    Record fields;
    if (!ReadCoopRecordFields(record, fields))
    {
        SKY_LOG("Co-op message %d is malformed (%u bytes); dropped", number, record.GetSize());
        return false;
    }
    events->SendEvent(new CGameNetworkEvent<Record::Number>(&fields));
    return true;
}
} // namespace

LegacyNet::CGameEventNetworkMessage GameEventMessageOf(const CNetworkMessage& record)
{
    const std::vector<uint8_t>& bytes = record.GetBytes();
    return LegacyNet::CGameEventNetworkMessage(std::string(bytes.begin(), bytes.end()));
}

void SetNetworkEventsEnabled(bool enabled)
{
    networkEventsEnabled.store(enabled, std::memory_order_relaxed);
}

bool AreNetworkEventsEnabled()
{
    return networkEventsEnabled.load(std::memory_order_relaxed);
}

void SendNetworkEvent(const CNetworkMessage& record, CLegacyNetworkQueue* queue)
{
    if (!AreNetworkEventsEnabled())
        return;
    if (!queue)
    {
        SKY_LOG("No Network Queue given");
        return;
    }
    queue->Send(GameEventMessageOf(record));
}

int32_t PeekCoopMessageNumber(const CNetworkMessage& message)
{
    CNetworkMessage copy(message.GetBytes());
    int32_t number = -1;
    return copy.ReadInt32(number) ? number : -1;
}

bool NetworkMessageTranslator(CEventManager* events, const CNetworkMessage& received)
{
    if (!events)
    {
        SKY_LOG("No event manager to post network event");
        return false;
    }
    const LegacyNet::CGameEventNetworkMessage message(received);
    if (!message.IsValid())
        return false;
    const std::string& payload = message.GetPayload();
    CNetworkMessage record(std::vector<uint8_t>(payload.begin(), payload.end()));
    int32_t number = 0;
    record.ReadInt32(number);
    if (number < 1 || number > static_cast<int32_t>(std::tuple_size_v<CoopRecordTypes>))
    {
        SKY_LOG("Unsupported network event type %d", number);
        return false;
    }
    return TranslateCoopRecord<0>(events, record, number);
}
