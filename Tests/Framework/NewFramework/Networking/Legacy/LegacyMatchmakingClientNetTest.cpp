#include "BaseApplication/GameTime.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Networking/Core/ConnectionManager.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetMessages.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Support/LogCapture.h"
#include "Support/ScriptedMatchmakingServer.h"
#include "Support/TaggedMessages.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Replies = CScriptedServer::Replies;
using Script = CScriptedServer::Script;

struct MatchmakingClient : testing::Test
{
    MatchmakingClient() { LegacyFeatures::MatchmakingServerProfile.Set(1); }
    ~MatchmakingClient() override { LegacyFeatures::ResetAll(); }

    CLegacyNetConnectionManager manager;
    CLegacyNetworkQueue queue{nullptr, 1446, true, false, 60.0f, 2.0f};
    std::vector<int32_t> states;

    // Frames of dt seconds until the condition holds; false after 5 s of wall time. The state is
    // noted after the client's timers and again after the manager's deliveries: a request that a
    // timer re-sends can be answered before the same frame's deliveries (a slow main thread gives
    // the server the time), and the state it passed through on the way would go unseen.
    bool FramesUntil(CLegacyMatchmakingClient_ZLT5& client, const std::function<bool()>& condition,
                     float dt = 0.02f)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const GameTime frame{.deltaSeconds = dt};
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            client.Process(frame);
            NoteState(client);
            queue.Process(0, frame);
            manager.Process(frame);
            NoteState(client);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void NoteState(const CLegacyMatchmakingClient_ZLT5& client)
    {
        if (states.empty() || states.back() != client.GetState())
            states.push_back(client.GetState());
    }
    std::string Server(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }
};

} // namespace

// The server's answers lead the client through its states; a bad answer closes the connection.
TEST_F(MatchmakingClient, TheServersAnswersSetTheState)
{
    struct SCase
    {
        const char* name;
        Script script;
        bool request;
        int32_t state;
    };
    const auto hi = [](const CNetworkMessage&) { return Reply(LegacyNet::WriteHi()); };
    const SCase cases[] = {
        {"HI", {{"HELLO", hi}}, false, 3},
        {"BADVER",
         {{"HELLO", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteTagOnly("BADVER")); }}},
         false,
         2},
        {"unknown tag",
         {{"HELLO", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteTagOnly("WHAT")); }}},
         false,
         1},
        {"ERR",
         {{"HELLO", hi},
          {"PLZ", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteError(7, "pending")); }}},
         true,
         9},
        {"short token",
         {{"HELLO", hi}, {"PLZ", [](const CNetworkMessage&) { return Reply(Paired(std::string(31, 'a'))); }}},
         true,
         9},
        {"RETRY",
         {{"HELLO", hi},
          {"PLZ", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteTagOnly("RETRY")); }}},
         true,
         8},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        auto server = std::make_shared<CScriptedServer>(row.script);
        CLegacyMatchmakingClient_ZLT5 client(&queue, Server(server->Listen()));
        client.Connect();
        if (row.request)
            client.LookForQuickMatch(0x00030003, 12.0f);
        EXPECT_TRUE(FramesUntil(client, [&] { return client.GetState() == row.state; })) << client.GetState();
        EXPECT_EQ(client.HasFailed(), row.state == 2);
    }
}

// A request made before the greeting is held and sent once it comes; its PLZ has its layout.
TEST_F(MatchmakingClient, ARequestWhileConnectingIsHeldAndSentAfterTheGreeting)
{
    auto server = std::make_shared<CScriptedServer>(
        Script{{"HELLO", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteHi()); }}});
    CLegacyMatchmakingClient_ZLT5 client(&queue, Server(server->Listen()));
    client.Connect();
    client.LookForQuickMatch(0x00030003, 12.0f);
    EXPECT_EQ(client.GetState(), 7);
    ASSERT_TRUE(FramesUntil(client, [&] { return !server->Received("PLZ").empty(); }));
    EXPECT_EQ(server->Received("PLZ")[0].GetBytes(),
              (std::vector<uint8_t>{0x03, 0, 0, 0, 'P', 'L', 'Z', 3, 0, 0,    0,   5,
                                    0,    0, 0, 3, 0,   3,   0,   0, 0, 0x40, 0x41}));
    EXPECT_EQ(client.GetState(), 7);
    client.CreatePrivateMatch("again");
    EXPECT_EQ(client.GetState(), 7) << "a second request is refused";
}

// No server: the attempts run out, then the failure holds before a fresh start.
TEST_F(MatchmakingClient, AMissingServerEndsInStateTwoAfterItsAttempts)
{
    uint16_t port = 0;
    {
        auto server = std::make_shared<CScriptedServer>(Script{});
        port = server->Listen();
    }
    CLegacyMatchmakingClient_ZLT5 client(&queue, Server(port));
    client.Connect();
    ASSERT_TRUE(FramesUntil(
        client, [&] { return client.GetState() == 2; }, 0.5f));
    EXPECT_EQ(states.front(), 0);
    EXPECT_NE(std::find(states.begin(), states.end(), 1), states.end());
    EXPECT_FALSE(client.HasFailed());
}

// INVITED over its limit closes the server connection, and the caller still hears back.
TEST_F(MatchmakingClient, AnOverlongInviteListAnswersEmpty)
{
    auto server = std::make_shared<CScriptedServer>(
        Script{{"HELLO", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteHi()); }},
               {"FIG", [](const CNetworkMessage&)
                { return Reply(LegacyNet::WriteInvited(std::vector<std::string>(65, "wm_ABC"))); }}});
    CLegacyMatchmakingClient_ZLT5 client(&queue, Server(server->Listen()));
    client.Connect();
    ASSERT_TRUE(FramesUntil(client, [&] { return client.GetState() == 3; }));
    int calls = 0;
    std::vector<std::string> answer{"not yet"};
    client.FindInvitedGames("me", [&](const std::vector<std::string>& ids) { ++calls, answer = ids; });
    ASSERT_TRUE(FramesUntil(client, [&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(answer.empty());
    EXPECT_TRUE(FramesUntil(client, [&] { return server->Ended() > 0; }));
}

// Paired, linked and measured, the link goes to the queue with what the partner sent first, and
// outlives the client.
TEST_F(MatchmakingClient, TheLinkIsHandedToTheQueueWithItsInbox)
{
    auto server = std::make_shared<CScriptedServer>(
        Script{{"HELLO", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteHi()); }},
               {"CPM", [](const CNetworkMessage&) { return Reply(Paired(PairingToken)); }},
               {"JOIN", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteTagOnly("LINKED")); }},
               {"PING", [](const CNetworkMessage& ping)
                {
                    Replies replies;
                    replies.push_back(LegacyNet::WritePing(LegacyNet::PongTag, *LegacyNet::ReadPing(ping)));
                    replies.push_back(LegacyNet::WriteTagOnly("GE"));
                    replies.push_back(LegacyNet::WriteReady());
                    return replies;
                }}});
    LogCapture log;
    uint64_t link = 0;
    {
        CLegacyMatchmakingClient_ZLT5 client(&queue, Server(server->Listen()));
        client.CreatePrivateMatch("t1");
        ASSERT_TRUE(FramesUntil(client, [&] { return client.GetState() == 15; })) << client.GetState();
        EXPECT_TRUE(client.IsHost());
        EXPECT_TRUE(log.Contains("Ping: "));
        EXPECT_EQ(server->Received("JOIN").size(), 1u);
        EXPECT_TRUE(FramesUntil(client, [&] { return server->Received("RDY").size() == 1; }));
        link = client.GetPlayerConnection();
        ASSERT_NE(link, 0u);
        manager.SetConnectionDelegate(link, queue.GetLegacyConnectionDelegate());
    }
    EXPECT_TRUE(queue.IsConnected());
    CNetworkMessage received;
    ASSERT_TRUE(queue.Receive(received));
    EXPECT_EQ(LegacyNet::PeekTag(received), "GE");
    EXPECT_EQ(manager.GetState(link), ConnectionState_Connected);
}

// The timed rows of the state table: a request re-sent after RETRY keeps its attempt count, a
// failed request goes back to the server after the hold, a refused partner link is retried
// until its attempts run out.
TEST_F(MatchmakingClient, RetriesAndFailuresFollowTheStateTable)
{
    struct SCase
    {
        const char* name;
        std::function<Script()> script;
        std::vector<int32_t> path; // the states seen from the request on, in order
    };
    const auto hi = [](const CNetworkMessage&) { return Reply(LegacyNet::WriteHi()); };
    const SCase cases[] = {
        {"RETRY twice, then PAIRED",
         [hi]
         {
             auto asked = std::make_shared<int>(0);
             return Script{{"HELLO", hi}, {"PLZ", [asked](const CNetworkMessage&) {
                                               return Reply(++*asked < 3 ? LegacyNet::WriteTagOnly("RETRY")
                                                                         : Paired(PairingToken));
                                           }}};
         },
         {7, 8, 7, 8, 7, 10}},
        {"ERR, then back on the server",
         [hi]
         {
             return Script{{"HELLO", hi}, {"PLZ", [](const CNetworkMessage&) {
                                               return Reply(LegacyNet::WriteError(5, "full"));
                                           }}};
         },
         {7, 9, 3}},
        {"the JOIN refused",
         [hi]
         {
             return Script{{"HELLO", hi},
                           {"PLZ", [](const CNetworkMessage&) { return Reply(Paired(PairingToken)); }},
                           {"JOIN", [](const CNetworkMessage&)
                            { return Reply(LegacyNet::WriteError(6, "token invalid or expired")); }}};
         },
         {7, 10, 11, 10, 11, 10, 11, 12}},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        auto server = std::make_shared<CScriptedServer>(row.script());
        CLegacyMatchmakingClient_ZLT5 client(&queue, Server(server->Listen()));
        client.Connect();
        ASSERT_TRUE(FramesUntil(client, [&] { return client.GetState() == 3; }));
        states.clear();
        client.LookForQuickMatch(0x00030003, 12.0f);
        states.push_back(client.GetState());
        EXPECT_TRUE(FramesUntil(
            client, [&] { return client.GetState() == row.path.back(); }, 0.1f));
        EXPECT_EQ(states, row.path);
    }
}

// The server destroyed while its network thread runs one of its rules: the latency test's answer,
// held until nothing holds the server any more. Its destructor, on the thread that let it go, waits
// for the rule and stops the network thread; the client's link fails.
TEST_F(MatchmakingClient, AServerDestroyedWhileItAnswersStopsItsThreadAndTheLinkFails)
{
    std::atomic<bool> answering{false};
    std::promise<void> letGo;
    std::shared_future<void> serverGone = letGo.get_future().share();
    Script script = PairingScript(true, {});
    script["PING"] = [&answering, serverGone](const CNetworkMessage&)
    {
        answering = true;
        serverGone.wait_for(std::chrono::seconds(10));
        return Replies{};
    };
    auto server = std::make_shared<CScriptedServer>(script);
    CLegacyMatchmakingClient_ZLT5 client(&queue, Server(server->Listen()));
    client.CreatePrivateMatch("t1");
    ASSERT_TRUE(FramesUntil(client, [&] { return answering.load(); })) << client.GetState();
    const std::weak_ptr<CScriptedServer> watched = server;
    std::thread releaser(
        [&]
        {
            while (!watched.expired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            letGo.set_value();
        });
    server.reset();
    releaser.join();
    EXPECT_TRUE(FramesUntil(client, [&] { return client.GetState() == 12; })) << client.GetState();
}
