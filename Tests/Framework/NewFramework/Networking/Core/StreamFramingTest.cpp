/*
 * Checks the length-prefixed framing of a byte stream in both directions. Messages are encoded
 * with AppendFrame, and the resulting bytes are fed to a CStreamDecoder in pieces of varying size,
 * which hands complete messages to a sink callback. The decoder keeps partial data between Feed
 * calls, so the way the stream is cut must not change the messages. Feed's result tells whether
 * decoding went on, met an oversize length or was stopped by the sink.
 */
#include "Networking/Core/StreamFraming.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Fourteen bytes in all (4 + 2 + 4 + 4), which is where the 0x0E prefix of the golden frame comes
// from.
const Bytes GameEventMessage = {0x02, 0, 0, 0, 'G', 'E', 0x04, 0, 0, 0, 0x08, 0, 0, 0};

struct Collector
{
    std::vector<Bytes> messages;
    // The returned sink holds a pointer to this collector, so the collector must outlive it.
    // Returning true lets the decoder go on to the next frame.
    CStreamDecoder::MessageSink Sink()
    {
        return [this](Bytes&& message)
        {
            messages.push_back(std::move(message));
            return true;
        };
    }
};

Bytes Frame(const Bytes& message)
{
    Bytes frame;
    StreamFraming::AppendFrame(message.data(), static_cast<uint32_t>(message.size()), frame);
    return frame;
}
} // namespace

TEST(StreamFramingTest, GoldenFrames)
{
    const Bytes expected = {0x0E, 0, 0, 0, 0x02, 0, 0, 0, 'G', 'E', 0x04, 0, 0, 0, 0x08, 0, 0, 0};
    EXPECT_EQ(Frame(GameEventMessage), expected);

    Bytes keepalive;
    StreamFraming::AppendKeepalive(keepalive);
    EXPECT_EQ(keepalive, (Bytes{0, 0, 0, 0}));

    Collector collector;
    CStreamDecoder decoder(65536);
    EXPECT_EQ(decoder.Feed(expected.data(), expected.size(), collector.Sink()), CStreamDecoder::eResult::Ok);
    ASSERT_EQ(collector.messages.size(), 1u);
    EXPECT_EQ(collector.messages[0], GameEventMessage);
}

TEST(StreamFramingTest, OneByteAtATime)
{
    Bytes stream = Frame(GameEventMessage);
    StreamFraming::AppendKeepalive(stream);
    // 300 is 0x012C, so the length fills two bytes of the prefix, and reading only the first would
    // give 44.
    Bytes second(300, 0x5A);
    Bytes secondFrame = Frame(second);
    stream.insert(stream.end(), secondFrame.begin(), secondFrame.end());

    Collector collector;
    CStreamDecoder decoder(65536);
    for (uint8_t byte : stream)
        ASSERT_EQ(decoder.Feed(&byte, 1, collector.Sink()), CStreamDecoder::eResult::Ok);
    // Two, not three: the keepalive between the frames produces no message.
    ASSERT_EQ(collector.messages.size(), 2u);
    EXPECT_EQ(collector.messages[0], GameEventMessage);
    EXPECT_EQ(collector.messages[1], second);
}

TEST(StreamFramingTest, ThreeFramesInOneRead)
{
    const Bytes messages[] = {{1}, Bytes(1000, 7), {'a', 'b', 'c'}};
    Bytes stream;
    for (const Bytes& message : messages)
    {
        Bytes frame = Frame(message);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // Every split into two reads gives the same three messages.
    for (size_t split = 0; split <= stream.size(); ++split)
    {
        // Each split needs a fresh decoder, since leftover state would mix the runs. The stream is
        // 5 + 1004 + 7 = 1016 bytes, and splits 0 and 1016 also feed an empty chunk.
        Collector collector;
        CStreamDecoder decoder(65536);
        decoder.Feed(stream.data(), split, collector.Sink());
        decoder.Feed(stream.data() + split, stream.size() - split, collector.Sink());
        ASSERT_EQ(collector.messages.size(), 3u) << split;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(collector.messages[i], messages[i]) << split;
    }
}

TEST(StreamFramingTest, OversizeLengthIsRefusedBeforeAnythingIsDelivered)
{
    const uint32_t limit = 1024;
    struct Case
    {
        const char* name;
        uint32_t length;
        bool refused;
    };
    const Case cases[] = {
        {"at the limit", limit, false},
        {"one past the limit", limit + 1, true},
        {"2 MiB", 2u << 20, true},
        {"largest length", 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes stream = Frame({9});
        Bytes big(4);
        // Low byte first: 1025 (0x401) becomes 01 04 00 00.
        for (int i = 0; i < 4; ++i)
            big[i] = static_cast<uint8_t>(c.length >> (8 * i));
        stream.insert(stream.end(), big.begin(), big.end());
        // Only 16 payload bytes follow, so at the limit the decoder is still waiting for the rest
        // and returns Ok without a second message.
        stream.resize(stream.size() + 16, 0x11);

        Collector collector;
        CStreamDecoder decoder(limit);
        CStreamDecoder::eResult result = decoder.Feed(stream.data(), stream.size(), collector.Sink());
        EXPECT_EQ(result, c.refused ? CStreamDecoder::eResult::Oversize : CStreamDecoder::eResult::Ok);
        EXPECT_EQ(collector.messages.size(), 1u);
        if (c.refused)
        {
            EXPECT_EQ(decoder.GetOversizeLength(), c.length);
            // A refused stream stays refused.
            EXPECT_EQ(decoder.Feed(stream.data(), 4, collector.Sink()), CStreamDecoder::eResult::Oversize);
            EXPECT_EQ(collector.messages.size(), 1u);
        }
    }
}

TEST(StreamFramingTest, SinkCanStopTheDecoder)
{
    Bytes stream = Frame({1});
    Bytes more = Frame({2});
    stream.insert(stream.end(), more.begin(), more.end());
    int calls = 0;
    CStreamDecoder decoder(64 * 1024);
    auto result = decoder.Feed(stream.data(), stream.size(),
                               [&](Bytes&&)
                               {
                                   ++calls;
                                   return false;
                               });
    // The second frame is already in the same buffer, so a single call shows that false ends
    // decoding at once.
    EXPECT_EQ(result, CStreamDecoder::eResult::Stopped);
    EXPECT_EQ(calls, 1);
}
