#pragma once

#include "Analytics/JZAnalytics.h"
#include "Events/Event.h"
#include "Events/Observer.h"
#include "Networking/Http/HttpCallback.h"
#include "Networking/Http/HttpRequest.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/SecretSettings.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>
#include <string>

class CEventManager;
class IHttpRequestManager;

// The analytics application key ("sku_addval"): a secret of the deployment.
inline constexpr SSecretSetting AnalyticsKeySetting = {"analytics_key", "SKYRALLY_ANALYTICS_KEY"};

// Asks the uploader to send what it has queued; posted once per queued event.
class CProcessAnalyticsQueueEvent : public IEvent
{
};

// The analytics back end that posts each event to the analytics service as one flat JSON object:
// "sku_addval", "userId", "created_at", "source_game" (sources 1 and 2), "app_version_number",
// the event's parameters and "session_id" (a number, last). Events are queued as they come and
// sent on the next frame, one POST each to "<base>/<source>/mobile/<Table>", never retried. A name
// the service answers "disabled" for stays unsent for the rest of the process. Without a base URL
// each request it would post goes as a JSON line to the offline log instead. Main thread.
class JZAnalytics_Redshift : public IHttpCallback,
                             public IAnalytics,
                             public CObserver<CProcessAnalyticsQueueEvent>
{
public:
    // The fixed name it joins the front end under (the application key is a secret).
    static constexpr const char* BackEndName = "AnalyticsUploader";
    static constexpr int32_t SourceCount = 3;
    // The offline log is moved aside to "<log>.1" once it reaches this size.
    static constexpr uint64_t OfflineLogLimit = 1024 * 1024;

    // The session id is the server's clock in seconds now. The first flag is kept for the
    // callers that pass it; enabled makes QueueEvent take events; the third adds "session_id".
    JZAnalytics_Redshift(IHttpRequestManager* requestManager, CEventManager* events, bool flag, bool enabled,
                         bool addSessionId);
    // Leaves the front end and drops the completions still to come.
    ~JZAnalytics_Redshift() override;

    // The base URL (empty: offline), the game id as every source's name, and the application key.
    void Setup(const std::string& baseUrl, const std::string& gameId, const std::string& applicationKey);
    // Source names 0 to 2; any other index is ignored.
    void SetSource(const std::string& name, int32_t index);
    // Where requests are written while there is no base URL; empty writes nothing.
    void SetOfflineLog(const std::string& path) { m_OfflineLogPath = path; }

    // The name is not kept, so the front end cannot find the uploader by it.
    void Init(const std::string& name, const SVersionNumber& version) override;
    void Log(const std::string& line) override {}
    void QueueEvent(const std::string& userId, const SAnalyticsEvent& event, int32_t sourceIndex) override;
    // Sends every queued event, oldest first.
    virtual void ProcessQueue();

    void HttpComplete(const SHttpRequest& request) override;
    void HttpFailed(const SHttpRequest& request) override;
    void HandleEvent(CProcessAnalyticsQueueEvent*) override { ProcessQueue(); }

    int32_t GetSessionID() const { return m_SessionID; }
    bool IsDisabled(const std::string& eventName) const;
    size_t GetQueuedCount() const;

    // The table an event name posts to: the name without spaces and underscores.
    static std::string TableName(const std::string& eventName);

private:
    struct SQueuedEvent
    {
        std::string table;
        json_spirit::Object members;
        std::string eventName;
        int32_t sourceIndex = 0;
    };

    std::string MemberName(const std::string& key, int32_t sourceIndex) const;
    void Post(const SQueuedEvent& event, std::string body);
    // The server's clock as "%Y-%m-%d %H:%M:%S" in UTC, formatted once a second.
    const std::string& ServerTimeText();
    void WriteOfflineLine(const std::string& path, const std::string& body) const;

    SHttpRequest m_RequestTemplate;
    IHttpRequestManager* m_pRequestManager;
    CEventManager* m_pEventManager;
    bool m_bFlag;
    bool m_bEnabled;
    bool m_bAddSessionID;
    std::string m_BaseURL;
    std::array<std::string, SourceCount> m_Sources;
    int32_t m_SessionID;
    int32_t m_AppVersionNumber = 0;
    std::string m_AppVersionText = "0";
    time_t m_CreatedAtSecond = 0;
    std::string m_CreatedAt;
    mutable std::mutex m_QueueLock;
    std::deque<SQueuedEvent> m_Queue;
    mutable std::mutex m_DisabledLock;
    std::set<std::string> m_DisabledEvents;
    std::string m_ApplicationKey;
    std::string m_OfflineLogPath;
};
