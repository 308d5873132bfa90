/*
 * Checks the SKU settings cycle step by step against a fake file client. A cycle downloads the
 * build map, takes a branch from it, downloads that branch's settings file and queues an event.
 * The test plays the server: it writes a file and its digest record to the cache, then finishes
 * the last download, upon which the settings read the file and go on to the next step. The
 * settings and the file client are process-wide, so the fixture resets and restores them around
 * each test, and the counters move once the queued events are processed.
 */
#include "Networking/WMAPI/WMSKUSettings.h"

#include "BaseApplication/BasePointers.h"
#include "Events/EventManager.h"
#include "Events/Observer.h"
#include "Networking/WMAPI/Impl/WMSKUSettingsImpl.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Support/FakeWMFileClient.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Utilities/Digests.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

namespace
{
// Folders are relative to the cache folder and, joined with a file name, also serve as keys of the
// cache records.
constexpr const char* MapFolder = "com.wexmoor.vyrn/maps";
constexpr const char* SettingsFolder = "com.wexmoor.vyrn/wmapi/skusettings";
constexpr const char* BuildMapURL = "https://static.test/appdocs/9/appdocs/skuBranch";

// Counts deliveries, so a test must process the queued events before it reads the count.
template <typename T> struct SCounter : CObserver<T>
{
    void HandleEvent(T*) override { ++count; }
    int count = 0;
};

// The settings against the fake file client: the test finishes each download with a file it
// wrote to the cache folder, stored in the protected format as the real client stores it.
struct WMSKUSettingsTest : testing::Test
{
    WMSKUSettingsTest()
    {
        m_previous = WMFileClient::SetImplementation(client);
        WMSKUSettings::GetInstance()->Reset();
        pointers.m_pFileIO = files.io.get();
        pointers.m_pEventManager = &events;
        available.Subscribe(&events);
        updated.Subscribe(&events);
        cached.Subscribe(&events);
    }
    ~WMSKUSettingsTest() override
    {
        // Reset comes first, while the fake client and the event manager still exist; the members
        // are destroyed after this body.
        WMSKUSettings::GetInstance()->Reset();
        WMFileClient::SetImplementation(m_previous);
    }

    // The names are tried in order. The callback counts separately from the events, as it must run
    // for the first settings only and not for later updates.
    bool Init(std::vector<std::string> names = {"1.0-linux", "Default"})
    {
        int32_t appID = 9;
        int32_t skuID = 902;
        return Settings().Init(&pointers, appID, skuID, std::move(names), "Assets", [this](bool) { ++firstCalls; });
    }
    static WMSKUSettings& Settings() { return *WMSKUSettings::GetInstance(); }

    // Stores the bytes as the client would and records their digest.
    void Keep(const std::string& folder, const std::string& name, const std::string& text)
    {
        // The digest is taken over the encoded bytes as they lie on disk, not over the plain text;
        // otherwise the settings would refuse the file.
        const std::string stored = CJSONWrapper::EncodeFileData(text, ENCRYPTION_PROTECTED);
        files.folder.Write(TestFileIO::CacheFolder() + folder + "/" + name, stored);
        client->SetCacheRecord(folder + "/" + name, "\"e\"", GetSaltedMD5Hex(stored));
    }
    static std::string BuildMap(const std::string& map) { return WebApiFixture::SignedReply(map); }
    // Unlike the build map, the stored settings file has no signed envelope, just an object with a
    // "settings" member.
    static std::string SettingsFile(const std::string& settings) { return R"({"settings": )" + settings + "}"; }

    // Finishes the last download with the file, or fails it as an unreachable server would.
    void Succeed(const std::string& folder, const std::string& name)
    {
        // The file must be in place before this call, because it is read while the download is
        // being finished. A download must also have been started, or size() - 1 would wrap around.
        client->Finish(client->Downloads().size() - 1, true, folder, name);
    }
    void Fail(const std::string& folder, const std::string& name)
    {
        const WMError error(kWMErrorHttp, "unreachable", "HTTP:Connection", "", -1);
        client->Finish(client->Downloads().size() - 1, false, folder, name, &error);
    }
    // One good cycle: the build map names "live", the settings file holds the settings.
    void RunCycle(const std::string& settings)
    {
        Keep(MapFolder, "skuBranch", BuildMap(R"({"Default": {"branch": "live"}})"));
        Succeed(MapFolder, "skuBranch");
        Keep(SettingsFolder, LiveFile(), SettingsFile(settings));
        // The first Succeed started the settings download, so "last download" now means a
        // different one than two lines above.
        Succeed(SettingsFolder, LiveFile());
        events.ProcessQueuedEvents();
    }
    // The name is derived from app, SKU and branch, so the settings of two branches are kept in
    // different files.
    static std::string LiveFile() { return WMSKUSettingsImpl::SettingsHash(9, 902, "live") + ".json"; }

    WebApiFixture web;
    TestFileIO files;
    CEventManager events;
    IBasePointers pointers;
    std::shared_ptr<CFakeWMFileClient> client = std::make_shared<CFakeWMFileClient>();
    SCounter<WMSKUSettingsAvailableEvent> available;
    SCounter<WMSKUSettingsUpdatedEvent> updated;
    SCounter<WMSKUSettingsCacheAvailableEvent> cached;
    int firstCalls = 0;

private:
    std::shared_ptr<IWMFileClientImpl> m_previous;
};
} // namespace

TEST_F(WMSKUSettingsTest, TheBuildMapChoosesTheBranchOfTheFirstLiveName)
{
    struct SCase
    {
        const char* map;
        const char* branch;
    };
    // A deprecated entry and one with an empty branch are both skipped in favour of "Default",
    // while a usable first entry wins with "beta". When no name matches, the settings file is
    // still requested, under the hash of an empty branch.
    const SCase cases[] = {
        {R"({"1.0-linux": {"status": "deprecated", "branch": "old"}, "Default": {"branch": "live"}})", "live"},
        {R"({"1.0-linux": {"branch": ""}, "Default": {"branch": "live"}})", "live"},
        {R"({"1.0-linux": {"branch": "beta"}, "Default": {"branch": "live"}})", "beta"},
        {R"({"Other": {"branch": "live"}})", ""},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.map);
        // Init refuses to run twice, so each row needs a reset. The new client also drops the
        // downloads recorded for the row before.
        Settings().Reset();
        client = std::make_shared<CFakeWMFileClient>();
        WMFileClient::SetImplementation(client);
        ASSERT_TRUE(Init());
        ASSERT_EQ(client->Downloads().back().url, BuildMapURL);
        EXPECT_TRUE(client->Downloads().back().protect);
        Keep(MapFolder, "skuBranch", BuildMap(test.map));
        Succeed(MapFolder, "skuBranch");
        // Finishing the build map started this download, so back() is no longer the one checked
        // above.
        const CFakeWMFileClient::SDownload& download = client->Downloads().back();
        EXPECT_EQ(download.appID, "wmapi");
        EXPECT_EQ(download.owner, "skusettings");
        EXPECT_TRUE(download.envelopeReply);
        EXPECT_EQ(download.filename, WMSKUSettingsImpl::SettingsHash(9, 902, test.branch) + ".json");
    }
    // A fixed value pins the hash formula itself, which the rows cannot do because both of their
    // sides use the same function.
    EXPECT_EQ(WMSKUSettingsImpl::SettingsHash(9, 902, ""), "16d9a94e73df0785a3224e97fe8db96a");
}

TEST_F(WMSKUSettingsTest, ABadBuildMapIsLoggedAndRecordsTheRetry)
{
    struct SCase
    {
        std::string file;
        const char* line;
    };
    // The rows fail at successive stages: a wrong signature, an error envelope, a file that is not
    // an object, and a correctly signed map whose data is an array instead of an object.
    const SCase cases[] = {
        {R"({"error": null, "data": "{}", "sig": "0000"})", "Failed to verify SKU build map file"},
        {WebApiFixture::ErrorReply("Server", "down"), "Failed to parse SKU build map file"},
        {"[1, 2]", "Failed to parse SKU build map file"},
        {BuildMap("[1]"), "Failed to parse SKU build map"},
    };
    ASSERT_TRUE(Init());
    // Ends the cycle that Init began, since a Refresh during a download would start no new one.
    Fail(MapFolder, "skuBranch");
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.file);
        Settings().Refresh(2);
        Keep(MapFolder, "skuBranch", test.file);
        LogCapture log;
        Succeed(MapFolder, "skuBranch");
        EXPECT_TRUE(log.Contains(test.line));
        EXPECT_TRUE(log.Contains("Failed to read freshly downloaded SKU build map"));
        // A failed cycle records the attempt number it was started with, here the 2 given to
        // Refresh. A cycle begun by Init counts as attempt 1.
        EXPECT_EQ(Settings().GetRetryAttempt(), 2u);
        EXPECT_FALSE(Settings().IsDownloading());
    }
}

TEST_F(WMSKUSettingsTest, ACycleDeliversAvailableOnceThenUpdated)
{
    ASSERT_TRUE(Init());
    EXPECT_FALSE(Init());
    EXPECT_TRUE(Settings().IsDownloading());
    RunCycle(R"({"events": [], "a": 1})");
    EXPECT_EQ(available.count, 1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_TRUE(Settings().HasDownloaded());
    EXPECT_EQ(Settings().GetValue("a", false).get_int(), 1);
    EXPECT_FALSE(Init());

    Settings().Refresh(1);
    RunCycle(R"({"a": 2})");
    EXPECT_EQ(available.count, 1);
    EXPECT_EQ(updated.count, 1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(Settings().GetValue("a", false).get_int(), 2);
    // New settings replace the old ones as a whole and are not merged, so a key missing from the
    // second file reads as null.
    EXPECT_TRUE(Settings().GetValue("events", false).is_null());
}

TEST_F(WMSKUSettingsTest, ABadSettingsFileChangesNothingSoTheNextGoodOneIsTheFirst)
{
    ASSERT_TRUE(Init());
    Keep(MapFolder, "skuBranch", BuildMap(R"({"Default": {"branch": "live"}})"));
    Succeed(MapFolder, "skuBranch");
    const std::string good = CJSONWrapper::EncodeFileData(SettingsFile("{}"), ENCRYPTION_PROTECTED);
    // "digest" stores good bytes under a wrong digest, "json" an array instead of an object, and
    // "members" an object whose "settings" is a number. Each must be refused with its own log
    // line.
    for (const char* broken : {"digest", "json", "members"})
    {
        SCOPED_TRACE(broken);
        const std::string name(broken);
        if (name == "digest")
        {
            // Written by hand because Keep would record the matching digest.
            files.folder.Write(TestFileIO::CacheFolder() + SettingsFolder + "/" + LiveFile(), good);
            client->SetCacheRecord(std::string(SettingsFolder) + "/" + LiveFile(), "\"e\"", "feedface");
        }
        else
            Keep(SettingsFolder, LiveFile(), name == "json" ? "[1]" : R"({"settings": 3})");
        LogCapture log;
        Succeed(SettingsFolder, LiveFile());
        EXPECT_TRUE(log.Contains(name == "digest"   ? "Failed to parse SKU file: SKU file: JSON Parse Error 0x02"
                                 : name == "json" ? "SKU file: JSON Parse Error 0x03"
                                                  : "Couldn't find 'settings' object in SKU file"));
        EXPECT_TRUE(log.Contains("Failed to read freshly downloaded SKU settings, all hope is lost?"));
        EXPECT_FALSE(Settings().HasDownloaded());
        EXPECT_EQ(Settings().GetRetryAttempt(), 1u);
        Settings().Refresh(1);
        // Passes the build map step again with the map kept before the loop, so that the next
        // file, including the good one after the loop, finds a settings download waiting.
        Succeed(MapFolder, "skuBranch");
    }
    Keep(SettingsFolder, LiveFile(), SettingsFile(R"({"a": 1})"));
    Succeed(SettingsFolder, LiveFile());
    events.ProcessQueuedEvents();
    // The three refused files left no trace, so the first good one raises "available" and not
    // "updated".
    EXPECT_EQ(available.count, 1);
    EXPECT_EQ(updated.count, 0);
    EXPECT_EQ(firstCalls, 1);
}

TEST_F(WMSKUSettingsTest, RefreshWhileDownloadingOnlyClearsTheRetryAttempt)
{
    ASSERT_TRUE(Init());
    Fail(MapFolder, "skuBranch");
    EXPECT_EQ(Settings().GetRetryAttempt(), 1u);
    Settings().Refresh(2);
    const size_t started = client->Downloads().size();
    // The cycle of attempt 2 is still running, so the call adds no download and that cycle simply
    // goes on.
    Settings().Refresh(1);
    EXPECT_EQ(client->Downloads().size(), started);
    EXPECT_EQ(Settings().GetRetryAttempt(), 0u);
    EXPECT_TRUE(Settings().IsDownloading());
}

TEST_F(WMSKUSettingsTest, AttemptThreeWithoutNetworkReadsTheKeptCopiesOncePerRun)
{
    // A run that downloaded before left its copies.
    Keep(MapFolder, "skuBranch", BuildMap(R"({"Default": {"branch": "live"}})"));
    // "both" is also in the later download, which shows which source wins; "kept" exists in this
    // copy alone.
    Keep(SettingsFolder, LiveFile(), SettingsFile(R"({"kept": 1, "both": "kept"})"));
    ASSERT_TRUE(Init());
    Fail(MapFolder, "skuBranch");
    // The copies are already on disk, but a failure at attempt 1 must not make the settings use
    // them.
    EXPECT_FALSE(Settings().HasCachedSettings());
    for (int run = 0; run < 2; ++run)
    {
        Settings().Refresh(3);
        // At attempt 3 this failure doesn't end the cycle: the kept map supplies the branch, so a
        // settings download follows. When that fails too, the kept settings are read. The second
        // round repeats this and must not raise the event again.
        Fail(MapFolder, "skuBranch");
        ASSERT_EQ(client->Downloads().back().filename, LiveFile());
        Fail(SettingsFolder, LiveFile());
        events.ProcessQueuedEvents();
    }
    EXPECT_TRUE(Settings().HasCachedSettings());
    EXPECT_FALSE(Settings().HasDownloaded());
    EXPECT_EQ(cached.count, 1);
    EXPECT_EQ(available.count, 0);

    Settings().Refresh(1);
    RunCycle(R"({"both": "downloaded", "fresh": true})");
    struct SCase
    {
        const char* key;
        bool useCache;
        const char* expected; // JSON text of the value
    };
    // A downloaded value wins even when the cache is allowed, so "both" gives "downloaded". The
    // kept copy answers just for keys the download lacks, and only with useCache set: "kept" gives
    // null without it and 1 with it.
    const SCase cases[] = {
        {"kept", false, "null"},         {"kept", true, "1"},
        {"both", true, "\"downloaded\""}, {"fresh", false, "true"},
        {"missing", true, "null"},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(json_spirit::write(Settings().GetValue(test.key, test.useCache)), test.expected) << test.key;
    // The kept values stay apart from the downloaded settings and are not copied into them.
    EXPECT_EQ(Settings().GetSettings().count("kept"), 0u);
}

TEST_F(WMSKUSettingsTest, WithoutAStaticHostNothingStartsAndLocalSettingsArriveAsADownload)
{
    WMEndpoints::SetServices(SWMServices());
    LogCapture log;
    // Init still succeeds without a host; the settings are then offline and wait for local values.
    ASSERT_TRUE(Init());
    EXPECT_TRUE(log.Contains("no static host is configured"));
    EXPECT_TRUE(Settings().IsOffline());
    EXPECT_TRUE(client->Downloads().empty());
    // Even attempt 3, which would otherwise turn to the kept copies, does nothing while offline.
    Settings().Refresh(3);
    EXPECT_TRUE(client->Downloads().empty());

    json_spirit::mObject local;
    local["a"] = 1;
    Settings().ApplyLocalSettings(local);
    // Applied twice to follow the same rule as downloads: the first call raises "available" and
    // runs the callback, the second raises "updated". Both events wait in the queue until it is
    // processed.
    Settings().ApplyLocalSettings(local);
    events.ProcessQueuedEvents();
    EXPECT_EQ(available.count, 1);
    EXPECT_EQ(updated.count, 1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(Settings().GetValue("a", false).get_int(), 1);
    EXPECT_FALSE(Settings().HasCachedSettings());
}
