#pragma once

#include "Networking/WMAPI/WMSession.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/FakeHttpRequestManager.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/UTCClock.h"

#include <cstdint>
#include <string>

// Puts an opened session's token and user id in place: nothing in the game opens one.
struct WMSessionTestAccess
{
    static void Open(WMSession& session, const std::string& token, const std::string& userId)
    {
        session.m_State = WMSessionStateOpen;
        session.m_Token.token = token;
        session.m_UserID = userId;
    }
};

// The web API of environment 3 against the fake request manager, with a test client key and a
// device clock the test sets (utcNow), recording analytics; everything is put back afterwards.
class WebApiFixture
{
public:
    static constexpr const char* ClientKey = "0123456789ABCDEF";
    static constexpr const char* BaseURL = "https://api.test";
    static constexpr const char* TimeServiceURL = "https://time.test/now";
    static constexpr int32_t Environment = 3;

    WebApiFixture();
    ~WebApiFixture();
    WebApiFixture(const WebApiFixture&) = delete;
    WebApiFixture& operator=(const WebApiFixture&) = delete;

    // A reply envelope with the data signed under the test key.
    static std::string SignedReply(const std::string& data);
    static std::string TimeReply(uint64_t serverTimeMs);
    static std::string ErrorReply(const std::string& type, const std::string& reason,
                                  const std::string& fix = "");

    // Answers the oldest open request and delivers the answer, as the next frame would.
    void Answer(int64_t status, const std::string& body, const HttpHeaderMap& headers = HttpHeaderMap());
    void Fail(HTTP_RESULT_KIND kind, int32_t curlCode);
    // The envelope of the request sent nth (from 0), parsed.
    json_spirit::mObject SentEnvelope(size_t index) const;

    int64_t utcNow = 1700000000000;
    CFakeHttpRequestManager http;
    AnalyticsRecorder analytics;

private:
    UTCTimeSource m_previousClock;
};
