/*
 * Runs real connection managers against each other, or against raw sockets, over loopback. The
 * fixture starts a client and a server whose network threads do the socket work, while their
 * delegate callbacks wait until PumpUntil delivers them on the test thread. Recorder stores those
 * callbacks, and the tests wait on its records instead of sleeping for a fixed time. Connect gives
 * most tests their starting point, a listener with one established link. State and end reason can
 * also be read straight from a manager, without pumping.
 */
#include "Events/Observer.h"
#include "Networking/Core/ConnectionEndedEvent.h"
#include "Networking/Core/ConnectionManager.h"
#include "Networking/Core/DatagramFraming.h"
#include "Platform/Core.h"
#include "Support/LogCapture.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Transport::eKind;
namespace asio = boost::asio;

CNetworkMessage MessageOf(const Bytes& bytes)
{
    CNetworkMessage message;
    message.AddBytes(bytes.data(), bytes.size());
    return message;
}

// Records what a delegate is told; an optional hook runs inside OnMessageReceived.
class Recorder : public IConnectionDelegate
{
public:
    // Set this before any connection uses the recorder: it is read without the lock, possibly on a
    // network thread.
    std::function<void(ConnectionHandle, CNetworkMessage&)> onMessage;

    void OnConnectionEstablished(ConnectionHandle connection) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_established.push_back(connection);
    }
    void OnConnectionAccepted(ConnectionHandle listener, ConnectionHandle connection) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_accepted.push_back(connection);
    }
    void OnMessageReceived(ConnectionHandle connection, CNetworkMessage& message) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_messages.emplace_back(connection, message.GetBytes());
        }
        if (onMessage)
            onMessage(connection, message);
    }
    void OnConnectionEnded(ConnectionHandle connection, eConnectionEndReason reason) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Keyed by handle, so one recorder can serve several links, including later ones in the
        // same test.
        m_ended[connection] = reason;
    }

    size_t EstablishedCount()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_established.size();
    }
    std::vector<ConnectionHandle> Established()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_established;
    }
    ConnectionHandle LastAccepted()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // 0 means that nothing has been accepted yet; tests wait for this value to change.
        return m_accepted.empty() ? 0 : m_accepted.back();
    }
    size_t MessageCount()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_messages.size();
    }
    std::vector<Bytes> Messages()
    {
        // Returns a copy, so the caller can compare messages while further callbacks arrive.
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<Bytes> bytes;
        for (auto& [connection, message] : m_messages)
            bytes.push_back(message);
        return bytes;
    }
    bool HasEnded(ConnectionHandle connection)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_ended.count(connection) != 0;
    }
    eConnectionEndReason EndReason(ConnectionHandle connection)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found = m_ended.find(connection);
        // ConnectionEnd_None also stands for a connection that has not ended, so wait on HasEnded
        // or on a specific reason before trusting it.
        return found == m_ended.end() ? ConnectionEnd_None : found->second;
    }

private:
    // Guards the four containers below, because callbacks may come from a network thread while the
    // test thread reads.
    std::mutex m_lock;
    std::vector<ConnectionHandle> m_established;
    std::vector<ConnectionHandle> m_accepted;
    std::vector<std::pair<ConnectionHandle, Bytes>> m_messages;
    std::map<ConnectionHandle, eConnectionEndReason> m_ended;
};

// Needs no lock, because the events are handled on the thread that calls ProcessQueuedEvents,
// which is the test thread. Both managers of the fixture post to the same event manager, so one
// observer sees the ends of both sides.
struct EndedObserver : CObserver<CConnectionEndedEvent>
{
    std::map<ConnectionHandle, eConnectionEndReason> ended;
    void HandleEvent(CConnectionEndedEvent* event) override
    {
        ended[event->GetConnection()] = event->GetReason();
    }
};

// Binding to port 0 lets the system pick a free port. The socket closes on return, so nothing
// listens on that port and nothing reserves it either.
uint16_t FreePort(eKind kind)
{
    asio::io_context io;
    if (kind == eKind::Tcp)
    {
        asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        return acceptor.local_endpoint().port();
    }
    asio::ip::udp::socket socket(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return socket.local_endpoint().port();
}

// Threads of this process with the given name (the kernel keeps 15 bytes of it).
int ThreadsNamed(const std::string& name)
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    // If the directory cannot be opened, the loop does not run and the count is 0.
    while (dirent* entry = tasks ? readdir(tasks) : nullptr)
    {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        // The wanted name is cut to the same length before comparing: "Network Transport" is
        // stored as "Network Transpo". A thread that exits before its file is read fails the
        // getline and is not counted.
        if (std::getline(comm, text) && text == name.substr(0, 15))
            ++count;
    }
    if (tasks)
        closedir(tasks);
    return count;
}

class ConnectionManagerNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client = Start(clientConfig);
        server = Start(serverConfig);
    }

    // Stops both network threads before the members they use are destroyed.
    void TearDown() override
    {
        client->Shutdown();
        server->Shutdown();
    }

    std::shared_ptr<CConnectionManager> Start(CNetworkConfig& config)
    {
        auto manager = std::make_shared<CConnectionManager>(&events, nullptr, config);
        // Must come before the thread starts. By default actions are delivered on the network
        // thread, and a callback could then run outside PumpUntil.
        manager->SetProcessActionsOnNetworkThread(false);
        manager->StartNetworkThread();
        return manager;
    }

    // Delivers both managers' actions on this thread until done() holds or time runs out.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 10.0)
    {
        double deadline = CCore::GetTime() + seconds;
        // The condition is tested before the deadline, so a result that arrives with the last
        // delivery still counts as success.
        while (!done())
        {
            if (CCore::GetTime() > deadline)
                return false;
            // Both sides are served in every round, since a condition often depends on callbacks
            // from each of them.
            client->ProcessPendingActions();
            server->ProcessPendingActions();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void Pump(double seconds)
    {
        // The condition never holds, so this runs for the full time and the false result is
        // expected.
        PumpUntil([] { return false; }, seconds);
    }

    void SetClient(const std::function<void(SNetworkConfig&)>& change) { Change(clientConfig, change); }
    void SetServer(const std::function<void(SNetworkConfig&)>& change) { Change(serverConfig, change); }
    // Reads all values, changes some and writes the whole set back, so the others keep their
    // settings. The managers are already running when tests call this; they pick up the change
    // through the config object they were constructed with.
    static void Change(CNetworkConfig& config, const std::function<void(SNetworkConfig&)>& change)
    {
        SNetworkConfig values = config.Get();
        change(values);
        config.Set(values);
    }

    // A listener on the server and an established client connection to it.
    struct Link
    {
        ConnectionHandle listener = 0;
        ConnectionHandle client = 0;
        ConnectionHandle accepted = 0;
    };
    // Opens a new listener for each call and returns once both sides have reported the link.
    // Failures are recorded with EXPECT, because the ASSERT macros cannot be used in a function
    // that returns a value.
    Link Connect(eKind kind, const std::shared_ptr<Recorder>& clientSide,
                 const std::shared_ptr<Recorder>& serverSide)
    {
        Link link;
        // Taken before connecting, so the wait below looks for a change and works with recorders
        // that already served earlier links.
        size_t established = clientSide->EstablishedCount();
        ConnectionHandle accepted = serverSide->LastAccepted();
        // Port 0 lets the system choose; the client then asks the listener for the actual number.
        link.listener = server->Listen("127.0.0.1", 0, kind, serverSide);
        EXPECT_NE(link.listener, 0u);
        link.client = client->Connect("127.0.0.1", server->GetLocalPort(link.listener), kind, clientSide);
        // The two callbacks come from different managers in no fixed order, so both are awaited.
        EXPECT_TRUE(PumpUntil(
            [&] {
                return clientSide->EstablishedCount() > established && serverSide->LastAccepted() != accepted;
            }));
        link.accepted = serverSide->LastAccepted();
        return link;
    }

    // Declared before the managers, so the configs and the event manager are destroyed after them.
    CNetworkConfig clientConfig;
    CNetworkConfig serverConfig;
    CEventManager events;
    std::shared_ptr<CConnectionManager> client;
    std::shared_ptr<CConnectionManager> server;
};

// Adds the transport as a test parameter, so one test body runs over both TCP and UDP.
class EchoNetTest : public ConnectionManagerNetTest, public ::testing::WithParamInterface<eKind>
{
};
} // namespace

TEST_P(EchoNetTest, ThousandMessagesOfRandomSizesComeBackWholeAndInOrder)
{
    const eKind kind = GetParam();
    auto echo = std::make_shared<Recorder>();
    echo->onMessage = [&](ConnectionHandle connection, CNetworkMessage& message)
    { EXPECT_TRUE(server->Send(connection, message)); };
    auto sink = std::make_shared<Recorder>();
    Link link = Connect(kind, sink, echo);

    // The largest message each transport takes. For UDP it is 1446 less the 12 bytes of framing,
    // 1434, which is the limit that Send reports in its log.
    const size_t largest = kind == eKind::Tcp ? 65536 : 1446 - 12;
    const size_t windowBytes = kind == eKind::Tcp ? 128 * 1024 : 16 * 1024;
    // The fixed seed repeats the same sizes and contents on every run.
    std::mt19937 random(20240611);
    std::vector<Bytes> sent;
    // Running totals: element n is the size of the first n messages together. With sizes 100, 200
    // and 300 sent and one echoed, 600 - 100 = 500 bytes are in flight. This relies on echoes
    // returning in the order sent.
    std::vector<size_t> sentBytes{0};
    for (int i = 0; i < 1000; ++i)
    {
        // Every 97th message, starting with the first, has the maximum size. The random sizes
        // reach 1500, above the UDP limit, hence the clamp on the next line.
        size_t size = i % 97 == 0 ? largest : std::uniform_int_distribution<size_t>(1, 1500)(random);
        size = std::min(size, largest);
        Bytes bytes(size);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
        // Bounded in flight, so that neither backlog nor a socket buffer overflows.
        ASSERT_TRUE(
            PumpUntil([&] { return sentBytes.back() - sentBytes[sink->MessageCount()] < windowBytes; }));
        ASSERT_TRUE(client->Send(link.client, MessageOf(bytes)));
        sent.push_back(bytes);
        sentBytes.push_back(sentBytes.back() + size);
    }
    ASSERT_TRUE(PumpUntil([&] { return sink->MessageCount() == sent.size(); }));
    std::vector<Bytes> received = sink->Messages();
    for (size_t i = 0; i < sent.size(); ++i)
        ASSERT_EQ(received[i], sent[i]) << "message " << i;
    // The link must have survived the whole exchange, not just delivered the data before failing.
    EXPECT_EQ(client->GetState(link.client), ConnectionState_Connected);
    EXPECT_EQ(client->GetRemoteAddress(link.client),
              "127.0.0.1:" + std::to_string(server->GetLocalPort(link.listener)));
}

INSTANTIATE_TEST_SUITE_P(Transports, EchoNetTest, ::testing::Values(eKind::Tcp, eKind::Udp),
                         [](const auto& info) { return info.param == eKind::Tcp ? "Tcp" : "Udp"; });

TEST_F(ConnectionManagerNetTest, ConnectingToAClosedPortCouldNotEstablish)
{
    for (eKind kind : {eKind::Tcp, eKind::Udp})
    {
        auto sink = std::make_shared<Recorder>();
        ConnectionHandle connection = client->Connect("127.0.0.1", FreePort(kind), kind, sink);
        ASSERT_TRUE(PumpUntil([&] { return sink->HasEnded(connection); }));
        EXPECT_EQ(sink->EndReason(connection), ConnectionEnd_CouldNotEstablish);
        EXPECT_EQ(client->GetEndReason(connection), ConnectionEnd_CouldNotEstablish);
        // The state goes back to None once a connection has ended, but its end reason can still be
        // queried by handle.
        EXPECT_EQ(client->GetState(connection), ConnectionState_None);
        EXPECT_EQ(sink->EstablishedCount(), 0u);
    }
}

TEST_F(ConnectionManagerNetTest, ClosesOnEitherSideGiveTheirReasons)
{
    for (eKind kind : {eKind::Tcp, eKind::Udp})
    {
        SCOPED_TRACE(kind == eKind::Tcp ? "tcp" : "udp");
        // The peer closes: a read error here, a local close there.
        auto clientSide = std::make_shared<Recorder>();
        auto serverSide = std::make_shared<Recorder>();
        Link link = Connect(kind, clientSide, serverSide);
        // Disconnect returns before the close has happened, so both sides are awaited. The side
        // that disconnects reports Local and the other sees a read error.
        server->Disconnect(link.accepted, true);
        ASSERT_TRUE(PumpUntil(
            [&] { return clientSide->HasEnded(link.client) && serverSide->HasEnded(link.accepted); }));
        EXPECT_EQ(clientSide->EndReason(link.client), ConnectionEnd_ReadError);
        EXPECT_EQ(serverSide->EndReason(link.accepted), ConnectionEnd_Local);

        // Our own Disconnect.
        link = Connect(kind, clientSide, serverSide);
        client->Disconnect(link.client, false);
        // Closing until the network thread has closed it.
        EXPECT_NE(client->GetState(link.client), ConnectionState_Connected);
        ASSERT_TRUE(PumpUntil(
            [&] { return clientSide->HasEnded(link.client) && serverSide->HasEnded(link.accepted); }));
        EXPECT_EQ(clientSide->EndReason(link.client), ConnectionEnd_Local);
        EXPECT_EQ(serverSide->EndReason(link.accepted), ConnectionEnd_ReadError);
        // An ended handle is refused by Send instead of being queued.
        EXPECT_FALSE(client->Send(link.client, MessageOf({1})));
    }
}

TEST_F(ConnectionManagerNetTest, FlushedDisconnectDeliversWhatWasQueued)
{
    auto clientSide = std::make_shared<Recorder>();
    auto serverSide = std::make_shared<Recorder>();
    Link link = Connect(eKind::Tcp, clientSide, serverSide);
    // Queues 200,000 bytes in 50 messages and disconnects straight after, so part of the data may
    // still be waiting when the flushing close begins. Each message is filled with its own number,
    // which identifies the last one.
    for (uint8_t i = 1; i <= 50; ++i)
        ASSERT_TRUE(client->Send(link.client, MessageOf(Bytes(4000, i))));
    client->Disconnect(link.client, true);
    // The end is reported after the messages that came before it, so once it is seen the list is
    // complete.
    ASSERT_TRUE(PumpUntil([&] { return serverSide->HasEnded(link.accepted); }));
    std::vector<Bytes> received = serverSide->Messages();
    ASSERT_EQ(received.size(), 50u);
    EXPECT_EQ(received.back(), Bytes(4000, 50));
}

TEST_F(ConnectionManagerNetTest, OversizeFrameFromAPeerEndsThatConnectionOnly)
{
    LogCapture log;
    auto serverSide = std::make_shared<Recorder>();
    auto clientSide = std::make_shared<Recorder>();
    Link healthy = Connect(eKind::Tcp, clientSide, serverSide);

    asio::io_context io;
    asio::ip::tcp::socket raw(io);
    // A plain socket stands in for the client, because a manager's Send would refuse to produce
    // such a frame.
    raw.connect(
        asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->GetLocalPort(healthy.listener)));
    ASSERT_TRUE(PumpUntil([&] { return serverSide->LastAccepted() != healthy.accepted; }));
    ConnectionHandle hostile = serverSide->LastAccepted();
    // The length prefix is little-endian: 00 00 20 00 is 0x200000, or 2,097,152 bytes. The length
    // alone must end the connection, without waiting for that much data.
    const uint8_t header[] = {0x00, 0x00, 0x20, 0x00, 'x'};
    asio::write(raw, asio::buffer(header));

    ASSERT_TRUE(PumpUntil([&] { return serverSide->HasEnded(hostile); }));
    EXPECT_EQ(serverSide->EndReason(hostile), ConnectionEnd_ReadError);
    EXPECT_TRUE(log.Contains("frame of 2097152 bytes exceeds the limit of 65536; closing"));
    EXPECT_EQ(serverSide->MessageCount(), 0u);

    // The neighbouring connection on the same listener must still carry messages.
    ASSERT_TRUE(client->Send(healthy.client, MessageOf({7})));
    EXPECT_TRUE(PumpUntil([&] { return serverSide->MessageCount() == 1; }));
}

TEST_F(ConnectionManagerNetTest, PeerThatStopsReadingSaturatesTheBacklog)
{
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    auto sink = std::make_shared<Recorder>();
    ConnectionHandle connection =
        client->Connect("127.0.0.1", acceptor.local_endpoint().port(), eKind::Tcp, sink);
    // Accepting blocks until the client's network thread has connected; no pumping is needed for
    // that. The socket stays open and is never read.
    asio::ip::tcp::socket neverRead = acceptor.accept();
    ASSERT_TRUE(PumpUntil([&] { return sink->EstablishedCount() == 1; }));

    // The kernel's buffers fill first, then our backlog.
    const Bytes chunk(16 * 1024, 0x42);
    // Send fails once the connection is saturated. The time limit keeps the loop finite should
    // that not happen, and the checks below then fail.
    double deadline = CCore::GetTime() + 30;
    while (client->Send(connection, MessageOf(chunk)) && CCore::GetTime() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    // The loop above does not pump, so the end callback is delivered only here.
    ASSERT_TRUE(PumpUntil([&] { return sink->HasEnded(connection); }));
    EXPECT_EQ(sink->EndReason(connection), ConnectionEnd_Saturated);
}

TEST_F(ConnectionManagerNetTest, StalledReceiverSaturatesOnIncomingMessages)
{
    SetServer([](SNetworkConfig& c) { c.maxIncomingMessages = 64; });
    auto serverSide = std::make_shared<Recorder>();
    auto clientSide = std::make_shared<Recorder>();
    Link link = Connect(eKind::Tcp, clientSide, serverSide);
    // The server ends the link once the 65th message has arrived, which the last sends may find.
    for (int i = 0; i < 100; ++i)
        if (!client->Send(link.client, MessageOf({static_cast<uint8_t>(i)})))
        {
            ASSERT_GT(i, 64) << "refused before the server could have had 65 messages";
            break;
        }
    // Nothing is delivered on the server meanwhile: its main thread stalls.
    double deadline = CCore::GetTime() + 10;
    // Polls the state without pumping the server, so its incoming queue cannot drain while the
    // test waits.
    while (server->GetState(link.accepted) != ConnectionState_None && CCore::GetTime() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server->GetEndReason(link.accepted), ConnectionEnd_Saturated);
    // The 64 messages already queued are still delivered before the end; the 65th, which broke the
    // limit, is not.
    ASSERT_TRUE(PumpUntil([&] { return serverSide->HasEnded(link.accepted); }));
    EXPECT_EQ(serverSide->MessageCount(), 64u);
}

TEST_F(ConnectionManagerNetTest, SilentPeerTimesOut)
{
    SetClient([](SNetworkConfig& c) { c.receiveTimeoutS = 2; });
    for (eKind kind : {eKind::Tcp, eKind::Udp})
    {
        auto clientSide = std::make_shared<Recorder>();
        auto serverSide = std::make_shared<Recorder>();
        Link link = Connect(kind, clientSide, serverSide);
        // Without keepalives the server sends nothing more on this link, so the client's 2 s limit
        // runs out.
        server->SetSendKeepalives(link.accepted, false);
        double silentFrom = CCore::GetTime();
        ASSERT_TRUE(PumpUntil([&] { return clientSide->HasEnded(link.client); }));
        EXPECT_EQ(clientSide->EndReason(link.client), ConnectionEnd_ReceiveTimeout);
        // Allows one second beyond the timeout for noticing the silence and delivering the
        // callback.
        EXPECT_LE(CCore::GetTime() - silentFrom, 2.0 + 1.0);
    }
}

TEST_F(ConnectionManagerNetTest, KeepalivesHoldAQuietConnectionOpen)
{
    SetClient([](SNetworkConfig& c) { c.receiveTimeoutS = 2; });
    SetServer([](SNetworkConfig& c) { c.receiveTimeoutS = 2; });
    auto clientSide = std::make_shared<Recorder>();
    auto serverSide = std::make_shared<Recorder>();
    Link link = Connect(eKind::Tcp, clientSide, serverSide);
    // Longer than the 2 s limit on both sides. The test sends no messages, so keepalives are what
    // must hold the link open.
    Pump(3.0);
    EXPECT_EQ(client->GetState(link.client), ConnectionState_Connected);
    EXPECT_EQ(server->GetState(link.accepted), ConnectionState_Connected);
}

TEST_F(ConnectionManagerNetTest, DestroyedDelegateEndsItsConnectionsAndIsNeverCalledAgain)
{
    // Lives outside the delegate, so the test can still read the counters after the delegate is
    // gone.
    struct Probe
    {
        std::atomic<bool> dead{false};
        std::atomic<int> callsAfterDeath{0};
    };
    struct Watched : IConnectionDelegate
    {
        explicit Watched(Probe& p) : probe(p) {}
        ~Watched() override { probe.dead = true; }
        void OnMessageReceived(ConnectionHandle, CNetworkMessage&) override { Note(); }
        void OnConnectionEnded(ConnectionHandle, eConnectionEndReason) override { Note(); }
        void Note()
        {
            if (probe.dead)
                ++probe.callsAfterDeath;
        }
        Probe& probe;
    };
    Probe probe;
    // The test holds the owning pointer, and resetting it must destroy the delegate. Were the
    // manager to share ownership, the destructor would not run and the connection would stay open.
    auto watched = std::make_shared<Watched>(probe);
    auto serverSide = std::make_shared<Recorder>();
    ConnectionHandle listener = server->Listen("127.0.0.1", 0, eKind::Tcp, serverSide);
    ConnectionHandle connection =
        client->Connect("127.0.0.1", server->GetLocalPort(listener), eKind::Tcp, watched);
    ASSERT_TRUE(PumpUntil([&] { return serverSide->LastAccepted() != 0; }));
    // One message is sent before the delegate dies and one after, so that both an action already
    // queued and a later arrival may meet a dead delegate.
    ASSERT_TRUE(server->Send(serverSide->LastAccepted(), MessageOf({1})));
    watched.reset();
    ASSERT_TRUE(server->Send(serverSide->LastAccepted(), MessageOf({2})));

    ASSERT_TRUE(PumpUntil([&] { return client->GetState(connection) == ConnectionState_None; }));
    EXPECT_EQ(client->GetEndReason(connection), ConnectionEnd_Local);
    // Keeps delivering for a while, so that a late call to the dead delegate would show up in the
    // counter.
    Pump(0.2);
    EXPECT_EQ(probe.callsAfterDeath, 0);
}

TEST_F(ConnectionManagerNetTest, RemoveDelegateEndsItsConnectionsAtOnce)
{
    auto clientSide = std::make_shared<Recorder>();
    auto serverSide = std::make_shared<Recorder>();
    Link link = Connect(eKind::Tcp, clientSide, serverSide);
    client->RemoveDelegate(clientSide.get());
    ASSERT_TRUE(PumpUntil([&] { return client->GetState(link.client) == ConnectionState_None; }));
    EXPECT_EQ(client->GetEndReason(link.client), ConnectionEnd_Local);
    // A removed delegate is not told about the end, although the manager records the reason. That
    // is why the wait above asks the manager and not the recorder.
    EXPECT_FALSE(clientSide->HasEnded(link.client));
}

TEST_F(ConnectionManagerNetTest, ListenerRefusesConnectionsOverTheLimit)
{
    // The listener does not use up the limit: with a maximum of 1, the first client still gets in.
    SetServer([](SNetworkConfig& c) { c.maxConnections = 1; });
    auto first = std::make_shared<Recorder>();
    auto serverSide = std::make_shared<Recorder>();
    Link link = Connect(eKind::Tcp, first, serverSide);

    auto second = std::make_shared<Recorder>();
    ConnectionHandle refused =
        client->Connect("127.0.0.1", server->GetLocalPort(link.listener), eKind::Tcp, second);
    ASSERT_TRUE(PumpUntil([&] { return second->HasEnded(refused); }));
    // The refusal reaches the client as a read error, not as a failure to establish: the server
    // closes the connection after the system has already completed the TCP connect.
    EXPECT_EQ(second->EndReason(refused), ConnectionEnd_ReadError);
    // The listener's delegate hears of the refusal; the first connection is untouched.
    ASSERT_TRUE(
        PumpUntil([&] { return serverSide->EndReason(link.accepted + 1) == ConnectionEnd_CouldNotAccept; }));
    EXPECT_EQ(server->GetState(link.accepted), ConnectionState_Connected);
    EXPECT_EQ(server->GetState(link.listener), ConnectionState_Connected);
}

TEST_F(ConnectionManagerNetTest, SendRefusesWhatCannotGo)
{
    LogCapture log;
    auto clientSide = std::make_shared<Recorder>();
    auto serverSide = std::make_shared<Recorder>();
    Link tcp = Connect(eKind::Tcp, clientSide, serverSide);
    Link udp = Connect(eKind::Udp, clientSide, serverSide);

    // Each refusal returns false and queues nothing: one byte over the TCP limit, one byte over
    // the UDP limit, an empty message, an unknown handle, and a listener, which has no peer to
    // send to.
    EXPECT_FALSE(client->Send(tcp.client, MessageOf(Bytes(65537, 1))));
    EXPECT_TRUE(log.Contains("message of 65537 bytes exceeds the limit of 65536"));
    EXPECT_FALSE(client->Send(udp.client, MessageOf(Bytes(1435, 1))));
    EXPECT_TRUE(log.Contains("message of 1435 bytes exceeds the limit of 1434"));
    EXPECT_FALSE(client->Send(tcp.client, CNetworkMessage()));
    EXPECT_FALSE(client->Send(9999, MessageOf({1})));
    EXPECT_FALSE(server->Send(tcp.listener, MessageOf({1})));

    // Both connections stay up and carry the next message.
    ASSERT_TRUE(client->Send(tcp.client, MessageOf({1})));
    ASSERT_TRUE(client->Send(udp.client, MessageOf({2})));
    // Exactly two messages arrive, so none of the refused ones slipped through. Their order is not
    // checked, because they travel on separate connections.
    EXPECT_TRUE(PumpUntil([&] { return serverSide->MessageCount() == 2; }));
}

TEST_F(ConnectionManagerNetTest, MalformedDatagramFloodEndsTheUdpConnection)
{
    auto serverSide = std::make_shared<Recorder>();
    ConnectionHandle listener = server->Listen("127.0.0.1", 0, eKind::Udp, serverSide);
    asio::io_context io;
    asio::ip::udp::socket raw(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    asio::ip::udp::endpoint target(asio::ip::make_address("127.0.0.1"), server->GetLocalPort(listener));
    const uint8_t hello[] = {0x52, 0x54, 1, 1, 9, 0, 0, 0, 1, 0, 0, 0};
    raw.send_to(asio::buffer(hello), target);
    ASSERT_TRUE(PumpUntil([&] { return serverSide->LastAccepted() != 0; }));
    ConnectionHandle accepted = serverSide->LastAccepted();

    // The same raw socket sends these, so the server attributes them to the connection that the
    // hello opened. The third byte differs from the valid datagram above.
    const uint8_t junk[] = {0x52, 0x54, 7, 1, 9, 0, 0, 0, 2, 0, 0, 0};
    // A few malformed datagrams are tolerated; this many must end the connection with a read
    // error.
    for (int i = 0; i < 33; ++i)
        raw.send_to(asio::buffer(junk), target);
    ASSERT_TRUE(PumpUntil([&] { return serverSide->HasEnded(accepted); }));
    EXPECT_EQ(serverSide->EndReason(accepted), ConnectionEnd_ReadError);
}

TEST_F(ConnectionManagerNetTest, AClientReconnectingFromTheSameAddressWithANewIdIsAccepted)
{
    auto serverSide = std::make_shared<Recorder>();
    ConnectionHandle listener = server->Listen("127.0.0.1", 0, eKind::Udp, serverSide);
    asio::io_context io;
    asio::ip::udp::socket raw(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    asio::ip::udp::endpoint target(asio::ip::make_address("127.0.0.1"), server->GetLocalPort(listener));
    // Builds hellos with the real framing code, so the test can choose the connection id and
    // sequence that a client manager would pick for itself.
    auto hello = [&](uint32_t connectionId, uint32_t sequence)
    {
        Bytes datagram;
        DatagramFraming::Append(DatagramFraming::eKind::Hello, connectionId, sequence, nullptr, 0, datagram);
        raw.send_to(asio::buffer(datagram), target);
    };
    hello(9, 1);
    ASSERT_TRUE(PumpUntil([&] { return serverSide->LastAccepted() != 0; }));
    // Remembered so that the wait below can tell the second accepted connection from the first.
    const ConnectionHandle old = serverSide->LastAccepted();

    // The client restarted on the same port with a new id and repeats its hello more often than
    // the malformed-datagram limit allows, while the old connection is still open.
    for (uint32_t sequence = 1; sequence <= 40; ++sequence)
        hello(10, sequence);
    ASSERT_TRUE(PumpUntil([&] { return serverSide->LastAccepted() != old; }));
    const ConnectionHandle fresh = serverSide->LastAccepted();
    // Gives a wrongly triggered end time to arrive before both connections are checked.
    Pump(0.3);
    EXPECT_FALSE(serverSide->HasEnded(old));
    EXPECT_FALSE(serverSide->HasEnded(fresh));

    // Each connection acknowledged under its own id.
    std::map<uint32_t, int> acks;
    // The loop below drains what has already arrived. When nothing is left, a non-blocking receive
    // fails and returns 0, which stops the loop instead of waiting forever.
    raw.non_blocking(true);
    uint8_t buffer[64];
    boost::system::error_code error;
    while (size_t bytes = raw.receive(asio::buffer(buffer), 0, error))
    {
        DatagramFraming::SDatagram datagram;
        // Anything that does not parse or is not an acknowledgement is skipped, so other traffic
        // on the socket does not disturb the count.
        if (DatagramFraming::Parse(buffer, bytes, sizeof(buffer), datagram) ==
                DatagramFraming::eParseResult::Ok &&
            datagram.kind == DatagramFraming::eKind::HelloAck)
            ++acks[datagram.connectionId];
    }
    EXPECT_EQ(acks.count(9), 1u);
    EXPECT_GE(acks[10], 1);
}

TEST_F(ConnectionManagerNetTest, ReconnectTable)
{
    auto clientSide = std::make_shared<Recorder>();
    auto serverSide = std::make_shared<Recorder>();

    // An unknown handle has nothing to adopt.
    ConnectionHandle unknown = client->Reconnect(424242);
    EXPECT_EQ(client->GetState(unknown), ConnectionState_None);
    EXPECT_EQ(client->GetEndReason(unknown), ConnectionEnd_Local);

    // After the window the session has expired.
    SetClient([](SNetworkConfig& c) { c.reconnectWindowS = 0; });
    Link link = Connect(eKind::Tcp, clientSide, serverSide);
    server->Disconnect(link.accepted, false);
    ASSERT_TRUE(PumpUntil([&] { return clientSide->HasEnded(link.client); }));
    // Lets some time pass, so that a window of 0 s is certainly over.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ConnectionHandle late = client->Reconnect(link.client);
    ASSERT_TRUE(PumpUntil([&] { return clientSide->HasEnded(late); }));
    EXPECT_EQ(clientSide->EndReason(late), ConnectionEnd_SessionExpired);

    // Within the window the new connection adopts the old one: what it never sent goes first.
    SetClient([](SNetworkConfig& c) { c.reconnectWindowS = 30; });
    // The port must be known before anyone listens on it: the first attempt has to fail there, and
    // the reconnect to the same address has to succeed.
    uint16_t port = FreePort(eKind::Tcp);
    // Halted, so that the messages are queued before the attempt fails.
    client->Suspend();
    ConnectionHandle first = client->Connect("127.0.0.1", port, eKind::Tcp, clientSide);
    for (uint8_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(client->Send(first, MessageOf({i})));
    // Only now does the attempt run. It finds no listener and ends, leaving three unsent messages
    // behind for the adoption.
    client->Resume();
    ASSERT_TRUE(PumpUntil([&] { return clientSide->HasEnded(first); }));
    EXPECT_EQ(clientSide->EndReason(first), ConnectionEnd_CouldNotEstablish);

    auto adopter = std::make_shared<Recorder>();
    ASSERT_NE(server->Listen("127.0.0.1", port, eKind::Tcp, adopter), 0u);
    ConnectionHandle second = client->Reconnect(first);
    // Sent on the new handle, this must queue behind the three adopted messages; the order 1, 2,
    // 3, 4 below proves it.
    ASSERT_TRUE(client->Send(second, MessageOf({4})));
    ASSERT_TRUE(PumpUntil([&] { return adopter->MessageCount() == 4; }));
    EXPECT_EQ(adopter->Messages(), (std::vector<Bytes>{{1}, {2}, {3}, {4}}));
    // The new connection reports to the old one's delegate, since Reconnect takes no delegate of
    // its own.
    EXPECT_EQ(clientSide->Established().back(), second);

    // The earlier connection cannot be taken over twice.
    ConnectionHandle third = client->Reconnect(first);
    ASSERT_TRUE(PumpUntil([&] { return client->GetState(third) == ConnectionState_None; }));
    EXPECT_EQ(client->GetEndReason(third), ConnectionEnd_Local);
}

TEST_F(ConnectionManagerNetTest, SuspendHaltsIoWithoutCountingTheTimeAsSilence)
{
    SetServer([](SNetworkConfig& c) { c.receiveTimeoutS = 2; });
    auto clientSide = std::make_shared<Recorder>();
    auto serverSide = std::make_shared<Recorder>();
    Link link = Connect(eKind::Tcp, clientSide, serverSide);

    server->Suspend();
    // Suspending twice is deliberate: the calls are not counted, so the single Resume below is
    // enough.
    server->Suspend();
    EXPECT_TRUE(server->IsSuspended());
    for (uint8_t i = 1; i <= 3; ++i)
        ASSERT_TRUE(client->Send(link.client, MessageOf({i})));
    // Longer than the server's 2 s receive timeout, which must not run while the server is
    // suspended.
    Pump(3.0);
    EXPECT_EQ(serverSide->MessageCount(), 0u);
    EXPECT_EQ(server->GetState(link.accepted), ConnectionState_Connected);

    server->Resume();
    EXPECT_FALSE(server->IsSuspended());
    // The messages sent during the suspension were held back, not lost.
    ASSERT_TRUE(PumpUntil([&] { return serverSide->MessageCount() == 3; }));
    // A little extra time, so that a timeout which wrongly counted the suspended period would
    // show.
    Pump(0.5);
    EXPECT_EQ(server->GetState(link.accepted), ConnectionState_Connected);
    EXPECT_FALSE(serverSide->HasEnded(link.accepted));
}

TEST_F(ConnectionManagerNetTest, DelegateMaySendAndDisconnectFromItsCallback)
{
    for (bool onNetworkThread : {false, true})
    {
        SCOPED_TRACE(onNetworkThread ? "on the network thread" : "on the main thread");
        // Switches a server that is already running; the client keeps delivering on the test
        // thread in both rounds.
        server->SetProcessActionsOnNetworkThread(onNetworkThread);
        auto clientSide = std::make_shared<Recorder>();
        auto serverSide = std::make_shared<Recorder>();
        // Atomic because in the second round the callback runs on the server's network thread.
        std::atomic<int> handled{0};
        serverSide->onMessage = [&](ConnectionHandle connection, CNetworkMessage& message)
        {
            ++handled;
            // A nested call from inside a callback must return without deadlocking and without
            // delivering a further message to this hook.
            server->ProcessPendingActions();
            EXPECT_TRUE(server->Send(connection, message));
            // The flag flushes, so the echo queued just before still goes out; from this point on
            // the connection refuses new sends.
            server->Disconnect(connection, true);
            EXPECT_FALSE(server->Send(connection, message));
        };
        Link link = Connect(eKind::Tcp, clientSide, serverSide);
        ASSERT_TRUE(client->Send(link.client, MessageOf({1})));
        // The server ends the link on the first message: a later send may already find it ended.
        for (uint8_t i = 2; i <= 5; ++i)
            client->Send(link.client, MessageOf({i}));
        ASSERT_TRUE(PumpUntil([&] { return clientSide->HasEnded(link.client); }));
        // Just the one echo arrives. Messages 2 to 5 may reach the server, but they are not
        // delivered after the callback has disconnected.
        EXPECT_EQ(clientSide->Messages(), std::vector<Bytes>{{1}});
        EXPECT_EQ(clientSide->EndReason(link.client), ConnectionEnd_ReadError);
        // Waiting for the server's side as well makes sure no callback can still be using this
        // round's local variables.
        ASSERT_TRUE(PumpUntil([&] { return serverSide->HasEnded(link.accepted); }));
        EXPECT_EQ(handled, 1);
    }
}

TEST_F(ConnectionManagerNetTest, EveryEndedConnectionQueuesAnEvent)
{
    EndedObserver observer;
    // Subscribed before the link exists, so that neither end can be missed.
    observer.Subscribe(&events);
    auto clientSide = std::make_shared<Recorder>();
    auto serverSide = std::make_shared<Recorder>();
    Link link = Connect(eKind::Tcp, clientSide, serverSide);
    client->Disconnect(link.client, false);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            // The ends are only queued by the managers, so the observer hears nothing until the
            // queue is processed here.
            events.ProcessQueuedEvents();
            // One event from each manager. The map is keyed by handle alone, so reaching 2 needs
            // the two handles to differ; the listener stays open and adds none.
            return observer.ended.size() == 2;
        }));
    EXPECT_EQ(observer.ended[link.client], ConnectionEnd_Local);
    EXPECT_EQ(observer.ended[link.accepted], ConnectionEnd_ReadError);
    // The event manager belongs to the fixture and outlives this local observer, so the observer
    // must be taken off it first.
    observer.Unsubscribe(&events);
}

// Alone, so that no other manager's thread takes the thread table's entry.
TEST(ConnectionManagerThreadNetTest, NetworkThreadIsNamedRegisteredAndJoined)
{
    LogCapture log;
    CNetworkConfig config;
    // A baseline, so the checks below measure only the thread that this test adds.
    const int before = ThreadsNamed("Network Transport");
    auto manager = std::make_shared<CConnectionManager>(nullptr, nullptr, config);
    manager->StartNetworkThread();
    double deadline = CCore::GetTime() + 5;
    // The thread may take a moment to start and receive its name, so the count is polled.
    while (ThreadsNamed("Network Transport") == before && CCore::GetTime() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ThreadsNamed("Network Transport"), before + 1);
    // A second start is refused with a log line and must not create another thread.
    manager->StartNetworkThread();
    EXPECT_TRUE(log.Contains("Tried to make another network thread"));

    // Actions are delivered on the network thread by default.
    // 0 until the callback has run, then 1 when it ran on the network thread, 2 elsewhere. The
    // recorder counts the message before the callback runs, so the wait is on this, not the count.
    std::atomic<int> callbackThread{0};
    auto sink = std::make_shared<Recorder>();
    sink->onMessage = [&](ConnectionHandle, CNetworkMessage&)
    { callbackThread = CCore::IsThread(THREAD_NETWORK_TRANSPORT) ? 1 : 2; };
    ConnectionHandle listener = manager->Listen("127.0.0.1", 0, eKind::Tcp, sink);
    asio::io_context io;
    asio::ip::tcp::socket raw(io);
    raw.connect(
        asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), manager->GetLocalPort(listener)));
    // A whole frame: the four-byte little-endian length 1, then one byte of payload.
    const uint8_t frame[] = {1, 0, 0, 0, 0x2A};
    asio::write(raw, asio::buffer(frame));
    deadline = CCore::GetTime() + 10;
    while (callbackThread == 0 && CCore::GetTime() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(callbackThread, 1)
        << "0: the message never arrived; 2: it was delivered off the network thread";

    manager->Shutdown();
    // A repeated Shutdown must do nothing.
    manager->Shutdown();
    // The count is checked straight away, without polling, so Shutdown must have joined the thread
    // before returning.
    EXPECT_EQ(ThreadsNamed("Network Transport"), before);
    EXPECT_EQ(manager->GetEndReason(listener), ConnectionEnd_Local);
    EXPECT_EQ(manager->GetEndReason(sink->LastAccepted()), ConnectionEnd_Local);
    // After Shutdown the manager opens nothing new, and Listen reports that with handle 0.
    EXPECT_EQ(manager->Listen("127.0.0.1", 0, eKind::Tcp, sink), 0u);
}

TEST_F(ConnectionManagerNetTest, ShutdownWithoutAThreadEndsEveryConnection)
{
    auto manager = std::make_shared<CConnectionManager>(&events, nullptr, clientConfig);
    auto sink = std::make_shared<Recorder>();
    // Without a network thread the attempt makes no progress, so the state stays at Connecting.
    ConnectionHandle connection = manager->Connect("127.0.0.1", FreePort(eKind::Tcp), eKind::Tcp, sink);
    EXPECT_EQ(manager->GetState(connection), ConnectionState_Connecting);
    // With no thread to answer them, both calls must still return instead of waiting.
    manager->Suspend();
    manager->Resume();
    manager->Shutdown();
    EXPECT_EQ(manager->GetEndReason(connection), ConnectionEnd_Local);
    // Shutdown records the reason at once, but the delegate hears of it only when the pending
    // actions are processed, here by the test itself.
    manager->ProcessPendingActions();
    EXPECT_EQ(sink->EndReason(connection), ConnectionEnd_Local);
}
