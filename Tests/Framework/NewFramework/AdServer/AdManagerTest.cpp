/*
 * Checks how the ad manager orders, fetches from and shows its ad systems, and how it reads its
 * configuration. AdWorld builds a set-up manager with its app and event manager. The tests drive
 * ScriptedAdSystem objects through the same callbacks a real system uses and move time only
 * through Update. What comes back is read from fetch and show counters, a RecordingListener, the
 * event queue and the captured log. Listeners hear at once, while queued events need
 * ProcessQueuedEvents.
 */
#include "AdServer/AdManager.h"

#include "AdServer/MediationAdInterface.h"
#include "BaseApplication/App.h"
#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The manager judges the network through this app, so a test changes the waiting times with
// SetReachability.
class AdTestApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
};

// An ad system that does what the test tells it: it counts the fetches asked of it and reports
// nothing on its own.
class ScriptedAdSystem : public C_AdInterface
{
public:
    ScriptedAdSystem(const std::string& name, C_AdManager* manager, const sCurrencyData& currency)
        : C_AdInterface(name, manager, currency)
    {
        // Reported from the constructor, so a test can ask for a fetch straight after adding the
        // system.
        OnInitialised();
    }
    // Only counts and leaves the state alone. A second fetch that is refused after this one is
    // therefore held back by the retry timer, not by a fetching state.
    void FetchAd(const std::string& placementKey) override
    {
        ++fetches;
        fetchedKey = placementKey;
    }
    bool ShowInterstitial() override { return Show(); }
    bool ShowRewardedAd(const tRewardTypeKey&) override { return Show(); }
    // Both kinds of ad end here. A refused attempt is counted too; the result is true only for a
    // system that is ready.
    bool Show()
    {
        ++shows;
        return GetState() == ADSTATE_ADREADY;
    }
    // Goes through the base class's callbacks instead of setting the state directly, so the
    // manager and its listeners hear of the change as they would from a real system.
    void SetState(eAdState state)
    {
        switch (state)
        {
        case ADSTATE_ADREADY:
            OnAdReady();
            break;
        case ADSTATE_PLAYING:
            OnAdStarted();
            break;
        case ADSTATE_NOFILL:
            OnNoFill();
            break;
        // The other states are not reachable this way: tests call OnFetchStarted and OnAdEnded
        // themselves.
        default:
            break;
        }
    }
    int fetches = 0;
    int shows = 0;
    std::string fetchedKey;
};

// Every notification as a line.
class RecordingListener : public IAdListener
{
public:
    // Without a manager the listener starts unattached, for the tests that call SetAdManager
    // later.
    explicit RecordingListener(C_AdManager* manager = nullptr) : IAdListener(manager) {}
    void AdStarted() override { heard.push_back("started"); }
    void AdEnded(bool failed, eAdFormat format) override
    {
        // The flag prints as 0 or 1 and the format as its number, so a good end of a rewarded ad
        // reads "ended 0 1".
        heard.push_back("ended " + std::to_string(failed) + " " + std::to_string(format));
    }
    void AdAvailable() override { heard.push_back("available"); }
    void AdUnavailable() override { heard.push_back("unavailable"); }
    void AdFailedToShow() override { heard.push_back("failedToShow"); }
    void AdRewardReceived(const std::string& currency, uint32_t amount) override
    {
        heard.push_back("reward " + currency + " " + std::to_string(amount));
    }
    std::vector<std::string> heard;
};

// The name is the key by which the manager finds a currency's systems, and the member of the
// configuration that describes them.
const sCurrencyData Money{"zedezomoney", "Rewards", ADFORMAT_REWARDED};
const sCurrencyData Gems{"gems", "Rewards", ADFORMAT_REWARDED};

// A set-up manager of one rewarded currency on Wi-Fi.
struct AdWorld
{
    // The currency is added before the set-up, and systems come only after both. The mask 0x30
    // allows mediation and the offerwall; with 0x10 the offerwall is refused, as a later test
    // shows.
    AdWorld()
    {
        app.SetReachability(2);
        services.m_pEventManager = &events;
        ads.AddCurrency(Money);
        ads.SetUp("ZLT5", &services, 0x30);
    }
    // The bridge and the local SDK are static and would carry their state into the next test. This
    // body runs before the members are destroyed, so the manager still exists during the shutdown.
    ~AdWorld()
    {
        AdMediationBridge::Shutdown();
        CLocalMediationSdk::Reset();
    }
    // The manager takes ownership, so the reference is good only while the manager keeps the
    // system. The cast holds because the pointer returned is the object just passed in.
    ScriptedAdSystem& AddSystem(const std::string& name, const sCurrencyData& currency = Money)
    {
        return static_cast<ScriptedAdSystem&>(
            *ads.AdoptAdSystem(std::make_unique<ScriptedAdSystem>(name, &ads, currency)));
    }
    // The providers in the manager's present order, front first, which is how a test sees that a
    // system was moved back.
    std::vector<std::string> Order(const std::string& currency = Money.name) const
    {
        std::vector<std::string> names;
        for (const auto& system : ads.GetAdSystems(currency))
            names.push_back(system->GetProviderName());
        return names;
    }

    AdTestApp app;
    CEventManager events;
    IBasePointers services;
    // Declared last, so it is built after the objects it points to and destroyed before them. It
    // gets no event manager here; that comes with the services in SetUp.
    C_AdManager ads{&app, nullptr};
};

// Each TEST_F gets a new world through this base, set up before its body and shut down after it.
struct AdManagerTest : testing::Test, AdWorld
{
};

// A text that does not parse fails the test but does not stop it: the caller goes on with an empty
// object.
json_spirit::mObject ReadObject(const std::string& text)
{
    json_spirit::mValue value;
    EXPECT_TRUE(json_spirit::read(text, value)) << text;
    return value.type() == json_spirit::obj_type ? value.get_obj() : json_spirit::mObject();
}
} // namespace

// The edge cases of the manager over scripted systems, one row each.
TEST(AdManagerEdgeTest, TheManagersEdgeCases)
{
    // The name says what the row proves and is printed with a failure; the check gets a world of
    // its own.
    struct SCase
    {
        const char* name;
        std::function<void(AdWorld&)> check;
    };
    const std::vector<SCase> cases = {
        {"a system without fill moves behind the other, which the next fetch asks",
         [](AdWorld& t)
         {
             ScriptedAdSystem& first = t.AddSystem("first");
             ScriptedAdSystem& second = t.AddSystem("second");
             EXPECT_TRUE(t.ads.FetchAds(Money.name, "key"));
             EXPECT_EQ(first.fetches, 1);
             // Reporting no fill is what reorders the list, before any further fetch is asked for.
             first.SetState(ADSTATE_NOFILL);
             EXPECT_EQ(t.Order(), (std::vector<std::string>{"second", "first"}));
             EXPECT_TRUE(t.ads.FetchAds(Money.name, "key"));
             EXPECT_EQ(second.fetches, 1);
             EXPECT_EQ(first.fetches, 1) << "its retry timer runs";
         }},
        {"[playing, ready]: not ready, no fetch, but the ready one shows",
         [](AdWorld& t)
         {
             t.AddSystem("first").SetState(ADSTATE_PLAYING);
             ScriptedAdSystem& second = t.AddSystem("second");
             second.SetState(ADSTATE_ADREADY);
             // The playing system in front gives the currency its state, although the second is
             // ready. Showing does not go by that state and still reaches the ready system.
             EXPECT_FALSE(t.ads.IsAdReady(Money.name));
             EXPECT_EQ(t.ads.GetAdState(Money.name), ADSTATE_PLAYING);
             EXPECT_FALSE(t.ads.FetchAds(Money.name, ""));
             EXPECT_TRUE(t.ads.ShowAds(Money.name, "zedezomoney"));
             EXPECT_EQ(second.shows, 1);
             EXPECT_EQ(t.ads.m_LastShownProvider, "second");
             // The key given to ShowAds is kept on the system that showed, so that a later reward
             // can carry it.
             EXPECT_EQ(second.GetRewardKey(), "zedezomoney");
         }},
        {"[ready, playing]: a fetch is true without fetching",
         [](AdWorld& t)
         {
             ScriptedAdSystem& first = t.AddSystem("first");
             first.SetState(ADSTATE_ADREADY);
             t.AddSystem("second").SetState(ADSTATE_PLAYING);
             // True means an ad is on hand or on its way; here the ready system answers, so none
             // is asked.
             EXPECT_TRUE(t.ads.FetchAds(Money.name, ""));
             EXPECT_EQ(first.fetches, 0);
         }},
        {"a second fetch waits 20 s on Wi-Fi",
         [](AdWorld& t)
         {
             ScriptedAdSystem& only = t.AddSystem("only");
             EXPECT_TRUE(t.ads.FetchAds(Money.name, ""));
             EXPECT_FALSE(t.ads.FetchAds(Money.name, ""));
             // 19.5 s leave half a second of the 20. The next step brings the timer to exactly 0,
             // which already allows the fetch; both steps are exact in a float, so rounding cannot
             // blur the limit.
             t.ads.Update(19.5f);
             EXPECT_FALSE(t.ads.FetchAds(Money.name, ""));
             t.ads.Update(0.5f);
             EXPECT_TRUE(t.ads.FetchAds(Money.name, ""));
             EXPECT_EQ(only.fetches, 2);
         }},
        {"a second fetch waits 40 s off Wi-Fi, unless the first made the system ready",
         [](AdWorld& t)
         {
             t.app.SetReachability(3);
             ScriptedAdSystem& only = t.AddSystem("only");
             EXPECT_TRUE(t.ads.FetchAds(Money.name, ""));
             // 39 s would be enough on Wi-Fi, so the refusal shows that the longer wait is in
             // force.
             t.ads.Update(39.0f);
             EXPECT_FALSE(t.ads.FetchAds(Money.name, ""));
             // With the timer still running, the fetch now succeeds because an ad is ready, and
             // the count stays at 1.
             only.SetState(ADSTATE_ADREADY);
             EXPECT_TRUE(t.ads.FetchAds(Money.name, ""));
             EXPECT_EQ(only.fetches, 1);
         }},
        {"a fetching system is not asked again",
         [](AdWorld& t)
         {
             ScriptedAdSystem& only = t.AddSystem("only");
             only.OnFetchStarted();
             // Far longer than either retry wait, so only the fetching state can be the reason for
             // the refusal.
             t.ads.Update(100.0f);
             EXPECT_FALSE(t.ads.FetchAds(Money.name, ""));
             EXPECT_EQ(only.fetches, 0);
         }},
        {"an unknown currency or one without systems: nothing",
         [](AdWorld& t)
         {
             // Two cases with the same answer: "unknown" was never added, while Money is a known
             // currency with no system in this row.
             EXPECT_FALSE(t.ads.FetchAds("unknown", ""));
             EXPECT_FALSE(t.ads.ShowAds(Money.name, ""));
             EXPECT_EQ(t.ads.GetAdState("unknown"), ADSTATE_NULL);
             EXPECT_FALSE(t.ads.IsAdReady(Money.name));
         }},
        {"a reward reaches the listeners at once and the event queue at the next delivery",
         [](AdWorld& t)
         {
             RecordingListener listener(&t.ads);
             // Collects from the event manager the world was set up with, so it shows the queue's
             // side and the listener the direct one.
             ReceivedEvents<CAdRewardEvent> rewards(t.events);
             ScriptedAdSystem& only = t.AddSystem("only");
             only.SetState(ADSTATE_ADREADY);
             t.ads.ShowAds(Money.name, "the key");
             // The system supplies only the amount. The currency comes from its own data and the
             // key from the ShowAds call before.
             only.OnReward(7);
             EXPECT_EQ(listener.heard.back(), "reward zedezomoney 7");
             EXPECT_TRUE(rewards.events.empty());
             // Delivers what OnReward queued; until then the event side must stay empty.
             t.events.ProcessQueuedEvents();
             ASSERT_EQ(rewards.events.size(), 1u);
             EXPECT_EQ(rewards.events[0].m_Currency, "zedezomoney");
             EXPECT_EQ(rewards.events[0].m_RewardKey, "the key");
             EXPECT_EQ(rewards.events[0].m_Amount, 7u);
         }},
        {"an end leaves playing for init and queues its event; other states stay",
         [](AdWorld& t)
         {
             RecordingListener listener(&t.ads);
             ReceivedEvents<CAdEndedEvent> ends(t.events);
             ScriptedAdSystem& only = t.AddSystem("only");
             only.SetState(ADSTATE_PLAYING);
             only.OnAdEnded(false);
             EXPECT_EQ(only.GetState(), ADSTATE_INIT);
             // The second end comes while the system has no fill. It is still announced to
             // listeners and queued, but the state is left as it was.
             only.SetState(ADSTATE_NOFILL);
             only.OnAdEnded(true);
             EXPECT_EQ(only.GetState(), ADSTATE_NOFILL);
             EXPECT_EQ(listener.heard,
                       (std::vector<std::string>{"started", "ended 0 1", "unavailable", "ended 1 1"}));
             t.events.ProcessQueuedEvents();
             // Both ends waited in the queue and arrive in the order they were reported, so index
             // 1 is the failed one.
             ASSERT_EQ(ends.events.size(), 2u);
             EXPECT_TRUE(ends.events[1].m_bFailed);
             EXPECT_EQ(ends.events[1].m_Format, ADFORMAT_REWARDED);
         }},
        {"a fetch started on a ready system leaves it ready",
         [](AdWorld& t)
         {
             ScriptedAdSystem& only = t.AddSystem("only");
             only.SetState(ADSTATE_ADREADY);
             // A system that already holds an ad must not lose it because another fetch begins.
             only.OnFetchStarted();
             EXPECT_EQ(only.GetState(), ADSTATE_ADREADY);
         }},
        {"a large step runs out every timer and tries one queued currency",
         [](AdWorld& t)
         {
             t.ads.AddCurrency(Gems);
             ScriptedAdSystem& money = t.AddSystem("money");
             ScriptedAdSystem& gems = t.AddSystem("gems", Gems);
             // Both timers start at 30 s, so neither system could be asked before the large step.
             money.m_RetryTimer = gems.m_RetryTimer = 30.0f;
             // Fetching on load puts each of the two currencies into the queue; nothing is fetched
             // until Update runs.
             t.ads.Configure(ReadObject(R"({"fetchOnLoad": true})"), "", {});
             ASSERT_EQ(t.ads.GetFetchQueue().size(), 2u);
             // One step far beyond all waits still makes a single try from the queue, not one for
             // each interval that fits into it.
             t.ads.Update(1000.0f);
             EXPECT_EQ(money.fetches, 1) << "the first queued";
             // The timer is full again after the step, so Update runs the timers down before it
             // tries the queue; the other order would have taken the 1000 s off the new wait.
             EXPECT_EQ(money.m_RetryTimer, C_AdManager::WifiRetrySeconds);
             // 30 minus 1000 is left below zero, so a timer that has run out need not read exactly
             // 0.
             EXPECT_LT(gems.m_RetryTimer, 0.0f);
             EXPECT_EQ(gems.fetches, 0);
             EXPECT_EQ(t.ads.GetFetchQueue().size(), 1u);
             // One second after the first try is too early; the next second completes the 2 s.
             t.ads.Update(1.0f);
             EXPECT_EQ(money.fetches + gems.fetches, 1) << "the queue waits 2 s between tries";
             t.ads.Update(1.0f);
             EXPECT_EQ(money.fetches + gems.fetches, 2);
         }},
        {"a queued currency whose fetch fails stays queued",
         [](AdWorld& t)
         {
             t.ads.Configure(ReadObject(R"({"fetchOnLoad": true})"), "", {});
             // Each step is one full queue interval, so the currency gets several tries. It has no
             // system, so they all fail, and it must be in the queue once, neither dropped nor
             // doubled.
             for (int i = 0; i < 5; ++i)
                 t.ads.Update(2.0f);
             EXPECT_EQ(t.ads.GetFetchQueue(), std::deque<std::string>{Money.name});
         }},
        {"fetch on load off Wi-Fi queues nothing",
         [](AdWorld& t)
         {
             // Set before Configure, because the network is looked at when the configuration is
             // taken.
             t.app.SetReachability(3);
             t.ads.Configure(ReadObject(R"({"fetchOnLoad": true})"), "", {});
             EXPECT_TRUE(t.ads.GetFetchQueue().empty());
         }},
        {"a listener given the manager twice hears twice and leaves both places",
         [](AdWorld& t)
         {
             {
                 // The inner block ends the listener's life before the last check, so its
                 // destructor is what must clear both entries.
                 RecordingListener listener;
                 listener.SetAdManager(&t.ads);
                 listener.SetAdManager(&t.ads);
                 // Passing null does not end the listening: the two "available" lines come after
                 // it.
                 listener.SetAdManager(nullptr);
                 t.AddSystem("only").SetState(ADSTATE_ADREADY);
                 EXPECT_EQ(listener.heard, (std::vector<std::string>{"available", "available"}));
             }
             EXPECT_TRUE(t.ads.GetListeners().empty());
         }},
        {"the background and the foreground reach every system; consent answers are only heard",
         [](AdWorld& t)
         {
             // Notes the calls as letters in one string, so that their order and number are
             // checked together. AddSystem makes plain scripted systems, hence the direct adoption
             // below.
             struct SLifecycleSystem : ScriptedAdSystem
             {
                 using ScriptedAdSystem::ScriptedAdSystem;
                 void AppEnteredBackground() override { calls += "b"; }
                 void AppBecameActive() override { calls += "a"; }
                 std::string calls;
             };
             t.ads.AddCurrency(Gems);
             auto& money = static_cast<SLifecycleSystem&>(
                 *t.ads.AdoptAdSystem(std::make_unique<SLifecycleSystem>("money", &t.ads, Money)));
             auto& gems = static_cast<SLifecycleSystem&>(
                 *t.ads.AdoptAdSystem(std::make_unique<SLifecycleSystem>("gems", &t.ads, Gems)));
             t.ads.AppEnteredBackground();
             t.ads.AppBecameActive();
             EXPECT_EQ(money.calls, "ba");
             EXPECT_EQ(gems.calls, "ba");
             EXPECT_TRUE(t.ads.IsSubscribed());
             // Nothing is expected afterwards: the row holds when the subscribed manager takes the
             // event without disturbance.
             t.events.SendEvent(new CConsentRequestComplete);
         }},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Timers, order, queue and listeners would otherwise leak from one row into the next. The
        // world also ends inside the loop, so its shutdown runs between rows.
        AdWorld fresh;
        row.check(fresh);
    }
}

// Adding a system before the set-up, or one the mask or the names do not allow, adds none.
TEST_F(AdManagerTest, SystemsNeedTheSetUpTheMaskAndAKnownName)
{
    LogCapture log;
    // Never set up, so it must refuse even a provider that the fixture's manager accepts below.
    C_AdManager unset(&app, &events);
    EXPECT_EQ(unset.AddAdSystem(Money, {"mediation", "key", ""}), nullptr);
    EXPECT_TRUE(log.Contains("Manager needs setup before use"));

    C_AdManager noOfferwall(&app, &events);
    // The same set-up as the fixture's but for the mask, so the refusal can only come from there.
    noOfferwall.SetUp("ZLT5", &services, 0x10);
    EXPECT_EQ(noOfferwall.AddAdSystem(Money, {"offerwall", "key", ""}), nullptr);
    EXPECT_TRUE(log.Contains(
        "[ADS] ERROR: Could not add AdSystem 'offerwall' for Currency 'zedezomoney': offerwall is disabled"));
    EXPECT_EQ(ads.AddAdSystem(Money, {"offerwall", "key", ""}), nullptr) << "allowed, yet nothing is made";
    // An unknown name is told apart from a disabled one by its log text.
    EXPECT_EQ(ads.AddAdSystem(Money, {"house", "key", ""}), nullptr);
    EXPECT_TRUE(
        log.Contains("[ADS] ERROR: Could not add AdSystem 'house' for Currency 'zedezomoney': Provider "
                     "'house' is unrecognised (Currency:'zedezomoney')"));
    C_AdInterface* made = ads.AddAdSystem(Money, {"mediation", "key", ""});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetProviderName(), "mediation");
    EXPECT_EQ(made->GetState(), ADSTATE_INIT);
    // The refused calls before left nothing in the list: the one system is the mediation just
    // made.
    EXPECT_EQ(ads.GetAdSystems(Money.name).size(), 1u);
}

// The configuration's selection rule and placements; every value of the wrong type skips its own
// provider or element with a log line and the others are taken.
TEST_F(AdManagerTest, ConfigurationsTakeTheirGoodProvidersAndSkipTheBadOnes)
{
    struct SCase
    {
        std::string config;
        bool childDirected;
        size_t systems;
        // Whether any "[ADS]" line is expected. Providers passed over by the selection rule are
        // silent; only values of a wrong type are logged.
        bool logged;
    };
    // Placed next to a broken provider in the rows below: one system in the result means the
    // broken one was skipped and this one still taken.
    const char* good = R"({"name": "mediation", "appID": "good"})";
    auto with = [good](const std::string& inner) { return std::string(R"({"zedezomoney": )") + inner + "}"; };
    // The first six rows give the selection rule. For a child-directed app only "coppa" counts: it
    // must be true, and "enabled" is ignored. Otherwise only "enabled" counts, and a provider
    // without it is taken. A provider lacking its "appID" or name is dropped silently. The long
    // providerList row gives 3: one from the bare element and two from the nested list, while the
    // name beside the list is ignored. The remaining rows each hold one value of a wrong type.
    const std::vector<SCase> cases = {
        {R"({"zedezomoney": {"name": "mediation", "appID": "single", "coppa": true}})", true, 1, false},
        {R"({"zedezomoney": {"name": "mediation", "appID": "single"}})", true, 0, false},
        {R"({"zedezomoney": {"name": "mediation", "appID": "adult", "enabled": true}})", false, 1, false},
        {R"({"zedezomoney": {"name": "mediation", "appID": "off", "enabled": false}})", false, 0, false},
        {R"({"zedezomoney": {"name": "mediation", "appID": "kids", "enabled": false, "coppa": true}})", false,
         0, false},
        {R"({"zedezomoney": {"name": "mediation", "appID": "kids", "enabled": false, "coppa": true}})", true,
         1, false},
        {R"({"zedezomoney": {"name": "mediation"}})", false, 0, false},
        {R"({"zedezomoney": {"providerList": [{"name": "mediation", "appID": "element"},
            {"providers": [{"name": "mediation", "appID": "a"}, {"appID": "nameless"}, {"name": "mediation", "appID": "b"}]},
            {"nothing": 1}], "name": "mediation", "appID": "ignored"}})",
         false, 3, false},
        {with(std::string(R"({"providerList": [7, {"providers": [{"name": 5, "appID": "x"}, )") + good +
              "]}]}"),
         false, 1, true},
        {with(
             std::string(
                 R"({"providerList": [{"providers": [{"name": "mediation", "appID": "x", "enabled": "yes"}, )") +
             good + "]}]}"),
         false, 1, true},
        {with(
             std::string(
                 R"({"providerList": [{"providers": [{"name": "mediation", "appID": "x", "placementNameMapping": [3]}, )") +
             good + "]}]}"),
         false, 1, true},
        {with(
             std::string(
                 R"({"providerList": [{"providers": [{"name": "mediation", "appID": "x", "placementNameMapping": {}}, )") +
             good + "]}]}"),
         false, 1, true},
        {with(std::string(R"({"providerList": [{"providers": 4}, {"providers": [)") + good + "]}]}"), false,
         1, true},
        {with(R"({"providerList": "no"})"), false, 0, true},
        {R"({"zedezomoney": []})", false, 0, true},
        {R"({"fetchOnLoad": "yes", "zedezomoney": {"name": "mediation", "appID": "good"}})", false, 1, true},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.config);
        // Clears the bridge's static state, so no row meets what an earlier row's systems left
        // there.
        AdMediationBridge::Shutdown();
        LogCapture log;
        // A manager per row, because the fixture's would keep the systems of earlier rows and
        // spoil the count.
        C_AdManager manager(&app, &events);
        manager.AddCurrency(Money);
        manager.SetUp("ZLT5", &services, 0x30);
        sAdPrivacyData privacy;
        privacy.childDirected = row.childDirected;
        manager.Configure(ReadObject(row.config), "unused", privacy);
        EXPECT_EQ(manager.GetAdSystems(Money.name).size(), row.systems);
        EXPECT_EQ(log.Count("[ADS]") > 0, row.logged);
    }

    // Placements: a later "local" replaces an earlier one; an empty mapping empties it.
    ads.Configure(ReadObject(R"({"zedezomoney": {"providerList": [{"providers": [
        {"name": "mediation", "appID": "a", "coppa": true, "defaultPlacementName": "Default",
         "placementNameMapping": [{"local": "k", "remote": "first"}, {"local": "k", "remote": "second"}, {"remote": "blank"}]},
        {"name": "mediation", "appID": "b", "coppa": true, "placementNameMapping": []}]}]}})"),
                  "", {});
    const auto& systems = ads.GetAdSystems(Money.name);
    ASSERT_EQ(systems.size(), 2u);
    // "k" is mapped twice and the later remote name wins. A name without a mapping falls back to
    // the default placement, as "other" does.
    EXPECT_EQ(systems[0]->GetPlacementName("k"), "second");
    EXPECT_EQ(systems[0]->GetPlacementName(""), "blank");
    EXPECT_EQ(systems[0]->GetPlacementName("other"), "Default");
    EXPECT_TRUE(systems[1]->m_PlacementNameMapping.empty());
    // With neither a mapping nor a default the answer is an empty name, not the local one.
    EXPECT_EQ(systems[1]->GetPlacementName("k"), "");
}

// The manager goes first: its listeners forget it, and their destructors reach nothing.
TEST(AdManagerLifetimeTest, ListenersOutliveTheManager)
{
    AdTestApp app;
    // On the heap, so that the test decides when the listener is destroyed, after the manager.
    auto listener = std::make_unique<RecordingListener>();
    {
        C_AdManager ads(&app, nullptr);
        listener->SetAdManager(&ads);
        EXPECT_EQ(listener->GetAdManager(), &ads);
    }
    // The manager cleared this pointer as it was destroyed. Without that, the reset below would
    // make the listener's destructor use a manager that is gone.
    EXPECT_EQ(listener->GetAdManager(), nullptr);
    listener.reset();
}

// ADSTATE_NULL and numbers outside the states, such as 9, share "UNKNOWN", so a bad value can be
// logged too. The names are not always the enumerators': ADSTATE_FETCHING reads "FETCH".
TEST(AdStateNameTest, NamesEachStateForLogs)
{
    EXPECT_STREQ(AdStateName(ADSTATE_INIT), "INIT");
    EXPECT_STREQ(AdStateName(ADSTATE_FETCHING), "FETCH");
    EXPECT_STREQ(AdStateName(ADSTATE_NOFILL), "NOFILL");
    EXPECT_STREQ(AdStateName(ADSTATE_ADREADY), "ADREADY");
    EXPECT_STREQ(AdStateName(ADSTATE_PLAYING), "PLAYING");
    EXPECT_STREQ(AdStateName(ADSTATE_NULL), "UNKNOWN");
    EXPECT_STREQ(AdStateName(9), "UNKNOWN");
}
