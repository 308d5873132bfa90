/*
 * Checks that an application delivers network messages only at its frame ends, on the thread that
 * runs the frames. A plain TCP socket plays the remote peer and writes to a listener opened
 * through the application's connection manager. The delegate counts what arrives, and
 * EndFramesUntil drives frames until the count is right or time runs out. The second test covers
 * the cases where no manager is created.
 */
#include "BaseApplication/App.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Networking/Core/ConnectionManager.h"
#include "Platform/Core.h"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
namespace asio = boost::asio;

class RealtimeApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
};

struct CountingDelegate : IConnectionDelegate
{
    void OnConnectionAccepted(ConnectionHandle, ConnectionHandle connection) override
    {
        accepted = connection;
    }
    void OnMessageReceived(ConnectionHandle, CNetworkMessage&) override
    {
        // The counter is a plain int, which works only while callbacks run on the thread that
        // reads it. onMainThread records whether that held for the latest message.
        ++messages;
        onMainThread = std::this_thread::get_id() == mainThread;
    }
    // Taken when the delegate is constructed, so it must be created on the thread that will run
    // the frames.
    std::thread::id mainThread = std::this_thread::get_id();
    ConnectionHandle accepted = 0;
    int messages = 0;
    bool onMainThread = false;
};

// Runs frame ends until done() holds, for at most ten seconds.
template <typename Done> bool EndFramesUntil(CApp& app, Done done)
{
    double deadline = CCore::GetTime() + 10;
    while (!done() && CCore::GetTime() < deadline)
    {
        app.EndFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The condition is asked once more, so a result reached in the very last frame still counts.
    return done();
}
} // namespace

TEST(AppRealtime, ConnectionManagerDeliversInEndFrameAndStopsWithTheApplication)
{
    RealtimeApp app;
    ASSERT_TRUE(app.Initialise());
    // This shared pointer keeps the manager alive past Shutdown, so the end reasons can still be
    // read at the end of the test.
    std::shared_ptr<CConnectionManager> manager = app.m_pConnectionManager;
    ASSERT_NE(manager, nullptr);

    auto delegate = std::make_shared<CountingDelegate>();
    // Port 0 lets the system pick a free port, and GetLocalPort tells the peer which one it was.
    ConnectionHandle listener = manager->Listen("127.0.0.1", 0, Transport::eKind::Tcp, delegate);
    asio::io_context io;
    asio::ip::tcp::socket peer(io);
    peer.connect(
        asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), manager->GetLocalPort(listener)));
    const uint8_t frame[] = {1, 0, 0, 0, 0x2A};
    asio::write(peer, asio::buffer(frame));

    // Nothing reaches the delegate between frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The 200 ms give the bytes time to arrive, so a zero here shows that delivery waits for
    // EndFrame, not for the network.
    EXPECT_EQ(delegate->messages, 0);
    ASSERT_TRUE(EndFramesUntil(app, [&] { return delegate->messages == 1; }));
    EXPECT_TRUE(delegate->onMainThread);

    // In the background the network thread halts.
    app.EnterBackground();
    EXPECT_TRUE(manager->IsSuspended());
    asio::write(peer, asio::buffer(frame));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Even a frame end delivers nothing while suspended. The second message isn't lost: it arrives
    // in the frames after BecomeActive and brings the count to 2.
    app.EndFrame();
    EXPECT_EQ(delegate->messages, 1);
    app.BecomeActive();
    EXPECT_FALSE(manager->IsSuspended());
    ASSERT_TRUE(EndFramesUntil(app, [&] { return delegate->messages == 2; }));

    app.Shutdown();
    EXPECT_EQ(manager->GetEndReason(delegate->accepted), ConnectionEnd_Local);
    EXPECT_EQ(manager->GetEndReason(listener), ConnectionEnd_Local);
}

TEST(AppRealtime, NoConnectionManagerWithLegacyNetworkingOrWithoutNetworking)
{
    {
        RealtimeApp app;
        ASSERT_TRUE(app.InitServices(false));
        EXPECT_EQ(app.m_pConnectionManager, nullptr);
        // Frame ends, and below the background and active changes, must work with a null manager.
        app.EndFrame();
    }
    // The flag is set before Initialise, which decides whether a manager is made, and ResetAll
    // clears it again for later tests.
    LegacyFeatures::UseLegacyNetworking.Set(true);
    {
        RealtimeApp app;
        ASSERT_TRUE(app.Initialise());
        EXPECT_EQ(app.m_pConnectionManager, nullptr);
        app.EnterBackground();
        app.BecomeActive();
        app.EndFrame();
    }
    LegacyFeatures::ResetAll();
}
