#include "Game/Screens/MainMenu/MainMenuScreen.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Application/GameServiceReactions.h"
#include "Game/Application/GameWebApi.h"
#include "Game/Screens/Generic/Menu/PromoScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "IAP/StoreInterface.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/WMCrossPromo.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/MainThreadQueue.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LocalCloudRun.h"
#include "Support/ProfileRegistry.h"
#include "Support/TempFolder.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"
#include "Tests/Game/Screens/Popups/PopupFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// The village's start-up chain without its buildings.
class PromotionMenu : public CMainMenuScreen
{
public:
    explicit PromotionMenu(CGameSystemPointers* pointers, std::span<const SScreenEntry> table)
        : CMainMenuScreen(pointers)
    {
        m_ScreenTable = table;
        m_pStartUpTasks = std::make_shared<CompoundTask>();
    }
    void RefreshSpecialtyBuilding() override {}
    void BuildBuildings() override {}
    void DrawBuildings() override {}
};

// The information popup as the game has it, keeping the packet's title and action button.
class ActionNotingInfoBox : public CInfoBoxPopUp
{
public:
    explicit ActionNotingInfoBox(CGameSystemPointers* pointers) : CInfoBoxPopUp(pointers) {}
    void Init(const IScreenData* data) override
    {
        if (const auto* info = dynamic_cast<const SInfoBoxPopUpData*>(data))
            opened.push_back({info->titleLocId, info->textLocId,
                              info->hasActionButton ? info->actionButtonName : std::string()});
        CInfoBoxPopUp::Init(data);
    }
    struct SOpened
    {
        int32_t title;
        int32_t body;
        std::string action;
    };
    static inline std::vector<SOpened> opened;
};

constexpr SScreenEntry PromotionScreens[] = {
    {CInfoBoxPopUp::ScreenName, &MakeScreen<ActionNotingInfoBox>},
    {"PromoScreen", &MakeScreen<CPromoScreen>},
};

// The start-up chain's last two cases against real services: the cross-promotion downloaded from
// the local web-services server through the game's file client, and a signed-in cloud in a local
// container folder. The welcome is seen, so that the chain reaches them.
class StartupPromotionNetTest : public PopupTest
{
protected:
    StartupPromotionNetTest()
    {
        CPlayerProfileV1& profile = p.Profile();
        profile.SetViewedScreenHelp(CMainMenuScreen::WelcomeHelpName);
        services.app.m_version.SetNumber(10203);
        profile.VersionMajor = 1;
        profile.VersionMinor = 2;
        profile.VersionPatch = 3;
        profile.Timers.OfflineTimer = 45LL * 86'400 * 1000; // the game clock, 45 days in
        services.app.m_pApp = &services.app;
        services.app.m_pStore = p.registry.m_pStore = &store;
        p.registry.m_pLoc = &loc;
        p.registry.m_pCloudSave = &cloud;
        ActionNotingInfoBox::opened.clear();
        manager = new CScreenManager(services.app);
        menu = new PromotionMenu(&p.registry, PromotionScreens);
        manager->AddChildScreen(menu, nullptr, CBaseScreen::ADD_NO_AUTO_START, 5.0f);
        CMainMenuScreen::ResetForcedUpdateCheck();
        menu->Start();
    }
    ~StartupPromotionNetTest() override
    {
        manager->DestroyScreenTree();
        StopGameWebApi();
        WebServicesServer::DisconnectWebApi();
        http.Shutdown();
        CMainMenuScreen::ResetForcedUpdateCheck();
        p.registry.m_pCloudSave = nullptr;
        p.registry.m_pLoc = nullptr;
        services.app.m_pStore = nullptr;
    }

    // The game's web API and file client on the local server, and the promotion download the
    // remote settings start, run to its end.
    void DownloadPromotion()
    {
        ASSERT_TRUE(server.Start({}, WebApiFixture::ClientKey)) << server.Error();
        CBaseFileIO* fileIO = services.app.m_pFileIO;
        WMEndpoints::SetHttpRequestManager(&http);
        WMEndpoints::SetFileIO(fileIO);
        WMEndpoints::SetServices(server.ReadServices());
        WMManager::GetInstance()->Init(WebApiAppId, WebApiSkuId, WebApiFixture::ClientKey, WebApiEnvironment,
                                       fileIO, services.app.m_pTextureManager, nullptr, "iphoneos", {});
        StartGameFileClient(fileIO, nullptr);
        CGameServiceReactions::StartCrossPromotion();
        const WMCrossPromo* promotions = WMManager::GetInstance()->GetCrossPromo();
        ASSERT_TRUE(promotions && promotions->IsBusy());
        ASSERT_TRUE(RunRequestsUntil(http, [promotions] { return !promotions->IsBusy(); }));
        ASSERT_NE(promotions->FindPromoWithTag("landscape"), nullptr);
    }

    // One call, as the menu makes when it becomes interactive; what it opened is closed again.
    void ShowAndClose(bool afterIntro)
    {
        menu->ShowStartupPopups(afterIntro);
        for (CBaseScreen* child : menu->GetChildren())
        {
            if (const auto* promo = dynamic_cast<const CPromoScreen*>(child); promo && !IsDead(*promo))
                promoted.push_back(promo->GetData());
            menu->KillScreen(child);
        }
    }

    CStoreInterface store;
    ProfileRegistry p;
    WebServicesServer server;
    CCurlHttpRequestManager http;
    TempFolder container;
    CMainThreadQueue queue;
    CLocalCloudSave cloud{p.t.io.get(), queue, container.Path(), true};
    CScreenManager* manager = nullptr;
    PromotionMenu* menu = nullptr;
    std::vector<CPromoData> promoted;
};
} // namespace

// The server's promotion of app 12 shows after more than three games since the last one, at most
// twice for its key; each showing starts the count of games over.
TEST_F(StartupPromotionNetTest, TheServersPromotionShowsTwiceAfterMoreThanThreeGames)
{
    DownloadPromotion();
    CPlayerProfileV1& profile = p.Profile();
    const std::string key = "CrossPromo_12_2e3437484d41dccdfc8eb9e163d83498"; // MD5 of "zlt6_promo_LOW"
    const struct
    {
        int32_t games;
        bool shows;
        int32_t countAfter;
    } calls[] = {{3, false, 0}, {4, true, 1}, {2, false, 1}, {9, true, 2}, {9, false, 2}};
    for (const auto& call : calls)
    {
        SCOPED_TRACE(std::to_string(call.games) + " games, shown " + std::to_string(call.countAfter));
        profile.GamePlaysSinceAd = call.games;
        const size_t before = promoted.size();
        ShowAndClose(true);
        ASSERT_EQ(promoted.size(), before + (call.shows ? 1 : 0));
        EXPECT_EQ(profile.GetPromotionShowCount(key), call.countAfter);
        EXPECT_EQ(profile.GamePlaysSinceAd, call.shows ? 0 : call.games);
    }
    ASSERT_FALSE(promoted.empty());
    const CPromoData& shown = promoted.front();
    EXPECT_EQ(shown.appId, 12);
    EXPECT_EQ(shown.imageTexture, "zlt6_promo_LOW");
    EXPECT_TRUE(shown.title.empty());
    EXPECT_EQ(shown.link, server.ReadServices().environments.at(WebApiEnvironment).staticBase + "/files/zlt6.html");
    EXPECT_EQ(shown.declineLabel, loc.GetText(72));
    EXPECT_EQ(shown.acceptLabel, loc.GetText(73));
    EXPECT_TRUE(ActionNotingInfoBox::opened.empty()) << "the cloud is not signed in yet";
}

// With the cloud signed in and a player of rank 10, the cloud prompt waits while the menu comes
// from the intro, shows on a later return (texts 115 and 116, its button to the save page), is
// recorded with the game clock and the analytics, and holds the promotion back for that call.
TEST_F(StartupPromotionNetTest, TheSignedInCloudsPromptWaitsForALaterReturn)
{
    DownloadPromotion();
    StartCloud(cloud, queue, &p.registry);
    ASSERT_TRUE(cloud.IsUsable());
    AnalyticsRecorder analytics;
    CPlayerProfileV1& profile = p.Profile();
    profile.Rank = 10;

    profile.GamePlaysSinceAd = 0;
    ShowAndClose(true);
    EXPECT_TRUE(ActionNotingInfoBox::opened.empty()) << "no prompt right after the intro";
    EXPECT_FALSE(profile.HasViewedScreenHelp("CloudPrompt"));

    profile.GamePlaysSinceAd = 5;
    ShowAndClose(false);
    ASSERT_EQ(ActionNotingInfoBox::opened.size(), 1u);
    EXPECT_EQ(ActionNotingInfoBox::opened[0].title, 115);
    EXPECT_EQ(ActionNotingInfoBox::opened[0].body, 116);
    EXPECT_EQ(ActionNotingInfoBox::opened[0].action, "GotoSaveDataScreen");
    EXPECT_TRUE(promoted.empty()) << "one popup a call";
    EXPECT_TRUE(profile.HasViewedScreenHelp("CloudPrompt"));
    EXPECT_EQ(profile.LastCloudSavePromptTime, profile.GetGameClockSeconds());
    size_t shownEvents = 0;
    for (const SAnalyticsEvent& event : analytics.queuedEvents)
        if (event.name == "ShownPopup")
        {
            ++shownEvents;
            EXPECT_EQ(event.parameters, (std::map<std::string, std::string>{
                                            {"FromScreen", "MainMenu"}, {"Popup", "10"}, {"Rank", "10"}}));
        }
    EXPECT_EQ(shownEvents, 1u);

    ShowAndClose(false);
    EXPECT_EQ(ActionNotingInfoBox::opened.size(), 1u) << "prompted a moment ago";
    EXPECT_EQ(promoted.size(), 1u) << "the promotion's turn";
}
