/*
 * Runs the legacy connection manager and network queue against a real TCP listener on loopback.
 * CPartner plays the other end on its own network thread and records what arrives under a lock,
 * while the test thread drives the game's side by calling Process on the queue and then on the
 * manager. Since data crosses threads and sockets, tests wait for conditions with FramesUntil
 * instead of expecting results at once. HandOverLink makes the usual starting point: a connection
 * opened without a delegate and then given to the queue. The last test stands outside the fixture
 * and covers the single manager instance and the queue's constructor warnings.
 */
#include "BaseApplication/GameTime.h"
#include "Networking/Core/ConnectionManager.h"
#include "Networking/Legacy/GameEventNetworkMessage.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetMessages.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Support/LogCapture.h"
#include "Support/TaggedMessages.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The partner's end of the link: a listener on loopback that records what arrives, on its own
// network thread.
class CPartner : public IConnectionDelegate
{
public:
    // The manager gets a separate forwarding object as its delegate, so it can share ownership of
    // that without owning the partner itself.
    CPartner()
        : m_manager(std::make_shared<CConnectionManager>(nullptr, nullptr)),
          m_delegate(std::make_shared<CForwardingConnectionDelegate>(*this))
    {
        m_manager->StartNetworkThread();
    }
    // Shuts down before the members go. The mutex and the received messages are declared after
    // m_manager and so are destroyed before it, while callbacks on the network thread still use
    // them.
    ~CPartner() override { m_manager->Shutdown(); }

    uint16_t Listen()
    {
        // Port 0 lets the system pick a free port, so parallel test runs don't collide; the real
        // number has to be read back from the listener.
        m_listener = m_manager->Listen("127.0.0.1", 0, Transport::eKind::Tcp, m_delegate);
        return m_manager->GetLocalPort(m_listener);
    }
    // Needs an accepted connection, as the handle is 0 until then; tests wait for Accepted()
    // first. The lock is released before the send.
    void Send(const CNetworkMessage& message) { m_manager->Send(Accepted(), message); }

    void OnConnectionAccepted(ConnectionHandle, ConnectionHandle connection) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_accepted = connection;
    }
    void OnMessageReceived(ConnectionHandle, CNetworkMessage& message) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_received.push_back(message);
    }
    void OnConnectionEnded(ConnectionHandle connection, eConnectionEndReason) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The listener's own end, or that of an earlier connection, doesn't count as the end of
        // the link.
        if (connection == m_accepted)
            m_ended = true;
    }

    ConnectionHandle Accepted()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_accepted;
    }
    bool Ended()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_ended;
    }
    // The messages of that tag received so far.
    std::vector<CNetworkMessage> Received(const std::string& tag)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Gives copies made under the lock, so a test may index the result while further messages
        // arrive.
        return MessagesOfTag(m_received, tag);
    }

private:
    std::shared_ptr<CConnectionManager> m_manager;
    const std::shared_ptr<CForwardingConnectionDelegate> m_delegate;
    ConnectionHandle m_listener = 0;
    std::mutex m_lock;
    ConnectionHandle m_accepted = 0;
    std::vector<CNetworkMessage> m_received;
    bool m_ended = false;
};

// Records what a legacy delegate is told, in order.
class CRecordingDelegate : public ILegacyConnectionDelegate
{
public:
    std::vector<std::string> calls;
    void OnLegacyConnected(uint64_t) override { calls.push_back("connected"); }
    void OnLegacyMessage(uint64_t, CNetworkMessage& message) override
    {
        // A message without a readable tag is recorded as "?" instead of dereferencing an empty
        // optional.
        calls.push_back("message " + LegacyNet::PeekTag(message).value_or("?"));
    }
    void OnLegacyDisconnected(uint64_t, eConnectionEndReason reason) override
    {
        calls.push_back("disconnected " + std::to_string(reason));
    }
    void OnLegacyDelegateAttached(uint64_t) override { calls.push_back("attached"); }
    void OnLegacyDelegateDetached(uint64_t, ILegacyConnectionDelegate*) override
    {
        calls.push_back("detached");
    }
};

// Builds a message that holds a tag and no fields; a caller may append fields to it.
CNetworkMessage Tagged(const char* tag)
{
    CNetworkMessage message;
    message.AddString(tag);
    return message;
}

// Members are built in order: the partner has to exist before port can call Listen on it. They are
// destroyed in reverse, so the queue goes first, then the manager, and the partner last.
struct LegacyLink : testing::Test
{
    std::shared_ptr<CPartner> partner = std::make_shared<CPartner>();
    uint16_t port = partner->Listen();
    CLegacyNetConnectionManager manager;
    CLegacyNetworkQueue queue{nullptr, 1446, true, false, 60.0f, 2.0f};
    // Game time per frame, independent of the 2 ms of real sleep. Raising it makes timers run
    // faster without a longer test.
    GameTime frame{.deltaSeconds = 1.0f / 60.0f};
    uint32_t frames = 0;

    // Runs frames, as EndFrame does, until the condition holds; false after 5 s.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        // The limit is in real time, since the partner's thread and the sockets don't follow the
        // game's clock. The condition is tested before each frame, so one that already holds runs
        // none.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            queue.Process(++frames, frame);
            manager.Process(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // For waits with nothing to observe, such as events piling up on a connection without a
    // delegate. 50 frames give at least 100 ms of real time.
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            queue.Process(++frames, frame);
            manager.Process(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // A connection to the partner handed to the queue, as a lobby does once linked.
    uint64_t HandOverLink()
    {
        const uint64_t link = manager.Connect("127.0.0.1", port, nullptr);
        // Waits for both ends: the client can be connected before the partner's thread has noted
        // the accepted handle, and a Send from the partner would then go to handle 0. It is an
        // EXPECT because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(FramesUntil([&] { return manager.GetState(link) == 2 && partner->Accepted() != 0; }));
        manager.SetConnectionDelegate(link, queue.GetLegacyConnectionDelegate());
        return link;
    }
};
} // namespace

// Events of a connection without a delegate wait, and go to the delegate set later, in order.
TEST_F(LegacyLink, EventsWaitForADelegateAndGoToTheNewOne)
{
    CRecordingDelegate first;
    CRecordingDelegate second;
    const uint64_t link = manager.Connect("127.0.0.1", port, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return partner->Accepted() != 0; }));
    partner->Send(Tagged("A"));
    partner->Send(Tagged("B"));
    // Gives the connection and both messages time to reach the manager while no delegate is set.
    RunFrames(50);

    manager.SetConnectionDelegate(link, &first);
    // Replaces the first delegate before any frame has run. Waiting events are handed out by
    // Process and not by the setter, so the first hears just of being attached and detached, and
    // the second gets the whole backlog.
    manager.SetConnectionDelegate(link, &second);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"attached", "detached"}));
    ASSERT_TRUE(FramesUntil([&] { return second.calls.size() >= 4; }));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"attached", "connected", "message A", "message B"}));
    EXPECT_EQ(manager.GetStatusText(link), "Connected to 127.0.0.1:" + std::to_string(port));
    // Both delegates are locals and end before the fixture's manager does, so the manager must let
    // go of the pointer here.
    manager.SetConnectionDelegate(link, nullptr);
}

// The queue answers the partner's probe, measures its own, keeps the game's messages for the
// pump and hands what the game sends to the link.
TEST_F(LegacyLink, TheQueueCarriesTheGameAndMeasuresTheLink)
{
    LogCapture log;
    // With no link the message is dropped and counted, not kept for later. The length is given
    // explicitly because the payload contains zero bytes, at which a plain literal would be cut
    // off.
    queue.Send(LegacyNet::CGameEventNetworkMessage(std::string("\x08\0\0\0", 4)));
    EXPECT_EQ(queue.GetDroppedCount(), 1u);
    HandOverLink();
    // No frame runs between the handover and this check: the queue has to count as connected as
    // soon as it is made the delegate.
    ASSERT_TRUE(queue.IsConnected());
    EXPECT_EQ(queue.GetServerAddress(), "127.0.0.1:" + std::to_string(port));

    partner->Send(LegacyNet::CGameEventNetworkMessage(std::string("\x08\0\0\0", 4)));
    partner->Send(LegacyNet::WritePing(LegacyNet::PingTag, {7, 123456}));
    partner->Send(Tagged("XYZ"));
    // The partner's "GE" below can only be this message, since the one sent before the link was
    // dropped.
    queue.Send(LegacyNet::CGameEventNetworkMessage(std::string("\x11\0\0\0\x02\0\0\0", 8)));
    CNetworkMessage received;
    std::vector<std::string> tags;
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            while (queue.Receive(received))
                tags.push_back(*LegacyNet::PeekTag(received));
            // Exactly two tags are expected from three messages: the queue handles PING itself and
            // answers it, while a tag it doesn't know, like XYZ, is passed on to the game.
            return tags.size() == 2 && !partner->Received(LegacyNet::PongTag).empty() &&
                   !partner->Received("GE").empty();
        }));
    EXPECT_EQ(tags, (std::vector<std::string>{"GE", "XYZ"}));
    const std::optional<LegacyNet::SPing> pong =
        LegacyNet::ReadPing(partner->Received(LegacyNet::PongTag)[0]);
    ASSERT_TRUE(pong);
    // The answer carries the probe's own sequence and echo, 7 and 123456, unchanged; the sender
    // needs them back to measure the round trip.
    EXPECT_EQ(pong->Sequence, 7u);
    EXPECT_EQ(pong->EchoMicroseconds, 123456u);

    // The queue's own probe comes back as the partner would answer it.
    frame.deltaSeconds = 2.0f;
    // Frames of two game seconds bring the queue's timed probe round quickly; the normal step
    // returns once it has arrived.
    ASSERT_TRUE(FramesUntil([&] { return !partner->Received(LegacyNet::PingTag).empty(); }));
    frame.deltaSeconds = 1.0f / 60.0f;
    // CPartner only records, so the test itself turns the probe into its answer, with the same
    // fields under the other tag.
    partner->Send(
        LegacyNet::WritePing(LegacyNet::PongTag, *LegacyNet::ReadPing(partner->Received("PING")[0])));
    double seconds = -1.0;
    ASSERT_TRUE(FramesUntil([&] { return queue.GetLatencySample(seconds); }));
    // The start value of -1 shows that a sample was really written. The upper bound is loose, as
    // the time includes the test's own sleeping.
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 5.0);
    EXPECT_TRUE(log.Contains("Ping: "));
    ASSERT_TRUE(FramesUntil([&] { return !partner->Received(LegacyNet::LatencyTag).empty(); }));

    queue.Disconnect(false);
    // The local side is disconnected at once; the partner learns of it over the socket, so that
    // check needs frames.
    EXPECT_FALSE(queue.IsConnected());
    EXPECT_EQ(queue.GetLastConnectionEndText(), ConnectionEndReasonToString(ConnectionEnd_Local));
    EXPECT_TRUE(FramesUntil([&] { return partner->Ended(); }));
}

// A control message that breaks its layout ends the link as a read error; the game's messages
// that came before it stay readable until then.
TEST_F(LegacyLink, AMalformedControlMessageEndsTheLink)
{
    LogCapture log;
    HandOverLink();
    CNetworkMessage ping = Tagged(LegacyNet::PingTag);
    // The tag and the sequence alone are a cut-off PING, which has to fail as a whole and not be
    // answered with a made-up echo.
    ping.AddUInt32(1); // the echo is missing
    partner->Send(ping);
    ASSERT_TRUE(FramesUntil([&] { return !queue.IsConnected(); }));
    EXPECT_EQ(queue.GetLastConnectionEndText(), ConnectionEndReasonToString(ConnectionEnd_ReadError));
    EXPECT_EQ(queue.GetServerAddress(), "127.0.0.1:" + std::to_string(port))
        << "the ended link's address stays";
    EXPECT_TRUE(log.Contains("malformed PING"));
    CNetworkMessage received;
    // The broken PING isn't handed to the game either.
    EXPECT_FALSE(queue.Receive(received));
    EXPECT_TRUE(FramesUntil([&] { return partner->Ended(); }));
}

// The inbox of a lobby's client goes in front of what the queue holds, in order.
TEST_F(LegacyLink, PrependedMessagesComeFirst)
{
    HandOverLink();
    partner->Send(Tagged("LATER"));
    // Lets LATER arrive first, so that the prepended messages have something to go in front of.
    RunFrames(20);
    CNetworkMessage received;
    std::deque<CNetworkMessage> inbox;
    inbox.push_back(Tagged("FIRST"));
    inbox.push_back(Tagged("SECOND"));
    queue.PrependReceived(std::move(inbox));
    std::vector<std::string> tags;
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            while (queue.Receive(received))
                tags.push_back(*LegacyNet::PeekTag(received));
            // FIRST stays ahead of SECOND: the inbox goes in as a block, not message by message,
            // which would reverse it.
            return tags.size() == 3;
        }));
    EXPECT_EQ(tags, (std::vector<std::string>{"FIRST", "SECOND", "LATER"}));
}

// Uses no fixture, because LegacyLink has a manager of its own that would already be the instance.
TEST(LegacyNetConnectionManager, OneManagerAtATimeAndNoThreadAfterIt)
{
    LogCapture log;
    {
        CLegacyNetConnectionManager manager;
        EXPECT_EQ(CLegacyNetConnectionManager::GetInstance(), &manager);
        {
            CLegacyNetConnectionManager second;
            // The second manager logs the mistake and doesn't take over. Its destruction must not
            // clear the pointer to the first either, which is checked again after the scope.
            EXPECT_EQ(CLegacyNetConnectionManager::GetInstance(), &manager);
        }
        EXPECT_TRUE(log.Contains("Tried to create a second legacy connection manager"));
        EXPECT_EQ(CLegacyNetConnectionManager::GetInstance(), &manager);
        // Leaves a connection behind for the destructor to clean up; whether anything listens on
        // that port doesn't matter.
        manager.Connect("127.0.0.1", 1, nullptr);
    }
    EXPECT_EQ(CLegacyNetConnectionManager::GetInstance(), nullptr);
    EXPECT_TRUE(log.Contains("Cleaning up connection"));
    // The fourth argument asks for a transitional queue, which needs the manager passed first.
    // With null it logs the error and has no delegate to offer, so callers can get nullptr here.
    CLegacyNetworkQueue transitional(nullptr, 1446, true, true, 60.0f, 2.0f);
    EXPECT_TRUE(
        log.Contains("Please specify a connection manager when constructing transitional network queue"));
    EXPECT_EQ(transitional.GetLegacyConnectionDelegate(), nullptr);
    // Here the third argument is false, asking for datagrams; the queue logs that it falls back to
    // TCP.
    CLegacyNetworkQueue datagrams(nullptr, 1446, false, false, 60.0f, 2.0f);
    EXPECT_TRUE(log.Contains("UDP partner link not supported; using TCP"));
}
