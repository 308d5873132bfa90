/*
 * Drives the rewarded-ad flow by hand, frame by frame, against a local mediation SDK or a stub
 * that never answers. The fixture points the registry at its own ad manager; a test then chooses
 * the ad systems, starts a flow with Flow() and steps it with LoaderFrame(). Outcomes are read
 * from the flow's state, the queued analytics events and the alert in the screen tree. The flow
 * and the SDK are reached through static calls, so the fixture must clear both between tests.
 */
#include "Game/Screens/Generic/Menu/RewardedAdPopup.h"

#include "AdServer/AdManager.h"
#include "AdServer/MediationAdInterface.h"
#include "Support/AnalyticsRecorder.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An ad system that never answers a fetch.
class SilentAdSystem : public C_AdInterface
{
public:
    SilentAdSystem(C_AdManager* manager)
        : C_AdInterface("silent", manager, {"zedezomoney", "Rewards", ADFORMAT_REWARDED})
    {
        // Reports itself ready during construction, as there is no SDK behind it that would do so
        // later.
        OnInitialised();
    }
    bool ShowInterstitial() override { return false; }
    bool ShowRewardedAd(const tRewardTypeKey&) override { return false; }
};

// A view controller that holds the ad until the test ends it.
struct HeldAdController : IAdViewController
{
    void PresentAd(eAdFormat, const std::string&, float, std::function<void()> finished) override
    {
        // Keeping the callback instead of calling it leaves the ad playing until a test calls
        // finish().
        finish = std::move(finished);
    }
    std::function<void()> finish;
};

class RewardedAdTest : public EndOfGameTest
{
protected:
    RewardedAdTest()
    {
        p.registry.m_pAdManager = &ads;
        CLocalMediationSdk::Reset();
        CLocalMediationSdk::SetViewController(&controller);
        ads.AddCurrency({"zedezomoney", "Rewards", ADFORMAT_REWARDED});
        ads.SetUp("ZLT5", &p.registry, 0x30);
    }
    ~RewardedAdTest() override
    {
        // A flow whose loading screen never finished goes after it.
        manager->DestroyScreenTree();
        // The tree just destroyed must not stay behind `manager`, so a fresh one takes its place.
        manager = new CScreenManager(services.app);
        // Flows held by a test's unique_ptr are gone by now, since the test body ends before the
        // fixture does. This is for the flow the earn button leaves; deleting null does nothing.
        delete CRewardedAdPopup::GetInstance();
        // `ads` dies with this fixture while the registry belongs to the base, so the pointer is
        // cleared first.
        p.registry.m_pAdManager = nullptr;
        AdMediationBridge::Shutdown();
        CLocalMediationSdk::Reset();
    }
    void AddMediation() { ads.AddAdSystem(ads.GetCurrencies()[0], {"mediation", "key", ""}); }
    std::unique_ptr<CRewardedAdPopup> Flow()
    {
        auto flow = std::make_unique<CRewardedAdPopup>(&p.registry, "zedezomoney", "zedezomoney",
                                                       "ZedezoMoneyButton");
        // Stands in for the loading screen, which would otherwise start the load and feed it
        // frames.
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

    // Declared before `ads`, so it is destroyed after it.
    HeldAdController controller;
    C_AdManager ads{&services.app, &p.events};
    AnalyticsRecorder analytics;
};
} // namespace

// The first frame fetches and shows the mediation's ad; its end finishes the flow without
// "videoWatchEnd".
TEST_F(RewardedAdTest, AnAvailableAdShowsAtOnceAndEndsTheFlow)
{
    AddMediation();
    auto flow = Flow();
    LoaderFrame(*flow);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::Playing);
    EXPECT_EQ(VideoEvents(), std::vector<std::string>{"videoWatchStart"});
    EXPECT_EQ(analytics.queuedEvents.back().parameters.at("video_provider"),
              C_AdManager::MediationProviderName);
    // 20 s of frames, twice the 10 s after which a flow without an ad gives up.
    for (int i = 0; i < 20; ++i)
        LoaderFrame(*flow, 1.0f);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::Playing) << "a playing ad is not given up without a tap";
    // Calling an empty std::function would throw, so the test stops here if no ad was presented.
    ASSERT_TRUE(controller.finish);
    controller.finish();
    p.events.ProcessQueuedEvents();
    EXPECT_TRUE(flow->IsLoadFinished());
    EXPECT_EQ(VideoEvents(), std::vector<std::string>{"videoWatchStart"});
}

// No fill alerts and gives up in the same frame, the notice arriving with the next frame's events; 10 s
// without an ad gives up quietly; an end after a failure to show keeps the failure.
TEST_F(RewardedAdTest, TheFlowGivesUpWithAndWithoutAnAlert)
{
    CLocalMediationSdk::GetInstance().OverrideFill(ADFORMAT_REWARDED, eAdFill::NoFill);
    AddMediation();
    ReceivedEvents<CAdWillNotShow> notices(p.events);
    auto flow = Flow();
    LoaderFrame(*flow);
    EXPECT_TRUE(flow->IsLoadFinished()) << "the mediation answers at once";
    EXPECT_TRUE(AlertShown());
    EXPECT_TRUE(notices.events.empty()) << "queued, not sent";
    p.events.ProcessQueuedEvents();
    ASSERT_EQ(notices.events.size(), 1u);
    EXPECT_EQ(notices.events[0].m_Flag, 1);
    EXPECT_EQ(VideoEvents(), std::vector<std::string>{"videoWatchEnd"});
    manager->DestroyScreenTree();
    manager = new CScreenManager(services.app);
    // With the old tree gone, the AlertShown() check below can only see an alert raised by the
    // silent flow.
    p.registry.m_pScreenManager = manager;

    C_AdManager silent(&services.app, &p.events);
    silent.AddCurrency({"zedezomoney", "Rewards", ADFORMAT_REWARDED});
    silent.AdoptAdSystem(std::make_unique<SilentAdSystem>(&silent));
    p.registry.m_pAdManager = &silent;
    flow = Flow();
    LoaderFrame(*flow);
    // The first frame and these nine add up to about 9.02 s, just under the 10 s limit; the one
    // after them reaches it.
    for (int i = 0; i < 9; ++i)
        LoaderFrame(*flow, 1.0f);
    EXPECT_EQ(flow->GetState(), CRewardedAdPopup::Requested);
    LoaderFrame(*flow, 1.0f);
    EXPECT_TRUE(flow->IsLoadFinished());
    EXPECT_FALSE(AlertShown());
    // `flow` was declared before `silent` and would outlive it, so the flow over the silent
    // manager ends here and the registry goes back to `ads`.
    flow.reset();
    p.registry.m_pAdManager = &ads;

    flow = Flow();
    flow->AdFailedToShow();
    flow->AdEnded(true, ADFORMAT_REWARDED);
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
    // The same instance could still have been given a second loading screen, so the screens are
    // counted too.
    for (const CBaseScreen* child : manager->GetChildren())
        loadingScreens += child->GetName() == CTransitionScreen::ScreenName ? 1 : 0;
    EXPECT_EQ(loadingScreens, 1);
    earn.DestroyChildren();
}
