#include "Game/Application/GameServiceReactions.h"

#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Support/FakeWMFileClient.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

namespace
{
enum eState
{
    FailedOnce,  // the first cycle failed at attempt 1
    Downloading, // a cycle runs
    SettingsRead,
    Offline, // no static host
};

struct SCase
{
    const char* name;
    eState state;
    bool reachable;
    bool received;
    float step;
    float timer;
    // What the frame did: the attempt it asked for (0: nothing) and the timer afterwards.
    uint32_t attempt;
    float timerAfter;
};

// The frame's retry step over reachability and the settings' state, against the fake file
// client: a started cycle shows as a new build-map download, whose attempt shows once it fails.
TEST(SettingsRetry, AsksForTheAttemptReachabilityAndStateCallFor)
{
    const SCase cases[] = {
        {"reachable, counting down", FailedOnce, true, false, 0.05f, 10.0f, 0, 9.95f},
        {"reachable, time is up", FailedOnce, true, false, 0.05f, 0.04f, 2, 10.0f},
        {"reachable, settings received", FailedOnce, true, true, 0.05f, 0.04f, 0, 0.04f},
        {"reachable, downloading", Downloading, true, false, 0.05f, 0.04f, 0, 0.04f},
        {"unreachable, nothing read", FailedOnce, false, false, 0.05f, 5.0f, 3, 5.0f},
        {"unreachable, downloading", Downloading, false, false, 0.05f, 5.0f, 0, 5.0f},
        {"unreachable, settings read", SettingsRead, false, false, 0.05f, 5.0f, 0, 5.0f},
        {"offline configuration", Offline, false, false, 0.05f, 0.0f, 0, 0.0f},
        {"offline configuration, reachable", Offline, true, false, 0.05f, 0.0f, 0, 0.0f},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        WebApiFixture web;
        if (test.state == Offline)
            WMEndpoints::SetServices(SWMServices());
        TestFileIO files;
        CEventManager events;
        IBasePointers pointers;
        pointers.m_pFileIO = files.io.get();
        pointers.m_pEventManager = &events;
        auto client = std::make_shared<CFakeWMFileClient>();
        std::shared_ptr<IWMFileClientImpl> previous = WMFileClient::SetImplementation(client);
        WMSKUSettings& settings = *WMSKUSettings::GetInstance();
        settings.Reset();
        int32_t appID = 9;
        int32_t skuID = 902;
        ASSERT_TRUE(settings.Init(&pointers, appID, skuID, {"Default"}, "Assets", {}));
        const WMError unreachable(kWMErrorHttp, "unreachable", "HTTP:Connection", "", -1);
        if (test.state == FailedOnce || test.state == SettingsRead)
            client->Finish(0, false, "com.wexmoor.vyrn/maps", "skuBranch", &unreachable);
        if (test.state == SettingsRead)
        {
            json_spirit::mObject kept;
            kept["a"] = 1;
            settings.ApplyLocalSettings(kept); // stands in for any settings read in this run
        }
        const size_t before = client->Downloads().size();

        float timer = test.timer;
        ProcessSettingsRetry(settings, test.received, test.reachable, test.step, timer);
        EXPECT_FLOAT_EQ(timer, test.timerAfter);
        if (test.attempt == 0)
            EXPECT_EQ(client->Downloads().size(), before);
        else
        {
            ASSERT_EQ(client->Downloads().size(), before + 1);
            EXPECT_EQ(settings.GetRetryAttempt(), 0u);
            client->Finish(before, false, "com.wexmoor.vyrn/maps", "skuBranch", &unreachable);
            // Attempts from 3 on read the kept copies instead of waiting for a retry.
            EXPECT_EQ(settings.GetRetryAttempt(), test.attempt < 3 ? test.attempt : 0u);
        }
        settings.Reset();
        WMFileClient::SetImplementation(previous);
    }
}
} // namespace
