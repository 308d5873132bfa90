/*
 * Follows the promotion popups' events from a button press to a locally run web server and back.
 * Opening a popup or pressing its button queues analytics events, and the tests pump the event and
 * request managers until the uploader has posted them. ServerActions then reads them out of the
 * server's request log. The uploader and the device id are registered with process-wide
 * singletons, so TearDown has to undo SetUp before the fixture's members are destroyed.
 */
#include "Analytics/JZAnalytics_Redshift.h"
#include "Events/EventManager.h"
#include "Game/Screens/Generic/Menu/MoreGamesScreen.h"
#include "Game/Screens/Generic/Menu/PromoScreen.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Linux/LocalWebServices.h"
#include "Support/OpenedURLs.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{
// The promotion popups over the analytics uploader, which sends their attribution events to the
// local web-services server through the real request manager.
class CrossPromotionNetTest : public EndOfGameTest
{
protected:
    void SetUp() override
    {
        // The server must be up first, because the uploader's address is read from it further
        // down.
        ASSERT_TRUE(server.Start({}, WebApiFixture::ClientKey)) << server.Error();
        server.ConnectWebApi(http);
        uploader.Setup(server.ReadServices().environments[3].analyticsBase, "zlt5",
                       CLocalWebServices::UseSecret(AnalyticsKeySetting, nullptr));
        uploader.SetSource("framework", 1);
        // This source name is also a segment of the path that ServerActions filters on, so the two
        // strings must change together.
        uploader.SetSource("vyrn", 2);
        JZAnalytics::GetInstance()->AddAnalyticsInterface(&uploader, "promotion-uploader", SVersionNumber(10203),
                                                          true);
        WMManager::GetInstance()->SetDeviceID("0C4D7B9E-5A21-4F3B-8E6D-2B9A7C1F0E55");
    }
    void TearDown() override
    {
        WMManager::GetInstance()->SetDeviceID("");
        // The singleton was given the address of a fixture member, so it must let go here;
        // otherwise events of later tests would go to a destroyed uploader.
        JZAnalytics::GetInstance()->RemoveAnalyticsInterface(&uploader);
        WebServicesServer::DisconnectWebApi();
        http.Shutdown();
    }

    // The actions of the cross-promotion events the server took for the screen type, once the
    // expected number has come in, in alphabetical order (the uploads may overtake each other).
    std::vector<std::string> ServerActions(const std::string& type, size_t expected, std::string* target)
    {
        std::vector<std::string> actions;
        auto collect = [&]
        {
            // Every poll scans the whole log again, so without this clear an event would be
            // counted once per poll.
            actions.clear();
            for (const json_spirit::mObject& request : server.LoggedRequests())
                if (request.at("path").get_str() == "/analytics/vyrn/mobile/crosspromotion" &&
                    request.at("status").get_int() == 200)
                {
                    const json_spirit::mObject& body = request.at("body").get_obj();
                    if (body.at("type").get_str() != type)
                        continue;
                    actions.push_back(body.at("action").get_str());
                    *target = body.at("target_appid").get_str();
                }
            // Reaching more than the expected number also ends the wait, so a surplus event shows
            // as a wrong list and not as a timeout.
            return actions.size() >= expected && !http.HasRequestsInFlight();
        };
        events.ProcessQueuedEvents();
        EXPECT_TRUE(RunRequestsUntil(http, [&] { events.ProcessQueuedEvents(); return collect(); },
                                     std::chrono::seconds(60)));
        // A last update and scan take in whatever was logged after the final poll.
        http.Update();
        collect();
        std::sort(actions.begin(), actions.end());
        return actions;
    }

    // The uploader holds pointers to http and events, so it is declared after both and destroyed
    // before them.
    WebServicesServer server;
    CCurlHttpRequestManager http;
    CEventManager events;
    JZAnalytics_Redshift uploader{&http, &events, true, true, true};
    OpenedURLs browser;
};
} // namespace

// "MoreGames" with an advert number: the server hears the view once and a click for each press;
// without one it hears nothing of the popup.
TEST_F(CrossPromotionNetTest, TheMoreGamesPopupReportsItsViewAndClicks)
{
    CMoreGamesData data("Another game", "", "https://games.test/other", 31);
    // The popup has to stay open after the first press for the second one to count.
    data.closeAfterLink = false;
    auto* popup = Open(new CMoreGamesScreen(&p.registry), &data);
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    Press(*popup, popup->GetOpenButton());
    Press(*popup, popup->GetOpenButton());
    std::string target;
    EXPECT_EQ(ServerActions(CMoreGamesScreen::AttributionType, 3, &target),
              (std::vector<std::string>{"clicked", "clicked", "viewed"}));
    EXPECT_EQ(target, "31");
    EXPECT_EQ(browser.urls.size(), 2u);

    CMoreGamesData plain("News", "", "https://games.test/news", -1);
    auto* news = Open(new CMoreGamesScreen(&p.registry), &plain);
    ASSERT_TRUE(RunUntil(*news, CPopupScreenBase::POPUP_STATIC));
    Press(*news, news->GetOpenButton());
    // The log still holds the first popup's three events, so the count of three is met from the
    // start; a fourth entry would mean that the popup numbered -1 had reported something.
    EXPECT_EQ(ServerActions(CMoreGamesScreen::AttributionType, 3, &target).size(), 3u);
}

// "PromoScreen" reports its view even without an address, for app -1.
TEST_F(CrossPromotionNetTest, ThePromoScreenReportsItsViewWithoutAnAddress)
{
    CPromoData data;
    data.title = "Soon";
    // A real app number is set so that the -1 below shows the missing address overriding it.
    data.appId = 44;
    auto* promo = Open(new CPromoScreen(&p.registry), &data);
    ASSERT_TRUE(RunUntil(*promo, CPopupScreenBase::POPUP_STATIC));
    std::string target;
    EXPECT_EQ(ServerActions(CPromoScreen::AttributionType, 1, &target), std::vector<std::string>{"viewed"});
    EXPECT_EQ(target, "-1");
}
