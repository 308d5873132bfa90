/*
 * Runs a real relay on the loopback interface and drives game clients, hand-written protocol
 * clients and plain sockets against it. Frame ticks the relay, then the players, then the
 * connection manager, and hands a player's finished link from the matchmaking client to its queue.
 * Tests call StartRelay before AddPlayer, since a player is built with the relay's port, and then
 * wait with FramesUntil. The fixture shares one connection manager among its players, while the
 * raw clients use a separate one with its own network thread.
 */
#include "BaseApplication/GameTime.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Networking/Core/ConnectionManager.h"
#include "Networking/Core/StreamFraming.h"
#include "Networking/Legacy/GameEventNetworkMessage.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetMessages.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Support/LogCapture.h"
#include "Support/TaggedMessages.h"
#include "coop_relay/CoopRelay.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// One side of a co-op pair: its matchmaking client and the queue the link is handed to.
struct SRelayPlayer
{
    explicit SRelayPlayer(const std::string& server) : client(&queue, server) {}
    // Declared before the client, which keeps a pointer to it: the queue is built first and
    // destroyed last.
    CLegacyNetworkQueue queue{nullptr, 1446, true, false, 60.0f, 2.0f};
    CLegacyMatchmakingClient_ZLT5 client;
    bool handedOver = false;
    // False stops this side's frames, as a process that hangs.
    bool running = true;
};

// Members are destroyed in reverse order, so the players go before the relay and the connection
// manager.
struct CoopRelay : testing::Test
{
    CoopRelay() { LegacyFeatures::MatchmakingServerProfile.Set(1); }
    ~CoopRelay() override
    {
        // A test that did not get as far as creating a relay leaves this null.
        if (relay)
            relay->Stop();
        // The profile set in the constructor is global state; resetting it keeps it from leaking
        // into later tests.
        LegacyFeatures::ResetAll();
    }

    void StartRelay(std::vector<std::string> arguments = {})
    {
        // Port 0 lets the system pick a free port, so tests do not collide over a fixed one; Start
        // returns the port in use. The listen option goes in front of the test's own options.
        arguments.insert(arguments.begin(), {"--listen", "127.0.0.1:0"});
        std::string error;
        const std::optional<SCoopRelayOptions> options = ParseCoopRelayOptions(arguments, error);
        ASSERT_TRUE(options) << error;
        relay = std::make_shared<CCoopRelay>(*options);
        port = relay->Start();
        ASSERT_NE(port, 0);
    }
    std::string Server() const { return "127.0.0.1:" + std::to_string(port); }

    // One frame of dt for the relay's timers, every running player and the manager.
    void Frame(float dt = 0.02f)
    {
        const GameTime frame{.deltaSeconds = dt};
        relay->Tick();
        for (SRelayPlayer* player : players)
            if (player->running)
            {
                player->client.Process(frame);
                player->queue.Process(0, frame);
            }
        manager.Process(frame);
        // A link is handed over once, when its client reaches state 15. From then on the queue's
        // delegate gets what arrives on the connection, and handedOver keeps later frames from
        // setting it again.
        for (SRelayPlayer* player : players)
            if (!player->handedOver && player->client.GetState() == 15)
            {
                manager.SetConnectionDelegate(player->client.GetPlayerConnection(),
                                              player->queue.GetLegacyConnectionDelegate());
                player->handedOver = true;
            }
        // Sockets need real time, whatever dt says. With 2 ms of sleep for a dt of 0.02 s, frame
        // time runs at most ten times as fast as the wall clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Frames until the condition holds; false after the wall time.
    bool FramesUntil(const std::function<bool()>& condition, double seconds = 5.0, float dt = 0.02f)
    {
        // The bound counts wall time and not the sum of dt, so a stalled condition ends the wait
        // even when frames are slow.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame(dt);
        }
        return true;
    }
    SRelayPlayer& AddPlayer()
    {
        // Players are held by pointer because tests keep references to them and each client points
        // at its own queue: growing the vector must not move them.
        owned.push_back(std::make_unique<SRelayPlayer>(Server()));
        players.push_back(owned.back().get());
        return *owned.back();
    }
    bool BothConnected(SRelayPlayer& a, SRelayPlayer& b)
    {
        return a.queue.IsConnected() && b.queue.IsConnected();
    }

    CLegacyNetConnectionManager manager;
    std::shared_ptr<CCoopRelay> relay;
    uint16_t port = 0;
    std::vector<std::unique_ptr<SRelayPlayer>> owned;
    std::vector<SRelayPlayer*> players;
};

// Builds a four-byte event: the type, then three zero bytes. The braces make a string from a list
// of characters, so the zeros are kept instead of ending it.
CNetworkMessage GameEvent(uint8_t type)
{
    return LegacyNet::CGameEventNetworkMessage(std::string{static_cast<char>(type), 0, 0, 0});
}

// A client speaking the matchmaking protocol by hand, on a connection manager of its own.
class CRawClient : public IConnectionDelegate
{
public:
    void OnMessageReceived(ConnectionHandle, CNetworkMessage& message) override
    {
        // Messages can arrive on the manager's network thread while the test reads them, so both
        // sides take the lock.
        std::lock_guard<std::mutex> lock(m_lock);
        m_received.push_back(message);
    }
    void OnConnectionEnded(ConnectionHandle, eConnectionEndReason) override { m_ended = true; }
    std::vector<CNetworkMessage> Received(const std::string& tag)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return MessagesOfTag(m_received, tag);
    }
    bool Ended() const { return m_ended; }

private:
    std::mutex m_lock;
    std::vector<CNetworkMessage> m_received;
    // Atomic because the end of the connection may be reported on the network thread while the
    // test polls it.
    std::atomic<bool> m_ended{false};
};

// The delegate must stay declared before the handle: members are initialised in that order, and
// Connect is given the delegate.
struct SRawConnection
{
    SRawConnection(CConnectionManager& manager, uint16_t port)
        : delegate(std::make_shared<CRawClient>()),
          handle(manager.Connect("127.0.0.1", port, Transport::eKind::Tcp, delegate))
    {
    }
    std::shared_ptr<CRawClient> delegate;
    ConnectionHandle handle;
};

// A plain socket, for bytes no well-behaved sender would write.
int OpenSocket(uint16_t port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect closes the socket and gives -1, which the caller skips.
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        close(socket);
        return -1;
    }
    return socket;
}

// Puts the message in the stream framing before writing, so that the relay gets a well-formed
// frame with unexpected content. A failed or short write is not reported.
void WriteFrame(int socket, const CNetworkMessage& message)
{
    std::vector<uint8_t> frame;
    StreamFraming::AppendFrame(message.GetData(), message.GetSize(), frame);
    [[maybe_unused]] const ssize_t written = write(socket, frame.data(), frame.size());
}

const LegacyNet::SGameIds ProfileOne{3, 5};
} // namespace

// Two quick-match requests become a host and a joiner whose frames, keepalives included, pass
// through the relay; the partner's abort ends the other's link as closed by its peer.
TEST_F(CoopRelay, AQuickMatchLinksTwoPlayersWhoseMessagesPassUnchanged)
{
    StartRelay();
    LogCapture log;
    SRelayPlayer& a = AddPlayer();
    SRelayPlayer& b = AddPlayer();
    a.client.LookForQuickMatch(0x00030003, 12.0f);
    // Waiting for both the client state and the relay's log line fixes the order of the two
    // requests. Without it the second could reach the relay first and the host check below would
    // depend on timing.
    ASSERT_TRUE(FramesUntil([&] { return a.client.GetState() == 7 && log.Contains("looking for a game"); }));
    b.client.LookForQuickMatch(0x00030003, 3.0f);
    ASSERT_TRUE(FramesUntil([&] { return BothConnected(a, b); }))
        << a.client.GetState() << b.client.GetState();
    EXPECT_TRUE(a.client.IsHost()) << "the earlier request hosts";
    EXPECT_FALSE(b.client.IsHost());
    EXPECT_TRUE(log.Contains("hosts, conn"));
    EXPECT_TRUE(log.Contains("linked conn"));

    for (uint8_t type : {1, 8, 42})
        b.queue.Send(GameEvent(type));
    std::vector<CNetworkMessage> arrived;
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            // Takes what has arrived so far and keeps it across frames, because the three messages
            // may not come in one frame. Their order is checked afterwards.
            for (CNetworkMessage message; a.queue.Receive(message);)
                arrived.push_back(message);
            return arrived.size() == 3;
        }));
    for (size_t i = 0; i < arrived.size(); ++i)
        EXPECT_EQ(arrived[i].GetBytes(), GameEvent(std::vector<uint8_t>{1, 8, 42}[i]).GetBytes());

    // Ends the host's side locally. The joiner's connection is a separate one to the relay, so
    // this shows that the relay passes the end on.
    manager.End(a.client.GetPlayerConnection(), ConnectionEnd_Local);
    ASSERT_TRUE(FramesUntil([&] { return !b.queue.IsConnected(); }, 2.0));
    EXPECT_EQ(b.queue.GetLastConnectionEndText(), "Read Error");
}

// The joiner may look before the host has made the match: RETRY until it has.
TEST_F(CoopRelay, APrivateMatchPairsItsCreatorWithTheLaterLookup)
{
    StartRelay();
    SRelayPlayer& joiner = AddPlayer();
    SRelayPlayer& host = AddPlayer();
    joiner.client.LookForPrivateGame("me", "wm_ABCKLM");
    // State 8 is where a lookup without a match waits, so the host creates the match after the
    // joiner has already asked.
    ASSERT_TRUE(FramesUntil([&] { return joiner.client.GetState() == 8; }));
    host.client.CreatePrivateMatch("wm_ABCKLM");
    ASSERT_TRUE(FramesUntil([&] { return BothConnected(host, joiner); }));
    EXPECT_TRUE(host.client.IsHost());
    EXPECT_FALSE(joiner.client.IsHost());
}

// An unpaired private match expires: its creator hears ERR 8 and keeps its connection, so its
// client fails the request and is back on the server after the hold.
TEST_F(CoopRelay, AnUnpairedPrivateMatchExpiresAndItsCreatorStays)
{
    StartRelay({"--match-ttl-s", "0.3"});
    LogCapture log;
    SRelayPlayer& host = AddPlayer();
    host.client.CreatePrivateMatch("t1");
    std::vector<int32_t> states;
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            // Notes each change of state, because state 9 may be over long before the wait ends at
            // state 3 and could not be checked then.
            if (states.empty() || states.back() != host.client.GetState())
                states.push_back(host.client.GetState());
            return host.client.GetState() == 3;
        },
        10.0, 0.05f));
    // Frames of 0.05 s with 2 ms of sleep let frame time run up to 25 times as fast as the wall
    // clock, which shortens the hold.
    EXPECT_TRUE(log.Contains("server error 8: match expired"));
    EXPECT_NE(std::find(states.begin(), states.end(), 9), states.end());
    SRelayPlayer& late = AddPlayer();
    // The same name now leads to state 8, the waiting state of a lookup that finds no match.
    late.client.LookForPrivateGame("me", "t1");
    EXPECT_TRUE(FramesUntil([&] { return late.client.GetState() == 8; })) << "the match is gone";
}

// The 21st lookup within ten seconds closes that connection with ERR 9; another client goes on.
TEST_F(CoopRelay, TooManyLookupsCloseOnlyTheirConnection)
{
    StartRelay();
    // This manager has its own network thread, so the raw clients are served without Frame; the
    // relay still needs the ticks.
    auto clients = std::make_shared<CConnectionManager>(nullptr, nullptr);
    clients->StartNetworkThread();
    SRawConnection greedy(*clients, port), calm(*clients, port);
    // Both connections introduce themselves first; the lookups that follow are then ordinary
    // requests.
    for (SRawConnection* connection : {&greedy, &calm})
        clients->Send(connection->handle, LegacyNet::WriteHello(ProfileOne));
    // Twenty lookups are answered and the 21st is not, hence 20 INVITED replies and a single ERR
    // below.
    for (int i = 0; i < 21; ++i)
        clients->Send(greedy.handle, LegacyNet::WriteFindInvitedGames("me"));
    ASSERT_TRUE(FramesUntil([&] { return greedy.delegate->Ended(); }));
    EXPECT_EQ(greedy.delegate->Received("INVITED").size(), 20u);
    const std::vector<CNetworkMessage> errors = greedy.delegate->Received("ERR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(LegacyNet::ReadError(errors[0])->Code, 9);
    EXPECT_EQ(LegacyNet::ReadError(errors[0])->Text, "too many lookups");
    // The calm client asks after the other was closed, which shows that the count is kept per
    // connection.
    clients->Send(calm.handle, LegacyNet::WriteFindInvitedGames("me"));
    EXPECT_TRUE(FramesUntil([&] { return calm.delegate->Received("INVITED").size() == 1; }));
    EXPECT_FALSE(calm.delegate->Ended());
    clients->Shutdown();
}

// A version the relay does not serve is refused for good.
TEST_F(CoopRelay, AnotherVersionIsRefused)
{
    // The relay is told to accept a version other than the client's own, so the refusal comes
    // during Connect.
    StartRelay({"--accept-version", "7:34"});
    SRelayPlayer& player = AddPlayer();
    player.client.Connect();
    ASSERT_TRUE(FramesUntil([&] { return player.client.GetState() == 2; }));
    EXPECT_TRUE(player.client.HasFailed());
}

// Links dropped by the relay's fault, and a partner gone silent: the other side notices each.
TEST_F(CoopRelay, APartnerLostToTheRelayOrToSilenceEndsTheLink)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> relayOptions;
        bool silence;
        const char* reason;
    };
    // The network settings are global, so they are shortened here and reset after the last row.
    // Keepalives every 0.5 s leave room for four within the 2 s receive timeout, so a healthy link
    // does not run into it.
    SNetworkConfig quick = CNetworkConfig::GetInstance().Get();
    quick.receiveTimeoutS = 2.0;
    quick.keepaliveIntervalS = 0.5;
    CNetworkConfig::GetInstance().Set(quick);
    const SCase cases[] = {
        {"drop-link-after-ms", {"--fault", "drop-link-after-ms=500"}, false, "Read Error"},
        {"silence", {}, true, "Receive Timeout"},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        StartRelay(row.relayOptions);
        SRelayPlayer& a = AddPlayer();
        SRelayPlayer& b = AddPlayer();
        a.client.LookForQuickMatch(1, 1.0f);
        b.client.LookForQuickMatch(1, 1.0f);
        ASSERT_TRUE(FramesUntil([&] { return BothConnected(a, b); }));
        if (row.silence)
        {
            // As a process that hangs: nothing read, answered or sent, keepalives included.
            const uint64_t link = a.client.GetPlayerConnection();
            // The connection itself stays open: the partner is told of no end and has to find out
            // by its receive timeout. Without keepalives from this side nothing resets that
            // timeout.
            manager.SetSendKeepalives(link, false);
            manager.SetConnectionDelegate(link, nullptr);
            a.running = false;
        }
        const auto linked = std::chrono::steady_clock::now();
        // The wait lasts up to 2.0 + 1.5 = 3.5 s, longer than the 3.0 s allowed below, so a link
        // that ends slightly late fails on the time check and not on the wait.
        ASSERT_TRUE(FramesUntil([&] { return !b.queue.IsConnected(); }, quick.receiveTimeoutS + 1.5));
        EXPECT_EQ(b.queue.GetLastConnectionEndText(), row.reason);
        EXPECT_LT(std::chrono::steady_clock::now() - linked,
                  std::chrono::duration<double>(quick.receiveTimeoutS + 1.0));
        // The next row gets a relay and players of its own. The old players receive no more frames
        // but stay alive in owned until the fixture ends.
        relay->Stop();
        players.clear();
    }
    CNetworkConfig::GetInstance().ResetToDefaults();
}

// Garbage, oversize frames, forged tokens, frames before a link and a crowd of connections: the
// relay closes only the offenders, and a pair meeting at the same time still links.
TEST_F(CoopRelay, HostileClientsLoseOnlyTheirOwnConnections)
{
    StartRelay();
    LogCapture log;
    SRelayPlayer& a = AddPlayer();
    SRelayPlayer& b = AddPlayer();
    // This request is waiting at the relay before the first bad connection arrives, and its
    // partner asks after the last one, so the pairing spans the whole crowd.
    a.client.LookForQuickMatch(1, 1.0f);

    std::vector<int> sockets;
    const std::vector<std::function<void(int)>> attacks = {
        [](int socket) { WriteFrame(socket, LegacyNet::WriteTagOnly("NONSENSE")); },
        [](int socket)
        {
            // Four header bytes announcing a frame, with no body behind them: the relay has to
            // refuse it by the announced length.
            const uint8_t oversize[] = {0x00, 0x00, 0x20, 0x00};
            [[maybe_unused]] const ssize_t written = write(socket, oversize, sizeof oversize);
        },
        [](int socket) { WriteFrame(socket, LegacyNet::WriteJoin(ProfileOne, std::string(32, 'f'))); },
        [](int socket) { WriteFrame(socket, GameEvent(8)); },
        [](int socket)
        {
            WriteFrame(socket, LegacyNet::WriteHello(ProfileOne));
            CNetworkMessage overlong = LegacyNet::WriteLookingForGame(ProfileOne, 1, 1.0f);
            // One byte too many after an otherwise valid request; the relay reports it as a
            // malformed PLZ.
            overlong.AddUInt8(0);
            WriteFrame(socket, overlong);
        },
    };
    // The five kinds take turns, which gives 60 of each when all 300 connections open. One that
    // cannot be opened is skipped.
    for (int i = 0; i < 300; ++i)
    {
        const int socket = OpenSocket(port);
        if (socket < 0)
            continue;
        attacks[static_cast<size_t>(i) % attacks.size()](socket);
        sockets.push_back(socket);
        // A frame now and then, six at most, lets the relay work while the crowd is still growing.
        if (i % 50 == 0)
            Frame();
    }
    b.client.LookForQuickMatch(1, 1.0f);
    EXPECT_TRUE(FramesUntil([&] { return BothConnected(a, b); }, 10.0));
    EXPECT_TRUE(log.Contains("exceeds the limit"));
    EXPECT_TRUE(log.Contains("token ffff... unknown"));
    EXPECT_FALSE(log.Contains(std::string(32, 'f'))) << "tokens are never logged whole";
    EXPECT_TRUE(log.Contains("a malformed PLZ; closing"));
    // The sockets stay open until here, so the relay meets the offenders as live connections and
    // not as ones that have already gone.
    for (int socket : sockets)
        close(socket);
    // The link still carries a message after the crowd is gone.
    b.queue.Send(GameEvent(9));
    EXPECT_TRUE(FramesUntil(
        [&]
        {
            CNetworkMessage message;
            return a.queue.Receive(message);
        }));
}
