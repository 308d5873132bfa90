/*
 * Pins the datagram wire format by checking Append against literal bytes and feeding its output
 * back through Parse. Datagram builds the inputs for both tests. The first test covers valid
 * datagrams of five kinds, and the second damages valid ones to see which eParseResult comes back.
 */
#include "Networking/Core/DatagramFraming.h"

#include <gtest/gtest.h>
#include <vector>

using namespace DatagramFraming;

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Datagram(eKind kind, uint32_t id, uint32_t sequence, const Bytes& message = {})
{
    Bytes out;
    Append(kind, id, sequence, message.data(), message.size(), out);
    return out;
}
} // namespace

TEST(DatagramFramingTest, GoldenBytesOfEachKind)
{
    const uint32_t id = 0x11223344;
    struct Case
    {
        eKind kind;
        uint8_t kindByte;
        Bytes message;
    };
    const Case cases[] = {
        {eKind::Hello, 1, {}},     {eKind::HelloAck, 2, {}}, {eKind::Data, 3, {'G', 'E'}},
        {eKind::Keepalive, 4, {}}, {eKind::Close, 5, {}},
    };
    for (const Case& c : cases)
    {
        // Two magic bytes, a version, the kind, then id and sequence as little-endian 32-bit
        // values: 12 bytes before the message.
        Bytes expected = {0x52, 0x54, 0x01, c.kindByte, 0x44, 0x33, 0x22, 0x11, 0x07, 0, 0, 0};
        expected.insert(expected.end(), c.message.begin(), c.message.end());
        Bytes bytes = Datagram(c.kind, id, 7, c.message);
        EXPECT_EQ(bytes, expected) << int(c.kindByte);

        SDatagram parsed;
        // Stops the test on failure, since the checks below read fields that only a successful
        // parse fills.
        ASSERT_EQ(Parse(bytes.data(), bytes.size(), 1446, parsed), eParseResult::Ok);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.connectionId, id);
        EXPECT_EQ(parsed.sequence, 7u);
        EXPECT_EQ(Bytes(parsed.message, parsed.message + parsed.messageSize), c.message);
    }
}

TEST(DatagramFramingTest, MalformedDatagramsAreNamed)
{
    // Takes the bytes by value, so hello stays intact for the next row.
    auto with = [](Bytes bytes, size_t index, uint8_t value)
    {
        bytes[index] = value;
        return bytes;
    };
    const Bytes hello = Datagram(eKind::Hello, 5, 1);
    // 1434 message bytes plus the 12-byte header make exactly 1446, which is accepted; one more
    // makes 1447 and gives BadSize.
    const Bytes fullData = Datagram(eKind::Data, 5, 1, Bytes(1446 - 12, 1));
    const Bytes overData = Datagram(eKind::Data, 5, 1, Bytes(1446 - 11, 1));
    Bytes helloWithBody = hello;
    helloWithBody.push_back(0);
    struct Case
    {
        const char* name;
        Bytes bytes;
        eParseResult expected;
    };
    // Hello is header only, so dropping its last byte leaves 11, too short for a header.
    const Case cases[] = {
        {"empty", {}, eParseResult::TooShort},
        {"eleven bytes", Bytes(hello.begin(), hello.end() - 1), eParseResult::TooShort},
        {"magic", with(hello, 0, 'X'), eParseResult::BadMagic},
        {"version 2", with(hello, 2, 2), eParseResult::BadVersion},
        {"kind 0", with(hello, 3, 0), eParseResult::BadKind},
        {"kind 6", with(hello, 3, 6), eParseResult::BadKind},
        {"data without a message", Datagram(eKind::Data, 5, 1), eParseResult::BadSize},
        {"hello with a body", helloWithBody, eParseResult::BadSize},
        {"data over the datagram limit", overData, eParseResult::BadSize},
        {"data at the datagram limit", fullData, eParseResult::Ok},
    };
    for (const Case& c : cases)
    {
        SDatagram parsed;
        EXPECT_EQ(Parse(c.bytes.data(), c.bytes.size(), 1446, parsed), c.expected) << c.name;
    }
}
