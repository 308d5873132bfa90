/*
 * Checks the static file client facade against a fake client that records what it is given. The
 * tests call the facade, read the recorded arguments back from the fake, and end downloads by hand
 * through the fake to see the caller's callback run. The last test removes the client altogether
 * and checks how the facade answers without one. The installed client is shared static state, so
 * each test puts the previous one back.
 */
#include "Networking/WMAPI/WMFileClient.h"

#include "Support/FakeWMFileClient.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Installs a fake client for one test and puts the previous one back.
class WMFileClientTest : public ::testing::Test
{
protected:
    // Installing a client returns the one it replaces; holding that pointer keeps it alive until
    // TearDown hands it back.
    void SetUp() override { m_previous = WMFileClient::SetImplementation(client); }
    void TearDown() override { WMFileClient::SetImplementation(m_previous); }

    std::shared_ptr<CFakeWMFileClient> client = std::make_shared<CFakeWMFileClient>();

private:
    std::shared_ptr<IWMFileClientImpl> m_previous;
};

struct SCallbackRecord
{
    int calls = 0;
    bool success = false;
    std::string folder;
    std::string filename;
    // Kept as a bare pointer so that a test can compare addresses; it is valid only as long as the
    // error passed to the callback lives.
    const WMError* error = nullptr;
};

// Captures the record by reference, so the record must still exist when the fake finishes the
// download.
WMFileClientCallback_t Recorder(SCallbackRecord& record)
{
    return
        [&record](bool success, const std::string& folder, const std::string& filename, const WMError* error)
    {
        ++record.calls;
        record.success = success;
        record.folder = folder;
        record.filename = filename;
        record.error = error;
    };
}

// Stand-ins for the services; the facade only passes the pointers on.
CBaseFileIO* const FileIO = reinterpret_cast<CBaseFileIO*>(0x1000);
// The two made-up addresses differ, so swapped arguments would show up. They may be compared but
// never dereferenced.
CEventManager* const Events = reinterpret_cast<CEventManager*>(0x2000);
} // namespace

TEST_F(WMFileClientTest, InitialiseForwardsServicesAndAnswer)
{
    // Without file access the answer is false, yet the event manager has already been passed on.
    // The failed call does not block a later one, which succeeds once file access is given.
    EXPECT_FALSE(WMFileClient::Initialise(nullptr, Events));
    EXPECT_EQ(client->events, Events);
    EXPECT_TRUE(WMFileClient::Initialise(FileIO, Events));
    EXPECT_EQ(client->fileIO, FileIO);
    // Later calls answer true at once.
    EXPECT_TRUE(WMFileClient::Initialise(nullptr, nullptr));
    // Still the earlier pointer: the call with two nulls answered true without overwriting the
    // services.
    EXPECT_EQ(client->fileIO, FileIO);
}

TEST_F(WMFileClientTest, UrlDownloadPassesEverythingAndTheRenderOption)
{
    // Two settings get values of their own, 5 and 512, so the checks below can tell that the
    // caller's options arrived.
    SHttpTimeoutOptions timeouts;
    timeouts.connectSeconds = 5;
    timeouts.lowSpeedLimit = 512;
    SCallbackRecord record;

    // The facade takes a bool for rendering and turns it into an option: true becomes
    // RENDER_STORED_FILE and false becomes RENDER_NONE. The two calls also use opposite protect
    // values, so a mix-up of the two flags would be noticed.
    EXPECT_TRUE(
        WMFileClient::Download("https://files.example/a/news.json", Recorder(record), timeouts, true, false));
    EXPECT_TRUE(
        WMFileClient::Download("https://files.example/b.json", nullptr, SHttpTimeoutOptions(), false, true));
    ASSERT_EQ(client->Downloads().size(), 2u);
    const CFakeWMFileClient::SDownload& first = client->Downloads()[0];
    EXPECT_EQ(first.url, "https://files.example/a/news.json");
    EXPECT_EQ(first.render, RENDER_STORED_FILE);
    EXPECT_EQ(first.timeouts.connectSeconds, 5u);
    EXPECT_EQ(first.timeouts.lowSpeedLimit, 512u);
    EXPECT_FALSE(first.protect);
    EXPECT_EQ(client->Downloads()[1].render, RENDER_NONE);
    EXPECT_TRUE(client->Downloads()[1].protect);

    // The client's refusal comes back unchanged.
    EXPECT_TRUE(WMFileClient::IsDownloadPending("https://files.example/a/news.json"));
    // The same address is still pending from the first call, so the fake refuses it and the facade
    // returns that false.
    EXPECT_FALSE(WMFileClient::Download("https://files.example/a/news.json", nullptr, timeouts, true, false));

    // The callback travels with the call and reaches the caller when the download ends.
    const WMError failure(kWMErrorHttp, "HTTP Error: timeout", "", "", 504);
    // Index 0 is the first recorded download, the one that carries the recorder.
    client->Finish(0, false, "cache/folder", "news.json", &failure);
    EXPECT_EQ(record.calls, 1);
    EXPECT_FALSE(record.success);
    EXPECT_EQ(record.folder, "cache/folder");
    EXPECT_EQ(record.filename, "news.json");
    // Compares addresses, not contents: the error object must reach the caller without being
    // copied.
    EXPECT_EQ(record.error, &failure);
    EXPECT_FALSE(WMFileClient::IsDownloadPending("https://files.example/a/news.json"));
}

TEST_F(WMFileClientTest, StoredFileDownloadPassesEveryArgument)
{
    SCallbackRecord record;
    EXPECT_TRUE(WMFileClient::DownloadFile("wmapi", "skusettings", "abc.json", true, false,
                                           FILE_PERMISSION_PUBLIC, Recorder(record), true));
    ASSERT_EQ(client->Downloads().size(), 1u);
    const CFakeWMFileClient::SDownload& download = client->Downloads()[0];
    EXPECT_EQ(download.appID, "wmapi");
    EXPECT_EQ(download.owner, "skusettings");
    EXPECT_EQ(download.filename, "abc.json");
    // The two neighbouring flags were passed as true and false, so an exchange of them on the way
    // would fail here.
    EXPECT_TRUE(download.envelopeReply);
    EXPECT_FALSE(download.storedFileContent);
    EXPECT_EQ(download.permissions, FILE_PERMISSION_PUBLIC);
    EXPECT_TRUE(download.protect);
    EXPECT_TRUE(WMFileClient::IsDownloading("abc.json"));
    EXPECT_FALSE(WMFileClient::IsDownloading("other.json"));

    // A private file needs a signed-in user.
    EXPECT_FALSE(WMFileClient::DownloadFile("9", "", "save.json", true, true, FILE_PERMISSION_PRIVATE,
                                            nullptr, false));
    // The same call as the refused one; only the sign-in state differs, so that alone decides the
    // answer.
    client->signedIn = true;
    EXPECT_TRUE(WMFileClient::DownloadFile("9", "", "save.json", true, true, FILE_PERMISSION_PRIVATE, nullptr,
                                           false));

    // Ends only "abc.json", and with no error given the callback receives null.
    client->Finish(0, true, "com.wexmoor.vyrn/wmapi/skusettings", "abc.json");
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.success);
    EXPECT_EQ(record.error, nullptr);
    EXPECT_FALSE(WMFileClient::IsDownloading("abc.json"));
}

TEST_F(WMFileClientTest, CacheQueriesForwardTheRecords)
{
    // The quotes are part of the tag's value and must come back with it.
    client->SetCacheRecord("com.wexmoor.vyrn/9/news.json", "\"v1\"", "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_TRUE(WMFileClient::IsFileCached("com.wexmoor.vyrn/9/news.json"));
    EXPECT_EQ(WMFileClient::GetCachedETag("com.wexmoor.vyrn/9/news.json"), "\"v1\"");
    EXPECT_EQ(WMFileClient::GetCachedDigest("com.wexmoor.vyrn/9/news.json"),
              "0cc175b9c0f1b6a831c399e269772661");

    // A path without a record answers false and empty strings.
    EXPECT_FALSE(WMFileClient::IsFileCached("com.wexmoor.vyrn/9/other.json"));
    EXPECT_EQ(WMFileClient::GetCachedETag("com.wexmoor.vyrn/9/other.json"), "");
    EXPECT_EQ(WMFileClient::GetCachedDigest("com.wexmoor.vyrn/9/other.json"), "");
}

// Does not use the fixture, so it removes the client and restores it by itself. The checks are
// non-fatal, which lets a failed one still reach the restoring call at the end.
TEST(WMFileClientWithoutClient, DownloadsAreRefusedAndQueriesAnswerEmpty)
{
    std::shared_ptr<IWMFileClientImpl> previous = WMFileClient::SetImplementation(nullptr);
    // Must exist before the refused calls so that their log lines are caught.
    LogCapture log;
    SCallbackRecord record;

    EXPECT_FALSE(WMFileClient::Initialise(FileIO, Events));
    EXPECT_FALSE(WMFileClient::Download("https://files.example/a.json", Recorder(record),
                                        SHttpTimeoutOptions(), false, false));
    EXPECT_FALSE(WMFileClient::DownloadFile("9", "", "a.json", true, true, FILE_PERMISSION_PUBLIC,
                                            Recorder(record), false));
    EXPECT_TRUE(log.Contains("No file client: Download refused"));
    EXPECT_TRUE(log.Contains("No file client: DownloadFile refused"));
    // A refusal is told by the return value and the log alone; the callback passed in is not run.
    EXPECT_EQ(record.calls, 0);

    EXPECT_FALSE(WMFileClient::IsDownloading("a.json"));
    EXPECT_FALSE(WMFileClient::IsDownloadPending("https://files.example/a.json"));
    EXPECT_FALSE(WMFileClient::IsFileCached("a.json"));
    EXPECT_EQ(WMFileClient::GetCachedETag("a.json"), "");
    EXPECT_EQ(WMFileClient::GetCachedDigest("a.json"), "");

    WMFileClient::SetImplementation(previous);
}
