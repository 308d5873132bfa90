#pragma once

#include "Events/Event.h"
#include "Game/Events/CoopRecords.h"
#include "Networking/Core/NetworkMessage.h"
#include "Networking/Legacy/GameEventNetworkMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

class CEventManager;
class CLegacyNetworkQueue;

// Every co-op record, in the order of their numbers 1 to 42.
using CoopRecordTypes = std::tuple<
    SSendingPlayerInfo, SNetworkEventData<eNET_Reserved2>, SOpponentSelectedTower, SOpponentDeselectedTower,
    SNetworkEventData<eNET_Reserved5>, SChangeGameMode, SChangeMap, SOpponentLoaded, SOpponentSyncRetrieved,
    SNetworkEventData<eNET_Reserved10>, SNetworkEventData<eNET_Reserved11>, SNetworkEventData<eNET_Reserved12>,
    SRequestStartRound, SHostStartingARound, SRequestFastForward, SFastForward, SOpponentRoundComplete,
    SOpponentBuiltATower, SOpponentConfirmBuiltATower, SOpponentSoldATower, SOpponentUpgradedATower,
    SOpponentSentPuffetWave, SOpponentRemovedPuffetWave, SNetworkEventData<eNET_Reserved24>,
    SNetworkEventData<eNET_Reserved25>, SNetworkEventData<eNET_Reserved26>, SOpponentTowerTargetModeChanged,
    SOpponentFlightPathChanged, SOpponentUsedAbility, SOpponentTargetPositionChanged,
    SOpponentMovementPositionChanged, SOpponentPatrolPositionChanged, SOpponentRedeploy, SOpponentOverclock,
    SOpponentCollectedCollectable, SOpponentActivatedTowerBoost, SOpponentActivatedPuffetBoost, SAllyGaveMoney,
    SAllySentMoneyUpdate, SAllyFreeplayDecision, SAllyRequestCash, SGameNetTick>;

namespace CoopRecordDetail
{
template <int32_t N, size_t I = 0> constexpr size_t IndexOfNumber()
{
    if constexpr (I == std::tuple_size_v<CoopRecordTypes>)
        return I;
    else if constexpr (std::tuple_element_t<I, CoopRecordTypes>::Number == N)
        return I;
    else
        return IndexOfNumber<N, I + 1>();
}

// A field written by itself rather than through its own Fields.
template <typename T> constexpr bool IsPlainField = std::is_arithmetic_v<T> || std::is_same_v<T, std::string>;

struct SRecordWriter
{
    CNetworkMessage& message;
    void operator()(bool value) { message.AddBool(value); }
    void operator()(uint8_t value) { message.AddUInt8(value); }
    void operator()(int16_t value) { message.AddInt16(value); }
    void operator()(int32_t value) { message.AddInt32(value); }
    void operator()(uint32_t value) { message.AddUInt32(value); }
    void operator()(int64_t value) { message.AddInt64(value); }
    void operator()(uint64_t value) { message.AddUInt64(value); }
    void operator()(float value) { message.AddFloat(value); }
    void operator()(double value) { message.AddDouble(value); }
    void operator()(const std::string& value) { message.AddString(value); }
    template <typename T> void operator()(const std::vector<T>& values)
    {
        message.AddUInt32(static_cast<uint32_t>(values.size()));
        for (const T& value : values)
        {
            if constexpr (IsPlainField<T>)
                (*this)(value);
            else
            {
                T entry = value; // Fields lists members for reading and writing alike
                entry.Fields(*this);
            }
        }
    }
};

// Reads with the message's bounds checks; a count that the rest of the message cannot hold
// fails before anything is reserved, and so does a float that is not finite.
struct SRecordReader
{
    CNetworkMessage& message;
    bool ok = true;
    void operator()(bool& value) { ok = message.ReadBool(value) && ok; }
    void operator()(uint8_t& value) { ok = message.ReadUInt8(value) && ok; }
    void operator()(int16_t& value) { ok = message.ReadInt16(value) && ok; }
    void operator()(int32_t& value) { ok = message.ReadInt32(value) && ok; }
    void operator()(uint32_t& value) { ok = message.ReadUInt32(value) && ok; }
    void operator()(int64_t& value) { ok = message.ReadInt64(value) && ok; }
    void operator()(uint64_t& value) { ok = message.ReadUInt64(value) && ok; }
    // The message refuses a length beyond its end before anything is copied.
    void operator()(std::string& value) { ok = message.ReadString(value) && ok; }
    void operator()(float& value);
    void operator()(double& value);
    template <typename T> void operator()(std::vector<T>& values)
    {
        uint32_t count = 0;
        (*this)(count);
        T probe{};
        const size_t size = ElementSize(probe);
        if (!ok || size == 0 || count > message.Remaining() / size)
        {
            ok = false;
            return;
        }
        values.assign(count, T{});
        for (T& value : values)
        {
            if constexpr (IsPlainField<T>)
                (*this)(value);
            else
                value.Fields(*this);
        }
    }

private:
    // The fewest bytes an element takes on the wire.
    template <typename T> static size_t ElementSize(T& probe)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return sizeof(T);
        else if constexpr (std::is_same_v<T, std::string>)
            return sizeof(uint32_t);
        else
        {
            CNetworkMessage scratch;
            SRecordWriter writer{scratch};
            probe.Fields(writer);
            return scratch.GetSize();
        }
    }
};
} // namespace CoopRecordDetail

// The record type of message number N.
template <int32_t N>
using CoopRecordOf = std::tuple_element_t<CoopRecordDetail::IndexOfNumber<N>(), CoopRecordTypes>;

// The wire form of a record: its number, then its fields.
template <typename R> CNetworkMessage WriteCoopRecord(const R& record)
{
    CNetworkMessage message;
    message.AddInt32(R::Number);
    CoopRecordDetail::SRecordWriter writer{message};
    R fields = record; // Fields lists members for reading and writing alike
    fields.Fields(writer);
    return message;
}

// Fills a record from its JSON form through a property reader, which throws for a missing key;
// answers the number that "Type" names, its low 32 bits. Most records read "Type" alone.
template <typename R, typename J> int32_t ReadCoopRecordFromJson(J& json, R& record)
{
    uint64_t type = 0;
    json.Read(type, "Type");
    if constexpr (requires { record.ReadJson(json); })
        record.ReadJson(json);
    return static_cast<int32_t>(static_cast<uint32_t>(type));
}

// Reads the fields that follow the number; false for a short or overlong record, an impossible
// count or a float that is not finite.
template <typename R> bool ReadCoopRecordFields(CNetworkMessage& message, R& record)
{
    CoopRecordDetail::SRecordReader reader{message};
    record.Fields(reader);
    return reader.ok && !message.HasFailed() && message.Remaining() == 0;
}

// The record of a whole message when it is of R's number and well formed.
template <typename R> std::optional<R> ReadCoopRecord(const CNetworkMessage& message)
{
    CNetworkMessage reader(message.GetBytes());
    int32_t number = 0;
    R record;
    if (!reader.ReadInt32(number) || number != R::Number || !ReadCoopRecordFields(reader, record))
        return std::nullopt;
    return record;
}

// The "GE" message that carries a record to the partner.
LegacyNet::CGameEventNetworkMessage GameEventMessageOf(const CNetworkMessage& record);
template <typename R> LegacyNet::CGameEventNetworkMessage GameEventMessageOf(const R& record)
{
    return GameEventMessageOf(WriteCoopRecord(record));
}

// The process-wide switch for sending co-op events, on at start. The game screen sets it from its
// packet's co-op flag, the co-op lobbies turn it on. Receiving does not depend on it.
void SetNetworkEventsEnabled(bool enabled);
bool AreNetworkEventsEnabled();

// Hands a record to the partner's queue in a "GE" message, which the queue copies. Nothing is
// sent while the switch is off; without a queue the record is dropped with a log line.
void SendNetworkEvent(const CNetworkMessage& record, CLegacyNetworkQueue* queue);
template <typename R> void SendNetworkEvent(const R& record, CLegacyNetworkQueue* queue)
{
    if (AreNetworkEventsEnabled())
        SendNetworkEvent(WriteCoopRecord(record), queue);
}

// A received co-op message of number N, delivered at once; the record belongs to its sender and
// lives only for the delivery.
template <int32_t N> class CGameNetworkEvent : public IEvent
{
public:
    using Record = CoopRecordOf<N>;
    explicit CGameNetworkEvent(const Record* record) : m_pRecord(record) {}
    static constexpr int32_t Number = N;
    const Record* m_pRecord;
};

// Turns a received "GE" message into its game network event and delivers it through the manager
// at once: true when it was delivered. Any other message, or one whose strings run past its end,
// is dropped without a word; an event type outside 1 to 42 (an empty record reads as 0) or a
// record that is short, overlong or not finite is logged and dropped.
bool NetworkMessageTranslator(CEventManager* events, const CNetworkMessage& received);

// The message number at the front of a message; -1 when it is too short.
int32_t PeekCoopMessageNumber(const CNetworkMessage& message);
