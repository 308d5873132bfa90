#include "Game/Events/CoopMessages.h"
#include "Events/EventManager.h"
#include "Game/Events/CoopMessageFields.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

namespace
{
// Hex digits, compared with the spaces of the expected text removed.
std::string HexOf(const CNetworkMessage& message)
{
    std::string hex;
    for (uint8_t byte : message.GetBytes())
    {
        static constexpr char Digits[] = "0123456789abcdef";
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

// Hex digits, spaces between fields ignored.
CNetworkMessage MessageOfHex(std::string hex)
{
    std::erase(hex, ' ');
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return CNetworkMessage(std::move(bytes));
}
} // namespace

// The wire form is the partner's contract: number first, fields in order, little-endian, unpadded.
TEST(CoopMessages, RecordsHaveTheirGoldenBytes)
{
    struct SCase
    {
        const char* name;
        CNetworkMessage message;
        const char* hex;
    };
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
        const char* hex;
        bool delivered;
        const char* log;
    };
    const SCase cases[] = {
        {"well formed", "1d000000 04000000 01000000 01", true, ""},
        {"short", "1d000000 04000000 0100", false, "malformed"},
        {"trailing bytes", "1d000000 04000000 01000000 01 ff", false, "malformed"},
        {"no number", "1d00", false, "has no number"},
        {"unknown number", "63000000", false, "not one the game knows"},
        {"NaN cash", "2a000000 000000000000f87f 00000000 00000000", false, "malformed"},
        {"infinite offset", "2a000000 0000000000508440 01000000 04000000 0000807f 00000040 00000000", false,
         "malformed"},
        {"count beyond the message", "2a000000 0000000000508440 ffffffff", false, "malformed"},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        abilities.events.clear();
        ticks.events.clear();
        LogCapture log;
        EXPECT_EQ(NetworkMessageTranslator(&events, MessageOfHex(row.hex)), row.delivered);
        EXPECT_EQ(abilities.events.size() + ticks.events.size(), row.delivered ? 1u : 0u);
        if (!row.delivered)
        {
            EXPECT_TRUE(log.Contains(row.log));
        }
    }
}

// Scripts play the partner with records written as JSON arrays of their fields.
TEST(CoopMessages, FieldsInJsonWriteAndMatchRecords)
{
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
    ASSERT_TRUE(json_spirit::read("[7, null, 1.5]", expected));
    EXPECT_TRUE(CoopMessageMatchesFields(message, SOpponentBuiltATower::Number, expected.get_array()));
    ASSERT_TRUE(json_spirit::read("[8]", expected));
    EXPECT_FALSE(CoopMessageMatchesFields(message, SOpponentBuiltATower::Number, expected.get_array()));
    EXPECT_FALSE(CoopMessageMatchesFields(message, SOpponentConfirmBuiltATower::Number, {}));

    const char* wrong[] = {"[7, 2]", "[true]", "[7, 2, 1.5, -2, 99, -1, 8]"};
    for (const char* text : wrong)
    {
        SCOPED_TRACE(text);
        ASSERT_TRUE(json_spirit::read(text, fields));
        EXPECT_FALSE(
            WriteCoopMessageFromFields(SOpponentBuiltATower::Number, fields.get_array(), message, error));
    }
    EXPECT_FALSE(WriteCoopMessageFromFields(99, {}, message, error));
    EXPECT_EQ(error, "no co-op message 99");
}
