#include "BaseApplication/GameTime.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetMessages.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Platform/GameCenter/RelayInviteLookup.h"
#include "Support/ScriptedMatchmakingServer.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The lookups of a game service against a server on loopback, the default server pointing there.
struct RelayInviteLookupTest : testing::Test
{
    RelayInviteLookupTest() { LegacyFeatures::MatchmakingServerProfile.Set(1); }
    ~RelayInviteLookupTest() override
    {
        CLegacyMatchmakingClient_ZLT5::SetDefaultServerOverride("");
        LegacyFeatures::ResetAll();
    }

    // Frames until the condition holds; false after 5 s of wall time.
    bool LookupFramesUntil(CRelayInviteLookup& lookup, const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        const GameTime frame{.deltaSeconds = 0.02f};
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            lookup.Process(frame);
            queue.Process(0, frame);
            manager.Process(frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    CLegacyNetConnectionManager manager;
    CLegacyNetworkQueue queue{nullptr, 1446, true, false, 60.0f, 2.0f};
    std::vector<std::string> told;
};
} // namespace

// One lookup: a connection of its own asks for the player's invitations once, each match id is
// told once however often the answer names it, and the connection goes with the answer.
TEST_F(RelayInviteLookupTest, ALookupTellsEachInvitedMatchOnceAndCloses)
{
    auto server = std::make_shared<CScriptedServer>(CScriptedServer::Script{
        {"HELLO", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteHi()); }},
        {"FIG", [](const CNetworkMessage&)
         { return Reply(LegacyNet::WriteInvited({"gc_alvar", "gc_alvar", "gc_caia"})); }}});
    CLegacyMatchmakingClient_ZLT5::SetDefaultServerOverride("127.0.0.1:" + std::to_string(server->Listen()));
    CRelayInviteLookup lookup(&queue, "gc_berit", [this](const std::string& id) { told.push_back(id); });

    ASSERT_TRUE(LookupFramesUntil(lookup, [&] { return !told.empty() && !lookup.IsLookingUp(); }));
    EXPECT_EQ(told, (std::vector<std::string>{"gc_alvar", "gc_caia"}));
    const std::vector<CNetworkMessage> asked = server->Received("FIG");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(LookupFramesUntil(lookup, [&] { return server->Ended() == 1; }));
    // The next lookup waits for its interval.
    lookup.Process(GameTime{.deltaSeconds = 0.02f});
    EXPECT_FALSE(lookup.IsLookingUp());
}

// A server that cannot be reached ends the lookup without an answer; the game goes on.
TEST_F(RelayInviteLookupTest, AnUnreachableServerEndsTheLookupQuietly)
{
    // Nothing listens on a privileged port of a test machine.
    CLegacyMatchmakingClient_ZLT5::SetDefaultServerOverride("127.0.0.1:1");
    CRelayInviteLookup lookup(&queue, "gc_berit", [this](const std::string& id) { told.push_back(id); });
    lookup.Process(GameTime{.deltaSeconds = 0.02f});
    EXPECT_TRUE(lookup.IsLookingUp());
    EXPECT_TRUE(LookupFramesUntil(lookup, [&] { return !lookup.IsLookingUp(); }));
    EXPECT_TRUE(told.empty());
}
