#include "Game/Events/CoopMessages.h"

#include "Events/EventManager.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace
{
std::atomic<bool> networkEventsEnabled{true};

// The record a translator reads into, kept from one message of its type to the next: a steady
// stream of ticks reuses its lists' storage instead of allocating and clearing it every time.
// A translation inside an observer of the same type reads into a record of its own.
template <typename Record> struct SRecycledCoopRecord
{
    Record record;
    bool inUse = false;
};

template <typename Record>
bool ReadAndDispatchCoopRecord(CEventManager* events, CoopRecordDetail::SRecordReader& reader, Record& fields,
                               size_t size)
{
    if (!ReadCoopRecordFields(reader, fields))
    {
        SKY_LOG("Co-op message %d is malformed (%zu bytes); dropped", Record::Number, size);
        return false;
    }
    events->SendEvent(new CGameNetworkEvent<Record::Number>(&fields));
    return true;
}

template <size_t I>
bool TranslateCoopRecord(CEventManager* events, CoopRecordDetail::SRecordReader& reader, size_t size)
{
    using Record = std::tuple_element_t<I, CoopRecordTypes>;
    thread_local SRecycledCoopRecord<Record> recycled;
    if (recycled.inUse)
    {
        Record fields;
        return ReadAndDispatchCoopRecord(events, reader, fields, size);
    }
    recycled.inUse = true;
    const bool delivered = ReadAndDispatchCoopRecord(events, reader, recycled.record, size);
    recycled.inUse = false;
    return delivered;
}

using CoopRecordTranslator = bool (*)(CEventManager*, CoopRecordDetail::SRecordReader&, size_t);

// The translator of message number I + 1 at index I.
template <size_t... I> constexpr auto CoopRecordTranslators(std::index_sequence<I...>)
{
    static_assert(((std::tuple_element_t<I, CoopRecordTypes>::Number == int32_t(I) + 1) && ...),
                  "CoopRecordTypes lists the records in the order of their numbers");
    return std::array<CoopRecordTranslator, sizeof...(I)>{&TranslateCoopRecord<I>...};
}
constexpr auto coopRecordTranslators =
    CoopRecordTranslators(std::make_index_sequence<std::tuple_size_v<CoopRecordTypes>>());

// The loop of CopyFlaggingNonFiniteFloatWords, compiled below for each width of vector unit. A
// word is suspicious when its exponent bits, flipped, are all clear: the smallest flipped word
// tells, without a branch in the loop, which therefore vectorises.
[[gnu::always_inline]] inline bool CopyFlaggingWordsLoop(uint8_t* __restrict out, const uint8_t* __restrict in,
                                                       size_t words)
{
    constexpr uint32_t exponent = 0x7f800000u;
    uint32_t smallest = exponent;
    for (size_t i = 0; i < words; ++i)
    {
        uint32_t word;
        std::memcpy(&word, in + i * sizeof word, sizeof word);
        std::memcpy(out + i * sizeof word, &word, sizeof word);
        smallest = std::min(smallest, (word & exponent) ^ exponent);
    }
    return smallest == 0;
}

using CopyFlaggingWords = bool (*)(uint8_t*, const uint8_t*, size_t);

bool CopyFlaggingWordsBaseline(uint8_t* out, const uint8_t* in, size_t words)
{
    return CopyFlaggingWordsLoop(out, in, words);
}

// Ticks bring hundreds of floats ten times a second: where the processor has wider vector
// units, the copy uses them.
#if defined(__x86_64__)
[[gnu::target("avx2")]] bool CopyFlaggingWordsAvx2(uint8_t* out, const uint8_t* in, size_t words)
{
    return CopyFlaggingWordsLoop(out, in, words);
}

[[gnu::target("avx512f,avx512bw")]] bool CopyFlaggingWordsAvx512(uint8_t* out, const uint8_t* in, size_t words)
{
    return CopyFlaggingWordsLoop(out, in, words);
}
#endif

CopyFlaggingWords WidestCopyFlaggingWords()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw"))
        return &CopyFlaggingWordsAvx512;
    if (__builtin_cpu_supports("avx2"))
        return &CopyFlaggingWordsAvx2;
#endif
    return &CopyFlaggingWordsBaseline;
}
} // namespace

bool CoopRecordDetail::CopyFlaggingNonFiniteFloatWords(uint8_t* out, const uint8_t* in, size_t words)
{
    static const CopyFlaggingWords copy = WidestCopyFlaggingWords();
    return copy(out, in, words);
}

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

CNetworkMessage SpareMessageOf(CLegacyNetworkQueue* queue)
{
    return queue ? queue->TakeSpareMessage() : CNetworkMessage();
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
    return coopRecordTranslators[static_cast<size_t>(number - 1)](events, record, payload->size());
}
