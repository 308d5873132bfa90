#pragma once

#include "Events/Event.h"
#include "Game/Events/CoopRecords.h"
#include "Networking/Core/NetworkMessage.h"
#include "Networking/Legacy/GameEventNetworkMessage.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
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
    SNetworkEventData<eNET_Reserved10>, SNetworkEventData<eNET_Reserved11>,
    SNetworkEventData<eNET_Reserved12>, SRequestStartRound, SHostStartingARound, SRequestFastForward,
    SFastForward, SOpponentRoundComplete, SOpponentBuiltATower, SOpponentConfirmBuiltATower,
    SOpponentSoldATower, SOpponentUpgradedATower, SOpponentSentPuffetWave, SOpponentRemovedPuffetWave,
    SNetworkEventData<eNET_Reserved24>, SNetworkEventData<eNET_Reserved25>,
    SNetworkEventData<eNET_Reserved26>, SOpponentTowerTargetModeChanged, SOpponentFlightPathChanged,
    SOpponentUsedAbility, SOpponentTargetPositionChanged, SOpponentMovementPositionChanged,
    SOpponentPatrolPositionChanged, SOpponentRedeploy, SOpponentOverclock, SOpponentCollectedCollectable,
    SOpponentActivatedTowerBoost, SOpponentActivatedPuffetBoost, SAllyGaveMoney, SAllySentMoneyUpdate,
    SAllyFreeplayDecision, SAllyRequestCash, SGameNetTick>;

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

// Fields lists members for reading and writing alike; visitors that only read them call it here.
template <typename T, typename V> void VisitFields(const T& entry, V& visitor)
{
    const_cast<T&>(entry).Fields(visitor);
}

// Whether an entry's wire form is its bytes in memory: numbers of fixed size only (a bool, whose
// byte must read as 0 or 1, does not count), at the offsets the order of Fields gives them.
struct SLayoutCheck
{
    const uint8_t* base;
    size_t offset = 0;
    bool same = true;
    template <typename F> void operator()(F& field)
    {
        if constexpr (std::is_arithmetic_v<F> && !std::is_same_v<F, bool>)
            same = same && reinterpret_cast<const uint8_t*>(&field) == base + offset;
        else
            same = false;
        offset += sizeof(F);
    }
};

// Types whose bytes may be their wire form on this machine.
template <typename T>
constexpr bool MayBeWireImage =
    std::endian::native == std::endian::little && !std::is_same_v<T, bool> && std::is_trivially_copyable_v<T>;

// True when a list of T travels as one copy of its elements' bytes: numbers, or entries whose
// layout is their wire form, on a little-endian machine. Found once per type.
template <typename T> bool IsWireImage()
{
    if constexpr (!MayBeWireImage<T>)
        return false;
    else if constexpr (std::is_arithmetic_v<T>)
        return true;
    else
    {
        static const bool image = []
        {
            T probe{};
            SLayoutCheck check{reinterpret_cast<const uint8_t*>(&probe)};
            probe.Fields(check);
            return check.same && check.offset == sizeof(T);
        }();
        return image;
    }
}

// Numbers and strings by themselves, entries through their Fields.
template <typename T, typename V> void VisitElements(const std::vector<T>& values, V& visitor)
{
    for (const T& value : values)
        if constexpr (IsPlainField<T>)
            visitor(value);
        else
            VisitFields(value, visitor);
}

// The bytes fields take on the wire.
struct SRecordSizer
{
    size_t size = 0;
    template <typename F> void operator()(const F& field)
    {
        if constexpr (std::is_arithmetic_v<F>)
            size += sizeof(F);
        else if constexpr (std::is_same_v<F, std::string>)
            size += sizeof(uint32_t) + field.size();
        else
            AddList(field);
    }
    template <typename T> void AddList(const std::vector<T>& values)
    {
        size += sizeof(uint32_t);
        if (IsWireImage<T>())
            size += values.size() * sizeof(T);
        else
            VisitElements(values, *this);
    }
};

// The fewest bytes an element takes on the wire: its form with empty strings and lists.
template <typename T> size_t ElementWireSize()
{
    SRecordSizer sizer;
    if constexpr (IsPlainField<T>)
        sizer(T{});
    else
        VisitFields(T{}, sizer);
    return sizer.size;
}

// The unsigned integer of a number's size, which carries its bits on the wire.
template <typename F>
using WireBits = std::conditional_t<
    sizeof(F) == 1, uint8_t,
    std::conditional_t<sizeof(F) == 2, uint16_t, std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>>>;

// Writes fields little-endian, front to back, into bytes sized for them by SRecordSizer: the
// sizer and the writer visit the same fields by the same rules, so the writer checks no bounds.
class CRecordWriter
{
public:
    explicit CRecordWriter(uint8_t* out) : m_at(out) {}

    template <typename F>
    requires std::is_arithmetic_v<F>
    void operator()(F value)
    {
        WireBits<F> bits;
        if constexpr (std::is_same_v<F, bool>)
            bits = value ? 1 : 0;
        else
            std::memcpy(&bits, &value, sizeof bits);
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(m_at, &bits, sizeof bits);
        else
            for (size_t i = 0; i < sizeof bits; ++i)
                m_at[i] = static_cast<uint8_t>(bits >> (8 * i));
        m_at += sizeof bits;
    }
    void operator()(const std::string& value)
    {
        (*this)(static_cast<uint32_t>(value.size()));
        Put(value.data(), value.size());
    }
    template <typename T> void operator()(const std::vector<T>& values)
    {
        (*this)(static_cast<uint32_t>(values.size()));
        if constexpr (MayBeWireImage<T>)
            if (IsWireImage<T>())
            {
                Put(values.data(), values.size() * sizeof(T));
                return;
            }
        VisitElements(values, *this);
    }
    // Just past the last byte written.
    const uint8_t* End() const { return m_at; }

private:
    void Put(const void* bytes, size_t size)
    {
        if (size != 0)
            std::memcpy(m_at, bytes, size);
        m_at += size;
    }

    uint8_t* m_at;
};

// Copies words 4-byte words from in to out, which do not overlap: true when one of them has all
// the exponent bits of a float set, as every float that is not finite has (and every double that
// is not finite, in its high word).
bool CopyFlaggingNonFiniteFloatWords(uint8_t* out, const uint8_t* in, size_t words);

// Reads a record's little-endian fields from bytes it does not own. A count that the rest cannot
// hold fails before anything is reserved, and so does a float that is not finite; once a read
// fails every later one does.
struct SRecordReader
{
    explicit SRecordReader(std::span<const uint8_t> bytes)
        : at(bytes.data()), end(bytes.data() + bytes.size())
    {
    }
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;

    size_t Remaining() const { return static_cast<size_t>(end - at); }
    bool AtEnd() const { return ok && at == end; }

    void operator()(bool& value)
    {
        uint8_t byte = 0;
        (*this)(byte);
        value = byte != 0;
    }
    template <typename F>
    requires std::is_arithmetic_v<F>
    void operator()(F& value)
    {
        using Bits = WireBits<F>;
        const uint8_t* bytes = Take(sizeof(F));
        if (!bytes)
            return;
        Bits bits = 0;
        for (size_t i = 0; i < sizeof(F); ++i)
            bits = static_cast<Bits>(bits | static_cast<Bits>(static_cast<Bits>(bytes[i]) << (8 * i)));
        std::memcpy(&value, &bits, sizeof value);
        if constexpr (std::is_floating_point_v<F>)
            ok = ok && std::isfinite(value);
    }
    void operator()(std::string& value)
    {
        uint32_t length = 0;
        (*this)(length);
        if (const uint8_t* bytes = ok ? Take(length) : nullptr)
            value.assign(reinterpret_cast<const char*>(bytes), length);
    }
    template <typename T> void operator()(std::vector<T>& values)
    {
        uint32_t count = 0;
        (*this)(count);
        const size_t size = ElementWireSize<T>();
        if (!ok || size == 0 || count > Remaining() / size)
        {
            ok = false;
            return;
        }
        if constexpr (MayBeWireImage<T>)
            if (IsWireImage<T>())
                return ReadImages(values, count);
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
    // Looks at every float without stopping at the first bad one, which keeps the loop free of
    // branches.
    struct SFiniteCheck
    {
        bool ok = true;
        template <typename F> void operator()(F& value)
        {
            if constexpr (std::is_floating_point_v<F>)
                ok &= std::isfinite(value);
        }
    };
    // One copy of the elements' bytes, which also looks for a word like that of a float that is
    // not finite: only when it finds one is every float checked.
    template <typename T> void ReadImages(std::vector<T>& values, uint32_t count)
    {
        values.resize(count);
        const size_t size = count * sizeof(T);
        const uint8_t* bytes = count != 0 ? Take(size) : nullptr;
        if (!bytes)
            return;
        uint8_t* out = reinterpret_cast<uint8_t*>(values.data());
        bool suspicious = true;
        if constexpr (sizeof(T) % sizeof(uint32_t) == 0)
            suspicious = CopyFlaggingNonFiniteFloatWords(out, bytes, size / sizeof(uint32_t));
        else
            std::memcpy(out, bytes, size);
        if (suspicious)
        {
            SFiniteCheck check;
            for (T& value : values)
                if constexpr (std::is_arithmetic_v<T>)
                    check(value);
                else
                    value.Fields(check);
            ok = ok && check.ok;
        }
    }
    // The next size bytes, or null (and failed for good) when fewer remain.
    const uint8_t* Take(size_t size)
    {
        if (!ok || size > Remaining())
        {
            ok = false;
            return nullptr;
        }
        const uint8_t* bytes = at;
        at += size;
        return bytes;
    }
};
} // namespace CoopRecordDetail

// The record type of message number N.
template <int32_t N>
using CoopRecordOf = std::tuple_element_t<CoopRecordDetail::IndexOfNumber<N>(), CoopRecordTypes>;

// The bytes of a record's wire form.
template <typename R> size_t CoopRecordSize(const R& record)
{
    CoopRecordDetail::SRecordSizer sizer;
    sizer(R::Number);
    CoopRecordDetail::VisitFields(record, sizer);
    return sizer.size;
}

// Writes a record's wire form, its number and then its fields, into the CoopRecordSize(record)
// bytes at out.
template <typename R> void WriteCoopRecordTo(uint8_t* out, const R& record)
{
    CoopRecordDetail::CRecordWriter writer(out);
    writer(R::Number);
    CoopRecordDetail::VisitFields(record, writer);
    assert(writer.End() == out + CoopRecordSize(record));
}

// The wire form of a record.
template <typename R> CNetworkMessage WriteCoopRecord(const R& record)
{
    CNetworkMessage message;
    if (uint8_t* out = message.Rewrite(CoopRecordSize(record)))
        WriteCoopRecordTo(out, record);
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
template <typename R> bool ReadCoopRecordFields(CoopRecordDetail::SRecordReader& reader, R& record)
{
    record.Fields(reader);
    return reader.AtEnd();
}

// The record of a whole message when it is of R's number and well formed.
template <typename R> std::optional<R> ReadCoopRecord(const CNetworkMessage& message)
{
    CoopRecordDetail::SRecordReader reader(message.GetBytes());
    int32_t number = 0;
    reader(number);
    R record;
    if (!reader.ok || number != R::Number || !ReadCoopRecordFields(reader, record))
        return std::nullopt;
    return record;
}

// The "GE" message that carries a record to the partner; a typed record's is written over the
// storage of the message given.
LegacyNet::CGameEventNetworkMessage GameEventMessageOf(const CNetworkMessage& record);
template <typename R>
LegacyNet::CGameEventNetworkMessage GameEventMessageOf(const R& record,
                                                       CNetworkMessage&& storage = CNetworkMessage())
{
    return LegacyNet::CGameEventNetworkMessage(
        std::move(storage), static_cast<uint32_t>(CoopRecordSize(record)),
        [&record](uint8_t* payload) { WriteCoopRecordTo(payload, record); });
}

// The process-wide switch for sending co-op events, on at start. The game screen sets it from its
// packet's co-op flag, the co-op lobbies turn it on. Receiving does not depend on it.
void SetNetworkEventsEnabled(bool enabled);
bool AreNetworkEventsEnabled();

// The storage the queue keeps for its next message to be written over (a new message without a
// queue).
CNetworkMessage SpareMessageOf(CLegacyNetworkQueue* queue);

// Hands a "GE" message to the partner's queue; without a queue it is dropped with a log line.
void SendGameEventMessage(LegacyNet::CGameEventNetworkMessage&& message, CLegacyNetworkQueue* queue);

// Hands a record to the partner's queue in a "GE" message, which the queue copies. Nothing is
// sent while the switch is off; without a queue the record is dropped with a log line.
void SendNetworkEvent(const CNetworkMessage& record, CLegacyNetworkQueue* queue);
template <typename R> void SendNetworkEvent(const R& record, CLegacyNetworkQueue* queue)
{
    if (AreNetworkEventsEnabled())
        SendGameEventMessage(GameEventMessageOf(record, SpareMessageOf(queue)), queue);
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
