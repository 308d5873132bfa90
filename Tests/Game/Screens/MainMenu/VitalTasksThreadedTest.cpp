/*
 * Drives the main menu's start-up queue from the device id lookup to the attribution event. The
 * lookup runs on a worker, but its result travels as a queued event, so the tests join the worker
 * and then call ProcessQueuedEvents to play the next frame. Polling IsDone on the CompoundTask
 * also moves the queue on: the attribution appears after that call, not before it. The vendor id,
 * the token and the WMManager device id live outside the fixture, so each test sets the vendor id
 * it needs.
 */
#include "Game/Screens/MainMenu/VitalTasks.h"

#include "AdServer/AdManager.h"
#include "Events/EventManager.h"
#include "Game/Application/GameServiceReactions.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Networking/WMAPI/WMLinearTasks.h"
#include "Networking/WMAPI/WMManager.h"
#include "Platform/Core.h"
#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"
#include "Support/WebApiFixture.h"
#include "Utilities/Digests.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
constexpr const char* Uuid = "9B2E4C61-0D3A-4F85-B7C2-5E19A8D04F3C";

// The start-up jobs as a main menu runs them, on the game's registry with its service reactions,
// against the web API of the fixture (no attribution token, so no payment request).
struct VitalTasksTest : testing::Test
{
    VitalTasksTest() : ads(nullptr, &world.events)
    {
        world.registry.m_pAdManager = &ads;
        reactions.SubscribeReactions(&world.events);
        // The token is static state that outlives a fixture; one left by another test would add a
        // payment request here.
        CCore::SetAttributionToken("");
    }
    // The destructor body runs before the members go, so no worker can still be posting to
    // world.events when that is destroyed.
    ~VitalTasksTest() override { WMUniqueDeviceId::JoinWorkers(); }

    // A menu's first frame: the queue made and started; the worker is let finish, as it would
    // before some later frame.
    std::shared_ptr<CompoundTask> StartMenuTasks()
    {
        std::shared_ptr<CompoundTask> tasks = vital_tasks::CreateVitalTasks(world.registry);
        tasks->Start();
        WMUniqueDeviceId::JoinWorkers();
        return tasks;
    }
    size_t Attributions() const
    {
        size_t count = 0;
        for (const SAnalyticsEvent& event : web.analytics.queuedEvents)
            count += event.name == "attribution" ? 1 : 0;
        return count;
    }

    WebApiFixture web;
    // Declared ahead of ads, reactions and retrieved, which are built on its event manager and
    // registry and must be destroyed before it.
    ProfileRegistry world;
    C_AdManager ads;
    CZLT5SpecialEvents specialEvents;
    bool saveProfile = false;
    CGameServiceReactions reactions{world.registry, &specialEvents, saveProfile};
    ReceivedEvents<WMLinearTasks::CWMRetrievedUDIDEvent> retrieved{world.events};
};
} // namespace

TEST_F(VitalTasksTest, TheDeviceIdComesUnchangedOnTheNextFrameAndAnEmptyOneFails)
{
    struct SCase
    {
        std::string vendor;
        bool success;
    };
    for (const SCase& c : {SCase{Uuid, true}, SCase{"", false}})
    {
        SCOPED_TRACE(c.vendor);
        CCore::SetVendorID(c.vendor);
        LogCapture log;
        // A fresh receiver for each case keeps the count below at one.
        ReceivedEvents<WMUniqueDeviceId::CWMUniqueDeviceIdEvent> ids(world.events);
        WMUniqueDeviceId::retrieve_wm_udid(&world.events);
        WMUniqueDeviceId::JoinWorkers();
        EXPECT_TRUE(ids.events.empty()) << "not before the next frame, even when it was at hand";
        world.events.ProcessQueuedEvents();
        ASSERT_EQ(ids.events.size(), 1u);
        EXPECT_EQ(ids.events[0].id, c.success ? c.vendor : "");
        EXPECT_EQ(ids.events[0].success, c.success);
        // One blank lookup logs the message twice, a good one not at all.
        EXPECT_EQ(log.Count("unique device id is blank"), c.success ? 0u : 2u);
    }
}

TEST_F(VitalTasksTest, AGameEndedBeforeTheEventCameJoinsTheWorker)
{
    CCore::SetVendorID(Uuid);
    auto events = std::make_unique<CEventManager>();
    WMUniqueDeviceId::retrieve_wm_udid(events.get());
    // As the game's shutdown does before its event manager goes; the queued event goes with it.
    WMUniqueDeviceId::JoinWorkers();
    // The order matters: with the worker joined, nothing can post to the manager once it is
    // deleted.
    events.reset();
}

TEST_F(VitalTasksTest, TheQueueStoresTheIdThenSendsTheAttributionOnce)
{
    CCore::SetVendorID(Uuid);
    const std::shared_ptr<CompoundTask> tasks = StartMenuTasks();
    EXPECT_FALSE(tasks->IsDone()) << "waiting for the id's event";
    EXPECT_TRUE(retrieved.events.empty());
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(WMManager::GetInstance()->GetDeviceID(), Uuid);
    EXPECT_EQ(retrieved.events.size(), 1u);
    EXPECT_EQ(ads.GetCurrencies().size(), 1u) << "the ads are set up in the same delivery";
    EXPECT_EQ(Attributions(), 0u);
    // This call does work as well as report: it lets the queue take its last step, so the
    // attribution count goes from 0 to 1 across it.
    EXPECT_TRUE(tasks->IsDone());
    ASSERT_EQ(Attributions(), 1u);
    const SAnalyticsEvent& attribution = web.analytics.queuedEvents.back();
    // All three parameters join a prefix to the device id; the first two are then hashed with MD5,
    // the third is sent as it is.
    EXPECT_EQ(attribution.parameters.at("ad_id"), GetMD5Hex(std::string("AD9") + Uuid));
    EXPECT_EQ(attribution.parameters.at("attribution_id"), GetMD5Hex(std::string("ATTR") + Uuid));
    EXPECT_EQ(attribution.parameters.at("provider_id"), std::string("NO_VYRN") + Uuid);
    EXPECT_TRUE(web.http.Sent().empty()) << "no token, no payment request";
    // Polling a finished queue again must not send a second attribution.
    EXPECT_TRUE(tasks->IsDone());
    EXPECT_EQ(Attributions(), 1u);
}

TEST_F(VitalTasksTest, AFailedLookupKeepsTheIdAndStillAnnouncesIt)
{
    WMManager::GetInstance()->SetDeviceID("kept");
    CCore::SetVendorID("");
    const std::shared_ptr<CompoundTask> tasks = StartMenuTasks();
    world.events.ProcessQueuedEvents();
    EXPECT_EQ(WMManager::GetInstance()->GetDeviceID(), "kept");
    EXPECT_EQ(retrieved.events.size(), 1u);
    EXPECT_TRUE(tasks->IsDone());
    EXPECT_EQ(Attributions(), 1u) << "the attribution runs on the id kept";
}

TEST_F(VitalTasksTest, AMenuGoneBeforeTheIdLeavesTheLateEventHarmless)
{
    CCore::SetVendorID(Uuid);
    // The returned pointer is dropped at once, so the queue is gone while the id's event still
    // waits to be delivered.
    StartMenuTasks();
    world.events.ProcessQueuedEvents();
    EXPECT_TRUE(retrieved.events.empty());
    EXPECT_EQ(WMManager::GetInstance()->GetDeviceID(), "");
    EXPECT_EQ(Attributions(), 0u);
}

TEST_F(VitalTasksTest, ASecondMenuRunsTheTasksAgainWhileTheAdsAreSetUpOnce)
{
    CCore::SetVendorID(Uuid);
    for (int menu = 0; menu < 2; ++menu)
    {
        const std::shared_ptr<CompoundTask> tasks = StartMenuTasks();
        world.events.ProcessQueuedEvents();
        EXPECT_TRUE(tasks->IsDone());
    }
    EXPECT_EQ(retrieved.events.size(), 2u);
    EXPECT_EQ(Attributions(), 2u);
    EXPECT_EQ(ads.GetCurrencies().size(), 1u);
}

TEST_F(VitalTasksTest, ATokenSendsTheAppleRequestWithTheSessionId)
{
    CCore::SetVendorID(Uuid);
    CCore::SetAttributionToken("token-1");
    LogCapture log;
    const std::shared_ptr<CompoundTask> tasks = StartMenuTasks();
    world.events.ProcessQueuedEvents();
    EXPECT_TRUE(tasks->IsDone());
    ASSERT_EQ(web.http.Sent().size(), 1u);
    const std::string session = StringHelper::Format("%d", JZAnalytics::GetInstance()->GetSessionID());
    EXPECT_EQ(web.SentEnvelope(0).at("data").get_str(),
              R"({"sessionid":")" + session + R"(","token":"token-1"})" + "\n");
    // The server's type and reason must reach the log, with "Fix: " left blank.
    web.Answer(500, WebApiFixture::ErrorReply("ERR_ATTRIBUTION", "no such token"));
    EXPECT_TRUE(
        log.Contains("Attribution Error: Code: 3\nType: ERR_ATTRIBUTION\nReason: no such token\nFix: "));
    CCore::SetAttributionToken("two words");
    // The refused token also clears "token-1"; the old one is not kept.
    EXPECT_EQ(CCore::GetAttributionToken(), "") << "a token of other than visible ASCII is refused";
}
