/*
 * Runs the uploader end to end against a fake request manager. An event goes through the
 * JZAnalytics singleton into the uploader's queue, and becomes an HTTP request when the event
 * manager's queue is processed. The tests then inspect the sent requests, or answer the open ones
 * and look at what the uploader does next. A recorder in the web fixture sees the same events,
 * which is how the tests notice assertions raised by a bad reply. With no host set up, the
 * requests end up as lines in a log file instead.
 */
#include "Analytics/JZAnalytics_Redshift.h"
#include "BaseApplication/LegacyFeatures.h"
#include "Events/EventManager.h"
#include "Platform/Core.h"
#include "Support/TempFolder.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr const char* TestKey = "TESTKEY00001";
constexpr const char* Base = "https://analytics.test";

// The uploader as the game sets it up, on the fake request manager, at the device time of the
// web-API fixture (2023-11-14 22:13:20 UTC).
class JZAnalyticsRedshiftTest : public testing::Test
{
protected:
    // Setup and both SetSource calls come before the registration, so the uploader already knows
    // its URL parts when the singleton starts handing it events.
    JZAnalyticsRedshiftTest()
    {
        // With this on, the parameter user_name is uploaded as username; the attribution event is
        // the exception and keeps user_name.
        LegacyFeatures::StripAnalyticsKeyUnderscores.Set(true);
        CCore::SetVendorID("vendor-1");
        uploader = std::make_unique<JZAnalytics_Redshift>(&web.http, &events, true, true, true);
        uploader->Setup(Base, "zlt5", TestKey);
        // These names become the first part of the URL path for their channels: an Assert event
        // goes to /framework/mobile/ and a Vyrn event to /vyrn/mobile/, while Global stays with
        // the zlt5 given to Setup.
        uploader->SetSource("framework", 1);
        uploader->SetSource("vyrn", 2);
        JZAnalytics::GetInstance()->AddAnalyticsInterface(uploader.get(), JZAnalytics_Redshift::BackEndName,
                                                          SVersionNumber(10203), true);
    }
    ~JZAnalyticsRedshiftTest() override
    {
        // Destroyed here, and not with the members, so that the uploader goes while the flag still
        // has the value it ran with.
        uploader.reset();
        LegacyFeatures::StripAnalyticsKeyUnderscores.Reset();
    }

    // The last argument of SendEvent stays at 2, so in these tests the channel alone decides which
    // source an event is uploaded to.
    void Send(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters,
              eAnalyticsChannel channel = eAnalyticsChannel::Global)
    {
        SAnalyticsEvent event(name);
        for (const auto& [key, value] : parameters)
            event.AddParameter(key, value);
        JZAnalytics::GetInstance()->SendEvent(event, false, channel, 2);
    }

    // The body of a sent request as its members in order.
    static json_spirit::Object Body(const SHttpRequest& request)
    {
        // Text that does not parse is reported as a failure, and a value that is not an object
        // becomes an empty one, so that callers compare an empty name list instead of calling
        // get_obj on the wrong type.
        json_spirit::Value body;
        EXPECT_TRUE(json_spirit::read(request.body, body)) << request.body;
        return body.type() == json_spirit::obj_type ? body.get_obj() : json_spirit::Object();
    }
    static std::vector<std::string> Names(const json_spirit::Object& members)
    {
        // Keeps order and repeats, because the tests compare the exact sequence of members and not
        // just the set.
        std::vector<std::string> names;
        for (const json_spirit::Pair& member : members)
            names.push_back(member.name_);
        return names;
    }

    // Answers the oldest open request with this body and delivers it.
    void Reply(const std::string& body) { web.Answer(200, body); }

    size_t AssertsWith(const std::string& text) const
    {
        // Matches part of the message, so the wording around the searched text can change without
        // touching the tests.
        size_t count = 0;
        for (const SAnalyticsEvent& event : web.analytics.queuedEvents)
            if (event.name == "WMAssert" && event.parameters.at("message").find(text) != std::string::npos)
                ++count;
        return count;
    }

    // The uploader holds pointers to web.http and events. Members are destroyed in reverse order,
    // so it must stay declared after both of them.
    WebApiFixture web;
    CEventManager events;
    std::unique_ptr<JZAnalytics_Redshift> uploader;
};
} // namespace

TEST_F(JZAnalyticsRedshiftTest, BodiesKeepTheMemberOrderAndNameTheirTable)
{
    struct SCase
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
        eAnalyticsChannel channel;
        std::string url;
        std::vector<std::string> members;
    };
    // Spaces and underscores drop out of the table name: "Purchase_Started Now" becomes
    // PurchaseStartedNow. Parameters follow in the order of their original keys, not the order
    // they were added, so "a b" comes out as ab ahead of user_name. The member source_game appears
    // just for the two events that go to another source than the game's own, and session_id closes
    // each body.
    const std::vector<SCase> cases = {
        {"Set Language",
         {{"New Language", "fr"}, {"Previous Language", "en"}},
         eAnalyticsChannel::Global,
         "https://analytics.test/zlt5/mobile/SetLanguage",
         {"sku_addval", "userId", "created_at", "app_version_number", "NewLanguage", "PreviousLanguage",
          "session_id"}},
        {"Purchase_Started Now",
         {{"user_name", "a"}, {"a b", "c"}},
         eAnalyticsChannel::Global,
         "https://analytics.test/zlt5/mobile/PurchaseStartedNow",
         {"sku_addval", "userId", "created_at", "app_version_number", "ab", "username", "session_id"}},
        {"WMAssert",
         {{"user_name", "a"}, {"a b", "c"}},
         eAnalyticsChannel::Assert,
         "https://analytics.test/framework/mobile/WMAssert",
         {"sku_addval", "userId", "created_at", "source_game", "app_version_number", "ab", "username",
          "session_id"}},
        {"attribution",
         {{"user_name", "a"}, {"a b", "c"}},
         eAnalyticsChannel::Vyrn,
         "https://analytics.test/vyrn/mobile/attribution",
         {"sku_addval", "userId", "created_at", "source_game", "app_version_number", "ab", "user_name",
          "session_id"}},
    };
    // All four are sent before the event manager runs, so that a single pass has to empty the
    // whole queue.
    for (const SCase& c : cases)
        Send(c.name, c.parameters, c.channel);
    EXPECT_TRUE(web.http.Sent().empty()) << "nothing goes before the next frame";
    events.ProcessQueuedEvents();
    ASSERT_EQ(web.http.Sent().size(), cases.size()) << "one request each, in order, in one pass";
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const SHttpRequest& request = web.http.Sent()[i];
        EXPECT_EQ(request.method, HTTP_POST);
        EXPECT_EQ(request.contentType, HTTP_CONTENT_JSON);
        EXPECT_EQ(request.url, cases[i].url);
        // The request keeps the event's raw name as its key, with spaces and underscores, although
        // the URL has them removed.
        EXPECT_EQ(request.key, cases[i].name);
        const json_spirit::Object body = Body(request);
        EXPECT_EQ(Names(body), cases[i].members);
        // The session id is the one number in a body; even the version 10203 travels as text.
        for (const json_spirit::Pair& member : body)
            EXPECT_EQ(member.value_.type(),
                      member.name_ == "session_id" ? json_spirit::int_type : json_spirit::str_type)
                << member.name_;
        // No account is signed in, so the user is the device id: the prefix NO_VYRN followed by
        // vendor-1. The game code moves to source_game when the path names another source.
        const std::map<std::string, std::string> expected = {
            {"sku_addval", TestKey},       {"userId", "NO_VYRNvendor-1"},         {"source_game", "zlt5"},
            {"app_version_number", "10203"}, {"created_at", "2023-11-14 22:13:20"}};
        // Looks up what the body holds and not the reverse, so source_game is checked where it
        // occurs and its absence elsewhere is left to the name list above.
        for (const json_spirit::Pair& member : body)
        {
            auto value = expected.find(member.name_);
            if (value != expected.end())
            {
                EXPECT_EQ(member.value_.get_str(), value->second) << member.name_;
            }
        }
        // 1700000000 is the Unix time of 2023-11-14 22:13:20 UTC, the same instant that created_at
        // spells out.
        EXPECT_EQ(body.back().value_.get_int64(), 1700000000);
        EXPECT_EQ(request.headers.at("DNT"), "0");
        EXPECT_EQ(request.headers.at("wm-appid"), "9");
        EXPECT_EQ(request.headers.at("wm-skuid"), "902");
        // Checked for presence first, so that a missing header is told apart from one sent with an
        // empty value.
        ASSERT_TRUE(request.headers.contains("wm-sessionid"));
        EXPECT_EQ(request.headers.at("wm-sessionid"), "");
    }
    events.ProcessQueuedEvents();
    EXPECT_EQ(web.http.Sent().size(), cases.size()) << "the later deliveries find the queue empty";
}

// Sends one event per uploader, answers it with the row's body, then queues the same name again
// beside a second one. The number of new requests shows whether the name was dropped.
TEST_F(JZAnalyticsRedshiftTest, RepliesDisableANameForTheProcessAndNothingElse)
{
    struct SReply
    {
        std::string body;
        bool disables;
    };
    // What counts is an error member holding exactly the text "disabled"; the value of send has no
    // say, as the row with "yes" shows. Another error text, a number or an array changes nothing.
    const std::vector<SReply> replies = {{R"({"send":true})", false},
                                         {R"({"send":false})", false},
                                         {R"({"send":false,"error":"busy"})", false},
                                         {R"({"send":false,"error":7})", false},
                                         {R"([1,2])", false},
                                         {R"({"send":"yes","error":"disabled"})", true},
                                         {R"({"send":false,"error":"disabled"})", true}};
    for (const SReply& reply : replies)
    {
        SCOPED_TRACE(reply.body);
        // Built anew for each row and driven directly, without the singleton. That is why Init is
        // called by hand and ProcessQueue takes the place of the event manager.
        JZAnalytics_Redshift fresh(&web.http, &events, true, true, true);
        fresh.Setup(Base, "zlt5", TestKey);
        fresh.Init("", SVersionNumber(10203));
        SAnalyticsEvent event("Set Language");
        fresh.QueueEvent("user", event, 0);
        fresh.ProcessQueue();
        Reply(reply.body);
        EXPECT_EQ(fresh.IsDisabled("Set Language"), reply.disables);
        // Taken after the reply, so it covers the first request. In the first row it is 1 and both
        // new events go out, giving 3; a disabled name would leave Game Run as the sole addition.
        const size_t before = web.http.Sent().size();
        fresh.QueueEvent("user", event, 0);
        fresh.QueueEvent("user", SAnalyticsEvent("Game Run"), 0);
        fresh.ProcessQueue();
        EXPECT_EQ(web.http.Sent().size(), before + (reply.disables ? 1 : 2));
        EXPECT_EQ(web.http.Sent().back().key, "Game Run") << "other names are unaffected";
        // Reply goes to the oldest open request, so anything left open here would receive the next
        // row's body in place of that row's own request.
        while (web.http.UnansweredCount() > 0)
            Reply(R"({"send":true})");
    }
    // Each body in the table is valid JSON, the array included, and none of them may raise the
    // assertion.
    EXPECT_EQ(AssertsWith("Got mangled success response"), 0u);
}

// The first request gets a reply that does not parse and the second a connection failure. The
// assertion raised by the first is itself an analytics event, so it comes back to this uploader as
// a WMAssert to send.
TEST_F(JZAnalyticsRedshiftTest, AMangledReplyAssertsAndAFailureOnlyLogs)
{
    Send("Set Language", {});
    Send("Game Run", {});
    events.ProcessQueuedEvents();
    Reply("not json");
    EXPECT_EQ(AssertsWith("Got mangled success response"), 1u);
    EXPECT_FALSE(uploader->IsDisabled("Set Language"));
    // Set Language has had its reply, so the failure falls on Game Run, the one request still
    // open.
    web.Fail(HTTP_RESULT_COULD_NOT_CONNECT, 7);
    EXPECT_EQ(uploader->GetQueuedCount(), 1u) << "only the assertion's own event waits; nothing is resent";
    events.ProcessQueuedEvents();
    // Two original requests plus the WMAssert make three; a retry of either event would raise the
    // count.
    ASSERT_EQ(web.http.Sent().size(), 3u);
    EXPECT_EQ(web.http.Sent().back().url, "https://analytics.test/framework/mobile/WMAssert");
}

TEST_F(JZAnalyticsRedshiftTest, AnUploaderGoneBeforeItsRepliesHearsNothing)
{
    Send("Set Language", {});
    events.ProcessQueuedEvents();
    // Goes while its request is still open. The reply that arrives later must not reach the
    // destroyed object, and Game Run finds no uploader to send it.
    uploader.reset();
    Send("Game Run", {});
    web.Answer(200, "not json");
    // The text would have raised the assertion if the uploader had still been there to parse it.
    EXPECT_EQ(AssertsWith("Got mangled success response"), 0u);
    events.ProcessQueuedEvents();
    EXPECT_EQ(web.http.Sent().size(), 1u);
}

TEST_F(JZAnalyticsRedshiftTest, WithoutAHostRequestsGoToTheOfflineLogRotatedOnce)
{
    TempFolder folder;
    const std::string log = folder / "analytics.log";
    // Setup is repeated without a host, which turns the following requests into log lines.
    uploader->Setup("", "zlt5", TestKey);
    uploader->SetOfflineLog(log);
    Send("Set Language", {{"New Language", "fr"}});
    Send("Game Run", {});
    events.ProcessQueuedEvents();
    EXPECT_TRUE(web.http.Sent().empty());
    const std::string text = folder.Read("analytics.log");
    // The log holds one JSON object per line, so the first line must parse by itself. Each object
    // carries the path without a host and the body as a nested object.
    const size_t lineEnd = text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << text;
    json_spirit::Value line;
    ASSERT_TRUE(json_spirit::read(text.substr(0, lineEnd), line));
    const json_spirit::Object& first = line.get_obj();
    EXPECT_EQ(Names(first), (std::vector<std::string>{"path", "body"}));
    EXPECT_EQ(first[0].value_.get_str(), "/zlt5/mobile/SetLanguage");
    EXPECT_EQ(Names(first[1].value_.get_obj()),
              (std::vector<std::string>{"sku_addval", "userId", "created_at", "app_version_number", "NewLanguage",
                                        "session_id"}));
    // Searching from the end of the first line proves that the second event was appended after it.
    EXPECT_NE(text.find("/zlt5/mobile/GameRun", lineEnd), std::string::npos);

    // Fills the log to exactly its limit, so the next write must first move it to the .1 file,
    // whole, and then begin a new log.
    folder.Write("analytics.log", std::string(JZAnalytics_Redshift::OfflineLogLimit, 'x'));
    Send("Game Run", {});
    events.ProcessQueuedEvents();
    EXPECT_EQ(std::filesystem::file_size(log + ".1"), JZAnalytics_Redshift::OfflineLogLimit);
    // The opening {"path":" is 9 characters long, so a path found at index 9 belongs to the very
    // first entry of the new log.
    EXPECT_EQ(folder.Read("analytics.log").find("/zlt5/mobile/GameRun"), 9u);
}
