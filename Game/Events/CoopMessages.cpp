#include "Game/Events/CoopMessages.h"

#include "Events/EventManager.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Utilities/Logger.h"

#include <atomic>
#include <cmath>
#include <string>
#include <utility>

namespace
{
std::atomic<bool> networkEventsEnabled{true};

template <size_t I>
bool TranslateCoopRecord(CEventManager* events, CoopRecordDetail::SRecordReader& record, int32_t number,
                         size_t size)
{
    using Record = std::tuple_element_t<I, CoopRecordTypes>;
    if constexpr (I + 1 < std::tuple_size_v<CoopRecordTypes>)
        if (Record::Number != number)
            return TranslateCoopRecord<I + 1>(events, record, number, size);
    Record fields;
    if (!ReadCoopRecordFields(record, fields))
    {
        SKY_LOG("Co-op message %d is malformed (%zu bytes); dropped", number, size);
        return false;
    }
    events->SendEvent(new CGameNetworkEvent<Record::Number>(&fields));
    return true;
}
} // namespace

LegacyNet::CGameEventNetworkMessage GameEventMessageOf(const CNetworkMessage& record)
{
    return LegacyNet::CGameEventNetworkMessage(record.GetBytes());
}

void SetNetworkEventsEnabled(bool enabled)
{
    networkEventsEnabled.store(enabled, std::memory_order_relaxed);
}

bool AreNetworkEventsEnabled()
{
    return networkEventsEnabled.load(std::memory_order_relaxed);
}

void SendGameEventMessage(LegacyNet::CGameEventNetworkMessage&& message, CLegacyNetworkQueue* queue)
{
    if (!queue)
    {
        SKY_LOG("No Network Queue given");
        return;
    }
    queue->Send(std::move(message));
}

void SendNetworkEvent(const CNetworkMessage& record, CLegacyNetworkQueue* queue)
{
    if (AreNetworkEventsEnabled())
        SendGameEventMessage(GameEventMessageOf(record), queue);
}

int32_t PeekCoopMessageNumber(const CNetworkMessage& message)
{
    CoopRecordDetail::SRecordReader reader(message.GetBytes());
    int32_t number = -1;
    reader(number);
    return reader.ok ? number : -1;
}

bool NetworkMessageTranslator(CEventManager* events, const CNetworkMessage& received)
{
    if (!events)
    {
        SKY_LOG("No event manager to post network event");
        return false;
    }
    const std::optional<std::span<const uint8_t>> payload =
        LegacyNet::CGameEventNetworkMessage::PayloadOf(received);
    if (!payload)
        return false;
    CoopRecordDetail::SRecordReader record(*payload);
    int32_t number = 0;
    record(number);
    if (number < 1 || number > static_cast<int32_t>(std::tuple_size_v<CoopRecordTypes>))
    {
        SKY_LOG("Unsupported network event type %d", number);
        return false;
    }
    return TranslateCoopRecord<0>(events, record, number, payload->size());
}
