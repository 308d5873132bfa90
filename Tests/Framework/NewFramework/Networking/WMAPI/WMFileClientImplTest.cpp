/*
 * Drives the file client against a fake request manager and a cache folder of its own. A test
 * starts a transfer, gives each waiting request its reply in the order of sending, and then looks
 * at the callback, the file on disk, the cached tag and the next request. A download is one
 * request. An upload first loads the file's header: a 403 leads straight to the save, while a
 * changed server copy is loaded in full and put to the conflict callback, whose decision ends the
 * transfer or starts the save. Replies are handled inside web.Answer, so results can be checked
 * right after it.
 */
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"

#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/FaultyFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Utilities/Compression/StringCompression.h"
#include "Utilities/Digests.h"
#include "Utilities/Encoding.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/StringHelper.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
constexpr const char* UserId = "u42";
// The storage prefix followed by the user id. Files of the app itself with no owner given are kept
// here once the session is open.
constexpr const char* UserFolder = "com.wexmoor.vyrn/u42";
constexpr const char* NewsURL = "https://files.test/news/feed.json";

// Gives file bytes the form they have inside an envelope: compressed, then base64. It both builds
// the server's replies and gives the text an upload is expected to send.
std::string StoredText(const std::string& bytes)
{
    std::string compressed;
    EXPECT_TRUE(CompressToString(std::vector<uint8_t>(bytes.begin(), bytes.end()), compressed));
    return EncodeBase64(compressed);
}

// A signed stored-file reply whose record carries the data text as it stands.
std::string StoredFileRecordReply(const std::string& filename, const std::string& dataText, const std::string& etag,
                                  bool success);

// A signed stored-file reply: the record of a file the server holds, or of none.
std::string StoredFileReply(const std::string& filename, const std::string& bytes, const std::string& etag,
                            bool success = true)
{
    return StoredFileRecordReply(filename, StoredText(bytes), etag, success);
}

// Takes the data text as it is, so a case can send text that is not base64 or does not decompress.
// StoredFileReply comes through here with properly encoded bytes.
std::string StoredFileRecordReply(const std::string& filename, const std::string& dataText, const std::string& etag,
                                  bool success)
{
    json_spirit::mObject storage;
    storage["filename"] = filename;
    storage["success"] = success;
    // A record of no file carries just its name and the flag, which the reply reader accepts when
    // success is false.
    if (success)
    {
        storage["data"] = dataText;
        storage["url"] = "https://static.test/9/u42/" + filename;
        storage["etag"] = etag;
        json_spirit::mObject options;
        for (const char* flag : {"isPublic", "compress", "decode", "reducedRedundancy"})
            options[flag] = false;
        storage["storageOptions"] = options;
    }
    json_spirit::mObject data;
    data["storage"] = storage;
    // The record is turned into text once and that text is signed, because the signature has to
    // match the data string exactly.
    return WebApiFixture::SignedReply(json_spirit::write(json_spirit::mValue(data)));
}

// Plain URL and public downloads get their tag from this HTTP header, while a signed reply carries
// it inside the stored-file record.
HttpHeaderMap ETagHeader(const std::string& etag)
{
    HttpHeaderMap headers;
    headers["ETag"] = etag;
    return headers;
}

// What a transfer reported. The count tells a callback that never ran from one that ran twice,
// which the other fields could not show.
struct SCompletion
{
    int calls = 0;
    bool success = false;
    std::string folder;
    std::string filename;
    // Kept apart from success, since a transfer can fail without an error or succeed with one.
    bool hadError = false;
    WMError error;
};

// The returned callback holds a reference, so the record has to outlive the transfer it is given
// to.
WMFileClientCallback_t Recorder(SCompletion& completion)
{
    return [&completion](bool success, const std::string& folder, const std::string& filename, const WMError* error)
    {
        ++completion.calls;
        completion.success = success;
        completion.folder = folder;
        completion.filename = filename;
        completion.hadError = error != nullptr;
        // The error is copied so that it can be read after the callback has returned. Without one,
        // a default error with code 0 replaces whatever an earlier call left.
        completion.error = error ? *error : WMError();
    };
}

// What the conflict callback was given. The resolve function is kept so that a test can decide
// later, twice, or after the client is gone.
struct SConflict
{
    int calls = 0;
    std::string folder;
    std::string localName;
    std::string serverName;
    // Noted while the callback runs, because the decision may delete or move the server copy
    // afterwards.
    bool serverCopyExisted = false;
    WMConflictResolveFunction_t resolve;
};

// The web API against the fake request manager, a cache folder of its own and a file client
// initialised on it; the session is signed in when a test opens it.
class WMFileClientImplTest : public ::testing::Test
{
protected:
    // The members below have their initialisers run before this body, so both the client and the
    // file access exist here.
    WMFileClientImplTest() { client->Initialise(files.io.get(), nullptr); }

    // Opens the session directly, without a login request, so the list of sent requests still
    // starts at index 0.
    void SignIn() { WMSessionTestAccess::Open(*WMManager::GetInstance()->GetSession(), "token-1", UserId); }

    // Turns a path as the client names it, such as com.wexmoor.vyrn/u42/p.dat, into its place in
    // this test's folder.
    std::filesystem::path CachePath(const std::string& path) const
    {
        return std::filesystem::path(files.folder / TestFileIO::CacheFolder()) / path;
    }
    // A missing file reads as empty text, the same as an empty one. Where the difference matters,
    // ask Cached as well.
    std::string ReadCached(const std::string& path) const
    {
        std::ifstream in(CachePath(path), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Writes past the client, so its table of cached files knows nothing of the change. Tests use
    // this for edited files and for files without a record.
    void WriteCached(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(CachePath(path).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the client reads them.
        std::ofstream(CachePath(path), std::ios::binary) << bytes;
    }
    bool Cached(const std::string& path) const { return std::filesystem::exists(CachePath(path)); }

    // A second client over the same folder, as the next start of the game makes.
    std::unique_ptr<WMFileClientImpl> Restart() const
    {
        // The new client knows only what the table on disk tells it, while the fixture's own
        // client goes on existing beside it.
        auto next = std::make_unique<WMFileClientImpl>();
        next->Initialise(files.io.get(), nullptr);
        return next;
    }

    // The callback captures the fixture and the record by reference, so both must still exist when
    // the conflict is reported.
    WMFileClientConflictCallback_t ConflictRecorder(SConflict& conflict)
    {
        return [this, &conflict](const std::string& folder, const std::string& localName,
                                 const std::string& serverName, WMConflictResolveFunction_t resolve)
        {
            ++conflict.calls;
            conflict.folder = folder;
            conflict.localName = localName;
            conflict.serverName = serverName;
            conflict.serverCopyExisted = Cached(folder + "/" + serverName);
            conflict.resolve = std::move(resolve);
        };
    }

    size_t CountEvents(const std::string& name) const
    {
        size_t count = 0;
        for (const SAnalyticsEvent& event : web.analytics.queuedEvents)
            count += event.name == name;
        return count;
    }
    // Returns the first event of that name or null. The pointer leads into the queue, so clearing
    // or extending the queue makes it invalid.
    const SAnalyticsEvent* FindEvent(const std::string& name) const
    {
        for (const SAnalyticsEvent& event : web.analytics.queuedEvents)
            if (event.name == name)
                return &event;
        return nullptr;
    }
    // The data member is itself JSON text inside the envelope and needs a second parse. If that
    // fails, the check reports it and an empty object is returned.
    json_spirit::mObject SentData(size_t index) const
    {
        json_spirit::mValue data;
        EXPECT_TRUE(json_spirit::read(web.SentEnvelope(index).at("data").get_str(), data));
        return data.type() == json_spirit::obj_type ? data.get_obj() : json_spirit::mObject();
    }

    // The order matters: members are destroyed in reverse, so the client goes first, while the
    // request manager and the file access it uses still exist.
    TestFileIO files;
    WebApiFixture web;
    std::unique_ptr<WMFileClientImpl> client = std::make_unique<WMFileClientImpl>();
};

// Answers every request inside SendRequest, as no real manager does, to show that a completion
// arriving while its action starts still advances the tree.
class CAnsweringAtOnce : public IHttpRequestManager
{
public:
    void SetUserAgent(const std::string&) override {}
    // The id is set on the copy and the completion delivered before this function returns, so the
    // callback runs while the caller has not yet been given the id.
    int32_t SendRequest(const SHttpRequest& request, IHttpCallback* callback) override
    {
        SHttpRequest answered = request;
        answered.requestId = ++m_lastId;
        answered.httpStatus = 200;
        answered.responseBody = "fresh";
        answered.responseHeaders["ETag"] = "\"1\"";
        DeliverHttpCompletion(*callback, answered);
        return answered.requestId;
    }
    void Update() override {}
    // A request is already finished when SendRequest returns, so there is nothing left to cancel,
    // to detach or to wait for.
    bool CancelRequest(int32_t) override { return false; }
    int32_t DetachCallback(IHttpCallback*) override { return 0; }
    void Shutdown() override {}
    bool HasRequestsInFlight() const override { return false; }
    void SetCABundlePath(const std::string&) override {}

private:
    int32_t m_lastId = 0;
};
} // namespace

TEST_F(WMFileClientImplTest, FoldersAreNamedFromTheURLTheAppAndTheOwner)
{
    // The folder is a hash of the address without its last part, so feed.json and other.png from
    // the same remote folder share one local folder.
    const std::string expected = "com.wexmoor.vyrn/" + GetMD5Hex("url:https://files.test/news");
    EXPECT_EQ(WMFileClientImpl::GetURLStoragePath(NewsURL), expected);
    EXPECT_EQ(WMFileClientImpl::GetURLStoragePath("https://files.test/news/other.png"), expected);
    EXPECT_EQ(WMFileClientImpl::GetURLFileName(NewsURL), "feed.json");

    EXPECT_EQ(client->GetStoragePath("wmapi", "skusettings"), "com.wexmoor.vyrn/wmapi/skusettings");
    SignIn();
    // For the app's own id 9 the folder leaves the id out, and an empty owner means the signed-in
    // user. Another app's id stays in the path, as in 4/u7.
    EXPECT_EQ(client->GetStoragePath("9", ""), UserFolder);
    EXPECT_EQ(client->GetStoragePath("4", "u7"), "com.wexmoor.vyrn/4/u7");

    // Shows that a real download writes to the folder that the static function names.
    ASSERT_TRUE(client->Download(NewsURL, nullptr, SHttpTimeoutOptions(), RENDER_NONE, false));
    web.Answer(200, "{}");
    EXPECT_TRUE(Cached(expected + "/feed.json"));
}

TEST_F(WMFileClientImplTest, HostileNamesAreRefusedAndNothingIsSentOrWritten)
{
    // Signing in first means that a refusal below comes from the name and not from a missing
    // session.
    SignIn();
    LogCapture log;
    // A file name must be a single plain part: no dots alone, no separator of either kind, no
    // control character. The owner becomes a folder name and is held to the same rule.
    const struct
    {
        const char* name;
        std::string filename;
        std::string owner;
    } storedCases[] = {
        {"parent", "..", ""},      {"here", ".", ""},          {"path", "a/b.dat", ""},
        {"control", "a\x01.dat", ""}, {"backslash", "a\\b", ""}, {"owner parent", "p.dat", ".."},
        {"owner path", "p.dat", "x/y"}, {"owner absolute", "p.dat", "/etc"},
    };
    for (const auto& hostile : storedCases)
    {
        SCOPED_TRACE(hostile.name);
        EXPECT_FALSE(client->Download("9", hostile.owner, hostile.filename, true, true, FILE_PERMISSION_PRIVATE,
                                      nullptr, false));
    }
    EXPECT_FALSE(client->Upload("..", {'x'}, FILE_PERMISSION_PRIVATE, nullptr, nullptr, true, false, 0));
    // The name is what follows the last slash, so this address has an empty one and the next has
    // "..". Each has its own log message.
    EXPECT_FALSE(client->Download("https://files.test/news/", nullptr, SHttpTimeoutOptions(), RENDER_NONE, false));
    EXPECT_FALSE(client->Download("https://files.test/news/..", nullptr, SHttpTimeoutOptions(), RENDER_NONE, false));
    EXPECT_TRUE(log.Contains("Filename empty, failed to download"));
    EXPECT_TRUE(log.Contains("not a plain file name"));
    EXPECT_TRUE(web.http.Sent().empty());
    // The cache folder may not have been created at all. Empty folders are accepted; a regular
    // file would mean that a refused name was written.
    const std::filesystem::path cache = CachePath("");
    if (std::filesystem::exists(cache))
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }
}

TEST_F(WMFileClientImplTest, ADuplicateDownloadSendsNothingAndUploadsQueueBehindTheRunningFile)
{
    SignIn();
    // This download is left unanswered, so the calls below all meet a file that is already in use.
    ASSERT_TRUE(client->Download("9", "", "p.dat", true, true, FILE_PERMISSION_PRIVATE, nullptr, false));
    // A second download of the same file is refused with false and its callback would not be kept,
    // unlike an upload, which waits for its turn.
    EXPECT_FALSE(client->Download("9", "", "p.dat", true, true, FILE_PERMISSION_PRIVATE, nullptr, false));
    EXPECT_EQ(web.http.Sent().size(), 1u);
    EXPECT_TRUE(client->IsDownloading("p.dat"));

    // Three uploads while the download runs: the second's data and callbacks give way to the third's.
    SCompletion second;
    SCompletion third;
    // A queued upload returns true although nothing is sent yet. There is one waiting place for
    // the file, and a later upload takes it over.
    EXPECT_TRUE(client->Upload("p.dat", {'1'}, FILE_PERMISSION_PRIVATE, nullptr, nullptr, true, false, 0));
    EXPECT_TRUE(client->Upload("p.dat", {'2'}, FILE_PERMISSION_PRIVATE, Recorder(second), nullptr, true, false, 0));
    EXPECT_TRUE(client->Upload("p.dat", {'3'}, FILE_PERMISSION_PRIVATE, Recorder(third), nullptr, true, false, 0));
    EXPECT_EQ(web.http.Sent().size(), 1u);

    // The download ends (no such file); the one pending upload starts with its header check.
    web.Answer(403, "");
    EXPECT_FALSE(client->IsDownloading("p.dat"));
    ASSERT_EQ(web.http.Sent().size(), 2u);
    // The waiting upload starts while the reply to the download is being handled, without another
    // call from the test.
    EXPECT_EQ(web.http.Sent()[1].key, "WM-pre-load");
    EXPECT_FALSE(client->IsDownloading("p.dat"));
    // A 403 to the header check means the server has no such file, so there can be no conflict and
    // the save follows at once.
    web.Answer(403, "");
    ASSERT_EQ(web.http.Sent().size(), 3u);
    EXPECT_EQ(web.http.Sent()[2].key, "WM-save");
    EXPECT_EQ(SentData(2).at("data").get_str(), StoredText("3"));
    web.Answer(200, StoredFileReply("p.dat", "", "\"s1\""));
    EXPECT_EQ(third.calls, 1);
    EXPECT_FALSE(third.hadError);
    // The replaced upload's callback is dropped without a call, so a caller cannot count on one
    // callback for each accepted upload.
    EXPECT_EQ(second.calls, 0);
    // The save's reply holds no bytes. The local copy is written from what was uploaded, and only
    // its tag comes from the reply.
    EXPECT_EQ(ReadCached("com.wexmoor.vyrn/u42/p.dat"), "3");
    EXPECT_EQ(client->GetCachedETag("com.wexmoor.vyrn/u42/p.dat"), "\"s1\"");
    EXPECT_EQ(web.http.UnansweredCount(), 0u);
}

TEST_F(WMFileClientImplTest, ThreeUploadsInARowMakeTwoSaves)
{
    SignIn();
    SCompletion first;
    SCompletion second;
    SCompletion third;
    // This upload starts at once, so its bytes can no longer be replaced. The second waits and
    // then gives its place to the third.
    ASSERT_TRUE(client->Upload("p.dat", {'1'}, FILE_PERMISSION_PRIVATE, Recorder(first), nullptr, true, false, 0));
    EXPECT_TRUE(client->Upload("p.dat", {'2'}, FILE_PERMISSION_PRIVATE, Recorder(second), nullptr, true, false, 0));
    EXPECT_TRUE(client->Upload("p.dat", {'3'}, FILE_PERMISSION_PRIVATE, Recorder(third), nullptr, true, false, 0));
    EXPECT_FALSE(client->IsDownloading("p.dat"));
    // Two transfers of two requests each: the header check and the save for 1, then the same for
    // 3.
    for (int transfer = 0; transfer < 2; ++transfer)
    {
        web.Answer(403, "");
        web.Answer(200, StoredFileReply("p.dat", "", "\"s\""));
    }
    std::vector<std::string> saved;
    // The header checks are skipped, so what remains is the content of the saves in the order they
    // were sent.
    for (size_t i = 0; i < web.http.Sent().size(); ++i)
        if (web.http.Sent()[i].key == "WM-save")
            saved.push_back(SentData(i).at("data").get_str());
    EXPECT_EQ(saved, (std::vector<std::string>{StoredText("1"), StoredText("3")}));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(third.calls, 1);
}

TEST_F(WMFileClientImplTest, ACompletionInsideTheStartAdvancesTheTreeOnce)
{
    // The client was set up before this manager is installed and still sends through it, as the
    // completion below arrives without web.Answer.
    CAnsweringAtOnce http;
    WMEndpoints::SetHttpRequestManager(&http);
    SCompletion completion;
    EXPECT_TRUE(client->Download(NewsURL, Recorder(completion), SHttpTimeoutOptions(), RENDER_NONE, false));
    // Exactly one call: the completion that arrives during the start must not be handled again
    // when the start itself returns.
    EXPECT_EQ(completion.calls, 1);
    EXPECT_TRUE(completion.success);
    EXPECT_FALSE(client->IsDownloadPending(NewsURL));
    const std::string path = WMFileClientImpl::GetURLStoragePath(NewsURL) + "/feed.json";
    EXPECT_EQ(ReadCached(path), "fresh");
    EXPECT_EQ(client->GetCachedETag(path), "\"1\"");
    // The local manager is about to be destroyed, so the fixture's takes its place again.
    WMEndpoints::SetHttpRequestManager(&web.http);
}

TEST_F(WMFileClientImplTest, RequestsGoWhereTheirFileLives)
{
    // A public stored file comes from its public address without an envelope.
    ASSERT_TRUE(client->Download("9", "u7", "pub.json", false, false, FILE_PERMISSION_PUBLIC, nullptr, false));
    const SHttpRequest& publicLoad = web.http.Sent().at(0);
    EXPECT_EQ(publicLoad.method, HTTP_GET);
    EXPECT_EQ(publicLoad.url, "https://static.test/9/u7/pub.json");
    EXPECT_EQ(publicLoad.key, "WM-load-public");
    EXPECT_TRUE(publicLoad.body.empty());
    // Nothing is cached yet, so there is no tag to ask with.
    EXPECT_EQ(publicLoad.headers.count("If-None-Match"), 0u);
    web.Answer(200, "{\"a\":1}", ETagHeader("W/\"p1\""));
    // The W/ that marks a weak tag is dropped, so only the quoted part is stored and sent back in
    // the next request.
    EXPECT_EQ(client->GetCachedETag("com.wexmoor.vyrn/u7/pub.json"), "\"p1\"");

    // The second asks only for a change.
    ASSERT_TRUE(client->Download("9", "u7", "pub.json", false, false, FILE_PERMISSION_PUBLIC, nullptr, false));
    EXPECT_EQ(web.http.Sent().at(1).headers.at("If-None-Match"), "\"p1\"");
    // Ends the second download without a body, so the client is free for the next transfer.
    web.Answer(304, "");

    // A private one is a signed load of the storage.
    SignIn();
    // An empty owner on a private file stands for the signed-in user, which is why the request
    // below names u42 and needs the session.
    ASSERT_TRUE(client->Download("9", "", "save.dat", true, true, FILE_PERMISSION_PRIVATE, nullptr, false));
    const SHttpRequest& privateLoad = web.http.Sent().at(2);
    EXPECT_EQ(privateLoad.method, HTTP_POST);
    EXPECT_EQ(privateLoad.url, "https://api.test/storage/load");
    EXPECT_EQ(privateLoad.key, "WM-load");
    EXPECT_EQ(web.SentEnvelope(2).at("data").get_str(),
              "{\"filename\":\"save.dat\",\"includeBody\":true,\"owner\":\"u42\"}");
    web.Answer(200, StoredFileReply("save.dat", "mine", "\"v1\""));
    EXPECT_EQ(ReadCached("com.wexmoor.vyrn/u42/save.dat"), "mine");

    // The buffered upload has its own route and record.
    ASSERT_TRUE(client->Upload("b.dat", {'x'}, FILE_PERMISSION_PUBLIC, nullptr, nullptr, true, true, 300));
    // Even a public file is checked through the signed storage route before an upload, not at its
    // public address.
    EXPECT_EQ(web.http.Sent().at(3).url, "https://api.test/storage/load");
    web.Answer(403, "");
    const SHttpRequest& save = web.http.Sent().at(4);
    EXPECT_EQ(save.url, "https://api.test/storage/save/buffer");
    EXPECT_EQ(save.key, "WM-save");
    // The save carries limits for a slow transfer, although the caller of Upload gives no
    // timeouts.
    EXPECT_EQ(save.timeouts.lowSpeedLimit, 512u);
    EXPECT_EQ(save.timeouts.lowSpeedSeconds, 20u);
    const json_spirit::mObject data = SentData(4);
    EXPECT_EQ(data.at("storageEngine").get_str(), "AWS:S3");
    EXPECT_EQ(data.at("maximumBufferDuration").get_uint64(), 300u);
    EXPECT_TRUE(data.at("options").get_obj().at("isPublic").get_bool());
}

// One reply to a download (or to an upload's save) and what the transfer reports.
TEST_F(WMFileClientImplTest, EachReplyEndsTheTransferWithTheRightResult)
{
    // Needed for the stored-file cases; the URL downloads in the table work without a session.
    SignIn();
    const std::string urlPath = WMFileClientImpl::GetURLStoragePath(NewsURL) + "/feed.json";
    const std::string savePath = std::string(UserFolder) + "/save.dat";
    // A well-formed envelope whose signature was not made from its data. It must be refused for
    // the signature before the record inside has any effect.
    const std::string forgedReply = [] {
        json_spirit::mObject reply;
        reply["error"] = json_spirit::mValue();
        reply["data"] = "{\"storage\":{\"filename\":\"save.dat\",\"success\":false}}";
        reply["sig"] = std::string(40, '0');
        return json_spirit::write(json_spirit::mValue(reply));
    }();

    struct SCase
    {
        const char* name;
        // Chooses between a plain URL download and a signed load, which differ in path, reply
        // format and the source of the tag.
        bool urlDownload;
        bool protect;
        // When false, the file is deleted behind the client's back after the first download, while
        // its record with the tag remains.
        bool localFileFirst;
        int64_t status;
        std::string body;
        HttpHeaderMap headers;
        // Any value other than HTTP_RESULT_COMPLETED means no reply came at all, and then status,
        // body and headers are not used.
        HTTP_RESULT_KIND failure;
        // Expected
        bool success;
        // 0 means the callback got no error. That does not imply success: a 403 reports false with
        // no error.
        int32_t code;
        std::string type;
        std::string localFile; // "-" when there is none
        // Null means that no networking error event may be queued. An empty eventInfo below only
        // skips the comparison of its text.
        const char* eventType;
        std::string eventInfo;
    };
    // Most failures leave the old file alone. A 403 empties it instead, and under protection that
    // is the 14-character header JZDATA00000000 with no content behind it. A 304 reports success,
    // but if the local file has vanished it also passes error 4, as the server sent nothing to
    // replace it with.
    const SCase cases[] = {
        {"not modified, file kept", true, false, true, 304, "", {}, HTTP_RESULT_COMPLETED, true, 0, "", "old",
         nullptr, ""},
        {"not modified, file gone", true, false, false, 304, "", {}, HTTP_RESULT_COMPLETED, true, 4, "", "-", nullptr,
         ""},
        {"forbidden empties the file", false, false, true, 403, "", {}, HTTP_RESULT_COMPLETED, false, 0, "", "",
         nullptr, ""},
        {"forbidden, protected", false, true, true, 403, "", {}, HTTP_RESULT_COMPLETED, false, 0, "",
         "JZDATA00000000", nullptr, ""},
        {"server error envelope", false, false, true, 503, WebApiFixture::ErrorReply("T", "busy"), {},
         HTTP_RESULT_COMPLETED, false, 3, "T", "old", "HTTP:Vyrn", ":503 : T"},
        {"bad signature", false, false, true, 200, forgedReply, {}, HTTP_RESULT_COMPLETED, false, 5, "", "old",
         "HTTP:Security", "Invalid Payload"},
        {"unreachable host", true, false, true, 0, "", {}, HTTP_RESULT_HOST_NOT_RESOLVED, false, 2, "", "old",
         nullptr, ""},
        {"unreadable envelope", false, false, true, 200, "not json", {}, HTTP_RESULT_COMPLETED, false, 4, "", "old",
         "HTTP:Parse", ""},
        {"not found", true, false, true, 404, "", {}, HTTP_RESULT_COMPLETED, false, 2, "", "old", "HTTP:Request",
         "404"},
        {"error envelope with 200", false, false, true, 200, WebApiFixture::ErrorReply("T2", "why"), {},
         HTTP_RESULT_COMPLETED, false, 4, "T2", "old", "HTTP:Vyrn", "T2"},
        {"data not base64", false, false, true, 200, StoredFileRecordReply("save.dat", "!!", "\"t1\"", true), {},
         HTTP_RESULT_COMPLETED, false, 4, "", "old", "HTTP:Parse", "Failed to b64 decode file data"},
        {"data not zlib", false, false, true, 200, StoredFileRecordReply("save.dat", EncodeBase64("plain"), "\"t1\"", true),
         {}, HTTP_RESULT_COMPLETED, false, 4, "", "old", "HTTP:Parse", "Failed to decompress file data"},
        {"hostile reply name", false, false, true, 200, StoredFileReply("../x", "bytes", "\"t1\""), {},
         HTTP_RESULT_COMPLETED, false, 4, "", "old", "HTTP:Parse", "Refused the file name of the reply: ../x"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Cleared for each case, so that FindEvent cannot return an event of an earlier one.
        web.analytics.queuedEvents.clear();
        const std::string path = test.urlDownload ? urlPath : savePath;
        // A first download leaves the file with a cached tag, the second gets the reply.
        if (test.urlDownload)
        {
            // Never protected, so the old file is plain text and the protect flag of a case shows
            // only in what its second download writes.
            ASSERT_TRUE(client->Download(NewsURL, nullptr, SHttpTimeoutOptions(), RENDER_NONE, false));
            web.Answer(200, "old", ETagHeader("\"t0\""));
        }
        else
        {
            ASSERT_TRUE(client->Download("9", "", "save.dat", true, true, FILE_PERMISSION_PRIVATE, nullptr, false));
            web.Answer(200, StoredFileReply("save.dat", "old", "\"t0\""));
        }
        // Stops here if the preparation failed, since an "old" in the table would then prove
        // nothing.
        ASSERT_EQ(ReadCached(path), "old");
        if (!test.localFileFirst)
            std::filesystem::remove(CachePath(path));

        SCompletion completion;
        // Same file as before, now with the recorder and the protection of the case. The first
        // transfer has ended, so this is not refused as a duplicate.
        const bool started =
            test.urlDownload
                ? client->Download(NewsURL, Recorder(completion), SHttpTimeoutOptions(), RENDER_NONE, test.protect)
                : client->Download("9", "", "save.dat", true, true, FILE_PERMISSION_PRIVATE, Recorder(completion),
                                   test.protect);
        ASSERT_TRUE(started);
        if (test.failure != HTTP_RESULT_COMPLETED)
            web.Fail(test.failure, CURLE_COULDNT_RESOLVE_HOST);
        else
            web.Answer(test.status, test.body, test.headers);

        EXPECT_EQ(completion.calls, 1);
        EXPECT_EQ(completion.success, test.success);
        EXPECT_EQ(completion.error.code, test.code);
        EXPECT_EQ(completion.hadError, test.code != 0);
        EXPECT_EQ(completion.error.type, test.type);
        if (test.localFile == "-")
        {
            EXPECT_FALSE(Cached(path));
            // The record goes together with the missing file. Keeping its tag would bring another
            // 304 on the next download and never the file.
            EXPECT_FALSE(client->IsFileCached(path));
            EXPECT_EQ(completion.error.reason,
                      "Got cache file up to date for file feed.json, but file does not exist locally");
        }
        else
            EXPECT_EQ(ReadCached(path), test.localFile);
        const SAnalyticsEvent* event = FindEvent("WMNetworkingError");
        if (!test.eventType)
            EXPECT_EQ(event, nullptr);
        else if (event)
        {
            EXPECT_EQ(event->parameters.at("type"), test.eventType);
            if (!test.eventInfo.empty())
            {
                EXPECT_EQ(event->parameters.at("info"), test.eventInfo);
            }
        }
        else
            ADD_FAILURE() << "no event";
        // The signature error has a fixed reason text, which the table does not hold, so it is
        // compared here.
        if (test.code == kWMErrorSignature)
        {
            EXPECT_EQ(completion.error.reason, "Signatures don't match");
        }
        // Removes what this case left, so that the "old" expected at the start of the next one has
        // to come from its own download.
        std::filesystem::remove(CachePath(path));
    }
}

TEST_F(WMFileClientImplTest, AReplyWithoutAnEntityTagIsReported)
{
    ASSERT_TRUE(client->Download(NewsURL, nullptr, SHttpTimeoutOptions(), RENDER_NONE, false));
    // A reply with a header but no ETag, so that the event has something to list.
    HttpHeaderMap headers;
    headers["Server"] = "test";
    web.Answer(200, "{}", headers);
    const SAnalyticsEvent* event = FindEvent("MissingEtag");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->parameters.at("url"), NewsURL);
    EXPECT_EQ(event->parameters.at("method"), "GET");
    // The event carries the reply's headers as base64 text in which each name and value is
    // followed by a comma.
    EXPECT_EQ(DecodeBase64(event->parameters.at("headers")), "Server,test,");
}

TEST_F(WMFileClientImplTest, AnEmptyUploadSendsTheStreamOfNoBytes)
{
    SignIn();
    SCompletion completion;
    ASSERT_TRUE(client->Upload("e.dat", {}, FILE_PERMISSION_PRIVATE, Recorder(completion), nullptr, true, false, 0));
    web.Answer(403, "");
    EXPECT_EQ(web.http.Sent().at(1).url, "https://api.test/storage/save");
    // An empty file is still compressed and encoded, so the save carries the encoded form of zero
    // bytes and not an empty string.
    EXPECT_EQ(SentData(1).at("data").get_str(), StoredText(""));
    EXPECT_FALSE(SentData(1).at("options").get_obj().at("isPublic").get_bool());

    // With upload off, only the check runs.
    ASSERT_TRUE(client->Upload("f.dat", {'x'}, FILE_PERMISSION_PRIVATE, Recorder(completion), nullptr, false, false, 0));
    web.Answer(403, "");
    EXPECT_EQ(web.http.Sent().size(), 3u);
    EXPECT_FALSE(completion.success);
    EXPECT_FALSE(completion.hadError);
}

TEST_F(WMFileClientImplTest, AProtectedDownloadIsStoredProtectedAndItsDigestCoversTheStoredBytes)
{
    // No session is opened, as a plain URL download does not need one.
    ASSERT_TRUE(client->Download(NewsURL, nullptr, SHttpTimeoutOptions(), RENDER_NONE, true));
    web.Answer(200, "{\"news\":1}", ETagHeader("\"n1\""));
    const std::string path = WMFileClientImpl::GetURLStoragePath(NewsURL) + "/feed.json";
    const std::string stored = ReadCached(path);
    // The header takes 14 characters, JZDATA and eight hexadecimal digits, and the news text has
    // 10, so the protected form keeps the content's length.
    ASSERT_EQ(stored.size(), 14u + 10u);
    EXPECT_EQ(stored, CJSONWrapper::EncodeFileData("{\"news\":1}", ENCRYPTION_PROTECTED));
    EXPECT_EQ(stored.substr(0, 6), "JZDATA");
    EXPECT_EQ(stored.substr(6, 8).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(stored.substr(14), "{\"news\":1}");
    // The digest covers the stored bytes, header included, so a later start can check the file
    // without decoding it.
    EXPECT_EQ(client->GetCachedDigest(path), GetSaltedMD5Hex(stored));

    // The next start trusts it while it is unchanged, and drops it once edited by hand.
    EXPECT_EQ(Restart()->GetCachedETag(path), "\"n1\"");
    // One added space is enough to change the digest, and the table on disk still holds the old
    // one.
    WriteCached(path, stored + " ");
    const std::unique_ptr<WMFileClientImpl> next = Restart();
    EXPECT_FALSE(next->IsFileCached(path));
    ASSERT_TRUE(next->Download(NewsURL, nullptr, SHttpTimeoutOptions(), RENDER_NONE, true));
    // Without the record there is no tag to send. Asking with the old tag could bring a 304 and
    // leave the edited file in use.
    EXPECT_EQ(web.http.Sent().back().headers.count("If-None-Match"), 0u);
}

TEST_F(WMFileClientImplTest, TheCacheTableLoadsOnlyWholeRecords)
{
    const std::string path = "com.wexmoor.vyrn/a/one.json";
    WriteCached(path, "one");
    // A record counts only when its Data matches the salted digest of the file on disk, so the
    // tables below are built with the real one.
    const std::string digest = GetSaltedMD5Hex("one");
    const std::string table = "com.wexmoor.vyrn/cache.files";

    // The W/ prefix is dropped when a table is loaded too, so a tag stored with it still ends up
    // in the quoted form.
    WriteCached(table, "{\"" + path + "\":{\"Data\":\"" + digest + "\",\"Etag\":\"W/\\\"w1\\\"\"}}");
    EXPECT_EQ(Restart()->GetCachedETag(path), "\"w1\"");

    LogCapture log;
    // The first record is complete and matches its file, but the second lacks Data. The first is
    // not kept either: one bad record discards the table.
    WriteCached(table, "{\"" + path + "\":{\"Data\":\"" + digest + "\",\"Etag\":\"\\\"1\\\"\"}," +
                           "\"com.wexmoor.vyrn/a/two.json\":{\"Etag\":\"\\\"2\\\"\"}}");
    EXPECT_FALSE(Restart()->IsFileCached(path));
    EXPECT_TRUE(log.Contains("Failed to read meta data file: 'Couldn't find element 'Data''"));

    // Text that breaks off, a list in place of an object, and a digest that is a number. None may
    // leave a usable record.
    for (const std::string& broken : {std::string("{\"") + path + "\":", std::string("[1]"),
                                     "{\"" + path + "\":{\"Data\":7,\"Etag\":\"x\"}}"})
    {
        SCOPED_TRACE(broken);
        WriteCached(table, broken);
        EXPECT_FALSE(Restart()->IsFileCached(path));
    }
}

// A write that fails ends the download with its error and leaves the previous copy and record.
TEST_F(WMFileClientImplTest, AFailedWriteEndsTheTransferWithItsError)
{
    const std::string path = WMFileClientImpl::GetURLStoragePath(NewsURL) + "/feed.json";
    const struct
    {
        const char* name;
        bool failOpen;
        int32_t code;
        const char* type;
        // Null where the reason is not compared.
        const char* reason;
        const char* eventType;
    } cases[] = {
        {"short write", false, kWMErrorFileWrite, "Failed to write downloaded file data", nullptr, "HTTP:FileWrite"},
        {"no open", true, kWMErrorData, "", "Failed to open file for storing downloaded data", "HTTP:Parse"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Put there by hand and without a table record, so the download starts with no tag and the
        // file must survive the failure.
        WriteCached(path, "old");
        web.analytics.queuedEvents.clear();
        FaultyFileIO faulty(test.failOpen ? FaultyFileIO::eFault::None : FaultyFileIO::eFault::ShortWrite, 0);
        // The fault is set for feed.json.tmp because the download is written under that name
        // first. A failed open therefore never touches feed.json itself.
        if (test.failOpen)
            faulty.FailOpens("feed.json.tmp", FILE_WRITE, EACCES);
        // A client of its own on the faulty file access, declared after it so that it is destroyed
        // before it.
        WMFileClientImpl writer;
        writer.Initialise(&faulty, nullptr);
        SCompletion completion;
        ASSERT_TRUE(writer.Download(NewsURL, Recorder(completion), SHttpTimeoutOptions(), RENDER_NONE, false));
        web.Answer(200, "fresh", ETagHeader("\"1\""));
        EXPECT_EQ(completion.calls, 1);
        EXPECT_EQ(completion.error.code, test.code);
        EXPECT_EQ(completion.error.type, test.type);
        if (test.reason)
        {
            EXPECT_EQ(completion.error.reason, test.reason);
        }
        const SAnalyticsEvent* event = FindEvent("WMNetworkingError");
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->parameters.at("type"), test.eventType);
        // For a failed write the event's url holds the local path, not the address of the
        // download.
        if (!test.failOpen)
        {
            EXPECT_EQ(event->parameters.at("url"), path);
        }
        EXPECT_EQ(ReadCached(path), "old");
        // A record for the new tag beside the old bytes would make the next download ask with that
        // tag and keep the outdated file, so none may exist.
        EXPECT_FALSE(writer.IsFileCached(path));
    }
}

// Both files are called f.json and are loaded at the same time. Neither counts as a duplicate of
// the other, and their records are kept by full path, not by file name.
TEST_F(WMFileClientImplTest, TwoFoldersKeepSeparateRecordsOfOneFileName)
{
    ASSERT_TRUE(client->Download("https://a.test/x/f.json", nullptr, SHttpTimeoutOptions(), RENDER_NONE, false));
    ASSERT_TRUE(client->Download("https://b.test/y/f.json", nullptr, SHttpTimeoutOptions(), RENDER_NONE, false));
    // The oldest waiting request gets the first reply, so this one belongs to a.test.
    web.Answer(200, "a", ETagHeader("\"a\""));
    web.Answer(200, "b", ETagHeader("\"b\""));
    EXPECT_EQ(client->GetCachedETag(WMFileClientImpl::GetURLStoragePath("https://a.test/x/f.json") + "/f.json"), "\"a\"");
    EXPECT_EQ(client->GetCachedETag(WMFileClientImpl::GetURLStoragePath("https://b.test/y/f.json") + "/f.json"), "\"b\"");
}

// An upload of p.dat whose server copy changed since this device stored it.
class WMFileClientConflictTest : public WMFileClientImplTest
{
protected:
    // Runs an upload up to the conflict callback: the header check reports a tag the client does
    // not hold, the client loads the whole file, and the callback is called before the last Answer
    // returns. A failed ASSERT in here leaves only this helper, not the test.
    void StartConflict(WMFileClientConflictCallback_t conflictCallback, const std::string& serverTag = "\"server2\"")
    {
        SignIn();
        // Counted from the requests already sent, because one test starts a second conflict.
        const size_t first = web.http.Sent().size();
        ASSERT_TRUE(client->Upload("p.dat", {'m', 'i', 'n', 'e'}, FILE_PERMISSION_PRIVATE, Recorder(completion),
                                   std::move(conflictCallback), true, false, 0));
        web.Answer(200, StoredFileReply("p.dat", "", serverTag));
        // The header check and the full load. No save may be sent before a decision.
        ASSERT_EQ(web.http.Sent().size(), first + 2);
        EXPECT_EQ(web.SentEnvelope(first + 1).at("data").get_str(),
                  "{\"filename\":\"p.dat\",\"includeBody\":true,\"owner\":\"u42\"}");
        web.Answer(200, StoredFileReply("p.dat", "theirs", serverTag));
    }

    const std::string localPath = std::string(UserFolder) + "/p.dat";
    SCompletion completion;
    // Has to stay in place while a transfer waits, as the recorder writes to it by reference.
    SConflict conflict;
};

TEST_F(WMFileClientConflictTest, TheCallerSeesBothNamesWithTheServerCopyOnDisk)
{
    StartConflict(ConflictRecorder(conflict));
    EXPECT_EQ(conflict.calls, 1);
    EXPECT_EQ(conflict.folder, UserFolder);
    // Just a name for the caller to show: the check below finds no such file on disk. The server's
    // copy, in contrast, is really stored under its name.
    EXPECT_EQ(conflict.localName, "p.dat.mine");
    EXPECT_EQ(conflict.serverName, "p.dat.theirs");
    EXPECT_TRUE(conflict.serverCopyExisted);
    EXPECT_FALSE(Cached(localPath + ".mine"));
    // The transfer is still open and reports nothing until the conflict is decided.
    EXPECT_EQ(completion.calls, 0);
}

TEST_F(WMFileClientConflictTest, KeepingMineDeletesTheServerCopyAndUploads)
{
    StartConflict(ConflictRecorder(conflict));
    // Deciding after the callback has returned must work, since a game may ask the player first.
    conflict.resolve(RESOLVE_MINE);
    EXPECT_FALSE(Cached(localPath + ".theirs"));
    ASSERT_EQ(web.http.Sent().size(), 3u);
    EXPECT_EQ(web.http.Sent()[2].key, "WM-save");
    EXPECT_EQ(SentData(2).at("data").get_str(), StoredText("mine"));
    // A second decision while the save is out changes nothing.
    LogCapture log;
    // The first decision has been used, so this one is only logged. Acting on it would put the
    // server's bytes in place while the save of mine is still running.
    conflict.resolve(RESOLVE_THEIRS);
    EXPECT_TRUE(log.Contains("File conflict: a decision"));
    web.Answer(200, StoredFileReply("p.dat", "", "\"server3\""));
    EXPECT_EQ(completion.calls, 1);
    EXPECT_TRUE(completion.success);
    // The reported name stays that of the server copy although that file is deleted and the upload
    // is stored as p.dat.
    EXPECT_EQ(completion.filename, "p.dat.theirs");
    EXPECT_EQ(ReadCached(localPath), "mine");
    // The tag of the save's reply replaces the one that caused the conflict, so the next upload
    // compares with the new server copy.
    EXPECT_EQ(client->GetCachedETag(localPath), "\"server3\"");
}

TEST_F(WMFileClientConflictTest, TakingTheirsReplacesTheLocalFileAndSendsNothing)
{
    // An older local file shows that the server's copy really replaces it and is not just written
    // to an empty place.
    WriteCached(localPath, "old");
    StartConflict(ConflictRecorder(conflict));
    conflict.resolve(RESOLVE_THEIRS);
    // Still the header check and the full load: the server already has the chosen content, so
    // nothing is saved.
    EXPECT_EQ(web.http.Sent().size(), 2u);
    EXPECT_EQ(ReadCached(localPath), "theirs");
    EXPECT_FALSE(Cached(localPath + ".theirs"));
    // Tag and digest now describe the server's bytes, so the client's record matches the replaced
    // file.
    EXPECT_EQ(client->GetCachedETag(localPath), "\"server2\"");
    EXPECT_EQ(client->GetCachedDigest(localPath), GetSaltedMD5Hex("theirs"));
    EXPECT_EQ(completion.calls, 1);
    EXPECT_FALSE(completion.hadError);
    EXPECT_EQ(completion.filename, "p.dat.theirs");

    // The transfer is over: a late decision is ignored.
    LogCapture log;
    conflict.resolve(RESOLVE_MINE);
    EXPECT_TRUE(log.Contains("File conflict: a decision"));
    EXPECT_EQ(web.http.Sent().size(), 2u);
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(WMFileClientConflictTest, NoDecisionOrNoCallbackEndsWithTheirErrors)
{
    StartConflict(ConflictRecorder(conflict));
    // Declining to choose also ends the transfer, with an error and without a save.
    conflict.resolve(RESOLVE_NONE);
    EXPECT_EQ(completion.error.code, kWMErrorConflictUnresolved);
    EXPECT_EQ(completion.error.reason, "File conflict has not been resolved");
    EXPECT_EQ(web.http.Sent().size(), 2u);

    // Forgets the first result, so that the count of 1 below belongs to the second upload alone.
    completion = SCompletion();
    std::filesystem::remove(CachePath(localPath + ".theirs"));
    ASSERT_TRUE(client->Upload("p.dat", {'m'}, FILE_PERMISSION_PRIVATE, Recorder(completion), nullptr, true, false, 0));
    // The same server tag conflicts again, because the undecided conflict did not record it for
    // p.dat.
    web.Answer(200, StoredFileReply("p.dat", "", "\"server2\""));
    web.Answer(200, StoredFileReply("p.dat", "theirs", "\"server2\""));
    EXPECT_EQ(completion.calls, 1);
    // The missing callback is noticed only when the conflict arises, after both loads. An upload
    // without one works as long as the server copy is unchanged or absent.
    EXPECT_EQ(completion.error.code, kWMErrorNoConflictCallback);
    EXPECT_EQ(completion.error.reason, "BA_ConflictedFileCallback::m_Callback should not be null");
}

TEST_F(WMFileClientConflictTest, ADecisionDuringTheCallbackWorksAndTheClientCanGoFirst)
{
    // The decision is made while the client is still inside the call to the callback, so the
    // transfer must already be ready to receive it.
    StartConflict([](const std::string&, const std::string&, const std::string&, WMConflictResolveFunction_t resolve)
                  { resolve(RESOLVE_THEIRS); });
    EXPECT_EQ(completion.calls, 1);
    EXPECT_FALSE(completion.hadError);

    // A transfer still waiting when the client goes: the kept decision finds nothing.
    StartConflict(ConflictRecorder(conflict), "\"server3\"");
    // Stops here if no conflict was reported, as resolve would then be unset and could not be
    // called.
    ASSERT_EQ(conflict.calls, 1);
    // The kept function outlives the client. Calling it afterwards must find the transfer gone and
    // log that, without reaching into the destroyed client.
    client.reset();
    LogCapture log;
    conflict.resolve(RESOLVE_MINE);
    EXPECT_TRUE(log.Contains("File conflict: a decision"));
}
