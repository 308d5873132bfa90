#include "Game/Factories/TrackList.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/NewSashNotification.h"
#include "Game/Screens/CoopHostPrivateGameScreenData.h"
#include "Game/Screens/Generic/Menu/CoopAvailableGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopGameSelectPopup.h"
#include "Game/Screens/Generic/Menu/CoopHostPrivateGameScreen.h"
#include "Game/Screens/Generic/Menu/CoopJoinGameScreen.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/TrackKeys.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Networking/Legacy/LegacyMatchmakingClient.h"
#include "Networking/PrivateGame/InviteCodeInterface.h"
#include "Platform/Core.h"
#include "Platform/Linux/NetworkReachability.h"
#include "Support/GameScreenWorld.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Support/WorldRect.h"

#include <string>
#include <vector>

namespace
{
// A friends service of key 1, which the desktop has none of: it answers as the test sets it.
class TestFriendsService : public CPrivateGameInterface
{
public:
    TestFriendsService() : CPrivateGameInterface(1, "gc_") {}
    void ShowInviteInterface(const std::string&, const tInviteCompletedCallback& done, uint32_t) override
    {
        m_InviteCallback = done;
    }
    void SendSocialGameInvite(const std::string&, const std::vector<std::string>&,
                              const tInviteCompletedCallback&) override
    {
    }
    bool IsAvailable() const override { return available; }
    void Disconnect() override { ++disconnects; }
    void DismissInviteInterface() override {}
    std::string GetLocalPlayerID() const override { return "gc_me"; }
    SPrivateGamePlayer GetPlayerInfo(const std::string& id) const override
    {
        return {.id = id, .name = "name of " + id, .type = 1, .flag = true};
    }
    std::string GetLocalPlayerName() const override { return "Friend"; }
    std::string GetInviteCode() const override { return ""; }

    bool available = true;
    int disconnects = 0;
};

// The private-match popups over a parent with the shipped English texts and fonts, the
// application's services as each test registers them, and no matchmaking server: the clients
// stay short of state 3.
class PrivateMatchTest : public EndOfGameTest
{
protected:
    PrivateMatchTest()
    {
        p.registry.m_pFontManager = &fonts;
        p.registry.m_pApp = &services.app;
        services.app.m_PrivateGameInterfaces.clear();
    }
    ~PrivateMatchTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        services.app.m_PrivateGameInterfaces.clear();
        services.app.SetReachability(REACHABILITY_NONE);
        p.registry.m_pApp = nullptr;
        p.registry.m_pFontManager = nullptr;
    }

    void UseFriends() { services.app.m_PrivateGameInterfaces[1] = &friends; }
    void UseCodes() { services.app.m_PrivateGameInterfaces[InviteCodeInterface::Type] = &codes; }
    template <typename Popup> Popup* OpenStatic(Popup* popup, const IScreenData* data = nullptr)
    {
        Open(popup, data);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    CCoopJoinGameScreen* OpenJoinWithFriends()
    {
        UseFriends();
        auto* join = OpenStatic(new CCoopJoinGameScreen(&p.registry));
        Press(*join, join->GetTypeButtons().at(1));
        EXPECT_TRUE(RunUntil(*join, CPopupScreenBase::POPUP_STATIC));
        return join;
    }

    TestFriendsService friends;
    InviteCodeInterface codes{&p.events, [] { return 3u; }, [] { return 1700000000u; }};
};
} // namespace

// The host's type buttons, one per service present, wait disabled and dim in the detached button
// area until the client reaches the server; copy and share do nothing until codes are chosen, and
// close drops the client before the closing animation.
TEST_F(PrivateMatchTest, TheHostWaitsForTheServerBeforeOfferingItsServices)
{
    UseFriends();
    UseCodes();
    SCoopHostPrivateGameScreenData data;
    data.gamePacket.mapName = "z_factor";
    auto* host = OpenStatic(new CCoopHostPrivateGameScreen(&p.registry), &data);
    ASSERT_EQ(host->GetTypeButtons().size(), 2u);
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_NE(host->GetLobby().GetClient(), nullptr);
    EXPECT_NE(host->GetLobby().GetClient()->GetState(), 3);
    for (const auto& [type, button] : host->GetTypeButtons())
    {
        EXPECT_TRUE(button->IsDisabled()) << type;
        EXPECT_FALSE(button->IsActive()) << type;
    }
    EXPECT_TRUE(host->GetViews().IsStatusShown());
    EXPECT_FALSE(host->GetViews().AreButtonsShown());

    CCore::SetClipboardText("before");
    for (CSpriteButton* button : std::vector<CSpriteButton*>{host->GetCopyButton(), host->GetShareButton()})
        Press(*host, button);
    EXPECT_EQ(CCore::GetClipboardText(), "before");

    Press(*host, host->GetCloseButton());
    EXPECT_EQ(host->GetLobby().GetClient(), nullptr);
    EXPECT_EQ(host->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    EXPECT_TRUE(RunUntilGone(*parent, CCoopHostPrivateGameScreen::ScreenName));
}

// The private match's service hears that the game is over: when the partner is lost, and again
// when the game screen closes.
TEST(PrivateMatchGameEndTest, TheGameTellsItsServiceWhenItEnds)
{
    class TestApp : public CApp
    {
    public:
        std::string GetGameCode() const override { return "test"; }
    };
    for (const bool partnerLost : {true, false})
    {
        SCOPED_TRACE(partnerLost ? "partner lost" : "closed");
        TestApp app;
        TestFriendsService friends;
        app.m_PrivateGameInterfaces[1] = &friends;
        GameScreenWorld world;
        SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
        packet.isCoop = true;
        packet.privateGameType = 1;
        CGameScreen& game = world.Open(packet);
        world.registry->m_pApp = &app;
        if (partnerLost)
        {
            game.ReportDisconnect();
            EXPECT_EQ(friends.disconnects, 1);
        }
        world.Close(game);
        EXPECT_EQ(friends.disconnects, partnerLost ? 2 : 1);
    }
}

// Copy and share stand side by side, and each type button's label reads under it.
TEST_F(PrivateMatchTest, TheHostsControlsLeaveEachOtherClear)
{
    UseFriends();
    UseCodes();
    SCoopHostPrivateGameScreenData data;
    auto* host = OpenStatic(new CCoopHostPrivateGameScreen(&p.registry), &data);
    ASSERT_NE(host->GetCopyButton(), nullptr);
    ASSERT_NE(host->GetShareButton(), nullptr);
    EXPECT_FALSE(WorldRectOf(*host->GetCopyButton()).Overlaps(WorldRectOf(*host->GetShareButton())));
    ASSERT_FALSE(host->GetTypeButtons().empty());
    for (const auto& [type, button] : host->GetTypeButtons())
    {
        ASSERT_NE(button->GetLabel(), nullptr) << type;
        EXPECT_GE(WorldRectOf(*button->GetLabel()).top, WorldRectOf(*button).bottom) << type;
    }
}

// Without any service the host has no type button at all.
TEST_F(PrivateMatchTest, TheHostWithoutServicesHasNoButtons)
{
    SCoopHostPrivateGameScreenData data;
    auto* host = OpenStatic(new CCoopHostPrivateGameScreen(&p.registry), &data);
    EXPECT_TRUE(host->GetTypeButtons().empty());
    EXPECT_TRUE(host->GetViews().GetButtons()->GetChildren().empty());
}

// Eleven empty answers (the first search and ten retries) open the list empty; the retries are
// never reset, so a later search opens it at its first empty answer. A list closed without a
// choice closes the join popup.
TEST_F(PrivateMatchTest, EmptyAnswersAreRetriedTenTimes)
{
    CCoopJoinGameScreen* join = OpenJoinWithFriends();
    EXPECT_TRUE(join->GetViews().IsStatusShown());
    for (int answer = 0; answer < 10; ++answer)
        join->OnInvitedGamesFound({});
    EXPECT_EQ(join->GetSearchRetries(), 10);
    EXPECT_FALSE(join->IsSearchSent());
    EXPECT_EQ(join->FindChildScreen(CCoopJoinGameScreen::AvailableGamesScreenName), nullptr);
    join->OnInvitedGamesFound({});
    auto* list = dynamic_cast<CCoopAvailableGameScreen*>(RunUntilChild(*join, CCoopJoinGameScreen::AvailableGamesScreenName));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetDeck(), nullptr);

    // A pick keeps the join popup, which asks for the match.
    ASSERT_TRUE(RunUntil(*list, CPopupScreenBase::POPUP_STATIC));
    join->SetChosenGame({.id = "gc_host", .name = "Host", .type = 1, .flag = true});
    Press(*list, list->GetCloseButton());
    ASSERT_TRUE(RunUntilGone(*join, CCoopJoinGameScreen::AvailableGamesScreenName));
    ASSERT_TRUE(RunUntil(*join, CPopupScreenBase::POPUP_STATIC));

    join->OnInvitedGamesFound({});
    list = dynamic_cast<CCoopAvailableGameScreen*>(RunUntilChild(*join, CCoopJoinGameScreen::AvailableGamesScreenName));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(RunUntil(*list, CPopupScreenBase::POPUP_STATIC));
    join->SetChosenGame({.id = "", .name = "", .type = 0, .flag = false});
    Press(*list, list->GetCloseButton());
    EXPECT_TRUE(RunUntilGone(*parent, CCoopJoinGameScreen::ScreenName));
    EXPECT_GE(friends.disconnects, 1);
}

// The invited matches become cards in the server's order; the second card chooses the second
// match.
TEST_F(PrivateMatchTest, ACardChoosesItsMatch)
{
    CCoopJoinGameScreen* join = OpenJoinWithFriends();
    join->OnInvitedGamesFound({"gc_a", "gc_b", "gc_c"});
    auto* list = dynamic_cast<CCoopAvailableGameScreen*>(RunUntilChild(*join, CCoopJoinGameScreen::AvailableGamesScreenName));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(RunUntil(*list, CPopupScreenBase::POPUP_STATIC));
    ASSERT_NE(list->GetDeck(), nullptr);
    ASSERT_EQ(list->GetDeck()->GetItemCount(), 3);
    auto* second = dynamic_cast<CCardUpgrades*>(list->GetDeck()->GetItem(1));
    ASSERT_NE(second, nullptr);
    Press(*list, second->GetCardButton());
    EXPECT_EQ(join->GetChosenGame().id, "gc_b");
    EXPECT_EQ(join->GetChosenGame().name, "name of gc_b");
}

// The joiner builds the host's game: the co-op files, the host's difficulty and map, its
// options and tower mask, the partner's loadout and the joiner's side; a map that is no plain
// name is played as z_factor.
TEST_F(PrivateMatchTest, TheJoinerBuildsTheHostsGame)
{
    CCoopJoinGameScreen* join = OpenJoinWithFriends();
    SSendingPlayerInfo host;
    host.PlayerName = "HOST";
    host.MapName = "twin_brook";
    host.Difficulty = 2;
    host.PacketFlagA = 1;
    host.PacketValue = 6;
    CGameNetworkEvent<eNET_SendingPlayerInfo> event(&host);
    join->HandleEvent(&event);
    std::unique_ptr<SGameScreenPacket> packet = join->BuildGamePacket();
    EXPECT_EQ(packet->modeFiles, (std::vector<std::string>{"Default/Default.mode", "Modes/Coop.mode",
                                                           "Difficulty/Hard.mode", "Maps/twin_brook.mode"}));
    EXPECT_EQ(packet->difficulty, 2);
    EXPECT_TRUE(packet->reverseEnabled);
    EXPECT_FALSE(packet->classicEnabled);
    EXPECT_EQ(packet->allowedTowers, std::optional<uint64_t>(6));
    EXPECT_EQ(packet->allyName, "HOST");
    EXPECT_EQ(packet->privateGameType, 1);
    EXPECT_EQ(packet->localPlayerIndex, 1);
    EXPECT_TRUE(packet->isCoop);

    host.MapName = "../Default/Default";
    join->HandleEvent(&event);
    EXPECT_EQ(join->BuildGamePacket()->modeFiles.back(), "Maps/z_factor.mode");
}

// A service that is not available gives the notice; closing it closes the join popup.
TEST_F(PrivateMatchTest, AnUnavailableServiceEndsTheJoin)
{
    friends.available = false;
    UseFriends();
    auto* join = OpenStatic(new CCoopJoinGameScreen(&p.registry));
    Press(*join, join->GetTypeButtons().at(1));
    CBaseScreen* notice = RunUntilChild(*join, PrivateMatch::NoticePopupName);
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(RunUntil(*static_cast<CPopupScreenBase*>(notice), CPopupScreenBase::POPUP_STATIC));
    static_cast<CPopupScreenBase*>(notice)->ClosePopup();
    EXPECT_TRUE(RunUntilGone(*parent, CCoopJoinGameScreen::ScreenName));
}

// The code service's button opens the code entry; a code entered is kept and the status view
// replaces the type buttons once the entry has closed.
TEST_F(PrivateMatchTest, ACodeAsksForItsMatchAtOnce)
{
    UseCodes();
    auto* join = OpenStatic(new CCoopJoinGameScreen(&p.registry));
    Press(*join, join->GetTypeButtons().at(InviteCodeInterface::Type));
    ASSERT_NE(RunUntilChild(*join, CCoopJoinGameScreen::EnterCodeScreenName), nullptr);
    join->OnCodeEntered("ABCDEF");
    EXPECT_EQ(join->GetEnteredCode(), "ABCDEF");
    auto* entry = static_cast<CPopupScreenBase*>(join->FindChildScreen(CCoopJoinGameScreen::EnterCodeScreenName));
    ASSERT_TRUE(RunUntil(*entry, CPopupScreenBase::POPUP_STATIC));
    entry->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*join, CCoopJoinGameScreen::EnterCodeScreenName));
    ASSERT_TRUE(RunUntil(*join, CPopupScreenBase::POPUP_STATIC));
    EXPECT_TRUE(join->GetViews().IsStatusShown());
    EXPECT_FALSE(join->GetViews().AreButtonsShown());
}

// Back goes to an open child first; the join popup itself stays.
TEST_F(PrivateMatchTest, BackWhileAChildIsOpenLeavesTheJoin)
{
    UseCodes();
    auto* join = OpenStatic(new CCoopJoinGameScreen(&p.registry));
    Press(*join, join->GetTypeButtons().at(InviteCodeInterface::Type));
    ASSERT_NE(RunUntilChild(*join, CCoopJoinGameScreen::EnterCodeScreenName), nullptr);
    join->BackButtonPressed();
    EXPECT_NE(join->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

namespace
{
class CoopSelectTest : public PrivateMatchTest
{
protected:
    CCoopGameSelectPopup* OpenSelect() { return OpenStatic(new CCoopGameSelectPopup(&p.registry)); }
    CMainButton* Button(CCoopGameSelectPopup& popup, const std::string& name)
    {
        for (CBasePositionableObject* object : popup.GetButtons())
            if (auto* button = dynamic_cast<CMainButton*>(object); button && button->GetName() == name)
                return button;
        return nullptr;
    }
};
} // namespace

// The four choices stand on the screen, none over another, each label under its own button.
TEST_F(CoopSelectTest, TheChoicesStandOnTheScreenApart)
{
    CCoopGameSelectPopup* popup = OpenSelect();
    std::vector<SWorldRect> placed;
    for (const char* name : {CCoopGameSelectPopup::QuickMatchName, CCoopGameSelectPopup::MedalsName,
                             CCoopGameSelectPopup::PrivateMatchName, CCoopGameSelectPopup::JoinMatchName})
    {
        SCOPED_TRACE(name);
        CMainButton* button = Button(*popup, name);
        ASSERT_NE(button, nullptr);
        const SWorldRect rect = WorldRectOf(*button);
        EXPECT_TRUE(rect.IsOnScreen()) << rect;
        for (const SWorldRect& other : placed)
            EXPECT_FALSE(rect.Overlaps(other)) << rect << " over " << other;
        ASSERT_NE(button->GetLabel(), nullptr);
        EXPECT_GE(WorldRectOf(*button->GetLabel()).top, rect.bottom);
        placed.push_back(rect);
    }
}

// Offline, the three online choices give the alert; "Medals" opens the track list all the same.
TEST_F(CoopSelectTest, OfflineTheOnlineChoicesGiveTheAlert)
{
    services.app.SetReachability(REACHABILITY_NONE);
    for (const char* name : {CCoopGameSelectPopup::QuickMatchName, CCoopGameSelectPopup::PrivateMatchName,
                             CCoopGameSelectPopup::JoinMatchName})
    {
        SCOPED_TRACE(name);
        CCoopGameSelectPopup* popup = OpenSelect();
        Press(*popup, Button(*popup, name));
        EXPECT_NE(RunUntilChild(*popup, CAlertScreen::ScreenName), nullptr);
        parent->DestroyScreenTree();
        parent = new PopupParent();
        parent->CopyPointers(services.app);
    }
    CCoopGameSelectPopup* popup = OpenSelect();
    Press(*popup, Button(*popup, CCoopGameSelectPopup::MedalsName));
    EXPECT_NE(RunUntilChild(*popup, "TrackListPopup"), nullptr);
}

// Online, join opens the join popup; back does nothing to the select popup while it is open.
TEST_F(CoopSelectTest, OnlineJoinOpensTheJoinPopup)
{
    services.app.SetReachability(REACHABILITY_WIFI);
    UseCodes();
    CCoopGameSelectPopup* popup = OpenSelect();
    Press(*popup, Button(*popup, CCoopGameSelectPopup::JoinMatchName));
    ASSERT_NE(RunUntilChild(*popup, CCoopJoinGameScreen::ScreenName), nullptr);
    popup->BackButtonPressed();
    EXPECT_NE(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

// The sash counts the shipped co-op tracks not yet played; all played shows none.
TEST_F(CoopSelectTest, TheSashCountsUnbeatenCoopTracks)
{
    auto sashes = [](const CCoopGameSelectPopup& popup)
    {
        size_t count = 0;
        for (const CBasePositionableObject& child : popup.GetPrivateMatchButton()->GetChildren())
            count += dynamic_cast<const CNewSashNotification*>(&child) != nullptr;
        return count;
    };
    EXPECT_EQ(sashes(*OpenSelect()), 1u);
    parent->DestroyScreenTree();
    parent = new PopupParent();
    parent->CopyPointers(services.app);
    CTrackList list;
    list.Load(services.app.m_pFileIO, CTrackList::CoopFile);
    ASSERT_FALSE(list.Tracks.empty());
    for (const auto& [id, track] : list.Tracks)
        p.Profile().GetOrCreateMapProgress(GetCoopTrackName(id)).HighestRound = 5;
    EXPECT_EQ(sashes(*OpenSelect()), 0u);
}
