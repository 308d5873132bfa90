/*
 * Sends real HTTP requests to a local score server and checks what the leaderboard client keeps of
 * the replies. A test sends a request with an identifier, counts it on the client, then calls the
 * manager's Update until the count is back at zero; the client's callback runs inside that Update
 * and stores scores by map. The identifier, not the URL, decides how a reply is read. Posted
 * scores and those in m_Scores build up within a test, so the order of posts and reads matters.
 */
#include "Game/Managers/SocialLeaderboard.h"

#include "Networking/Http/CurlHttpRequestManager.h"
#include "Platform/Linux/LocalWebServices.h"
#include "Support/HttpTestServer.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ScoreList = std::vector<SSocialScore>;

// The score service on the local test server, this client as the callback of every request, and
// the request manager whose Update runs the client's callbacks on the test's thread.
class SocialLeaderboardNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Key = CLocalWebServices::UseSecret(CSocialLeaderboard::ServiceKeySetting, nullptr);
        ASSERT_FALSE(m_Key.empty());
        ASSERT_TRUE(m_Server.Start(false)) << m_Server.Error();
        m_Manager.SetProxyProvider([] { return CCurlHttpRequestManager::SProxy(); });
    }

    // Sends one score request as a sender of the service does: identifier, key, counted.
    void Send(const std::string& path, const std::string& identifier, const std::string& postBody = "")
    {
        SHttpRequest request;
        request.url = m_Server.Url(path);
        request.key = identifier;
        request.headers[CSocialLeaderboard::ScoreKeyHeader] = m_Key;
        if (!postBody.empty())
        {
            request.method = HTTP_POST;
            request.contentType = HTTP_CONTENT_JSON;
            request.body = postBody;
        }
        SendRequest(request);
    }

    void SendRequest(const SHttpRequest& request) { SendRequest(request, m_Scores); }
    void SendRequest(const SHttpRequest& request, CSocialLeaderboard& client)
    {
        // A result of 0 leaves the helper before the request is counted, so that Finish does not
        // wait for it. Counting after the send is in time, because callbacks run only in Update,
        // on this thread.
        ASSERT_NE(m_Manager.SendRequest(request, &client), 0);
        client.RequestSent();
    }

    // Runs the manager's Update until every counted request has come back (bounded).
    void Finish() { Finish(m_Scores); }
    void Finish(CSocialLeaderboard& client)
    {
        // The limit turns a lost callback into a failed check below instead of an endless wait; a
        // steady clock is not moved by changes of the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (client.GetOutstandingRequests() > 0 && std::chrono::steady_clock::now() < deadline)
        {
            m_Manager.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(client.GetOutstandingRequests(), 0);
    }

    // The service keeps the score as posted (any JSON value), its reply read by nobody.
    void Post(const std::string& player, const std::string& map, const std::string& scoreJson)
    {
        // Player and map are pasted in without escaping, so they must hold no quote or backslash.
        // The score goes in unquoted, as JSON of its own.
        Send("/scores/postscore", CSocialLeaderboard::PostScoreRequest,
             R"({"fbid": ")" + player + R"(", "map": ")" + map + R"(", "score": )" + scoreJson + "}");
        Finish();
    }

    void GetScore(const std::string& player, const std::string& map)
    {
        Send("/scores/getscore?fbid=" + player + "&map=" + map, CSocialLeaderboard::ScoreRequest);
        Finish();
    }

    void GetMapsScores(const std::string& maps, const std::string& players)
    {
        Send("/scores/getMapsScores?maps=" + maps + "&fbids=" + players,
             CSocialLeaderboard::MapsScoresRequest);
        Finish();
    }

    // Sends one request with the identifier to a fresh client, which it returns once answered.
    std::unique_ptr<CSocialLeaderboard> Ask(const std::string& url, const std::string& identifier)
    {
        // A new client starts with no scores, so its result comes from this one reply. The manager
        // is given a plain pointer to it, which is why Finish runs before it is handed out.
        auto client = std::make_unique<CSocialLeaderboard>();
        SHttpRequest request;
        request.url = url;
        request.key = identifier;
        request.headers[CSocialLeaderboard::ScoreKeyHeader] = m_Key;
        SendRequest(request, *client);
        Finish(*client);
        return client;
    }

    // The test server's raw route answers exactly the body given.
    std::string RawReplyUrl(const std::string& body) const
    {
        return m_Server.Url("/status/200?body=" + EscapeQuery(body));
    }

    static std::string EscapeQuery(const std::string& text)
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
        std::string escaped;
        // Bytes are taken as unsigned because std::isalnum is undefined for negative values and a
        // negative byte would index Hex out of range. Whatever is no letter or digit becomes % and
        // two hex digits: '{' is 0x7B, so 7 and 11 give %7B.
        for (const unsigned char c : text)
        {
            if (std::isalnum(c))
                escaped += static_cast<char>(c);
            else
                escaped += {'%', Hex[c >> 4], Hex[c & 15]};
        }
        return escaped;
    }

    HttpTestServer m_Server;
    CCurlHttpRequestManager m_Manager;
    CSocialLeaderboard m_Scores;
    std::string m_Key;
};

// Reports a failure unless the list holds exactly one score. The fallback is static so that the
// reference returned for an empty list stays valid; otherwise it points into the list given, so
// use it within the same statement.
const SSocialScore& Only(const ScoreList& scores)
{
    static const SSocialScore none{"(none)", 0, 0};
    EXPECT_EQ(scores.size(), 1u);
    return scores.empty() ? none : scores.front();
}
} // namespace

TEST_F(SocialLeaderboardNetTest, AScoreReplyKeepsThePlayersBestScoreAndItsThousands)
{
    LogCapture log;
    Post("p1", "z_factor", "2000");
    GetScore("p1", "z_factor");
    // The third field is the score divided by 1000 without the rest: 2 for 2000 and also for 2500
    // below.
    EXPECT_EQ(Only(m_Scores.GetScores("z_factor")), (SSocialScore{"p1", 2000, 2}));

    Post("p1", "z_factor", "1500");
    // The service holds 1500 now, so it is the client that keeps the higher score.
    GetScore("p1", "z_factor");
    EXPECT_EQ(Only(m_Scores.GetScores("z_factor")), (SSocialScore{"p1", 2000, 2}))
        << "a lower score is ignored";

    Post("p1", "z_factor", "2500");
    GetScore("p1", "z_factor");
    EXPECT_EQ(Only(m_Scores.GetScores("z_factor")), (SSocialScore{"p1", 2500, 2}));
    EXPECT_TRUE(m_Scores.GetScores("twin_brook").empty());
    EXPECT_FALSE(log.Contains(m_Key)) << "the service key is never logged";
}

TEST_F(SocialLeaderboardNetTest, ARequestStoresOnlyWhatItsIdentifierAsksFor)
{
    Post("p1", "z_factor", "2000");
    // The service knows no score of p2: its reply names the map and no player.
    GetScore("p2", "z_factor");
    EXPECT_TRUE(m_Scores.GetScores("z_factor").empty());
    // A submission's reply is never read, whatever it holds.
    Send("/scores/getscore?fbid=p1&map=z_factor", CSocialLeaderboard::PostScoreRequest);
    // This reply does hold p1's 2000, so only the identifier keeps it from being stored.
    Finish();
    EXPECT_TRUE(m_Scores.GetScores("z_factor").empty());
    // Empty replies parse nothing, whatever the identifier.
    for (const char* identifier : {CSocialLeaderboard::ScoreRequest, "xgetMapsScoresy"})
        Send("/scores/postscore", identifier, R"({"fbid": "p3", "map": "z_factor", "score": 9})");
    Finish();
    EXPECT_TRUE(m_Scores.GetScores("z_factor").empty());
}

TEST_F(SocialLeaderboardNetTest, AMapsReplyIsReadForEveryIdentifierThatHoldsTheWord)
{
    Post("p1", "z_factor", "700");
    struct Case
    {
        const char* identifier;
        bool parsed;
    };
    // The search is for the exact word with its case, anywhere in the identifier: letters around
    // it do no harm, one missing letter does.
    for (const Case& row :
         {Case{"getmapsscores", false}, Case{"GETMAPSSCORES", false}, Case{"getMapsScore", false},
          Case{"", false}, Case{"getMapsScores", true}, Case{"xgetMapsScoresy", true}})
    {
        const auto client = Ask(m_Server.Url("/scores/getMapsScores?maps=z_factor&fbids=p1"), row.identifier);
        EXPECT_EQ(client->GetScores("z_factor"), (row.parsed ? ScoreList{{"p1", 700, 0}} : ScoreList{}))
            << row.identifier;
    }
}

TEST_F(SocialLeaderboardNetTest, ScoresBeyondThirtyTwoBitsKeepTheirLowBits)
{
    // 2^32 + 1000; 3,000,000,000 read as signed 32 bits is negative, so are its thousands.
    Post("p1", "z_factor", "4294968296");
    Post("p2", "z_factor", "3000000000");
    Post("p3", "twin_brook", "4294968296");
    GetMapsScores("z_factor,twin_brook", "p1,p2");
    // Only the low 32 bits are kept: 4,294,968,296 - 4,294,967,296 = 1000. The thousands come from
    // the signed reading: 3,000,000,000 becomes -1,294,967,296, and division toward zero gives
    // -1,294,967.
    EXPECT_EQ(m_Scores.GetScores("z_factor"), (ScoreList{{"p1", 1000, 1}, {"p2", 3000000000u, -1294967}}));
    EXPECT_TRUE(m_Scores.GetScores("twin_brook").empty()) << "p3 was not asked for";
    GetScore("p3", "twin_brook");
    EXPECT_EQ(Only(m_Scores.GetScores("twin_brook")), (SSocialScore{"p3", 1000, 1}));
}

TEST_F(SocialLeaderboardNetTest, APlayerNamedAgainKeepsTheHigherScoreInItsFirstPlace)
{
    Post("b", "z_factor", "300");
    Post("c", "z_factor", "50");
    GetMapsScores("z_factor", "b,c");
    Post("b", "z_factor", "200");
    Post("a", "z_factor", "10");
    // The reply brings b with 200, below its stored 300, and a for the first time, so only a is
    // added, at the end.
    GetMapsScores("z_factor", "a,b,c");
    EXPECT_EQ(m_Scores.GetScores("z_factor"), (ScoreList{{"b", 300, 0}, {"c", 50, 0}, {"a", 10, 0}}))
        << "players keep the order they first arrived in, whatever the reply's order";
    Post("c", "z_factor", "5000");
    GetMapsScores("z_factor", "c");
    EXPECT_EQ(m_Scores.GetScores("z_factor"), (ScoreList{{"b", 300, 0}, {"c", 5000, 5}, {"a", 10, 0}}));
}

TEST_F(SocialLeaderboardNetTest, RepliesOfTheWrongShapeParseNothingAndStillCountDown)
{
    LogCapture log;
    struct Case
    {
        const char* identifier;
        const char* body;
        ScoreList stored; // on map "m"
        bool unparsable = false;
    };
    // Rows marked true fail as JSON; the others parse but may have the wrong shape. A missing
    // score counts as 0, while a string, a fraction or a number too large for an integer stores
    // nothing. For -1 the low 32 bits are 4,294,967,295 and the signed thousands -1 / 1000 = 0. A
    // bad value ends the reading: after q, p stays but r is never reached, and after map b, map m
    // is not.
    const std::vector<Case> cases = {
        {"getscore", "not json", {}, true},
        {"getscore", R"({"fbid": "p", "map": "m", "score": 5} trailing)", {}, true},
        {"getscore", R"({"fbid": "p", "map": "m", "score": 1e400})", {}, true},
        {"getMapsScores", R"({"results": {"m": {"p": 1})", {}, true},
        {"getscore", "[1, 2]", {}},
        {"getscore", R"("text")", {}},
        {"getscore", R"({"fbid": 5, "map": "m", "score": 5})", {}},
        {"getscore", R"({"fbid": "p", "map": "m", "score": "5"})", {}},
        {"getscore", R"({"fbid": "p", "map": "m", "score": 5.5})", {}},
        {"getscore", R"({"fbid": "p", "map": "m", "score": 99999999999999999999999})", {}},
        {"getscore", R"({"fbid": "p", "map": ["m"], "score": 5})", {}},
        {"getscore", R"({"fbid": "", "map": "m", "score": 5})", {}},
        {"getscore", R"({"fbid": "p", "map": "m", "score": -1})", {{"p", 4294967295u, 0}}},
        {"getscore", R"({"fbid": "p", "map": "m"})", {{"p", 0, 0}}},
        {"getscore",
         R"({"fbid": "p\u00e9\"", "map": "m", "score": 7, "extra": {"x": []}})",
         {{"p\xc3\xa9\"", 7, 0}}},
        {"getMapsScores", "{}", {}},
        {"getMapsScores", R"({"results": []})", {}},
        {"getMapsScores", R"({"results": {"m": 5}})", {}},
        {"getMapsScores", R"({"results": {"m": {"p": "5"}}})", {}},
        {"getMapsScores", R"({"results": {"m": {"p": null}}})", {}},
        {"getMapsScores", R"({"results": {"m": {"p": true}}})", {}},
        {"getMapsScores", R"({"results": {"m": {"p": 4, "q": [], "r": 6}}})", {{"p", 4, 0}}},
        {"getMapsScores", R"({"results": {"a": {"p": 1}, "b": 5, "m": {"p": 2}}})", {}},
    };
    for (const Case& row : cases)
    {
        // Without this an earlier row's parse message would satisfy the check of a later one.
        log.Clear();
        const auto client = Ask(RawReplyUrl(row.body), row.identifier);
        EXPECT_EQ(client->GetScores("m"), row.stored) << row.identifier << " " << row.body;
        EXPECT_EQ(log.Contains("## CSocialLeaderboard: Cannot parse JSON data"), row.unparsable) << row.body;
    }
    // A reply cut short keeps what it merged before the bad value.
    const auto partial = Ask(RawReplyUrl(R"({"results": {"a": {"p": 1}, "b": 5, "m": {"p": 2}}})"),
                             CSocialLeaderboard::MapsScoresRequest);
    EXPECT_EQ(partial->GetScores("a"), (ScoreList{{"p", 1, 0}}));
    // A per-map reply's empty player id is logged and kept.
    log.Clear();
    const auto unnamed =
        Ask(RawReplyUrl(R"({"results": {"m": {"": 12000}}})"), CSocialLeaderboard::MapsScoresRequest);
    // A single score reply with an empty fbid stored nothing in the table above; here the id is
    // kept, with 12000 / 1000 = 12.
    EXPECT_EQ(unnamed->GetScores("m"), (ScoreList{{"", 12000, 12}}));
    EXPECT_TRUE(log.Contains("SCORE FOR EMPTY PLAYER ID"));
}

TEST_F(SocialLeaderboardNetTest, FailuresCountDownUnderTheLockWhileAnotherThreadReads)
{
    LogCapture log;
    // Another thread reads the count while the callbacks change it on this one.
    std::atomic<bool> done{false};
    std::thread reader(
        [&]
        {
            while (!done)
                EXPECT_GE(m_Scores.GetOutstandingRequests(), 0);
        });
    SHttpRequest wrongKey;
    wrongKey.url = m_Server.Url("/scores/getscore?fbid=p1&map=z_factor");
    wrongKey.key = CSocialLeaderboard::ScoreRequest;
    wrongKey.headers[CSocialLeaderboard::ScoreKeyHeader] = "not the key";
    // A copy with only the URL changed: one request is turned down by the server for its key, the
    // other reaches no server at all.
    SHttpRequest refused = wrongKey;
    refused.url = "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()) + "/scores/getscore";
    SendRequest(wrongKey);
    SendRequest(refused);
    // Finish's assertion leaves only Finish itself, so even after a timeout done is set and the
    // thread joined; destroying a joinable std::thread would end the program.
    Finish();
    done = true;
    reader.join();
    EXPECT_EQ(log.Count("## CSocialLeaderboard: Error ("), 2u);
    EXPECT_TRUE(log.Contains("## CSocialLeaderboard: Error (Couldn't connect to server)"));
    // The log holds the count after each failure, which falls from 2 to 1 to 0 whichever request
    // fails first.
    EXPECT_TRUE(log.Contains("Number of requests = 1"));
    EXPECT_TRUE(log.Contains("Number of requests = 0"));
    EXPECT_TRUE(m_Scores.GetScores("z_factor").empty());
}
