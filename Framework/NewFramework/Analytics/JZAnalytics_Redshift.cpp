/*
 * Turns analytics events into JSON posts. QueueEvent builds the members under the queue lock and
 * then asks the event manager for a wake-up, which reaches ProcessQueue and empties the queue
 * through Post. Post hands a request to the HTTP manager or appends a line to the offline log.
 * Replies come back to HttpComplete, and a refused name joins the disabled set that QueueEvent
 * consults. Setup has to run before events are queued, because each event copies the application
 * key at that moment.
 */
#include "Analytics/JZAnalytics_Redshift.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Events/EventManager.h"
#include "Networking/Http/HttpRequestManager.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSession.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
std::string Without(std::string text, const char* characters)
{
    // strchr also finds the terminating zero, so zero characters inside the text are removed along
    // with the listed ones.
    std::erase_if(text, [&](char c) { return std::strchr(characters, c) != nullptr; });
    return text;
}

int32_t ServerSeconds()
{
    return static_cast<int32_t>(WMManager::GetInstance()->GetServerTime() / 1000);
}

} // namespace

// Returns a reference to the cached text, so callers hold m_QueueLock and copy it before the next
// call. A server time of 90061000 ms becomes second 90061 and gives "1970-01-02 01:01:01".
const std::string& JZAnalytics_Redshift::ServerTimeText()
{
    const auto seconds = static_cast<time_t>(WMManager::GetInstance()->GetServerTime() / 1000);
    // The empty check matters on the first call: the remembered second starts at 0, which would
    // match a server clock that reads 0.
    if (seconds == m_CreatedAtSecond && !m_CreatedAt.empty())
        return m_CreatedAt;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    m_CreatedAtSecond = seconds;
    m_CreatedAt.assign(text, length);
    return m_CreatedAt;
}

JZAnalytics_Redshift::JZAnalytics_Redshift(IHttpRequestManager* requestManager, CEventManager* events, bool flag,
                                           bool enabled, bool addSessionId)
    : m_pRequestManager(requestManager), m_pEventManager(events), m_bFlag(flag), m_bEnabled(enabled),
      m_bAddSessionID(addSessionId), m_SessionID(ServerSeconds())
{
    m_RequestTemplate.method = HTTP_POST;
    m_RequestTemplate.contentType = HTTP_CONTENT_JSON;
    CObserver<CProcessAnalyticsQueueEvent>::Subscribe(events);
}

JZAnalytics_Redshift::~JZAnalytics_Redshift()
{
    JZAnalytics::GetInstance()->RemoveAnalyticsInterface(this);
    if (m_pRequestManager)
        m_pRequestManager->DetachCallback(this);
}

void JZAnalytics_Redshift::Setup(const std::string& baseUrl, const std::string& gameId,
                                 const std::string& applicationKey)
{
    m_BaseURL = baseUrl;
    // Overwrites all three names, so SetSource calls must come after Setup.
    m_Sources.fill(gameId);
    m_ApplicationKey = applicationKey;
}

void JZAnalytics_Redshift::SetSource(const std::string& name, int32_t index)
{
    if (index >= 0 && index < SourceCount)
        m_Sources[static_cast<size_t>(index)] = name;
}

void JZAnalytics_Redshift::Init(const std::string&, const SVersionNumber& version)
{
    m_AppVersionNumber = version.GetNumber();
    m_AppVersionText = std::to_string(m_AppVersionNumber);
    m_initialised = true;
}

std::string JZAnalytics_Redshift::TableName(const std::string& eventName)
{
    return Without(eventName, " _");
}

std::string JZAnalytics_Redshift::MemberName(const std::string& key, int32_t sourceIndex) const
{
    // Source 2 always keeps its underscores. With the legacy switch on, "coins_won total" becomes
    // "coinswontotal" for source 0 and "coins_wontotal" for source 2.
    const bool stripUnderscores = sourceIndex != 2 && LegacyFeatures::StripAnalyticsKeyUnderscores();
    return Without(key, stripUnderscores ? " _" : " ");
}

void JZAnalytics_Redshift::QueueEvent(const std::string& userId, const SAnalyticsEvent& event,
                                      int32_t sourceIndex)
{
    // Checked when queuing, not when sending, so events queued before the refusal arrived are
    // still sent.
    if (!m_bEnabled || IsDisabled(event.name))
        return;
    using json_spirit::Pair;
    {
        // Under the lock for the time text it keeps as well: an assertion may queue from any thread.
        std::lock_guard<std::mutex> lock(m_QueueLock);
        SQueuedEvent& queued = m_Queue.emplace_back(SQueuedEvent{TableName(event.name), {}, event.name, sourceIndex});
        json_spirit::Object& members = queued.members;
        members.reserve(event.parameters.size() + 6);
        members.push_back(Pair("sku_addval", m_ApplicationKey));
        members.push_back(Pair("userId", userId));
        members.push_back(Pair("created_at", ServerTimeText()));
        if (sourceIndex != 0)
            members.push_back(Pair("source_game", m_Sources[0]));
        members.push_back(Pair("app_version_number", m_AppVersionText));
        for (const auto& [key, value] : event.parameters)
            members.push_back(Pair(MemberName(key, sourceIndex), value));
    }
    // Done after the lock is released: ProcessQueue takes the same mutex, which is not recursive,
    // so a handler run from within this call would deadlock.
    if (m_pEventManager)
        m_pEventManager->QueueEvent(new CProcessAnalyticsQueueEvent());
}

void JZAnalytics_Redshift::ProcessQueue()
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    // The first wake-up drains everything; later ones for the same batch find an empty queue and
    // do nothing.
    while (!m_Queue.empty())
    {
        SQueuedEvent& event = m_Queue.front();
        if (m_bAddSessionID)
            event.members.push_back(json_spirit::Pair("session_id", m_SessionID));
        Post(event, json_spirit::write(json_spirit::Value(event.members)));
        m_Queue.pop_front();
    }
}

void JZAnalytics_Redshift::Post(const SQueuedEvent& event, std::string body)
{
    // An index out of range is pulled to the nearest source, so -1 uses name 0 and 7 uses name 2.
    // For source "abc" and table "LevelUp" the path is "/abc/mobile/LevelUp".
    const std::string& source = m_Sources[static_cast<size_t>(std::clamp(event.sourceIndex, 0, SourceCount - 1))];
    const std::string path = "/" + source + "/mobile/" + event.table;
    if (m_BaseURL.empty())
    {
        WriteOfflineLine(path, body);
        return;
    }
    if (!m_pRequestManager)
        return;
    const WMSession& session = *GetWMSession();
    SHttpRequest request = m_RequestTemplate;
    request.headers["DNT"] = std::to_string(m_doNotTrack);
    request.headers["wm-appid"] = std::to_string(session.GetAppID());
    request.headers["wm-skuid"] = std::to_string(session.GetSkuID());
    request.headers["wm-sessionid"] = session.GetSessionToken();
    // The raw name, not the table name: HttpComplete stores this key and IsDisabled looks events
    // up by their raw name.
    request.key = event.eventName;
    request.url = m_BaseURL + path;
    request.body = std::move(body);
    m_pRequestManager->SendRequest(request, this);
}

void JZAnalytics_Redshift::WriteOfflineLine(const std::string& path, const std::string& body) const
{
    if (m_OfflineLogPath.empty())
        return;
    std::error_code error;
    // Checked before writing, so the file may pass the limit by its last line. A missing file sets
    // the error and is not moved; an existing ".1" is replaced, which leaves two files at most.
    if (std::filesystem::file_size(m_OfflineLogPath, error) >= OfflineLogLimit && !error)
        std::filesystem::rename(m_OfflineLogPath, m_OfflineLogPath + ".1", error);
    json_spirit::Value parsed;
    json_spirit::read(body, parsed);
    const json_spirit::Object line{json_spirit::Pair("path", path), json_spirit::Pair("body", parsed)};
    std::ofstream file(m_OfflineLogPath, std::ios::app);
    file << json_spirit::write(json_spirit::Value(line)) << '\n';
}

void JZAnalytics_Redshift::HttpComplete(const SHttpRequest& request)
{
    Json::Value reply;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const char* begin = request.responseBody.data();
    if (!reader->parse(begin, begin + request.responseBody.size(), &reply, &errors))
    {
        SKY_ASSERT(false, StringHelper::Format("Got mangled success response: %s", errors).c_str());
        return;
    }
    if (!reply.isObject())
        return;
    const Json::Value& send = reply["send"];
    // A true or non-zero "send" means accepted, whatever "error" says. A missing "send" is null,
    // so it does not return here and goes on to the error check.
    if ((send.isBool() || send.isNumeric()) && send.asBool())
        return;
    const Json::Value& error = reply["error"];
    if (error.isString() && error.asString() == "disabled")
    {
        std::lock_guard<std::mutex> lock(m_DisabledLock);
        m_DisabledEvents.insert(request.key);
    }
}

void JZAnalytics_Redshift::HttpFailed(const SHttpRequest& request)
{
    SKY_LOG("JZAnalytics_Redshift::HttpFailed(), url: '%s', error enum: %d\nFailure data: %s",
            HttpUrlForLog(request.url), static_cast<int32_t>(request.resultKind), request.responseBody);
}

bool JZAnalytics_Redshift::IsDisabled(const std::string& eventName) const
{
    std::lock_guard<std::mutex> lock(m_DisabledLock);
    return m_DisabledEvents.contains(eventName);
}

size_t JZAnalytics_Redshift::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_Queue.size();
}
