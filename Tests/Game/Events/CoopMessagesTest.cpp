/*
 * Pins the byte form of the co-op records and the path those bytes take to the game's observers.
 * WriteCoopRecord and ReadCoopRecord turn a record into bytes and back; GameEventMessageOf wraps
 * the bytes in a tagged message, and NetworkMessageTranslator unwraps it and posts an event that
 * ReceivedEvents collects. The templates walk the CoopRecordTypes tuple, so a record is covered by
 * its place there, while hex texts fix the layout independently of the writer.
 * SetNetworkEventsEnabled is shared state that lasts beyond a test, so tests that send set it
 * themselves.
 */
#include "Game/Events/CoopMessages.h"
#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Game/Events/CoopMessageFields.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Hex digits, compared with the spaces of the expected text removed.
std::string HexOf(const CNetworkMessage& message)
{
    std::string hex;
    for (uint8_t byte : message.GetBytes())
    {
        // The high half of the byte comes first, so 0x2a gives "2a" and the text reads in the
        // order of the bytes.
        static constexpr char Digits[] = "0123456789abcdef";
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

// Hex digits, spaces between fields ignored.
CNetworkMessage MessageOfHex(std::string hex)
{
    // The text was taken by value, so the caller's string keeps its spaces.
    std::erase(hex, ' ');
    std::vector<uint8_t> bytes;
    // Two digits make a byte; a last digit without a partner is left out. An empty text gives an
    // empty message, which some cases below rely on.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return CNetworkMessage(std::move(bytes));
}
// Gives every field of a record its own value: numbers counted up, texts and lists of two.
struct SDistinctFields
{
    // One counter runs through the whole record, nested records included, so two numeric fields
    // that change places alter the bytes. A bool can show only whether the counter was odd.
    int next = 1;
    template <typename T> void operator()(T& value)
    {
        // bool has to be tested before the arithmetic types, since it is one of them: cast from a
        // counter that starts at 1 it would come out true each time.
        if constexpr (std::is_same_v<T, bool>)
            value = (next++ % 2) == 1;
        else if constexpr (std::is_arithmetic_v<T>)
            value = static_cast<T>(next++);
        else if constexpr (std::is_same_v<T, std::string>)
            value = "field " + std::to_string(next++);
        else
        {
            value.resize(2);
            for (auto& item : value)
            {
                // A list holds either plain values, filled by this same operator, or records that
                // hand over their own fields. The decay is needed because the loop variable is a
                // reference.
                if constexpr (CoopRecordDetail::IsPlainField<std::decay_t<decltype(item)>>)
                    (*this)(item);
                else
                    item.Fields(*this);
            }
        }
    }
};

template <typename R> CNetworkMessage DistinctRecordBytes()
{
    R record;
    SDistinctFields fill;
    record.Fields(fill);
    return WriteCoopRecord(record);
}

// Each record read back and written again gives the bytes it was read from.
template <size_t I> void ExpectRecordRoundTrips()
{
    using R = std::tuple_element_t<I, CoopRecordTypes>;
    SCOPED_TRACE(R::Number);
    const CNetworkMessage written = DistinctRecordBytes<R>();
    // The tuple is indexed from 0 and the types are numbered from 1, so the record at index 17
    // must be type 18. A record put in the wrong place of the tuple fails here.
    EXPECT_EQ(PeekCoopMessageNumber(written), static_cast<int32_t>(I + 1));
    // Comparing bytes instead of fields works for any record without an equality operator. As the
    // fields hold distinct values, one that is lost or swapped in reading shows in the second
    // writing.
    const std::optional<R> read = ReadCoopRecord<R>(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(WriteCoopRecord(*read).GetBytes(), written.GetBytes());
}

// The fold makes one call for each index, in order. A failing ASSERT leaves only its own call, so
// the records after it are still checked.
template <size_t... I> void ExpectEveryRecordRoundTrips(std::index_sequence<I...>)
{
    (ExpectRecordRoundTrips<I>(), ...);
}
} // namespace

TEST(CoopMessages, EveryTypeFrom1To42ReadsAndWritesBackTheSameBytes)
{
    // Ties the literal 42 to the tuple: when a record is added or removed the build stops here
    // until the count, and the test's name, are looked at again.
    static_assert(std::tuple_size_v<CoopRecordTypes> == 42);
    ExpectEveryRecordRoundTrips(std::make_index_sequence<42>());
}

TEST(CoopMessages, RecordsHaveTheirSizes)
{
    struct SCase
    {
        const char* name;
        CNetworkMessage message;
        uint32_t size;
    };
    // Sizes include the 4-byte number and have no padding. Type 18 without aircraft is 4 number +
    // 4 id + 8 type + 8 position + 4 seed + 8 time + 4 count = 40, and each aircraft adds 4. Type
    // 19 ends in a one-byte bool, hence the odd 17; "z_factor" adds 8 characters to a 4-byte
    // length.
    const SCase cases[] = {
        {"8", WriteCoopRecord(SOpponentLoaded{}), 4},
        {"19", WriteCoopRecord(SOpponentConfirmBuiltATower{}), 17},
        {"38", WriteCoopRecord(SAllyGaveMoney{}), 12},
        {"18 without aircraft", WriteCoopRecord(SOpponentBuiltATower{}), 40},
        {"18 with two aircraft", WriteCoopRecord(SOpponentBuiltATower{.AircraftIds = {1, 2}}), 48},
        {"empty 1", WriteCoopRecord(SSendingPlayerInfo{}), 87},
        {"empty 42", WriteCoopRecord(SGameNetTick{}), 20},
        {"3", WriteCoopRecord(SOpponentSelectedTower{}), 16},
        {"22", WriteCoopRecord(SOpponentSentPuffetWave{}), 14},
        {"23", WriteCoopRecord(SOpponentRemovedPuffetWave{}), 8},
        {"7 with a name", WriteCoopRecord(SChangeMap{"z_factor"}), 16},
        {"36", WriteCoopRecord(SOpponentActivatedTowerBoost{}), 4},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.message.GetSize(), row.size);
    }
    EXPECT_EQ(HexOf(WriteCoopRecord(SOpponentLoaded{})), "08000000");
}

// Each list of the player information has its own count, strings their byte counts.
TEST(CoopMessages, PlayerInfoHasItsGoldenBytes)
{
    const SSendingPlayerInfo info{.PlayerName = "Al",
                                  .Difficulty = 2,
                                  .PacketValue = -1,
                                  .SpecialtyBuildings = {"B"},
                                  .SpecialtyLevels = {3},
                                  .LabXp = {7},
                                  .SpecialItems = 1,
                                  .PacketInt2 = 5};
    // A list is its count and then its entries, and a string is its length and then its
    // characters, so the single building "B" is 01000000 01000000 42. PacketValue -1 fills eight
    // bytes with ff, and SpecialItems is also eight bytes wide though its value is 1.
    std::string expected =
        "01000000 02000000 416c 00000000 02000000 00 00 ffffffffffffffff 00000000 00000000 "
        "0000000000000000 00 01000000 01000000 42 01000000 03000000 00000000 00000000 "
        "01000000 07000000 0100000000000000 00000000 00000000 00000000 05000000";
    std::erase(expected, ' ');
    EXPECT_EQ(HexOf(WriteCoopRecord(info)), expected);
}

// A count that the rest of the record cannot hold is refused before anything is reserved.
TEST(CoopMessages, ACountBeyondTheRecordFailsBeforeAllocating)
{
    CNetworkMessage message;
    message.AddInt32(eNET_SendingPlayerInfo);
    message.AddString("name");
    message.AddString("");
    // The skipped fields take 4 + 1 + 1 + 8 + 4 + 4 + 8 + 1 = 31 bytes, which puts the next four
    // bytes exactly where the count of specialty buildings is read. A change to the fields before
    // that list must change this number too.
    message.AddBytes(std::string(31, '\0').data(), 31); // difficulty up to the private-match byte
    // Claims 2,147,483,647 strings with no byte left to hold even one.
    message.AddUInt32(0x7fffffffu);                     // specialty buildings
    EXPECT_FALSE(ReadCoopRecord<SSendingPlayerInfo>(message));

    CNetworkMessage longName;
    longName.AddInt32(eNET_ChangeMap);
    // The same rule for a string's length: 4,294,967,280 bytes are claimed and none follow.
    longName.AddUInt32(0xfffffff0u);
    EXPECT_FALSE(ReadCoopRecord<SChangeMap>(longName));
}

// "Type" is read as an unsigned 64-bit value and cut to 32 bits; three records read more keys.
TEST(CoopMessages, RecordsReadTheirJsonForm)
{
    // The return type is deduced as a value, so the object is copied out before the local value is
    // destroyed.
    const auto objectOf = [](const char* text)
    {
        json_spirit::mValue value;
        EXPECT_TRUE(json_spirit::read(text, value));
        return value.get_obj();
    };
    JSON_PropertyReader reader;
    // 4294967297 is 2^32 + 1, so the cut to 32 bits leaves 1, the number of the player
    // information.
    json_spirit::mObject json = objectOf(R"({"Type": 4294967297})");
    // The reader keeps a pointer to this variable, so each later assignment to json changes what
    // it reads without setting the pointer again.
    reader.PropertyObject = &json;
    SSendingPlayerInfo info;
    EXPECT_EQ(ReadCoopRecordFromJson(reader, info), eNET_SendingPlayerInfo);

    json = objectOf(R"({"Type": 18, "TowerID": 4294967295, "TowerType": 8, "Position.x": 1.5,
                        "Position.y": -2.0, "RandSeed": 77, "BuildTime": 3.25})");
    // The aircraft have no key in the JSON form; the preset 4 must still be there afterwards,
    // which shows that reading leaves such fields as they were. The id 4294967295 has all 32 bits
    // set and so becomes -1.
    SOpponentBuiltATower built{.AircraftIds = {4}};
    EXPECT_EQ(ReadCoopRecordFromJson(reader, built), eNET_OpponentBuiltATower);
    EXPECT_EQ(built.TowerId, -1);
    EXPECT_EQ(built.TowerType, 8u);
    EXPECT_EQ(built.X, 1.5f);
    EXPECT_EQ(built.Y, -2.0f);
    EXPECT_EQ(built.Seed, 77u);
    EXPECT_EQ(built.ActivationTime, 3.25);
    EXPECT_EQ(built.AircraftIds, std::vector<int32_t>{4});

    // Levels are 16 bits wide: 65539 is 65536 + 3 and is cut to 3.
    json = objectOf(R"({"Type": 21, "TowerID": 9, "Levels[0]": 65539, "Levels[1]": 2, "RandSeed": 11})");
    SOpponentUpgradedATower upgraded;
    EXPECT_EQ(ReadCoopRecordFromJson(reader, upgraded), eNET_OpponentUpgradedATower);
    EXPECT_EQ(upgraded.TowerId, 9);
    EXPECT_EQ(upgraded.LevelA, 3);
    EXPECT_EQ(upgraded.LevelB, 2);
    EXPECT_EQ(upgraded.Seed, 11);

    // The flags are cut to 8 bits and not turned into 0 or 1: 258 is 256 + 2 and gives 2.
    json = objectOf(R"({"Type": 22, "PuffetSetType": 5, "WaveID": 6, "IsCamo": 1, "IsRegen": 258})");
    SOpponentSentPuffetWave wave;
    EXPECT_EQ(ReadCoopRecordFromJson(reader, wave), eNET_OpponentSentPuffetWave);
    EXPECT_EQ(wave.PuffetSetType, 5u);
    EXPECT_EQ(wave.WaveId, 6u);
    EXPECT_EQ(wave.IsCamo, 1);
    EXPECT_EQ(wave.IsRegen, 2);

    // A missing key throws instead of leaving a default, so callers of these records must be ready
    // for the exception.
    json = objectOf(R"({"Type": 18, "TowerID": 1})");
    EXPECT_THROW(ReadCoopRecordFromJson(reader, built), JSON_PropertyException);
}

// The wire form is the partner's contract: number first, fields in order, little-endian, unpadded.
TEST(CoopMessages, RecordsHaveTheirGoldenBytes)
{
    struct SCase
    {
        const char* name;
        CNetworkMessage message;
        const char* hex;
    };
    // The expected bytes are written out by hand, so a change made to reader and writer alike
    // still fails here. The lowest byte comes first: 123456 is 0x0001e240 and appears as 40e20100,
    // -3 appears as fdffffff, and the float 1.5 is 0x3fc00000 and appears as 0000c03f. The tower
    // type takes eight bytes, the levels of type 21 two each.
    const SCase cases[] = {
        {"18",
         WriteCoopRecord(SOpponentBuiltATower{.TowerId = 7,
                                              .TowerType = 2,
                                              .X = 1.5f,
                                              .Y = -2.0f,
                                              .Seed = 99,
                                              .ActivationTime = -1.0,
                                              .AircraftIds = {8, 9}}),
         "12000000 07000000 0200000000000000 0000c03f 000000c0 63000000 000000000000f0bf 02000000 08000000 "
         "09000000"},
        {"19", WriteCoopRecord(SOpponentConfirmBuiltATower{5, 2.5, true}),
         "13000000 05000000 0000000000000440 01"},
        {"20", WriteCoopRecord(SOpponentSoldATower{-3}), "14000000 fdffffff"},
        {"21", WriteCoopRecord(SOpponentUpgradedATower{4, 3, 1, 123456}),
         "15000000 04000000 0300 0100 40e20100"},
        {"27", WriteCoopRecord(SOpponentTowerTargetModeChanged{4, 64}), "1b000000 04000000 40000000"},
        {"28", WriteCoopRecord(SOpponentFlightPathChanged{11, 2}), "1c000000 0b000000 02000000"},
        {"29", WriteCoopRecord(SOpponentUsedAbility{4, 1, true}), "1d000000 04000000 01000000 01"},
        {"32", WriteCoopRecord(SOpponentPatrolPositionChanged{11, 1.0f, 2.0f, -1.0f, 0.5f}),
         "20000000 0b000000 0000803f 00000040 000080bf 0000003f"},
        {"33", WriteCoopRecord(SOpponentRedeploy{11, 4, 10.0f, -10.0f}),
         "21000000 0b000000 04000000 00002041 000020c1"},
        {"35", WriteCoopRecord(SOpponentCollectedCollectable{4, 3.0f, 4.0f, false}),
         "23000000 04000000 00004040 00008040 00"},
        {"42", WriteCoopRecord(SGameNetTick{.Cash = 650.0, .Towers = {{4, 1.0f, 2.0f}}, .Aircraft = {}}),
         "2a000000 0000000000508440 01000000 04000000 0000803f 00000040 00000000"},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        std::string expected = row.hex;
        std::erase(expected, ' ');
        EXPECT_EQ(HexOf(row.message), expected);
    }
}

TEST(CoopMessages, ARecordReadsBackAsWritten)
{
    // The tower type lies above 32 bits, so it would come back as 0 if any step narrowed it.
    const SOpponentBuiltATower built{.TowerId = 7,
                                     .TowerType = uint64_t{1} << 40,
                                     .X = 3.0f,
                                     .Y = 4.0f,
                                     .Seed = 2147483647u,
                                     .ActivationTime = 12.25,
                                     .AircraftIds = {1, 2, 3}};
    const std::optional<SOpponentBuiltATower> read =
        ReadCoopRecord<SOpponentBuiltATower>(WriteCoopRecord(built));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->TowerType, built.TowerType);
    EXPECT_EQ(read->Seed, built.Seed);
    EXPECT_EQ(read->ActivationTime, built.ActivationTime);
    EXPECT_EQ(read->AircraftIds, built.AircraftIds);
    // The bytes carry number 18, so reading them as type 20 gives no record, rather than one
    // filled from the wrong fields.
    EXPECT_FALSE(ReadCoopRecord<SOpponentSoldATower>(WriteCoopRecord(built)));
}

// What the partner sends is not trusted: a malformed record never reaches the game.
TEST(CoopMessages, TheTranslatorDropsMalformedRecordsAndLogs)
{
    CEventManager events;
    ReceivedEvents<CGameNetworkEvent<SOpponentUsedAbility::Number>> abilities(events);
    ReceivedEvents<CGameNetworkEvent<SGameNetTick::Number>> ticks(events);
    struct SCase
    {
        const char* name;
        const char* record;
        bool delivered;
        const char* log;
    };
    // Two kinds of refusal are told apart by their log line. Without a whole number, or with one
    // outside 1 to 42 (2b is 43), the type is unsupported; with a known number, a wrong length, an
    // impossible count or a float that is not finite makes the record malformed. Finiteness is
    // judged by field: ffffffff is a valid id of -1, though the same bits in a float would be NaN.
    const SCase cases[] = {
        {"well formed", "1d000000 04000000 01000000 01", true, ""},
        {"short", "1d000000 04000000 0100", false, "malformed"},
        {"trailing bytes", "1d000000 04000000 01000000 01 ff", false, "malformed"},
        {"empty", "", false, "Unsupported network event type"},
        {"no whole number", "1d00", false, "Unsupported network event type"},
        {"type 0", "00000000", false, "Unsupported network event type"},
        {"type 43", "2b000000", false, "Unsupported network event type"},
        {"NaN cash", "2a000000 000000000000f87f 00000000 00000000", false, "malformed"},
        {"infinite offset", "2a000000 0000000000508440 01000000 04000000 0000807f 00000040 00000000", false,
         "malformed"},
        {"count beyond the message", "2a000000 0000000000508440 ffffffff", false, "malformed"},
        {"an id whose bits look like a float that is not finite",
         "2a000000 0000000000508440 01000000 ffffffff 0000803f 00000040 00000000", true, ""},
        {"a NaN offset after good entries",
         "2a000000 0000000000508440 02000000 01000000 0000803f 00000040 02000000 00000000 0000c07f 00000000",
         false, "malformed"},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Both collectors outlive the rows, so they are emptied for the count below to speak of
        // one row.
        abilities.events.clear();
        ticks.events.clear();
        // Made anew for each row, so the line counts below hold only what this message caused.
        LogCapture log;
        EXPECT_EQ(NetworkMessageTranslator(&events, GameEventMessageOf(MessageOfHex(row.record))),
                  row.delivered);
        EXPECT_EQ(abilities.events.size() + ticks.events.size(), row.delivered ? 1u : 0u);
        // A dropped message is logged exactly once and a delivered one not at all.
        EXPECT_EQ(log.Lines().size(), row.delivered ? 0u : 1u);
        if (!row.delivered)
        {
            EXPECT_EQ(log.Count(row.log), 1u);
        }
    }
}

// The translator reads each type into a record it keeps: a tick still arrives as it was sent
// after a longer one, and one translated while an observer handles another leaves that one's
// record as it was.
TEST(CoopMessages, TicksArriveAsSentWhateverCameBefore)
{
    // An observer that can translate a second tick while it is still handling the first, and
    // checks that the first event's record did not change under it.
    struct STickLog : CObserver<CGameNetworkEvent<eNET_GameNetTick>>
    {
        CEventManager* events = nullptr;
        const CNetworkMessage* inner = nullptr;
        std::vector<SGameNetTick> seen;
        bool outerKept = true;
        void HandleEvent(CGameNetworkEvent<eNET_GameNetTick>* event) override
        {
            // A copy, not a reference: the comparison after the inner call needs the values as
            // they were before it.
            const SGameNetTick before = *event->m_pRecord;
            // The pointer is cleared before the inner call, because that call comes back into this
            // handler; left set, it would recurse without end.
            if (const CNetworkMessage* message = std::exchange(inner, nullptr))
                NetworkMessageTranslator(events, *message);
            outerKept = outerKept && event->m_pRecord->Towers == before.Towers &&
                        event->m_pRecord->Aircraft == before.Aircraft &&
                        event->m_pRecord->Cash == before.Cash;
            // Stored after the inner call returns, so the inner tick is listed ahead of the outer
            // one.
            seen.push_back(*event->m_pRecord);
        }
    };
    CEventManager events;
    STickLog log;
    log.events = &events;
    log.Subscribe(&events);
    // Three towers and one aircraft against one tower and none: entries left over from the longer
    // tick would show as extra ones in the shorter.
    const SGameNetTick longer{
        .Cash = 1.0, .Towers = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, .Aircraft = {{10, 11, 12}}};
    const SGameNetTick shorter{.Cash = 2.0, .Towers = {{13, 14, 15}}, .Aircraft = {}};
    const CNetworkMessage longMessage = GameEventMessageOf(longer);
    const CNetworkMessage shortMessage = GameEventMessageOf(shorter);

    EXPECT_TRUE(NetworkMessageTranslator(&events, longMessage));
    EXPECT_TRUE(NetworkMessageTranslator(&events, shortMessage));
    log.inner = &shortMessage;
    EXPECT_TRUE(NetworkMessageTranslator(&events, longMessage));

    EXPECT_TRUE(log.outerKept);
    // The first two are the plain sends. In the third, the shorter tick translated inside the
    // handler is stored before the longer one that surrounds it.
    const std::vector<const SGameNetTick*> expected{&longer, &shorter, &shorter, &longer};
    ASSERT_EQ(log.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.seen[i].Cash, expected[i]->Cash);
        EXPECT_EQ(log.seen[i].Towers, expected[i]->Towers);
        EXPECT_EQ(log.seen[i].Aircraft, expected[i]->Aircraft);
    }
}

// A co-op event travels as the tag string "GE" and the record as a second string.
TEST(CoopMessages, AnEventTravelsInAGameEventMessage)
{
    // The layout is 02000000 for the tag's length, 4745 for "GE", 04000000 for the payload's
    // length and then the four bytes of the record.
    const LegacyNet::CGameEventNetworkMessage loaded = GameEventMessageOf(SOpponentLoaded{});
    EXPECT_EQ(HexOf(loaded), "0200000047450400000008000000");

    const LegacyNet::CGameEventNetworkMessage received(MessageOfHex("02000000 4745 04000000 08000000"));
    EXPECT_TRUE(received.IsValid());
    // The length is given because the payload contains zero bytes; without it the string would end
    // after the first character.
    EXPECT_EQ(received.GetPayload(), std::string("\x08\0\0\0", 4));
}

// Whatever is not a whole "GE" message is not the translator's: no event and no log line.
TEST(CoopMessages, TheTranslatorIgnoresOtherMessagesSilently)
{
    CEventManager events;
    ReceivedEvents<CGameNetworkEvent<SOpponentLoaded::Number>> loaded(events);
    const char* messages[] = {
        "02000000 4746 04000000 08000000", // another tag
        "03000000 504c5a",                 // a control tag
        "02000000 4745 05000000 08000000", // a payload longer than the message
        "02000000 4745 0400",              // a cut length
        "0200",                            // a cut tag
        "",
    };
    for (const char* hex : messages)
    {
        SCOPED_TRACE(hex);
        LogCapture log;
        EXPECT_FALSE(NetworkMessageTranslator(&events, MessageOfHex(hex)));
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_TRUE(loaded.events.empty());
    // The same manager and observer then take a whole message, which shows that the silence above
    // came from the messages and not from a missing subscription.
    EXPECT_TRUE(NetworkMessageTranslator(&events, MessageOfHex("02000000 4745 04000000 08000000")));
    EXPECT_EQ(loaded.events.size(), 1u);

    LogCapture log;
    // Without an event manager even a well-formed message counts as not delivered, and unlike the
    // foreign messages above it is logged.
    EXPECT_FALSE(NetworkMessageTranslator(nullptr, GameEventMessageOf(SOpponentLoaded{})));
    EXPECT_TRUE(log.Contains("No event manager to post network event"));
}

// The switch stops a send before anything is built, even without a queue; with it on, a missing
// queue is named.
TEST(CoopMessages, SendingNeedsTheSwitchAndAQueue)
{
    {
        // The inner block ends this capture before the next one starts, so the single line
        // expected below belongs to the second send.
        LogCapture log;
        SetNetworkEventsEnabled(false);
        SendNetworkEvent(SOpponentLoaded{}, nullptr);
        EXPECT_TRUE(log.Lines().empty());
    }
    LogCapture log;
    SetNetworkEventsEnabled(true);
    SendNetworkEvent(SOpponentLoaded{}, nullptr);
    EXPECT_EQ(log.Count("No Network Queue given"), 1u);
}

// A message the queue has flushed lends its storage to the next one sent, once: a steady stream
// of co-op events allocates no message storage. What the next one is written over leaves no trace
// in it, whether it is smaller, as large or larger.
TEST(CoopMessages, AFlushedMessagesStorageCarriesTheNextSend)
{
    CLegacyNetworkQueue queue{nullptr, 1446, true, false, 60.0f, 1.0e9f};
    queue.OnLegacyDelegateAttached(1);
    queue.OnLegacyConnected(1);
    // Capacity is checked and not size, since an empty message could still own storage.
    EXPECT_EQ(queue.TakeSpareMessage().GetBytes().capacity(), 0u) << "nothing flushed yet";
    // The tower count sets the size of a tick and the aim its contents, so bytes left from a tick
    // with another aim would differ from the ones expected.
    const auto tickOf = [](size_t towers, float aim)
    {
        SGameNetTick tick{.Cash = 10.0 * aim};
        for (size_t i = 0; i < towers; ++i)
            tick.Towers.push_back({static_cast<int32_t>(i), aim, -aim});
        tick.Aircraft.push_back({99, aim, aim});
        return tick;
    };
    SetNetworkEventsEnabled(true);
    SendNetworkEvent(tickOf(100, 1.0f), &queue);
    // Flushes the message just sent; only then does the queue have storage to lend.
    queue.Process(0, GameTime{.deltaSeconds = 1.0f / 30.0f});
    ASSERT_EQ(queue.GetDroppedCount(), 0u);

    // Built before the spare is taken, since the check on the ids expects the spare to be the
    // later of the two.
    const LegacyNet::CGameEventNetworkMessage flushed = GameEventMessageOf(tickOf(100, 1.0f));
    CNetworkMessage spare = queue.TakeSpareMessage();
    EXPECT_GT(spare.GetID(), flushed.GetID()) << "a message of its own";
    ASSERT_EQ(spare.GetBytes(), flushed.GetBytes());
    const uint8_t* storage = spare.GetData();
    EXPECT_EQ(queue.TakeSpareMessage().GetBytes().capacity(), 0u) << "the storage is lent once";

    // The rows cover a message as large as the one lent, a smaller one and a larger one; their
    // order matters, because each row lends its own message to the next.
    for (const size_t towers : {100u, 40u, 150u})
    {
        SCOPED_TRACE(towers);
        const SGameNetTick tick = tickOf(towers, 2.0f);
        const LegacyNet::CGameEventNetworkMessage next = GameEventMessageOf(tick, std::move(spare));
        // The reference is built without lent storage, so any trace of the earlier message shows
        // as a difference.
        EXPECT_EQ(next.GetBytes(), GameEventMessageOf(tick).GetBytes());
        // A tick of n towers is 12n + 42 bytes as a message. 100 towers (1242 bytes) fit the equal
        // spare and 40 (522 bytes) the one before it, so the address must stay. 150 towers need
        // 1842 bytes and are lent the spare of the 40, so nothing is asked of the address there.
        if (towers <= 100)
        {
            EXPECT_EQ(next.GetData(), storage) << "written in the storage it was lent";
        }
        // The message is const, so this copies it into storage of its own, and the address has to
        // be read again.
        spare = CNetworkMessage(next);
        storage = spare.GetData();
    }
}

// Every type from 1 to 42 reaches its observers, the layouts without a sender included.
TEST(CoopMessages, EveryTypeIsDispatched)
{
    CEventManager events;
    ReceivedEvents<CGameNetworkEvent<eNET_SendingPlayerInfo>> info(events);
    ReceivedEvents<CGameNetworkEvent<eNET_Reserved26>> reserved(events);
    ReceivedEvents<CGameNetworkEvent<eNET_ChangeMap>> map(events);
    ReceivedEvents<CGameNetworkEvent<eNET_AllyRequestCash>> request(events);
    EXPECT_TRUE(
        NetworkMessageTranslator(&events, GameEventMessageOf(SSendingPlayerInfo{.PlayerName = "Al"})));
    // The record is built straight from the template by its number and still has to be dispatched
    // like the named ones.
    EXPECT_TRUE(NetworkMessageTranslator(&events, GameEventMessageOf(SNetworkEventData<eNET_Reserved26>{})));
    EXPECT_TRUE(NetworkMessageTranslator(&events, GameEventMessageOf(SChangeMap{"z_factor"})));
    EXPECT_TRUE(NetworkMessageTranslator(&events, GameEventMessageOf(SAllyRequestCash{})));
    EXPECT_EQ(info.events.size() + reserved.events.size() + map.events.size() + request.events.size(), 4u);
}

// Scripts play the partner with records written as JSON arrays of their fields.
TEST(CoopMessages, FieldsInJsonWriteAndMatchRecords)
{
    // The fields stand in the record's order, without names: id, type, x, y, seed, time and the
    // list of aircraft. The result must equal the bytes fixed for type 18 above.
    json_spirit::mValue fields;
    ASSERT_TRUE(json_spirit::read("[7, 2, 1.5, -2, 99, -1, [8, 9]]", fields));
    CNetworkMessage message;
    std::string error;
    ASSERT_TRUE(WriteCoopMessageFromFields(SOpponentBuiltATower::Number, fields.get_array(), message, error));
    EXPECT_EQ(message.GetBytes(),
              MessageOfHex("12000000 07000000 0200000000000000 0000c03f 000000c0 63000000 "
                           "000000000000f0bf 02000000 08000000 09000000")
                  .GetBytes());

    json_spirit::mValue expected;
    // Matching is looser than writing: null accepts any value, and fields beyond the end of the
    // array are not compared, so three entries match a record of seven fields.
    ASSERT_TRUE(json_spirit::read("[7, null, 1.5]", expected));
    EXPECT_TRUE(CoopMessageMatchesFields(message, SOpponentBuiltATower::Number, expected.get_array()));
    ASSERT_TRUE(json_spirit::read("[8]", expected));
    EXPECT_FALSE(CoopMessageMatchesFields(message, SOpponentBuiltATower::Number, expected.get_array()));
    // An empty array compares no field, so it is the type number alone that fails here.
    EXPECT_FALSE(CoopMessageMatchesFields(message, SOpponentConfirmBuiltATower::Number, {}));

    // Writing needs all the fields in their own kinds: the first row is too short, the second has
    // a bool where the id belongs, and the third has a number in place of the list.
    const char* wrong[] = {"[7, 2]", "[true]", "[7, 2, 1.5, -2, 99, -1, 8]"};
    for (const char* text : wrong)
    {
        SCOPED_TRACE(text);
        ASSERT_TRUE(json_spirit::read(text, fields));
        EXPECT_FALSE(
            WriteCoopMessageFromFields(SOpponentBuiltATower::Number, fields.get_array(), message, error));
    }
    // A number outside the known types is refused even without fields, and the error text names
    // it.
    EXPECT_FALSE(WriteCoopMessageFromFields(99, {}, message, error));
    EXPECT_EQ(error, "no co-op message 99");
}
