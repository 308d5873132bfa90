#pragma once

#include "Events/Event.h"
#include "Game/Events/CoopRecords.h"
#include "Networking/Core/NetworkMessage.h"

#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

class CEventManager;

// Every co-op record the game sends or observes.
using CoopRecordTypes = std::tuple<
    SOpponentLoaded, SOpponentSyncRetrieved, SRequestStartRound, SHostStartingARound, SRequestFastForward,
    SFastForward, SOpponentRoundComplete, SOpponentBuiltATower, SOpponentConfirmBuiltATower,
    SOpponentSoldATower, SOpponentUpgradedATower, SOpponentTowerTargetModeChanged, SOpponentFlightPathChanged,
    SOpponentUsedAbility, SOpponentTargetPositionChanged, SOpponentMovementPositionChanged,
    SOpponentPatrolPositionChanged, SOpponentRedeploy, SOpponentOverclock, SOpponentCollectedCollectable,
    SAllyGaveMoney, SAllySentMoneyUpdate, SAllyFreeplayDecision, SGameNetTick>;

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

struct SRecordWriter
{
    CNetworkMessage& message;
    void operator()(bool value) { message.AddBool(value); }
    void operator()(int16_t value) { message.AddInt16(value); }
    void operator()(int32_t value) { message.AddInt32(value); }
    void operator()(uint32_t value) { message.AddUInt32(value); }
    void operator()(uint64_t value) { message.AddUInt64(value); }
    void operator()(float value) { message.AddFloat(value); }
    void operator()(double value) { message.AddDouble(value); }
    template <typename T> void operator()(const std::vector<T>& values)
    {
        message.AddUInt32(static_cast<uint32_t>(values.size()));
        for (T value : values)
        {
            if constexpr (std::is_arithmetic_v<T>)
                (*this)(value);
            else
                value.Fields(*this);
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
    void operator()(int16_t& value) { ok = message.ReadInt16(value) && ok; }
    void operator()(int32_t& value) { ok = message.ReadInt32(value) && ok; }
    void operator()(uint32_t& value) { ok = message.ReadUInt32(value) && ok; }
    void operator()(uint64_t& value) { ok = message.ReadUInt64(value) && ok; }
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
            if constexpr (std::is_arithmetic_v<T>)
                (*this)(value);
            else
                value.Fields(*this);
        }
    }

private:
    template <typename T> static size_t ElementSize(T& probe)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return sizeof(T);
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

// Turns a received message into its game network event and delivers it through the manager.
// A message of an unknown number or with a malformed record is logged and dropped: false.
bool NetworkMessageTranslator(CEventManager* events, const CNetworkMessage& received);

// The message number at the front of a message; -1 when it is too short.
int32_t PeekCoopMessageNumber(const CNetworkMessage& message);
