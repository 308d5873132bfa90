#include "Game/Screens/Generic/Menu/RewardedAdPopup.h"

#include "AdServer/AdManager.h"
#include "Support/AnalyticsRecorder.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
json_spirit::mObject AdSettings(const std::string& providers)
{
    json_spirit::mValue value;
    json_spirit::read(R"({"providers": )" + providers + "}", value);
    return value.get_obj();
}

class RewardedAdTest : public EndOfGameTest
{
protected:
    RewardedAdTest() { p.registry.m_pAdManager = &ads; }
    ~RewardedAdTest() override
    {
        // A flow whose loading screen never finished goes after it.
        manager->DestroyScreenTree();
        manager = new CScreenManager(services.app);
        delete CRewardedAdPopup::GetInstance();
        p.registry.m_pAdManager = nullptr;
    }
    std::unique_ptr<CRewardedAdPopup> Flow()
    {
        auto flow = std::make_unique<CRewardedAdPopup>(&p.registry, "zedezomoney", "zedezomoney",
                                                       "ZedezoMoneyButton");
        flow->StartLoading();
        return flow;
    }
    void LoaderFrame(CRewardedAdPopup& flow, float seconds = 1.0f / 64.0f)
    {
        GameTime time;
        time.deltaSeconds = seconds;
        flow.ProcessLoaderFrame(time);
    }
    std::vector<std::string> VideoEvents() const
    {
        std::vector<std::string> names;
        for (const SAnalyticsEvent& event : analytics.queuedEvents)
            if (event.name.starts_with("video"))
                names.push_back(event.name);
        return names;
    }
    bool AlertShown() const { return manager->FindChildScreen("AlertScreen") != nullptr; }

    C_AdManager ads{&services.app, &p.events};
    AnalyticsRecorder analytics;
};
} // namespace

// Each ad name has an interface per provider: a request fetches for the provider's delay, then the
// ad is ready (or has no fill); a new request waits for the retry timer; a shown ad plays, reports
// the provider's amount and ends.
TEST_F(RewardedAdTest, TheAdManagerFetchesShowsAndPaysPerProvider)
{
    ads.Configure(AdSettings(R"([{"name": "slow", "delay": 2, "amount": 40}, {"name": "empty", "fill": false},
                                 {"name": 7}])"),
                  "", 1, 1, 1);
    ASSERT_EQ(ads.GetProviders().size(), 2u);
    EXPECT_EQ(ads.GetAdState("zedezomoney"), C_AdManager::ADSTATE_NULL);
    EXPECT_TRUE(ads.RequestAd("zedezomoney", "zedezomoney"));
    EXPECT_EQ(ads.GetAdState("zedezomoney"), C_AdManager::ADSTATE_FETCHING);
    EXPECT_TRUE(ads.RequestAd("zedezomoney", "zedezomoney")) << "the second provider fetches too";
    EXPECT_FALSE(ads.RequestAd("zedezomoney", "zedezomoney")) << "none due";
    ads.Update(1.0f);
    EXPECT_EQ(ads.GetAdState("zedezomoney"), C_AdManager::ADSTATE_NOFILL);
    EXPECT_FALSE(ads.ShowAd("zedezomoney", "zedezomoney"));
    ads.Update(1.0f);
    EXPECT_TRUE(ads.IsAdReady("zedezomoney"));

    ReceivedEvents<CAdRewardEvent> rewards(p.events);
    EXPECT_TRUE(ads.ShowAd("zedezomoney", "zedezomoney"));
    EXPECT_EQ(ads.GetCurrentProviderName(), "slow");
    EXPECT_EQ(ads.GetAdState("zedezomoney"), C_AdManager::ADSTATE_PLAYING);
    EXPECT_FALSE(ads.RequestAd("zedezomoney", "zedezomoney")) << "one is playing";
    ads.Update(C_AdManager::PlaySeconds);
    p.events.ProcessQueuedEvents();
    ASSERT_EQ(rewards.events.size(), 1u);
    EXPECT_EQ(rewards.events[0].m_RewardName, "zedezomoney");
    EXPECT_EQ(rewards.events[0].m_Amount, 40);

    C_AdManager unconfigured(&services.app, &p.events);
    EXPECT_TRUE(unconfigured.RequestAd("zedezomoney", "zedezomoney"));
    unconfigured.Update(1.0f);
    EXPECT_TRUE(unconfigured.IsAdReady("zedezomoney")) << "the built-in provider fills at once";
}

// A ready ad shows in the first frame; its normal end finishes the flow without "videoWatchEnd".
TEST_F(RewardedAdTest, AReadyAdShowsAtOnceAndEndsTheFlow)
{
    ads.RequestAd("zedezomoney", "zedezomoney");
    ads.Update(1.0f);
    auto flow = Flow();
    LoaderFrame(*flow);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::Playing);
    EXPECT_EQ(VideoEvents(), std::vector<std::string>{"videoWatchStart"});
    EXPECT_EQ(analytics.queuedEvents.back().parameters.at("video_provider"), C_AdManager::BuiltInProvider);
    for (int i = 0; i < 20; ++i)
        LoaderFrame(*flow, 1.0f);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::Playing) << "a playing ad is not given up without a tap";
    ads.Update(C_AdManager::PlaySeconds);
    EXPECT_TRUE(flow->IsLoadFinished());
    EXPECT_EQ(VideoEvents(), std::vector<std::string>{"videoWatchStart"});
}

// No fill alerts and gives up, the notice arriving with the next frame's events; 10 s without an
// ad gives up quietly; an end after a failure to show keeps the failure.
TEST_F(RewardedAdTest, TheFlowGivesUpWithAndWithoutAnAlert)
{
    ads.Configure(AdSettings(R"([{"name": "empty", "fill": false}])"), "", 1, 1, 1);
    ReceivedEvents<CAdWillNotShow> notices(p.events);
    auto flow = Flow();
    LoaderFrame(*flow);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::Requested);
    ads.Update(1.0f);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::NoAd);
    LoaderFrame(*flow);
    EXPECT_TRUE(flow->IsLoadFinished());
    EXPECT_TRUE(AlertShown());
    EXPECT_TRUE(notices.events.empty()) << "queued, not sent";
    p.events.ProcessQueuedEvents();
    ASSERT_EQ(notices.events.size(), 1u);
    EXPECT_EQ(notices.events[0].m_Flag, 1);
    EXPECT_EQ(VideoEvents(), std::vector<std::string>{"videoWatchEnd"});
    manager->DestroyScreenTree();
    manager = new CScreenManager(services.app);
    p.registry.m_pScreenManager = manager;

    ads.Configure(AdSettings(R"([{"name": "slow", "delay": 60}])"), "", 1, 1, 1);
    flow = Flow();
    LoaderFrame(*flow);
    for (int i = 0; i < 9; ++i)
        LoaderFrame(*flow, 1.0f);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::Requested);
    LoaderFrame(*flow, 1.0f);
    EXPECT_TRUE(flow->IsLoadFinished());
    EXPECT_FALSE(AlertShown());

    flow = Flow();
    flow->AdFailedToShow();
    flow->AdEnded(true);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::FailedToShow);
    LoaderFrame(*flow);
    EXPECT_TRUE(flow->IsLoadFinished());
    EXPECT_TRUE(AlertShown());
}

// The earn button starts one flow behind a loading screen; a second press meanwhile does nothing.
TEST_F(RewardedAdTest, ASecondPressDuringAFlowDoesNothing)
{
    CEarnZedezoMoneyButton earn(&p.registry, "Earn", nullptr, 0.0f, 0.0f);
    SButtonCB tap;
    earn.ButtonPressed(&earn, tap);
    CRewardedAdPopup* first = CRewardedAdPopup::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(manager->FindChildScreen(CTransitionScreen::ScreenName), nullptr);
    earn.ButtonPressed(&earn, tap);
    EXPECT_EQ(CRewardedAdPopup::GetInstance(), first);
    int loadingScreens = 0;
    for (const CBaseScreen* child : manager->GetChildren())
        loadingScreens += child->GetName() == CTransitionScreen::ScreenName ? 1 : 0;
    EXPECT_EQ(loadingScreens, 1);
    earn.DestroyChildren();
}
