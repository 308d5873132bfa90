/*
 * Checks how purchases, subscription reports, downloaded settings, ad rewards and the device id
 * change the player's profile, the specials, the ads and the news. Tests either call the reactions
 * directly or put events on the shared event bus; a queued event takes effect only once the queue
 * is processed, while a sent one is checked right after the call. The fixture's save flag is
 * raised by the reactions and lowered by the test or by the simulated frame. Settings, specials
 * and network tuning live in process-wide singletons, so the order of steps within a test matters.
 * The store tests add a local store and play frames and restarts, to show that a purchase is
 * finished only after its grant is saved.
 */
#include "Game/Application/GameServiceReactions.h"

#include "AdServer/MediationAdInterface.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/Vocabulary.h"
#include "Game/Managers/NewsFeed.h"
#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/ProfileEvents.h"
#include "IAP/LocalStore.h"
#include "Platform/Core.h"
#include "Networking/Core/NetworkConfig.h"
#include "Networking/WMAPI/Modules/WMModuleUtility.h"
#include "Support/FakeWMFileClient.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/ShippedUi.h"
#include "Support/WebApiFixture.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/StringHelper.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <utility>

namespace
{
// The top rank asks for 400 experience and the first for 100. Tests below set a tower to 100 to
// reach the first rank, and expect 400 where a purchase lifts it to the top.
constexpr const char* TopGateways = R"([{"Rank": 1, "XP": 100}, {"Rank": 2, "XP": 400}])";

struct GameServiceReactionsTest : testing::Test
{
    // The settings singleton and the fast-time switch outlive a test, so they are put back to a
    // known state here. The ad manager can take the address of the world's event bus because world
    // is declared, and so built, before it.
    GameServiceReactionsTest() : ads(nullptr, &world.events)
    {
        world.registry.m_pAdManager = &ads;
        reactions.SubscribeReactions(&world.events);
        WMSKUSettings::GetInstance()->Reset();
        WMModuleUtility::SetUseFastTime(false);
    }
    // Runs before the members are destroyed, so the mediation bridge and the local SDK are shut
    // down while the ad manager still exists. The settings are cleared again so that nothing leaks
    // into the next test.
    ~GameServiceReactionsTest() override
    {
        AdMediationBridge::Shutdown();
        CLocalMediationSdk::Reset();
        WMSKUSettings::GetInstance()->Reset();
        WMModuleUtility::SetUseFastTime(false);
    }

    CPlayerProfileV1& Profile() { return world.Profile(); }
    std::filesystem::path Documents() const { return world.t.folder / TestFileIO::DocumentFolder(); }
    // Tells only that the file exists, not when it was written. A test that wants to see a new
    // save has to remove the old file first.
    bool ProfileSaved() const { return std::filesystem::exists(Documents() / "Profile.save"); }
    // Settings as a download would bring them.
    void DownloadSettings(const std::string& json)
    {
        json_spirit::mValue value;
        // A failed assertion leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(json_spirit::read(json, value));
        WMSKUSettings& settings = *WMSKUSettings::GetInstance();
        // Init is needed only until something has been downloaded; a later call in the same test
        // goes straight to applying the values and so acts as an update.
        if (!settings.HasDownloaded())
        {
            int32_t appID = 9;
            int32_t skuID = 902;
            settings.Init(&world.registry, appID, skuID, {}, "Assets",
                          [this](bool) { reactions.OnSettingsReady(); });
        }
        settings.ApplyLocalSettings(value.get_obj());
        // Handles the events that applying the settings queued, so the reactions have run by the
        // time the caller checks anything.
        world.events.ProcessQueuedEvents();
    }
    void SetZedezoMoneySpecial(float modifier)
    {
        // Callers rely on a second call replacing the first modifier: in the packs test a row with
        // 1.0 follows one with 2.0 and must not be doubled.
        SSpecial special;
        special.type = CSpecialsManager::ZedezoMoneyModify;
        special.modifier = modifier;
        CSpecialsManager::GetInstance()->AddSpecial(special, CSpecialsManager::ZedezoMoneyModify);
    }

    // The order of the members matters: the ad manager and the reactions are given parts of the
    // world, the special events and the save flag, so these are built earlier and destroyed later
    // than what uses them.
    ProfileRegistry world;
    C_AdManager ads;
    CZLT5SpecialEvents specialEvents;
    // Passed to the reactions, which raise it to ask for a save. They don't lower it, so a test
    // that checks it more than once clears it in between.
    bool saveProfile = false;
    CGameServiceReactions reactions{world.registry, &specialEvents, saveProfile};
};
} // namespace

// Every addition of zedezo money passes the special once, in the profile.
TEST_F(GameServiceReactionsTest, PacksAddTheirAmountTimesTheZedezoMoneySpecial)
{
    struct SCase
    {
        const char* product;
        float special;
        uint32_t money;
        uint64_t tokens;
    };
    // The stash row tells one application of the special from two: its 3000 at a factor of 2 means
    // a base of 1500, and a second doubling would give 6000. The first token row also runs at 2
    // and still expects the odd number 5, so the factor isn't applied to tokens.
    const SCase cases[] = {
        {"zlt5zedezomoney", 1.0f, 500, 0},
        {"zlt5stashozedezomoney", 2.0f, 3000, 0},
        {"zlt5vaultozedezomoney_sale", 1.0f, 18000, 0},
        {"zlt5mountainozedezomoney", 1.0f, 50000, 0},
        {"zlt5handfulotokens", 2.0f, 0, 5},
        {"zlt5vaultotokens", 1.0f, 0, 65},
    };
    ReceivedEvents<CZedezoMoneyUpdated> updates(world.events);
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.product);
        // Starting from 100 instead of 0 shows that a pack adds to the balance and doesn't
        // overwrite it.
        Profile().ZedezoMoney = 100;
        Profile().Tokens = 0;
        updates.events.clear();
        saveProfile = false;
        SetZedezoMoneySpecial(row.special);
        reactions.ProductPurchased(row.product);
        EXPECT_EQ(Profile().ZedezoMoney, 100 + row.money);
        EXPECT_EQ(Profile().Tokens, row.tokens);
        // A pack that brings only tokens must not announce a money change. The assertion also
        // guards the access to the first event below.
        ASSERT_EQ(updates.events.size(), row.money ? 1u : 0u);
        if (row.money)
        {
            EXPECT_EQ(updates.events[0].m_zedezoMoney, 100 + row.money);
        }
        EXPECT_TRUE(saveProfile);
    }
}

// Buys the pack twice. Money, tokens and agents are the same after the second purchase, while the
// tower experience is raised again each time.
TEST_F(GameServiceReactionsTest, TheComboPackPaysOnceButRaisesEveryTowerEachTime)
{
    world.DefineTower({.name = "ZodaZuzeve", .gatewaysB = TopGateways});
    world.DefineTower({.name = "SuperZedezoStorm", .agent = true, .gatewaysA = TopGateways});
    const uint64_t zoda = TowerType::ZodaZuzeve;
    reactions.ProductPurchased("zlt5supercombopack");
    EXPECT_EQ(Profile().ZedezoMoney, 5000u);
    EXPECT_EQ(Profile().Tokens, 30u);
    EXPECT_EQ(Profile().GetTowerInventoryCount(TowerType::SuperZedezoStorm), 20u);
    EXPECT_TRUE(Profile().HasPremiumUpgrade("zlt5healthybananas"));
    EXPECT_TRUE(Profile().HasPremiumUpgrade("zlt5biggerbeacons"));
    EXPECT_EQ(Profile().GetTowerXP(zoda), 400.0f);
    EXPECT_TRUE(Profile().IsTowerLevelUpUnlocked(zoda, 1, 3));
    EXPECT_TRUE(world.towers.DefinitionsStale);

    // GetTowerXP returns a reference, so the test can lower the value. Only a second raise can
    // bring it from 50 back to 400; without this step the later check would pass on the first
    // purchase's result.
    Profile().GetTowerXP(zoda) = 50.0f;
    reactions.ProductPurchased("zlt5supercombopack");
    EXPECT_EQ(Profile().ZedezoMoney, 5000u);
    EXPECT_EQ(Profile().Tokens, 30u);
    EXPECT_EQ(Profile().GetTowerInventoryCount(TowerType::SuperZedezoStorm), 20u);
    EXPECT_EQ(Profile().GetTowerXP(zoda), 400.0f);
}

// 100 experience reaches the first rank of the tower's gateways, and the 20 agents then arrive as
// the Pro kind. In the test before, the same tower starts with none and gets 20 plain ones.
TEST_F(GameServiceReactionsTest, AComboPackAfterEnoughExperienceGivesProAgents)
{
    world.DefineTower({.name = "SuperZedezoStorm", .agent = true, .gatewaysA = TopGateways});
    Profile().GetTowerXP(TowerType::SuperZedezoStorm) = 100.0f;
    reactions.ProductPurchased("zlt5supercombopack");
    EXPECT_EQ(Profile().GetTowerInventoryCount(TowerType::SuperZedezoStormPro), 20u);
}

// A sale id is recorded under the name without its "_sale" ending, so buying the skin at either
// price leads to the same record.
TEST_F(GameServiceReactionsTest, ASaleSkinGrantsTheFullSkinAndARecordedSkinNothingMore)
{
    const std::string skin = "zlt5_towerskin_zodazuzeve_medieval";
    reactions.ProductPurchased(skin + "_sale");
    EXPECT_TRUE(Profile().HasRegisteredPremiumProduct(skin));
    EXPECT_TRUE(Profile().HasPremiumUpgrade(skin));
    EXPECT_FALSE(Profile().HasRegisteredPremiumProduct(skin + "_sale"));

    // The product stays registered while its upgrade is off. Buying it again must respect that
    // choice, which is why the upgrade is still off afterwards.
    Profile().AddPremiumUpgrade(skin, false); // the player switched it off
    reactions.ProductPurchased(skin);
    EXPECT_FALSE(Profile().HasPremiumUpgrade(skin));

    // Begins capturing only now, so the message can come only from the purchase below.
    LogCapture log;
    reactions.ProductPurchased("zlt5_towerskin_nosuchtower_sale");
    EXPECT_TRUE(log.Contains("Unsupported tower skin: 'zlt5_towerskin_nosuchtower_sale' (non-sale: "
                             "'zlt5_towerskin_nosuchtower')."));
}

// Experience is lifted to the top gateway but never lowered: 120 becomes 400, 500 stays 500, and
// with an empty list 30 stays 30. The unlock checks are the same for the three rows, so they don't
// depend on the experience or on the gateways.
TEST_F(GameServiceReactionsTest, ATowerLevelUpReachesTheTopAndUnlocksEvenWithoutGateways)
{
    struct SCase
    {
        const char* tower;
        std::string gatewaysB;
        float xpBefore;
        float xpAfter;
    };
    const SCase cases[] = {
        {"TackTower", TopGateways, 120.0f, 400.0f}, // below the top
        {"BombTower", TopGateways, 500.0f, 500.0f}, // at the top already
        {"IceTower", "[]", 30.0f, 30.0f},           // no gateways
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.tower);
        world.DefineTower({.name = row.tower, .gatewaysB = row.gatewaysB});
        // Holds the current row's tower, not just the first one: the name is looked up as the bit
        // that the profile uses as its key.
        const uint64_t tack = BitOfName(TowerType::Names, row.tower);
        Profile().GetTowerXP(tack) = row.xpBefore;
        // The product id doesn't say which tower is meant; the profile carries it here from the
        // choice to the purchase. The purchase sets it back to 0, so it can't be used for a later
        // one.
        Profile().pendingLevelUpTower = tack;
        reactions.ProductPurchased("zlt5towerlevelup");
        EXPECT_EQ(Profile().GetTowerXP(tack), row.xpAfter);
        EXPECT_TRUE(Profile().IsTowerLevelUpUnlocked(tack, 0, 3));
        EXPECT_TRUE(Profile().IsTowerLevelUpUnlocked(tack, 1, 0));
        EXPECT_TRUE(Profile().IsLevel4UpgradeUnlocked(tack));
        EXPECT_EQ(Profile().pendingLevelUpTower, 0u);
    }
}

// The save flag goes up here just as for a known pack, though nothing was granted.
TEST_F(GameServiceReactionsTest, AnUnknownProductIsLoggedAndTheProfileStillSaved)
{
    LogCapture log;
    reactions.ProductPurchased("zlt5nosuchthing");
    EXPECT_TRUE(log.Contains("Product zlt5nosuchthing purchased without corresponding ID in app."));
    EXPECT_TRUE(saveProfile);
    EXPECT_EQ(Profile().ZedezoMoney, 0u);
}

// The purchase has to do two things: send one event for the shop, and set the plan's remaining
// awards to their full number.
TEST_F(GameServiceReactionsTest, TheSaverStartsItsPlanAndTellsTheShop)
{
    ReceivedEvents<CFakeSubPurchasedEvent> bought(world.events);
    reactions.ProductPurchased("zlt5zedezomoneysaver");
    EXPECT_EQ(bought.events.size(), 1u);
    EXPECT_EQ(world.registry.m_pFakeSubscriptions->GetAwardsRemaining(CFakeSubscriptionManager::SaverKind),
              CFakeSubscriptionManager::SaverAwards);
}

// Each CIAPSubscriptionEvent carries the whole list of running subscriptions, so one missing from
// the list has lapsed and an empty list ends them all. The test goes through start, unchanged
// report, lapse, and an expiry that only the device clock sees.
TEST_F(GameServiceReactionsTest, SubscriptionsFollowTheStoreButNeverLapseOnTheDeviceClock)
{
    const std::string booster = CSpecialsManager::BoosterSubscription;
    world.clock.serverTimeSynced = true;
    const uint64_t now = static_cast<uint64_t>(world.clock.serverTimeMs);
    // Expiry times are in milliseconds, so 3'600'000 is one hour ahead of the server's time.
    const uint64_t later = now + 3'600'000;

    // The double cash subscription is reported under its "_sub" id but switches on an upgrade with
    // another name, "zlt5doublecashmode".
    world.events.QueueEvent(new CIAPSubscriptionEvent({{booster, later}, {"zlt5doublecash_sub", later}}));
    world.events.ProcessQueuedEvents();
    EXPECT_TRUE(Profile().HasPremiumUpgrade(booster));
    EXPECT_TRUE(Profile().HasPremiumUpgrade("zlt5doublecashmode"));

    // Reported again unchanged: nothing to switch.
    world.towers.DefinitionsStale = false;
    // The stale mark was cleared just before, so it would show if the call had switched the
    // content again and made the tower definitions reload.
    reactions.SetSubscriptionContent(booster, true);
    EXPECT_FALSE(world.towers.DefinitionsStale);

    // Both lapse: the booster goes, double cash stays owned.
    world.events.QueueEvent(new CIAPSubscriptionEvent({}));
    world.events.ProcessQueuedEvents();
    EXPECT_FALSE(Profile().HasPremiumUpgrade(booster));
    EXPECT_TRUE(Profile().HasPremiumUpgrade("zlt5doublecashmode"));
    EXPECT_TRUE(Profile().GetSubscriptions().empty());

    // Expired by the device clock, with no server time: still on and still listed.
    world.clock.serverTimeSynced = false;
    // The device clock counts seconds, hence the factor of 1000 before taking off one hour. The
    // expiry therefore lies in the past by the device's time, while no server time is there to
    // confirm it.
    const uint64_t expired = static_cast<uint64_t>(world.clock.deviceUtcSeconds) * 1000 - 3'600'000;
    world.events.QueueEvent(new CIAPSubscriptionEvent({{booster, expired}}));
    world.events.ProcessQueuedEvents();
    EXPECT_TRUE(Profile().HasPremiumUpgrade(booster));
    EXPECT_EQ(Profile().GetSubscriptionExpiry(booster), static_cast<int64_t>(expired));
    EXPECT_TRUE(ProfileSaved());

    LogCapture log;
    reactions.SetSubscriptionContent("zlt5unknown_sub", true);
    EXPECT_TRUE(log.Contains("Unhandled subscription id: zlt5unknown_sub."));
}

// Follows four downloads in a row, each of which builds on what the one before left behind.
TEST_F(GameServiceReactionsTest, SettingsFeedTheEventListAndTheGamesOwnKeys)
{
    DownloadSettings(R"({"settings": {"urls": {"zlt6": "https://example.test/zlt6"}, "use_fast_time": true},
        "events": [{"type": "zlt5_news", "id": "n1", "start": 0, "end": 4102444800000, "rewards": [], "metadata": {}}]})");
    EXPECT_TRUE(reactions.m_bSettingsReceived);
    EXPECT_EQ(reactions.GetSiblingGameURL(), "https://example.test/zlt6");
    EXPECT_TRUE(WMModuleUtility::GetUseFastTime());
    EXPECT_EQ(specialEvents.GetEventsOfType("zlt5_news").size(), 1u);
    const std::filesystem::path cache = Documents() / "events.data";
    ASSERT_TRUE(std::filesystem::exists(cache));

    // Not an array: the list and its cache stay; an absent fast-time switch is off.
    const auto written = std::filesystem::last_write_time(cache);
    // The "settings" object is present but lacks both keys. The address is kept from the earlier
    // download, while the fast-time switch falls back to off, so the two keys treat absence
    // differently.
    DownloadSettings(R"({"settings": {}, "events": {"type": "zlt5_news"}})");
    EXPECT_EQ(specialEvents.GetEventsOfType("zlt5_news").size(), 1u);
    // An unchanged write time shows that the cache wasn't rewritten, not even with the same
    // content.
    EXPECT_EQ(std::filesystem::last_write_time(cache), written);
    EXPECT_EQ(reactions.GetSiblingGameURL(), "https://example.test/zlt6");
    EXPECT_FALSE(WMModuleUtility::GetUseFastTime());

    // Without a "settings" object the switch stays as it was.
    DownloadSettings(R"({"settings": {"use_fast_time": true}})");
    // Makes sure the switch is on before the next download, or the check after it would prove
    // nothing.
    ASSERT_TRUE(WMModuleUtility::GetUseFastTime());
    // Here "settings" is a number, so there is no object to read the switch from, and the previous
    // value holds.
    DownloadSettings(R"({"settings": 7, "versions": {}})");
    EXPECT_TRUE(WMModuleUtility::GetUseFastTime());

    // An update with a list replaces and re-caches it.
    std::filesystem::remove(cache);
    // The cache file was removed just before, so finding it afterwards proves a new write without
    // comparing times.
    DownloadSettings(
        R"({"events": [{"type": "zlt5_boss", "id": "b1", "start": 0, "end": 4102444800000, "rewards": [], "metadata": {}},
                                {"type": "zlt5_boss", "id": "b2", "start": 0, "end": 4102444800000, "rewards": [], "metadata": {}}]})");
    // The new list replaces the old one and isn't merged into it, so the earlier news event is
    // gone.
    EXPECT_EQ(specialEvents.GetEventsOfType("zlt5_news").size(), 0u);
    EXPECT_EQ(specialEvents.GetEventsOfType("zlt5_boss").size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(cache));
}

// The tuning lives in a singleton, so the test starts from the defaults. Its last check finds the
// defaults again, which also leaves them in place for later tests.
TEST_F(GameServiceReactionsTest, OnlyDownloadedSettingsTuneTheNetwork)
{
    CNetworkConfig& config = CNetworkConfig::GetInstance();
    config.ResetToDefaults();
    // Nothing downloaded yet: an event alone applies nothing.
    world.events.QueueEvent(new WMSKUSettingsUpdatedEvent);
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(config.Get(), SNetworkConfig());

    DownloadSettings(R"({"network_config": {"receive_timeout_s": 20}})");
    EXPECT_EQ(config.Get().receiveTimeoutS, 20);
    DownloadSettings(R"({"network_config": {"connect_timeout_s": 4}})");
    EXPECT_EQ(config.Get().connectTimeoutS, 4);
    // The second download names only the connect timeout, so the 20 s from the first must survive:
    // keys that are absent keep their current value.
    EXPECT_EQ(config.Get().receiveTimeoutS, 20);

    // The kept settings' event leaves the tuning to downloads.
    config.ResetToDefaults();
    // Downloaded settings with a network part are still held at this point, so the defaults can
    // stay only if this kind of event is ignored.
    world.events.QueueEvent(new WMSKUSettingsCacheAvailableEvent);
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(config.Get(), SNetworkConfig());
}

// Candidates run from the most specific to "Default". "1.2.3" is followed by its shortened form
// "1.2"; for "1.2" the shortened form would equal the version itself and is left out.
TEST(WMSKUSettingsCandidates, AShortVersionAddsNoMajorMinorEntry)
{
    EXPECT_EQ(WMSKUSettings::BuildCandidates("1.2", 1, 2, "linux", "desktop"),
              (std::vector<std::string>{"1.2-linux-desktop", "1.2-linux", "1.2", "Default"}));
    EXPECT_EQ(WMSKUSettings::BuildCandidates("1.2.3", 1, 2, "linux", "desktop"),
              (std::vector<std::string>{"1.2.3-linux-desktop", "1.2.3-linux", "1.2.3", "1.2", "Default"}));
}

// An agent is kept as Pro if its tower has reached the first rank, or has no gateways at all, as
// the PuffetsdayDevice here. Pontoon has gateways but no experience, so its 3 Pro agents become 3
// plain ones, with the number kept.
TEST_F(GameServiceReactionsTest, ProAgentsFollowTheProSpecialByExperience)
{
    world.DefineTower({.name = "SuperZedezoStorm", .agent = true, .gatewaysA = TopGateways});
    world.DefineTower({.name = "Pontoon", .agent = true, .gatewaysA = TopGateways});
    world.DefineTower({.name = "PuffetsdayDevice", .agent = true});
    Profile().GetTowerXP(TowerType::SuperZedezoStorm) = 100.0f;
    Profile().AddToTowerInventory(TowerType::SuperZedezoStormPro, 2);
    Profile().AddToTowerInventory(TowerType::PontoonPro, 3);
    Profile().AddToTowerInventory(TowerType::PuffetsdayDevicePro, 4);
    world.events.SendEvent(new CSpecialsLoadedEvent);
    EXPECT_EQ(Profile().GetTowerInventoryCount(TowerType::SuperZedezoStormPro), 2u);
    EXPECT_EQ(Profile().GetTowerInventoryCount(TowerType::Pontoon), 3u);
    EXPECT_EQ(Profile().GetTowerInventoryCount(TowerType::PontoonPro), 0u);
    EXPECT_EQ(Profile().GetTowerInventoryCount(TowerType::PuffetsdayDevicePro), 4u);

    SSpecial pro;
    // The same type that a downloaded "ProAgent" event sets in a later test. While it is on,
    // experience no longer counts: the 3 plain Pontoons turn back into Pro ones.
    pro.type = 112;
    pro.modifier = 1.0f;
    CSpecialsManager::GetInstance()->AddSpecial(pro, 112);
    world.events.SendEvent(new CSpecialsLoadedEvent);
    EXPECT_EQ(Profile().GetTowerInventoryCount(TowerType::PontoonPro), 3u);
}

namespace
{
// The two providers differ in "coppa", so child-directed mode has one to take and one to leave.
// The one it takes is marked as not enabled, and the test expects it to be used all the same.
constexpr const char* MediationSettings = R"({"adManager": {"zedezomoney": {"providerList": [{"providers": [
    {"name": "mediation", "appID": "adult", "coppa": false},
    {"name": "mediation", "appID": "kids", "enabled": false, "coppa": true, "amount": 30}]}]}}})";
} // namespace

// The device id sets the ads up once: the currency, the set-up and the downloaded
// configuration in child-directed mode; only zedezo-money rewards pay, and they save.
TEST_F(GameServiceReactionsTest, TheDeviceIdSetsUpAdsOnceAndOnlyZedezoMoneyRewardsPay)
{
    DownloadSettings(MediationSettings);
    // Tracking is authorised for the first event and withdrawn before the second. The privacy
    // check further down still expects it authorised, which shows that the second event didn't run
    // the set-up again.
    CCore::SetTrackingAuthorisationStatus(CCore::TrackingAuthorised);
    world.events.SendEvent(new WMLinearTasks::CWMRetrievedUDIDEvent());
    CCore::SetTrackingAuthorisationStatus(0);
    world.events.SendEvent(new WMLinearTasks::CWMRetrievedUDIDEvent());
    ASSERT_EQ(ads.GetCurrencies().size(), 1u);
    EXPECT_EQ(ads.GetCurrencies()[0].name, "zedezomoney");
    EXPECT_EQ(ads.GetCurrencies()[0].format, ADFORMAT_REWARDED);
    EXPECT_EQ(ads.GetGameCode(), "ZLT5");
    EXPECT_EQ(ads.GetProviderMask(), 0x30u);
    EXPECT_TRUE(ads.GetPrivacy().childDirected);
    EXPECT_EQ(ads.GetPrivacy().consent, CONSENT_DENIED);
    EXPECT_EQ(ads.GetPrivacy().audience, ADS_GAMEAUDIENCE_MIXED);
    EXPECT_TRUE(ads.GetPrivacy().trackingAuthorised);
    EXPECT_EQ(ads.GetAdSystems("zedezomoney").size(), 1u) << "the child-directed provider only";
    EXPECT_EQ(CLocalMediationSdk::GetInstance().GetCalls().back(), "adQuality kids ");

    // Removes any earlier save, so that the two ProfileSaved checks tell whether a reward wrote
    // the file: not for tokens, but for zedezo money.
    std::filesystem::remove(Documents() / "Profile.save");
    world.events.QueueEvent(new CAdRewardEvent("tokens", "tokens", 5));
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(Profile().ZedezoMoney, 0u);
    EXPECT_FALSE(ProfileSaved());

    ReceivedEvents<CZedezoMoneyUpdated> updates(world.events);
    world.events.QueueEvent(new CAdRewardEvent("zedezomoney", "zedezomoney", 30));
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(Profile().ZedezoMoney, 30u);
    ASSERT_EQ(updates.events.size(), 1u);
    EXPECT_EQ(updates.events[0].m_zedezoMoney, 30);
    EXPECT_TRUE(ProfileSaved());
}

// Settings that arrive after the device id still configure the manager, once.
TEST_F(GameServiceReactionsTest, SettingsAfterTheDeviceIdStillConfigureTheAds)
{
    // With no settings yet, the device id can register the currency but leaves the manager
    // unconfigured. The configuration has to follow when the settings come.
    world.events.SendEvent(new WMLinearTasks::CWMRetrievedUDIDEvent());
    ASSERT_EQ(ads.GetCurrencies().size(), 1u);
    EXPECT_FALSE(ads.IsConfigured());
    DownloadSettings(MediationSettings);
    world.events.SendEvent(new WMSKUSettingsAvailableEvent());
    EXPECT_TRUE(ads.IsConfigured());
    EXPECT_EQ(ads.GetAdSystems("zedezomoney").size(), 1u);
    // A second configuration would show as another ad system in the list, so the count must stay
    // at 1.
    world.events.SendEvent(new WMSKUSettingsUpdatedEvent());
    EXPECT_EQ(ads.GetAdSystems("zedezomoney").size(), 1u) << "configured once";
}

namespace
{
// The game's store, as the application starts it: its catalogue sells zedezo money (the game's
// list names one product more), and the reactions are its delegate.
struct StorePurchaseTest : GameServiceReactionsTest
{
    // The catalogue has to lie in the asset folder before a store is started, and it sells one
    // product only.
    StorePurchaseTest()
    {
        world.t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile,
                             R"({"Products": [{"id": "zlt5zedezomoney", "price": "0.99"}]})");
    }
    // Stands for one start of the application: a new store works on the same folder, so purchases
    // left unfinished by an earlier store can come back. The delegate is added before Init, so
    // that no outcome is reported without a receiver. The store keeps a pointer to the reactions
    // and must not outlive the fixture.
    std::unique_ptr<CLocalStore> StartStore()
    {
        auto store = std::make_unique<CLocalStore>(world.t.io.get(), &world.events);
        store->AddDelegate(&reactions);
        store->Init("");
        SProductInfo money;
        money.m_ProductID = money.m_PlatformProductID = "zlt5zedezomoney";
        SProductInfo notSold;
        notSold.m_ProductID = notSold.m_PlatformProductID = "zlt5notsold";
        store->SetProductList({money, notSold});
        return store;
    }
    // One frame of the application: the store's outcomes, the profile's save, the finished purchases.
    void Frame(CLocalStore& store)
    {
        // Comes first because the outcomes it delivers make the grants and raise the save flag
        // that the rest of the frame acts on.
        store.Process();
        // Time moves only by hand in these tests, 2 s for each frame and each restart.
        world.clock.monotonicSeconds += 2.0;
        // Reads and clears the flag in one step, so each request leads to one save and isn't
        // repeated in the next frame.
        if (std::exchange(saveProfile, false))
            Profile().InternalSave(world.t.io.get(), true, true);
        Profile().ProcessPendingSave(world.t.io.get());
        // A purchase is finished only when its grant is on disk. Finishing earlier would lose the
        // purchase if the save failed, because the store would not deliver it again.
        if (reactions.AreGrantsSaved())
            store.FinishDeliveredPurchases();
    }
    // The next start reads the profile from its file.
    void Restart()
    {
        world.clock.monotonicSeconds += 2.0;
        // Overwrites the profile in memory with what was saved. Money that never reached the file
        // is dropped here; if it stayed, the repeated delivery would bring 1000 instead of 500.
        Profile().Load(world.t.io.get(), true);
    }
};
} // namespace

TEST_F(StorePurchaseTest, APurchaseWhoseSaveFailsIsGrantedOnceAtTheNextStart)
{
    // The profile cannot be written: its temporary file's place is taken by a folder.
    const std::filesystem::path blocked =
        Documents() / (std::string("Profile.save") + CSaveFile::TemporarySuffix);
    // Saving goes through a temporary file, so a folder of that name makes the write fail while
    // the rest of the documents stay usable.
    std::filesystem::create_directories(blocked);
    {
        // The inner block destroys the store at its end, as closing the application would.
        auto store = StartStore();
        store->Purchase("zlt5zedezomoney", ePurchaseOutcome::Purchased);
        Frame(*store);
        // The grant counts in memory at once, but it is still pending on disk, and so the purchase
        // is still waiting to be finished.
        EXPECT_EQ(Profile().ZedezoMoney, 500u);
        EXPECT_TRUE(Profile().HasPendingSave());
        EXPECT_FALSE(reactions.AreGrantsSaved());
        EXPECT_EQ(store->GetPurchasesAwaitingFinish(), std::vector<std::string>{"zlt5zedezomoney"});
    }
    std::filesystem::remove(blocked);
    // The first pass loads a profile without the money, gets the purchase again, and saves and
    // finishes it: 0 + 500. The second pass loads the 500 from the file and nothing is added. Two
    // frames are played each time, so a grant repeated in the next frame would show as well.
    for (const char* start : {"the purchase is delivered again and saved", "nothing is left to deliver"})
    {
        SCOPED_TRACE(start);
        Restart();
        auto store = StartStore();
        Frame(*store);
        Frame(*store);
        EXPECT_EQ(Profile().ZedezoMoney, 500u);
        EXPECT_TRUE(store->GetPurchasesAwaitingFinish().empty());
    }
}

TEST_F(StorePurchaseTest, AFailedDeferredOrUnknownPurchaseRaisesOneStoreAlert)
{
    // The alerts are compared by their displayed words, so the registry needs the game's real
    // texts.
    ShippedUi ui;
    world.registry.m_pLoc = &ui.loc;
    // The last row is reported as purchased and must still fail: the product is on the game's list
    // but not in the store's catalogue.
    const struct
    {
        const char* product;
        ePurchaseOutcome outcome;
        const char* message;
    } cases[] = {
        {"zlt5zedezomoney", ePurchaseOutcome::Failed, "The purchase could not be completed."},
        {"zlt5zedezomoney", ePurchaseOutcome::Deferred, "Purchase Deferred"},
        {"zlt5notsold", ePurchaseOutcome::Purchased, "This item is not available."},
    };
    auto store = StartStore();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A new capture for each row keeps the count of alerts to that row's purchase, as the
        // store is shared by all three.
        LogCapture log;
        store->Purchase(c.product, c.outcome);
        Frame(*store);
        EXPECT_EQ(log.Count("Alert: "), 1u);
        EXPECT_TRUE(log.Contains(std::string("Alert: Store: ") + c.message));
        EXPECT_EQ(Profile().ZedezoMoney, 0u);
    }
}

// The first and later downloaded settings start the cross-promotion unless it runs; kept
// settings do not.
TEST_F(GameServiceReactionsTest, DownloadedSettingsStartTheCrossPromotionOnce)
{
    WebApiFixture web;
    // Stands in for the real file client and records each requested download, so the test needs no
    // network and decides itself when one ends. The previous client is put back at the end because
    // the setting is process-wide.
    auto client = std::make_shared<CFakeWMFileClient>();
    std::shared_ptr<IWMFileClientImpl> previous = WMFileClient::SetImplementation(client);
    const std::string index = "https://static.test/appdocs/4/appdocs/xpromo";
    // Returns positions and not just a number, because the fake needs the position of a download
    // to finish it.
    auto indexDownloads = [&]
    {
        std::vector<size_t> found;
        for (size_t i = 0; i < client->Downloads().size(); ++i)
            if (client->Downloads()[i].url == index)
                found.push_back(i);
        return found;
    };

    world.events.QueueEvent(new WMSKUSettingsCacheAvailableEvent);
    world.events.ProcessQueuedEvents();
    EXPECT_TRUE(indexDownloads().empty());

    DownloadSettings(R"({"settings": {}})");
    ASSERT_EQ(indexDownloads().size(), 1u);
    DownloadSettings(R"({"settings": {}})"); // updated while the index downloads
    EXPECT_EQ(indexDownloads().size(), 1u);

    const WMError unreachable(kWMErrorHttp, "unreachable", "HTTP:Connection", "", -1);
    // A failed index ends the running cross-promotion, so the next settings may start it again and
    // the number of downloads grows to 2.
    client->Finish(indexDownloads()[0], false, "", "xpromo", &unreachable);
    DownloadSettings(R"({"settings": {}})");
    EXPECT_EQ(indexDownloads().size(), 2u);
    WMSKUSettings::GetInstance()->Reset();
    WMFileClient::SetImplementation(previous);
}

// Each settings arrival rebuilds the specials from the list it brought, once; an event the update
// drops keeps its special until the subscription specials are applied again.
TEST_F(GameServiceReactionsTest, EachSettingsArrivalRebuildsTheSpecialsOnce)
{
    // Collects over the whole test and is never cleared, so the second check expects 2 in total,
    // one for each download.
    ReceivedEvents<CSpecialsLoadedEvent> loaded(world.events);
    DownloadSettings(R"({"events": [{"type": "zlt5_proAgent", "id": "p1", "start": 0, "end": 4102444800000,
        "rewards": [], "metadata": {"type": "ProAgent", "Modifier": 1}}]})");
    // DownloadSettings has already processed the queue once; this pass delivers whatever the
    // handlers queued during that one.
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(loaded.events.size(), 1u);
    EXPECT_EQ(CSpecialsManager::GetInstance()->GetModifier(112), 1.0f);

    DownloadSettings(R"({"events": []})");
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(loaded.events.size(), 2u) << "one rebuild for the update";
    EXPECT_EQ(CSpecialsManager::GetInstance()->GetModifier(112), 1.0f) << "kept until the next rebuild";
    // Rebuilds from the current event list, which is now empty, so the modifier falls from 1 to 0.
    CSpecialsManager::GetInstance()->ApplySubscriptionSpecials();
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(CSpecialsManager::GetInstance()->GetModifier(112), 0.0f);
    EXPECT_FALSE(CSpecialsManager::GetInstance()->m_bReloadPending);
}

// Each settings arrival refreshes the registry's news feed once, from the list it brought.
TEST_F(GameServiceReactionsTest, EachSettingsArrivalRefreshesTheNewsOnce)
{
    // Counts the calls, because the number of items alone can't tell one refresh from two.
    struct CountingListener : INewsReceivedEvent
    {
        void NewsReceived() override { ++calls; }
        int32_t calls = 0;
    } listener;
    CNewsFeed feed(world.t.io.get(), nullptr);
    feed.AddListener(&listener);
    // The registry holds a plain pointer to this local feed, so it has to be cleared before the
    // test ends; the registry lives on in the fixture after the feed is gone.
    world.registry.m_pNewsFeed = &feed;
    const std::string news =
        R"({"events": [{"type": "zlt5_news", "id": "n1", "start": 0, "end": 4102444800000,
        "rewards": [], "metadata": {"Title": "T", "Text": "X", "URL": "", "Image": "pic", "ImageContent": "",
        "NewsID": 7}}]})";
    DownloadSettings(news);
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(listener.calls, 1);
    ASSERT_EQ(feed.GetEventItemCount(), 1u);
    EXPECT_EQ(feed.GetAllItems()[0]->eventId, "n1");

    // Makes the second list from the first by changing the event id to "n2" and the news number
    // from 7 to 8. One item with the number 8 then shows that the old item was replaced and not
    // joined by the new one.
    DownloadSettings(
        StringHelper::ReplaceAll(StringHelper::ReplaceAll(news, "\"n1\"", "\"n2\""), "7}", "8}"));
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(listener.calls, 2) << "one refresh for the update";
    ASSERT_EQ(feed.GetEventItemCount(), 1u);
    EXPECT_EQ(feed.GetAllItems()[0]->newsId, 8);
    world.registry.m_pNewsFeed = nullptr;
}
