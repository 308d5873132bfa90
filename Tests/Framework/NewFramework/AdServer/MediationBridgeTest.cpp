#include "Tests/Framework/NewFramework/AdServer/MediationBridgeFixture.h"

#include "Networking/WMAPI/REDuzeduzezur.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

// A rewarded video from the fetch to its reward and close: the SDK's callbacks reach the system
// through the event queue; its float reward is paid truncated.
TEST(MediationBridgeTest, ARewardedVideoPaysTheWholePartOfItsReward)
{
    MediationWorld world;
    world.Sdk().SetAmount(2.9f);
    C_AdInterface& system = world.AddMediation("zedezomoney");
    system.m_PlacementNameMapping = {{"zedezomoney", "RewardedZedezoMoney"}};
    ThreadNotingListener listener(&world.ads);
    ReceivedEvents<CAdRewardEvent> rewards(world.events);

    ASSERT_TRUE(world.ads.FetchAds("zedezomoney", "zedezomoney"));
    EXPECT_EQ(system.GetState(), ADSTATE_ADREADY) << "the answer is immediate";
    ASSERT_TRUE(world.ads.ShowAds("zedezomoney", "zedezomoney"));
    EXPECT_EQ(world.ads.m_LastShownProvider, "mediation");
    EXPECT_EQ(system.GetState(), ADSTATE_PLAYING);
    EXPECT_EQ(world.controller.presented, std::vector<std::string>{"RewardedZedezoMoney"});
    world.controller.Finish();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"available", "started"}))
        << "queued, not yet reported";
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"available", "started", "reward 2", "ended"}));
    EXPECT_EQ(system.GetState(), ADSTATE_INIT);
    world.events.ProcessQueuedEvents();
    ASSERT_EQ(rewards.events.size(), 1u);
    EXPECT_EQ(rewards.events[0].m_Amount, 2u);
    EXPECT_EQ(rewards.events[0].m_RewardKey, "zedezomoney");
}

// Per placement fill: no fill and a capped placement answer no fill at once, again on each
// fetch, the system moving behind its currency's other each time.
TEST(MediationBridgeTest, ACappedPlacementReportsNoFillAgainAtOnce)
{
    for (eAdFill fill : {eAdFill::NoFill, eAdFill::Capped})
    {
        MediationWorld world;
        world.Sdk().OverrideFill(ADFORMAT_REWARDED, fill);
        C_AdInterface& system = world.AddMediation("zedezomoney");
        struct SOther : C_AdInterface
        {
            using C_AdInterface::C_AdInterface;
            bool ShowInterstitial() override { return false; }
            bool ShowRewardedAd(const tRewardTypeKey&) override { return false; }
        };
        C_AdInterface& other = *world.ads.AdoptAdSystem(std::make_unique<SOther>(
            "other", &world.ads, sCurrencyData{"zedezomoney", "Rewards", ADFORMAT_REWARDED}));
        other.m_RetryTimer = 1000.0f;
        ThreadNotingListener listener(&world.ads);
        ASSERT_TRUE(world.ads.FetchAds("zedezomoney", ""));
        EXPECT_EQ(system.GetState(), ADSTATE_NOFILL);
        EXPECT_EQ(world.ads.GetAdSystems("zedezomoney").back().get(), &system);
        world.ads.Update(20.0f);
        ASSERT_TRUE(world.ads.FetchAds("zedezomoney", ""));
        EXPECT_EQ(listener.heard, (std::vector<std::string>{"unavailable", "unavailable"}));
        EXPECT_FALSE(world.ads.ShowAds("zedezomoney", ""));
        EXPECT_TRUE(world.controller.presented.empty());
    }
}

// The SDK's start: consent, the metadata, the user id, reachability and the units, in order,
// then ad quality for every system.
TEST(MediationBridgeTest, TheStartGivesThePrivacySettingsInOrder)
{
    MediationWorld world;
    WMManager::GetInstance()->SetDeviceID("device-1");
    world.ads.Configure({}, "", {ADS_GAMEAUDIENCE_MIXED, CONSENT_DENIED, true, false});
    world.AddMediation("zedezomoney");
    world.AddMediation("interstitial", ADFORMAT_INTERSTITIAL, "second-key");
    const std::string userId = REDuzeduzezur::AdID(WMManager::GetInstance()->GetAppID(), "device-1");
    ASSERT_EQ(userId.size(), 32u);
    std::vector<std::string> expected = {"clientSideCallbacks YES", "consent NO", "metadata do_not_sell=YES",
                                         "metadata is_child_directed=YES"};
    for (const char* key : AdMediationBridge::NetworkChildKeys)
        expected.push_back(std::string("metadata ") + key + "=YES");
    for (const std::string& line : {"userId " + userId, std::string("reachability"),
                                    std::string("init app-key rewardedvideo,interstitial"),
                                    "adQuality app-key " + userId, "adQuality second-key " + userId})
        expected.push_back(line);
    EXPECT_EQ(world.Sdk().GetCalls(), expected);
    EXPECT_TRUE(AdMediationBridge::GetInstance()->IsStarted());
}

// Privacy variants: child direction off leaves the one child-only key unset; an empty device
// id gives no user id; unknown consent is not given.
TEST(MediationBridgeTest, PrivacyVariantsSetOnlyWhatTheyShould)
{
    MediationWorld world;
    world.ads.Configure({}, "", {ADS_GAMEAUDIENCE_MIXED, CONSENT_UNKNOWN, false, false});
    world.AddMediation("zedezomoney");
    const std::map<std::string, std::string>& metadata = world.Sdk().GetMetaData();
    EXPECT_EQ(metadata.at("is_child_directed"), "NO");
    EXPECT_EQ(metadata.at("do_not_sell"), "YES");
    size_t no = 0;
    for (const char* key : AdMediationBridge::NetworkChildKeys)
        no += metadata.count(key) && metadata.at(key) == "NO" ? 1 : 0;
    EXPECT_EQ(no, 7u);
    EXPECT_EQ(metadata.count(AdMediationBridge::NetworkChildKeys[7]), 0u);
    EXPECT_FALSE(world.Sdk().GetConsent().has_value());
    const std::vector<std::string>& calls = world.Sdk().GetCalls();
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.starts_with("userId"); }));
    EXPECT_EQ(calls.back(), "adQuality app-key ");
}

// Without a view controller the SDK is not started, yet ad quality is, and the systems are
// registered; a show then fails and is reported as no fill, failure and a failed end.
TEST(MediationBridgeTest, NoViewControllerLeavesTheSdkUnstarted)
{
    LogCapture log;
    MediationWorld world(false);
    C_AdInterface& system = world.AddMediation("zedezomoney", ADFORMAT_REWARDED, "");
    EXPECT_FALSE(world.Sdk().IsInitialised());
    EXPECT_FALSE(AdMediationBridge::GetInstance()->IsStarted());
    EXPECT_EQ(world.Sdk().GetCalls(), std::vector<std::string>{"adQuality  "});
    EXPECT_TRUE(log.Contains("the view controller could not be found"));
    EXPECT_TRUE(log.Contains("[Ads] Invalid key for AdQuality App Key"));
    EXPECT_EQ(system.GetState(), ADSTATE_INIT);

    ThreadNotingListener listener(&world.ads);
    ASSERT_TRUE(world.ads.FetchAds("zedezomoney", ""));
    ASSERT_TRUE(world.ads.ShowAds("zedezomoney", ""));
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"available", "started", "unavailable", "failedToShow",
                                                        "ended failed"}));
    EXPECT_EQ(system.GetState(), ADSTATE_NOFILL);
}

// A second rewarded system replaces the first in the bridge: only it is asked and reported to.
TEST(MediationBridgeTest, ASecondRewardedSystemReplacesTheFirst)
{
    MediationWorld world;
    C_AdInterface& first = world.AddMediation("zedezomoney");
    C_AdInterface& second = world.AddMediation("gems");
    EXPECT_EQ(AdMediationBridge::GetInstance()->GetRewardedSystem(), &second);
    EXPECT_TRUE(world.ads.FetchAds("zedezomoney", ""));
    EXPECT_EQ(first.GetState(), ADSTATE_INIT) << "the bridge checks the second system only";
    EXPECT_TRUE(world.ads.FetchAds("gems", ""));
    EXPECT_EQ(second.GetState(), ADSTATE_ADREADY);
}

// Interstitials load after the SDK's delay; the offer wall pays its credits; a system that has
// gone hears nothing of callbacks queued for it.
TEST(MediationBridgeTest, InterstitialsAndTheOfferwallReportTheirCallbacks)
{
    MediationWorld world;
    world.Sdk().SetDelay(1.0f);
    world.Sdk().SetAmount(12.0f);
    C_AdInterface& interstitial = world.AddMediation("interstitial", ADFORMAT_INTERSTITIAL);
    ThreadNotingListener listener(&world.ads);
    ASSERT_TRUE(world.ads.FetchAds("interstitial", ""));
    EXPECT_EQ(interstitial.GetState(), ADSTATE_FETCHING);
    world.Sdk().Process(1.0f);
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(interstitial.GetState(), ADSTATE_ADREADY);
    ASSERT_TRUE(world.ads.ShowAds("interstitial", "ignored"));
    EXPECT_EQ(interstitial.GetRewardKey(), "");
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(interstitial.GetState(), ADSTATE_PLAYING) << "the open callback starts it";
    world.controller.Finish();
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"available", "started", "ended"}));

    // The manager has no offer-wall provider of its own: the mediation system serves the format.
    C_AdInterface& wall = world.AddMediation("wall", ADFORMAT_OFFERWALL);
    ReceivedEvents<CAdRewardEvent> rewards(world.events);
    ASSERT_TRUE(world.ads.FetchAds("wall", ""));
    world.events.ProcessQueuedEvents();
    ASSERT_TRUE(world.ads.ShowAds("wall", "wall key"));
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(wall.GetState(), ADSTATE_PLAYING);
    world.controller.Finish();
    world.events.ProcessQueuedEvents();
    world.events.ProcessQueuedEvents();
    ASSERT_EQ(rewards.events.size(), 1u);
    EXPECT_EQ(rewards.events[0].m_Amount, 12u);
    EXPECT_EQ(rewards.events[0].m_RewardKey, "wall key");
    EXPECT_EQ(wall.GetState(), ADSTATE_INIT);

    world.Sdk().SetDelay(0.0f);
    interstitial.m_RetryTimer = 0.0f;
    ASSERT_TRUE(world.ads.FetchAds("interstitial", ""));
    AdMediationBridge::Forget(&interstitial);
    listener.heard.clear();
    world.events.ProcessQueuedEvents();
    EXPECT_TRUE(listener.heard.empty());
}

// The knobs ride on the "mediation" provider object; --ad-fill's override wins.
TEST(MediationBridgeTest, TheSdkKnobsComeFromTheProviderObject)
{
    MediationWorld world;
    json_spirit::mValue config;
    ASSERT_TRUE(json_spirit::read(R"({"zedezomoney": {"providerList": [{"providers": [
        {"name": "other", "fill": true}, {"name": "mediation", "fill": "capped", "delay": 2, "amount": 40, "seconds": 3}]}]}})",
                                  config));
    world.Sdk().ReadKnobs(config.get_obj());
    EXPECT_EQ(world.Sdk().GetFill(ADFORMAT_REWARDED), eAdFill::Capped);
    EXPECT_EQ(world.Sdk().GetAdSeconds(), 3.0f);
    world.Sdk().OverrideFill(ADFORMAT_REWARDED, eAdFill::Available);
    EXPECT_EQ(world.Sdk().GetFill(ADFORMAT_REWARDED), eAdFill::Available);

    LogCapture log;
    ASSERT_TRUE(
        json_spirit::read(R"({"zedezomoney": {"name": "mediation", "fill": 3, "amount": "many"}})", config));
    world.Sdk().ReadKnobs(config.get_obj());
    EXPECT_TRUE(log.Contains("\"fill\" is not"));
    EXPECT_TRUE(log.Contains("\"amount\" is not"));
    EXPECT_EQ(ParseAdFill("nofill"), eAdFill::NoFill);
    EXPECT_EQ(ParseAdFill("full"), std::nullopt);
}
