/*
 * Runs the file client against a local HTTPS server with the real request manager, and judges it
 * by three traces: the recorded callback, the file left in the cache folder and the server's
 * request log. Each test starts a transfer, pumps requests until the callback has run, then
 * compares those traces. Setup has an order: the server starts, the web API is connected to the
 * request manager, the session is opened, and then the client is initialised.
 */
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
constexpr const char* Token = "token-1";
constexpr const char* UserId = "u42";

struct SOutcome
{
    // Tells "not answered yet" from "answered", which code cannot do, since it is 0 both before
    // the reply and after a reply without an error.
    int calls = 0;
    bool success = false;
    std::string filename;
    int32_t code = 0;
};

// The callback writes through a reference, so the outcome must outlive the request; the tests keep
// it on the stack and wait for the callback before leaving its scope.
WMFileClientCallback_t Recorder(SOutcome& outcome)
{
    return [&outcome](bool success, const std::string&, const std::string& filename, const WMError* error)
    {
        ++outcome.calls;
        outcome.success = success;
        outcome.filename = filename;
        outcome.code = error ? error->code : 0;
    };
}

// The file client over HTTPS against the local server's static host and storage, through the
// real request manager, keeping its files in a temporary cache folder; the session is signed in
// as the server's user of the test token.
class WMFileClientNetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The session argument has the form token=user, here "token-1=u42", matching the session
        // opened below. A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(server.Start({"--session", std::string(Token) + "=" + UserId}, WebApiFixture::ClientKey))
            << server.Error();
        server.ConnectWebApi(http);
        WMSessionTestAccess::Open(*WMManager::GetInstance()->GetSession(), Token, UserId);
        client->Initialise(files.io.get(), nullptr);
    }
    void TearDown() override
    {
        // The client goes first, while the request manager it was working through still exists.
        client.reset();
        WebServicesServer::DisconnectWebApi();
        http.Shutdown();
    }

    // Needs a fresh outcome for each request: one that has already been called satisfies the
    // condition at once, before the new reply is in.
    bool Finish(const SOutcome& outcome)
    {
        return RunRequestsUntil(http, [&] { return outcome.calls > 0; });
    }

    std::string ReadCached(const std::string& path) const
    {
        // A missing file gives an empty string, just as an empty file does. Binary mode keeps line
        // ends as they were stored, so contents compare exactly.
        std::ifstream in(std::filesystem::path(files.folder / TestFileIO::CacheFolder()) / path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The server's log lines of a path.
    std::vector<json_spirit::mObject> Logged(const std::string& path) const
    {
        // Keeps the order of the server's log, so callers can index the first and second request
        // of a path.
        std::vector<json_spirit::mObject> lines;
        for (const json_spirit::mObject& line : server.LoggedRequests())
            if (line.at("path").get_str() == path)
                lines.push_back(line);
        return lines;
    }

    TestFileIO files;
    WebServicesServer server;
    CCurlHttpRequestManager http;
    std::unique_ptr<WMFileClientImpl> client = std::make_unique<WMFileClientImpl>();
};
} // namespace

TEST_F(WMFileClientNetTest, AURLDownloadIsAskedForAgainOnlyWhenItChanged)
{
    const std::string url = WMEndpoints::GetStaticBaseURL(3) + "/files/hello.json";
    // A search for the prefix from position 0 backwards can match only at the start, so this
    // checks that the address begins with https.
    ASSERT_EQ(url.rfind("https://", 0), 0u);
    const std::string path = WMFileClientImpl::GetURLStoragePath(url) + "/hello.json";
    // The first round has nothing cached and gets a 200 with the body. The second sends the tag
    // kept from the first and gets a 304, which carries no body, so the same content check then
    // proves that the cached file was kept and still counts as success.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        SOutcome outcome;
        ASSERT_TRUE(client->Download(url, Recorder(outcome), SHttpTimeoutOptions(), RENDER_NONE, false));
        ASSERT_TRUE(Finish(outcome));
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(ReadCached(path), "{\"greeting\":\"Hello from the static host\"}\n");
    }
    const std::vector<json_spirit::mObject> lines = Logged("/static/files/hello.json");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("status").get_int(), 200);
    EXPECT_EQ(lines[1].at("status").get_int(), 304);
    EXPECT_EQ(lines[1].at("if_none_match").get_str(), client->GetCachedETag(path));
}

TEST_F(WMFileClientNetTest, PublicAndPrivateStoredFilesComeBackAsSaved)
{
    for (const auto& [name, permissions] :
         {std::pair{"pub.json", FILE_PERMISSION_PUBLIC}, std::pair{"save.dat", FILE_PERMISSION_PRIVATE}})
    {
        SCOPED_TRACE(name);
        const std::string text = std::string("kept ") + name;
        SOutcome saved;
        ASSERT_TRUE(client->Upload(name, std::vector<char>(text.begin(), text.end()), permissions, Recorder(saved),
                                   nullptr, true, false, 0));
        ASSERT_TRUE(Finish(saved));
        EXPECT_TRUE(saved.success);
        EXPECT_EQ(saved.code, 0);

        // A fresh device asks for it.
        const std::string path = std::string("com.wexmoor.vyrn/") + UserId + "/" + name;
        // Both the file and its cache entry go, so the text checked afterwards has to come from
        // the server and not from the upload's local copy.
        std::filesystem::remove(std::filesystem::path(files.folder / TestFileIO::CacheFolder()) / path);
        client->RemoveCachedEntry(path);
        SOutcome loaded;
        // The public file is loaded with both flags off and the private one with both on.
        const bool isPublic = permissions == FILE_PERMISSION_PUBLIC;
        ASSERT_TRUE(client->Download("9", UserId, name, !isPublic, !isPublic, permissions, Recorder(loaded), false));
        ASSERT_TRUE(Finish(loaded));
        EXPECT_TRUE(loaded.success);
        EXPECT_EQ(loaded.code, 0);
        EXPECT_EQ(ReadCached(path), text);
    }
    // The public file is fetched through the static host under app, owner and name, while both
    // uploads go through the same save address, one per loop round.
    EXPECT_EQ(Logged("/static/9/u42/pub.json").size(), 1u);
    EXPECT_EQ(Logged("/storage/save").size(), 2u);
}

TEST_F(WMFileClientNetTest, AnUploadAgainstAChangedServerCopyTakesTheirs)
{
    SOutcome first;
    // Leaves the client with a record of the copy it saved; the server copy is then replaced
    // behind its back, which is what makes the next upload conflict.
    ASSERT_TRUE(client->Upload("p.dat", {'m', 'i', 'n', 'e'}, FILE_PERMISSION_PRIVATE, Recorder(first), nullptr, true,
                               false, 0));
    ASSERT_TRUE(Finish(first));
    ASSERT_EQ(first.code, 0);
    // Another device saves the file meanwhile.
    ASSERT_TRUE(server.Control(R"({"server_copy":{"app":"9","owner":"u42","filename":"p.dat","text":"theirs"}})"));

    SOutcome second;
    std::string serverName;
    // The conflict handler answers from inside the call. The server's version is offered as
    // "p.dat.theirs", a name the final callback reports too, yet its text ends up in the cached
    // "p.dat". The save count stays at 1, so taking theirs sends no save of "new".
    ASSERT_TRUE(client->Upload(
        "p.dat", {'n', 'e', 'w'}, FILE_PERMISSION_PRIVATE, Recorder(second),
        [&serverName](const std::string&, const std::string&, const std::string& name,
                      WMConflictResolveFunction_t resolve)
        {
            serverName = name;
            resolve(RESOLVE_THEIRS);
        },
        true, false, 0));
    ASSERT_TRUE(Finish(second));
    EXPECT_EQ(serverName, "p.dat.theirs");
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(second.filename, "p.dat.theirs");
    EXPECT_EQ(ReadCached("com.wexmoor.vyrn/u42/p.dat"), "theirs");
    EXPECT_EQ(Logged("/storage/save").size(), 1u);

    // The device now holds the server's copy: the next upload finds no conflict.
    SOutcome third;
    // No conflict handler is passed, and the save count rising to 2 shows that this upload did
    // reach the server.
    ASSERT_TRUE(client->Upload("p.dat", {'3'}, FILE_PERMISSION_PRIVATE, Recorder(third), nullptr, true, false, 0));
    ASSERT_TRUE(Finish(third));
    EXPECT_EQ(third.code, 0);
    EXPECT_EQ(Logged("/storage/save").size(), 2u);
}

// The server's fault knobs, each met by the client as a real service's fault would be.
TEST_F(WMFileClientNetTest, TheServersFaultKnobsReachTheClient)
{
    const std::string url = WMEndpoints::GetStaticBaseURL(3) + "/files/hello.json";
    const std::string urlPath = WMFileClientImpl::GetURLStoragePath(url) + "/hello.json";
    const std::string savePath = std::string("com.wexmoor.vyrn/") + UserId + "/save.dat";
    SOutcome saved;
    // Puts a private file on the server and creates its cached copy, which the storage cases below
    // load and overwrite.
    ASSERT_TRUE(client->Upload("save.dat", {'s'}, FILE_PERMISSION_PRIVATE, Recorder(saved), nullptr, true, false, 0));
    ASSERT_TRUE(Finish(saved));
    ASSERT_EQ(saved.code, 0);

    // The order of the rows matters: knobs stay set until a later row changes them, so "no tag"
    // switches weak tags off, "forbidden" switches tags on again and "bad signature" clears the
    // forced status.
    const struct
    {
        const char* name;
        const char* knobs;
        bool urlDownload;
        bool success;
        int32_t code;
        // Expected cache content after the download. A 403 fails with code 0 and leaves nothing to
        // read, while a 503 or a bad signature fails with an error code and leaves the local "s"
        // alone.
        const char* localFile;
    } cases[] = {
        {"weak tags", R"({"weak_etags":true})", true, true, 0, "{\"greeting\":\"Hello from the static host\"}\n"},
        {"no tag", R"({"no_etag":true,"weak_etags":false})", true, true, 0,
         "{\"greeting\":\"Hello from the static host\"}\n"},
        {"forbidden", R"({"no_etag":false,"status":{"/storage/load":403}})", false, false, 0, ""},
        {"unavailable", R"({"status":{"/storage/load":503}})", false, false, kWMErrorServer, "s"},
        {"bad signature", R"({"status":{},"signature":"bad"})", false, false, kWMErrorSignature, "s"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(server.Control(test.knobs));
        const std::string path = test.urlDownload ? urlPath : savePath;
        // Rewritten for each storage case because the 403 row leaves the file without content. The
        // temporary stream closes at the end of the statement, so the text is on disk before the
        // download starts.
        if (!test.urlDownload)
        {
            // The file as the last save left it.
            std::ofstream(std::filesystem::path(files.folder / TestFileIO::CacheFolder()) / path) << "s";
        }
        SOutcome outcome;
        // The storage cases pass an empty owner, yet the result is looked up in the signed-in
        // user's folder.
        ASSERT_TRUE(test.urlDownload
                        ? client->Download(url, Recorder(outcome), SHttpTimeoutOptions(), RENDER_NONE, false)
                        : client->Download("9", "", "save.dat", true, true, FILE_PERMISSION_PRIVATE,
                                           Recorder(outcome), false));
        ASSERT_TRUE(Finish(outcome));
        EXPECT_EQ(outcome.success, test.success);
        EXPECT_EQ(outcome.code, test.code);
        EXPECT_EQ(ReadCached(path), test.localFile);
        // A weak tag is written W/"abc"; the kept value must start with the quote, so the W/ has
        // been dropped.
        if (std::string(test.name) == "weak tags")
        {
            EXPECT_EQ(client->GetCachedETag(urlPath).rfind("\"", 0), 0u) << "kept without its weak marker";
        }
    }
    // The tag-less reply keeps none.
    EXPECT_EQ(client->GetCachedETag(urlPath), "");
    // Only the first two rows use this address. The first must be a full 200, as nothing was
    // cached for it before.
    const std::vector<json_spirit::mObject> statics = Logged("/static/files/hello.json");
    ASSERT_EQ(statics.size(), 2u);
    EXPECT_EQ(statics[0].at("status").get_int(), 200);
}
