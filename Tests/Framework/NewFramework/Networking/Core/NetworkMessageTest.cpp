/*
 * Exercises CNetworkMessage as a byte buffer with a read cursor, a sticky failure flag and an id.
 * Add calls append little-endian values, and Read calls must take them back in the same order. A
 * failed read blocks later ones until ResetRead or Clear. The later tests cover what happens to
 * bytes, storage, cursor and id when a message is moved, rewritten, emptied or cleared.
 */
#include "Networking/Core/NetworkMessage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Joins a raw length prefix to text, so a case can claim a length that differs from the bytes that
// follow.
Bytes WithTail(Bytes head, const std::string& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}
} // namespace

TEST(NetworkMessageTest, GameEventMessageHasItsFourteenBytes)
{
    CNetworkMessage payload;
    payload.AddInt32(8);
    CNetworkMessage message;
    message.AddString("GE");
    // The payload travels as a string built from a byte range, because it holds zero bytes. The
    // total is 4 + 2 + 4 + 4 = 14 bytes.
    message.AddString(std::string(payload.GetBytes().begin(), payload.GetBytes().end()));

    EXPECT_EQ(message.GetBytes(), (Bytes{0x02, 0, 0, 0, 'G', 'E', 0x04, 0, 0, 0, 0x08, 0, 0, 0}));

    CNetworkMessage received(message.GetBytes());
    std::string tag, body;
    ASSERT_TRUE(received.ReadString(tag));
    ASSERT_TRUE(received.ReadString(body));
    EXPECT_EQ(tag, "GE");
    // The explicit length of 4 is needed; without it the string would end at the first zero byte.
    EXPECT_EQ(body, std::string("\x08\0\0\0", 4));
    EXPECT_EQ(received.Remaining(), 0u);
}

TEST(NetworkMessageTest, ReadStringChecksEveryLength)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool ok;
        std::string text;
        uint32_t remainingAfter;
    };
    // A prefix that can be read is consumed even when its text is missing, so "ab" leaves 2 bytes,
    // while a prefix cut short consumes nothing. In the wrapping case, 4 + 0xFFFFFFFF is 3 in 32
    // bits, which would look as if it lay inside the 5 bytes.
    const Case cases[] = {
        {"empty string", {0, 0, 0, 0}, true, "", 0},
        {"normal", WithTail({5, 0, 0, 0}, "hello!"), true, "hello", 1},
        {"shorter than a length", {1, 0}, false, "", 2},
        {"length past the end", WithTail({5, 0, 0, 0}, "ab"), false, "", 2},
        {"length that wraps the cursor", WithTail({0xFF, 0xFF, 0xFF, 0xFF}, "a"), false, "", 1},
        {"length one past the end", WithTail({3, 0, 0, 0}, "ab"), false, "", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNetworkMessage message(c.bytes);
        // A marker value shows that a failed read leaves the caller's string alone.
        std::string text = "untouched";
        EXPECT_EQ(message.ReadString(text), c.ok);
        EXPECT_EQ(message.HasFailed(), !c.ok);
        if (c.ok)
            EXPECT_EQ(text, c.text);
        else
            EXPECT_EQ(text, "untouched");
        EXPECT_EQ(message.Remaining(), c.remainingAfter);
    }
}

TEST(NetworkMessageTest, NothingReadsAfterAFailureUntilReset)
{
    CNetworkMessage message(WithTail({9, 0, 0, 0}, "abc"));
    std::string text;
    EXPECT_FALSE(message.ReadString(text));
    uint8_t byte = 0;
    // Three bytes are left, enough for this read, yet it is refused because the earlier failure
    // persists.
    EXPECT_FALSE(message.ReadUInt8(byte));
    EXPECT_EQ(message.Remaining(), 3u);

    // Clears the failure and returns to the start, so the length prefix of 9 can be read again.
    message.ResetRead();
    uint32_t length = 0;
    EXPECT_TRUE(message.ReadUInt32(length));
    EXPECT_EQ(length, 9u);
}

TEST(NetworkMessageTest, ScalarsAreLittleEndianAndReadBack)
{
    CNetworkMessage message;
    message.AddUInt8(0xAB);
    message.AddBool(true);
    message.AddInt16(-2);
    message.AddUInt16(0x1234);
    message.AddInt32(-3);
    message.AddUInt32(0x89ABCDEF);
    message.AddInt64(std::numeric_limits<int64_t>::min());
    message.AddUInt64(0x0102030405060708ull);
    message.AddFloat(12.0f);
    message.AddDouble(-0.5);
    const uint8_t raw[] = {1, 2, 3};
    message.AddBytes(raw, sizeof raw);

    // Negative integers are two's complement, so -2 is FE FF. The floats are IEEE 754: 12.0f is
    // 0x41400000 and -0.5 is 0xBFE0000000000000, stored lowest byte first.
    const Bytes expected = {0xAB, 0x01, 0xFE, 0xFF, 0x34, 0x12, 0xFD, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD,
                            0xAB, 0x89, 0,    0,    0,    0,    0,    0,    0,    0x80, 8,    7,
                            6,    5,    4,    3,    2,    1,    0x00, 0x00, 0x40, 0x41, 0,    0,
                            0,    0,    0,    0,    0xE0, 0xBF, 1,    2,    3};
    EXPECT_EQ(message.GetBytes(), expected);

    uint8_t u8;
    bool flag;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    uint8_t bytes[3];
    // The && chain runs left to right, so the reads follow the order of the adds; a different
    // order would take bytes from the wrong fields.
    ASSERT_TRUE(message.ReadUInt8(u8) && message.ReadBool(flag) && message.ReadInt16(i16) &&
                message.ReadUInt16(u16) && message.ReadInt32(i32) && message.ReadUInt32(u32) &&
                message.ReadInt64(i64) && message.ReadUInt64(u64) && message.ReadFloat(f) &&
                message.ReadDouble(d) && message.ReadBytes(bytes, 3));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_TRUE(flag);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -3);
    EXPECT_EQ(u32, 0x89ABCDEFu);
    EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(f, 12.0f);
    EXPECT_EQ(d, -0.5);
    EXPECT_EQ(bytes[2], 3);
    // All 45 bytes are used up, so one more read must fail and set the flag.
    EXPECT_FALSE(message.ReadUInt8(u8));
    EXPECT_TRUE(message.HasFailed());
}

TEST(NetworkMessageTest, IdsCountUpAndMoveWithTheBytes)
{
    CNetworkMessage first;
    CNetworkMessage second;
    // Holds only while no other message is created between the two.
    EXPECT_EQ(second.GetID(), first.GetID() + 1);

    second.AddString("PLZ");
    std::string tag;
    // Leaves the cursor of second at its end, so the later read from target proves that the cursor
    // does not travel with the bytes.
    second.ReadString(tag);
    CNetworkMessage target;
    target.MoveFrom(second);
    // The target gives up its own id and takes that of second.
    EXPECT_EQ(target.GetID(), first.GetID() + 1);
    EXPECT_EQ(second.GetSize(), 0u);
    EXPECT_TRUE(target.ReadString(tag));
    EXPECT_EQ(tag, "PLZ");
    // An empty source message counts as success, not as a failed read.
    EXPECT_TRUE(target.ReadFrom(first));
}

// A message rewritten to a size is exactly the bytes then written through the pointer, read
// from the start, whatever it held before: smaller, as large or larger.
TEST(NetworkMessageTest, ARewrittenMessageHoldsOnlyWhatIsWrittenOverIt)
{
    struct SCase
    {
        const char* name;
        size_t before;
        size_t after;
    };
    for (const SCase& c :
         {SCase{"smaller", 64, 5}, SCase{"as large", 64, 64}, SCase{"larger", 8, 300}, SCase{"empty", 16, 0}})
    {
        SCOPED_TRACE(c.name);
        CNetworkMessage message;
        message.AddBytes(std::vector<uint8_t>(c.before, 0xee).data(), c.before);
        uint8_t probe = 0;
        // Moves the cursor off the start, so the Remaining check below fails unless Rewrite
        // rewinds it.
        message.ReadUInt8(probe);
        const uint64_t id = message.GetID();
        const uint8_t* storage = message.GetData();
        uint8_t* out = message.Rewrite(c.after);
        // Null is accepted only for size 0, where nothing is written through the pointer.
        ASSERT_TRUE(out != nullptr || c.after == 0);
        for (size_t i = 0; i < c.after; ++i)
            out[i] = static_cast<uint8_t>(i);
        EXPECT_EQ(message.GetSize(), c.after);
        EXPECT_EQ(message.Remaining(), c.after) << "read from the start";
        EXPECT_EQ(message.GetID(), id);
        // Growing from 8 to 300 bytes may need new storage, so the address is compared only when
        // the new size fits in the old.
        if (c.after <= c.before)
        {
            EXPECT_EQ(message.GetData(), storage) << "written over its own storage";
        }
        for (size_t i = 0; i < c.after; ++i)
            ASSERT_EQ(message.GetData()[i], static_cast<uint8_t>(i)) << i;
    }
    CNetworkMessage tooLarge;
    // With a 64-bit size_t this is 4294967296, one more than a 32-bit size can hold. The refusal
    // is a null pointer plus the failure flag, with the size still 0.
    EXPECT_EQ(tooLarge.Rewrite(size_t(std::numeric_limits<uint32_t>::max()) + 1), nullptr);
    EXPECT_TRUE(tooLarge.HasFailed());
    EXPECT_EQ(tooLarge.GetSize(), 0u);
}

// Handing over the bytes leaves the message empty and readable from the start.
TEST(NetworkMessageTest, TakingTheBytesEmptiesTheMessage)
{
    CNetworkMessage message;
    message.AddUInt32(7);
    uint32_t read = 0;
    // Puts the cursor at 4. Were it kept there after TakeBytes, the single byte added later could
    // not be read.
    message.ReadUInt32(read);
    const uint8_t* storage = message.GetData();
    const std::vector<uint8_t> bytes = message.TakeBytes();
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 0, 0, 0}));
    // The same address means the vector was moved out, not copied.
    EXPECT_EQ(bytes.data(), storage) << "the storage itself";
    EXPECT_EQ(message.GetSize(), 0u);
    EXPECT_EQ(message.Remaining(), 0u);
    message.AddUInt8(9);
    uint8_t next = 0;
    EXPECT_TRUE(message.ReadUInt8(next)) << "a fresh start, the old read past";
    EXPECT_EQ(next, 9);
}

TEST(NetworkMessageTest, AClearedMessageKeepsItsStorageAndIsNewToWriteAndRead)
{
    CNetworkMessage message;
    message.AddString("PLZ");
    uint64_t value = 0;
    // "PLZ" takes 4 + 3 = 7 bytes, one short of the 8 needed here, so this sets the failure that
    // Clear has to remove.
    message.ReadUInt64(value);
    ASSERT_TRUE(message.HasFailed());
    const uint64_t oldId = message.GetID();
    const uint8_t* storage = message.GetData();

    message.Clear();
    EXPECT_EQ(message.GetSize(), 0u);
    EXPECT_FALSE(message.HasFailed());
    // Clear gives the message a new, higher id, whereas Rewrite keeps the old one.
    EXPECT_GT(message.GetID(), oldId);
    message.AddUInt32(7);
    // The 4 new bytes fit in the room left by the earlier 7, so no new allocation is needed.
    EXPECT_EQ(message.GetData(), storage) << "written in the storage it kept";
    uint32_t read = 0;
    EXPECT_TRUE(message.ReadUInt32(read));
    EXPECT_EQ(read, 7u);
}
