#include "BaseApplication/LegacyFeatures.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Screens/CoopHostPrivateGameScreenData.h"
#include "Game/Screens/Generic/Menu/CoopHostPrivateGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopJoinGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopQuickMatchScreen.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Objects/TextObject.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/Legacy/LegacyNetConnectionManager.h"
#include "Networking/Legacy/LegacyNetMessages.h"
#include "Networking/Legacy/LegacyNetworkQueue.h"
#include "Networking/PrivateGame/InviteCodeInterface.h"
#include "Support/ScriptedMatchmakingServer.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* NotUnderstood = "Matchmaking client received network message that it didn't understand";

// The lobbies against a scripted matchmaking server on loopback: each frame runs the popups, the
// queued events, the network queue with the partner's messages and the connection manager as the
// application does.
class LobbyNetTest : public EndOfGameTest
{
protected:
    LobbyNetTest()
    {
        LegacyFeatures::MatchmakingServerProfile.Set(1);
        p.registry.m_pFontManager = &fonts;
        p.registry.m_pApp = &services.app;
        p.registry.m_pLegacyNetworkQueue = &queue;
        parent->CopyPointers(p.registry);
        services.app.m_PrivateGameInterfaces.clear();
    }
    ~LobbyNetTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        services.app.m_PrivateGameInterfaces.clear();
        CLegacyMatchmakingClient_ZLT5::SetDefaultServerOverride("");
        p.registry.m_pLegacyNetworkQueue = nullptr;
        p.registry.m_pApp = nullptr;
        p.registry.m_pFontManager = nullptr;
        LegacyFeatures::ResetAll();
    }

    void Serve(CScriptedServer::Script script)
    {
        server = std::make_shared<CScriptedServer>(std::move(script));
        CLegacyMatchmakingClient_ZLT5::SetDefaultServerOverride("127.0.0.1:" + std::to_string(server->Listen()));
    }
    void NetFrame()
    {
        p.events.ProcessQueuedEvents();
        Frame();
        const GameTime time{.deltaSeconds = Step};
        queue.Process(0, time);
        CNetworkMessage message;
        while (queue.IsConnected() && queue.Receive(message))
            NetworkMessageTranslator(&p.events, message);
        manager.Process(time);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames until the condition holds; false after 10 s of wall time.
    bool NetFramesUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            NetFrame();
        }
        return true;
    }
    // The child of the name once the popup opened it, started (its sheets never count as uploaded
    // here); null when none opened within the frames.
    template <typename Child> Child* NetRunUntilChild(CBaseScreen& popup, const std::string& name)
    {
        if (!NetFramesUntil([&] { return popup.FindChildScreen(name) != nullptr; }))
            return nullptr;
        CBaseScreen* child = popup.FindChildScreen(name);
        if (child->GetState() == CBaseScreen::STATE_LOADING)
            child->Start();
        return dynamic_cast<Child*>(child);
    }
    static CNetworkMessage InfoMessage(const SSendingPlayerInfo& info) { return GameEventMessageOf(info); }

    CLegacyNetConnectionManager manager;
    CLegacyNetworkQueue queue{nullptr, 1446, true, false, 60.0f, 2.0f};
    std::shared_ptr<CScriptedServer> server;
    InviteCodeInterface codes{&p.events, [] { return 3u; }, [] { return 1700000000u; }};
};
} // namespace

// A quick match as joiner: two messages wait for the lobby when the link is handed over, one is
// taken a frame (the one that is no game event is logged once and dropped), the joiner's info goes
// first and the host's choice starts the game.
TEST_F(LobbyNetTest, QuickMatchJoinerTakesOneMessageAFrame)
{
    SSendingPlayerInfo host;
    host.MapName = "z_factor";
    host.Difficulty = 1;
    Serve(PairingScript(false, {LegacyNet::WriteTagOnly("XX"), InfoMessage(host)}));
    auto* lobby = Open(new CCoopQuickMatchScreen(&p.registry), nullptr);
    ASSERT_TRUE(RunUntil(*lobby, CPopupScreenBase::POPUP_STATIC));
    Press(*lobby, lobby->GetPlayButton());
    ASSERT_TRUE(NetFramesUntil([&] { return lobby->HasStarted(); })) << lobby->GetClient()->GetState();
    EXPECT_FALSE(lobby->IsHost());
    EXPECT_EQ(log.Count(NotUnderstood), 1u);
    EXPECT_TRUE(log.Contains("Quick match: starting z_factor at difficulty 1"));
    EXPECT_TRUE(HasLoadingScreen());
}

// A quick match as host: the host answers the joiner's info with its choice, then starts.
TEST_F(LobbyNetTest, QuickMatchHostAnswersTheJoinersInfo)
{
    SSendingPlayerInfo joiner;
    joiner.ChoiceMask = GameDifficultyChoiceBit(0) | MapDifficultyChoiceBit(0);
    Serve(PairingScript(true, {InfoMessage(joiner)}));
    auto* lobby = Open(new CCoopQuickMatchScreen(&p.registry), nullptr);
    ASSERT_TRUE(RunUntil(*lobby, CPopupScreenBase::POPUP_STATIC));
    Press(*lobby, lobby->GetPlayButton());
    ASSERT_TRUE(NetFramesUntil([&] { return lobby->HasStarted(); })) << lobby->GetClient()->GetState();
    EXPECT_TRUE(lobby->IsHost());
    EXPECT_EQ(lobby->GetDifficulty(), 0);
    EXPECT_TRUE(log.Contains("Quick match: the host chose"));
}

// The host's services wait for the server: the code's button is disabled until state 3, then the
// button view replaces the status view. The invite makes the code, shown with copy and share; the
// partner's info arriving before the host's own starts the game on the first check after the
// host sent it, with the code service's type and the host on side 0.
TEST_F(LobbyNetTest, TheHostInvitesByCodeAndStartsAfterSending)
{
    SSendingPlayerInfo joiner;
    joiner.PlayerName = "JOINER";
    Serve(PairingScript(true, {InfoMessage(joiner)}));
    services.app.m_PrivateGameInterfaces[InviteCodeInterface::Type] = &codes;
    SCoopHostPrivateGameScreenData data;
    data.gamePacket.mapName = "z_factor";
    data.gamePacket.modeFiles = {"Default/Default.mode", "Modes/Coop.mode", "Difficulty/Easy.mode", "Maps/z_factor.mode"};
    auto* host = Open(new CCoopHostPrivateGameScreen(&p.registry), &data);
    CMainButton* invite = host->GetTypeButtons().at(InviteCodeInterface::Type);
    EXPECT_TRUE(invite->IsDisabled());
    ASSERT_TRUE(NetFramesUntil([&] { return host->GetViews().AreButtonsShown() && !invite->IsDisabled(); }))
        << host->GetLobby().GetClient()->GetState();
    EXPECT_EQ(host->GetLobby().GetClient()->GetState(), 3);
    ASSERT_TRUE(RunUntil(*host, CPopupScreenBase::POPUP_STATIC));
    Press(*host, invite);
    ASSERT_TRUE(NetFramesUntil([&] { return host->GetLobby().IsInfoSent(); }))
        << host->GetLobby().GetClient()->GetState();
    EXPECT_TRUE(host->GetLobby().HasPartnerInfo());
    EXPECT_FALSE(host->GetLobby().HasStarted());
    EXPECT_EQ(host->GetCodeText()->GetText(), codes.GetInviteCode());
    EXPECT_EQ(server->Received("CPM").size(), 1u);
    NetFrame();
    EXPECT_TRUE(host->GetLobby().HasStarted());
    EXPECT_TRUE(log.Contains("Co-op lobby: starting z_factor at difficulty 0 on side 0, private game type 5"));
}

// Without any service, once the server is reached the status view gives way to the empty button
// area; an expired match (ERR 8) takes the client back to state 3 and the type buttons again.
TEST_F(LobbyNetTest, TheHostOffersItsServicesAgainAfterAnExpiredMatch)
{
    {
        Serve(PairingScript(true, {}));
        SCoopHostPrivateGameScreenData data;
        auto* host = Open(new CCoopHostPrivateGameScreen(&p.registry), &data);
        ASSERT_TRUE(NetFramesUntil([&] { return host->GetViews().AreButtonsShown(); }));
        EXPECT_FALSE(host->GetViews().IsStatusShown());
        EXPECT_TRUE(host->GetTypeButtons().empty());
        parent->DestroyScreenTree();
        parent = new PopupParent();
        parent->CopyPointers(p.registry);
    }
    CScriptedServer::Script script = PairingScript(true, {});
    script["CPM"] = [](const CNetworkMessage&) { return Reply(LegacyNet::WriteError(8, "the match expired")); };
    Serve(script);
    services.app.m_PrivateGameInterfaces[InviteCodeInterface::Type] = &codes;
    SCoopHostPrivateGameScreenData data;
    auto* host = Open(new CCoopHostPrivateGameScreen(&p.registry), &data);
    CMainButton* invite = host->GetTypeButtons().at(InviteCodeInterface::Type);
    ASSERT_TRUE(NetFramesUntil([&] { return host->GetViews().AreButtonsShown() && !invite->IsDisabled(); }));
    ASSERT_TRUE(RunUntil(*host, CPopupScreenBase::POPUP_STATIC));
    Press(*host, invite);
    ASSERT_TRUE(NetFramesUntil([&] { return host->GetLobby().GetClient()->GetState() == 9; }));
    ASSERT_TRUE(NetFramesUntil([&] { return host->GetViews().IsStatusShown(); }));
    ASSERT_TRUE(NetFramesUntil([&] { return host->GetViews().AreButtonsShown() && !invite->IsDisabled(); }));
    EXPECT_EQ(host->GetLobby().GetClient()->GetState(), 3);
}

// A code asks for its match at once; unanswered, the request times out after 20 s with the retry
// question. Yes connects a fresh client, which searches the invited games under the joiner's own
// id and does not send the code again.
TEST_F(LobbyNetTest, TheRetryAfterACodeTimeOutSearchesTheInvitedGames)
{
    CScriptedServer::Script script = PairingScript(false, {});
    script.erase("LPG");
    script["FIG"] = [](const CNetworkMessage&) { return Reply(LegacyNet::WriteInvited({})); };
    Serve(script);
    services.app.m_PrivateGameInterfaces[InviteCodeInterface::Type] = &codes;
    auto* join = Open(new CCoopJoinGameScreen(&p.registry), nullptr);
    ASSERT_TRUE(RunUntil(*join, CPopupScreenBase::POPUP_STATIC));
    Press(*join, join->GetTypeButtons().at(InviteCodeInterface::Type));
    ASSERT_NE(RunUntilChild(*join, CCoopJoinGameScreen::EnterCodeScreenName), nullptr);
    join->OnCodeEntered("ABCDEF");
    EXPECT_EQ(join->GetLobby().GetClient()->GetState(), 7);
    auto* entry = dynamic_cast<CPopupScreenBase*>(join->FindChildScreen(CCoopJoinGameScreen::EnterCodeScreenName));
    ASSERT_TRUE(RunUntil(*entry, CPopupScreenBase::POPUP_STATIC));
    entry->ClosePopup();
    ASSERT_TRUE(NetFramesUntil([&] { return server->Received("LPG").size() == 1; }));
    ASSERT_TRUE(NetFramesUntil([&] { return join->GetTimeout().IsRunning(); }));
    EXPECT_GT(join->GetTimeout().GetSecondsLeft(), 15.0f);
    auto* question = NetRunUntilChild<CPopupScreenBase>(*join, PrivateMatch::NoticePopupName);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(join->GetLobby().GetClient(), nullptr);
    ASSERT_TRUE(RunUntil(*question, CPopupScreenBase::POPUP_STATIC)) << question->GetPopupState();
    Answer(*join, "ConfirmYes");
    question->ClosePopup();
    ASSERT_TRUE(NetFramesUntil([&] { return !server->Received("FIG").empty(); }));
    EXPECT_EQ(server->Received("LPG").size(), 1u);
}

// A refused version ends in the store popup in English, whatever language the player chose;
// once it has closed, the lobby closes too.
TEST_F(LobbyNetTest, ARefusedVersionShowsTheStorePopupThenCloses)
{
    ASSERT_TRUE(loc.LoadLanguage("fr", false));
    ASSERT_TRUE(loc.SetLanguage("fr", false));
    Serve({{"HELLO", [](const CNetworkMessage&) { return Reply(LegacyNet::WriteTagOnly("BADVER")); }}});
    services.app.m_PrivateGameInterfaces[InviteCodeInterface::Type] = &codes;
    SCoopHostPrivateGameScreenData data;
    auto* host = Open(new CCoopHostPrivateGameScreen(&p.registry), &data);
    auto* failure = NetRunUntilChild<CGenericConfirmationScreen>(*host, CMatchmakingLobby::FailurePopupName);
    ASSERT_NE(failure, nullptr);
    ASSERT_TRUE(RunUntil(*failure, CPopupScreenBase::POPUP_STATIC));
    ASSERT_NE(failure->GetTitle(), nullptr);
    EXPECT_EQ(failure->GetTitle()->GetText(), "Update needed");
    failure->ClosePopup();
    EXPECT_TRUE(NetFramesUntil([&] { return parent->FindChildScreen(CCoopHostPrivateGameScreen::ScreenName) == nullptr; }));
}
