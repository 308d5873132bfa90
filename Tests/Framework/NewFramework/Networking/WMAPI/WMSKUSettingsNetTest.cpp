/*
 * Runs the SKU settings end to end: the real file client and request manager fetch a build map and
 * then a settings file from a local server that publishes a temporary folder. Init or Refresh
 * starts a cycle, FinishCycle pumps the requests until it ends and then delivers the queued
 * events, which the counters count. The settings, the file client implementation and the web API
 * connection are process-wide, so SetUp installs them and TearDown undoes that.
 */
#include "Networking/WMAPI/WMSKUSettings.h"

#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"

#include <gtest/gtest.h>

namespace
{
// The count rises when the event manager delivers an event, not when it is queued.
template <typename T> struct SCounter : CObserver<T>
{
    void HandleEvent(T*) override { ++count; }
    int count = 0;
};

// The settings through the real file client and request manager against the local server,
// which publishes a build map ("Default" on branch "live") and the branch's settings from a
// folder of the test.
class WMSKUSettingsNetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        publish.Write("appdocs/9/appdocs/skuBranch.json", R"({"Default": {"branch": "live"}})");
        Publish(R"({"round": 1})");
        ASSERT_TRUE(server.Start({"--publish", publish.Path()}, WebApiFixture::ClientKey)) << server.Error();
        server.ConnectWebApi(http);
        auto client = std::make_shared<WMFileClientImpl>();
        client->Initialise(files.io.get(), &events);
        m_previous = WMFileClient::SetImplementation(client);
        pointers.m_pFileIO = files.io.get();
        pointers.m_pEventManager = &events;
        available.Subscribe(&events);
        updated.Subscribe(&events);
        cached.Subscribe(&events);
        WMSKUSettings::GetInstance()->Reset();
    }
    void TearDown() override
    {
        // The settings are reset first, while the client, the event manager and the request
        // manager they work with still exist.
        WMSKUSettings::GetInstance()->Reset();
        WMFileClient::SetImplementation(m_previous);
        WebServicesServer::DisconnectWebApi();
        http.Shutdown();
    }

    static WMSKUSettings& Settings() { return *WMSKUSettings::GetInstance(); }
    bool Init()
    {
        int32_t appID = 9;
        int32_t skuID = 902;
        // The published map has no "0.1-linux" entry, so the branch comes from the second name,
        // "Default".
        return Settings().Init(&pointers, appID, skuID, {"0.1-linux", "Default"}, "Assets", {});
    }
    void Publish(const std::string& settings) const { publish.Write("skusettings/live.json", settings); }
    // Runs the requests until the cycle ended, then the next frame's events.
    bool FinishCycle()
    {
        // False means the cycle was still downloading when the pumping stopped.
        const bool ended = RunRequestsUntil(http, [] { return !Settings().IsDownloading(); });
        events.ProcessQueuedEvents();
        return ended;
    }
    int32_t Round() const { return Settings().GetValue("round", true).get_int(); }

    TempFolder publish;
    TestFileIO files;
    WebServicesServer server;
    CCurlHttpRequestManager http;
    CEventManager events;
    IBasePointers pointers;
    SCounter<WMSKUSettingsAvailableEvent> available;
    SCounter<WMSKUSettingsUpdatedEvent> updated;
    SCounter<WMSKUSettingsCacheAvailableEvent> cached;

private:
    std::shared_ptr<IWMFileClientImpl> m_previous;
};
} // namespace

TEST_F(WMSKUSettingsNetTest, CyclesDeliverTheServersSettingsAndTheKeptCopiesOutliveIt)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(FinishCycle());
    EXPECT_EQ(available.count, 1);
    ASSERT_TRUE(Settings().HasDownloaded());
    EXPECT_EQ(Round(), 1);

    Publish(R"({"round": 2})");
    Settings().Refresh(1);
    ASSERT_TRUE(FinishCycle());
    EXPECT_EQ(updated.count, 1);
    EXPECT_EQ(Round(), 2);

    server.Stop();
    // Attempt 3 falls back to the copies the earlier cycles left on disk. The settings then count
    // as cached and no longer as downloaded, and no retry is recorded.
    Settings().Refresh(3);
    ASSERT_TRUE(FinishCycle());
    EXPECT_EQ(cached.count, 1);
    EXPECT_TRUE(Settings().HasCachedSettings());
    EXPECT_FALSE(Settings().HasDownloaded());
    EXPECT_EQ(Settings().GetRetryAttempt(), 0u);
}

TEST_F(WMSKUSettingsNetTest, ABuildMapWithACorruptedSignatureIsRefused)
{
    // The setting stays in force on the server until the empty value below clears it.
    ASSERT_TRUE(server.Control(R"({"signature": "bad"})"));
    LogCapture log;
    ASSERT_TRUE(Init());
    ASSERT_TRUE(FinishCycle());
    EXPECT_TRUE(log.Contains("Failed to verify SKU build map file"));
    EXPECT_FALSE(Settings().HasDownloaded());
    EXPECT_EQ(available.count, 0);
    EXPECT_EQ(Settings().GetRetryAttempt(), 1u);

    ASSERT_TRUE(server.Control(R"({"signature": ""})"));
    // The refused cycle recorded attempt 1, so this is attempt 2. Its success raises "available",
    // as no settings had arrived before.
    Settings().Refresh(Settings().GetRetryAttempt() + 1);
    ASSERT_TRUE(FinishCycle());
    EXPECT_EQ(available.count, 1);
    EXPECT_EQ(Round(), 1);
}
