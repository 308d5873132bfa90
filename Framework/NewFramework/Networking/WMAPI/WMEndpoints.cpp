/*
 * Builds the web services' addresses for an environment and sends signed JSON messages to them.
 * The setters fill one shared state with hosts, request manager and file access, which the other
 * functions read at each call. A message goes from SendMessageToPath or SendMessageToURL through
 * SendMessage, which signs it, to SendHttpRequest, which fills in timeouts and hands it to the
 * request manager. Without a host or a request manager nothing is sent and the result is 0.
 * SendMessage also needs the WMManager instance and its session to exist.
 */
#include "Networking/WMAPI/WMEndpoints.h"

#include "Analytics/JZAnalytics.h"
#include "Networking/Http/HttpRequestManager.h"
#include "Networking/WMAPI/Impl/WMJSON.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/UrlHelper.h"

#include <set>

namespace
{
constexpr uint64_t DefaultConnectSeconds = 15;
constexpr uint64_t DefaultLowSpeedLimit = 1024;
constexpr uint64_t DefaultLowSpeedSeconds = 10;
// Signed like the timeout parameter of SendMessage, whose negative values it replaces.
constexpr int64_t DefaultTotalSeconds = 15;
// How long a resolved host may be reused, in seconds.
constexpr int64_t WebApiDnsCacheSeconds = 60;

struct SEndpointState
{
    SWMServices services;
    IHttpRequestManager* requestManager = nullptr;
    CBaseFileIO* fileIO = nullptr;
    std::set<std::string> reportedOffline;
};

// Built on first use, so the setters work however early they are called.
SEndpointState& State()
{
    static SEndpointState state;
    return state;
}

// Null for an environment outside the table, such as the -1 used where there is no session.
const SWMServiceHosts* Hosts(int environment)
{
    if (environment < 0 || environment >= SWMServices::EnvironmentCount)
        return nullptr;
    return &State().services.environments[environment];
}

// The member pointer picks which host to read, so the range check is written once for all of them.
// An unknown environment gives the same empty string as a host that is not configured.
std::string HostOf(int environment, std::string SWMServiceHosts::*host)
{
    const SWMServiceHosts* hosts = Hosts(environment);
    return hosts ? hosts->*host : std::string();
}

// Called by both setters, because the services and the request manager may be set in either order
// and the path can be passed on only when both are there.
void ApplyCABundle()
{
    SEndpointState& state = State();
    if (state.requestManager && !state.services.caBundle.empty())
        state.requestManager->SetCABundlePath(state.services.caBundle);
}

// Once per service and run, unless no services are configured at all: the start-up said so.
void ReportOffline(const std::string& service)
{
    SEndpointState& state = State();
    // The emptiness test comes first, so nothing is marked as reported while no services are
    // configured. The insert both tests and records: it yields false for a name already in the
    // set.
    if (state.services.IsEmpty() || !state.reportedOffline.insert(service).second)
        return;
    SKY_LOG("Web services: no host for %s in environment %d; nothing is sent", service,
            GetWMSession()->GetEnvironment());
}

// Scheme, host and port must be equal, and the path must begin with the page's path: for
// \"/sdk/\", \"/sdk/a.html\" matches and \"/other/a.html\" does not.
bool IsUnderPage(const SParsedURL& url, const std::string& page)
{
    SParsedURL parsed;
    return ParseHttpURL(page, parsed) && url.host == parsed.host && url.port == parsed.port &&
           url.scheme == parsed.scheme && url.path.starts_with(parsed.path);
}
} // namespace

void WMEndpoints::SetServices(const SWMServices& services)
{
    State().services = services;
    // New services may have other hosts, so a service still without one is reported anew.
    State().reportedOffline.clear();
    ApplyCABundle();
}

const SWMServices& WMEndpoints::GetServices()
{
    return State().services;
}

void WMEndpoints::SetHttpRequestManager(IHttpRequestManager* manager)
{
    State().requestManager = manager;
    ApplyCABundle();
}

IHttpRequestManager* WMEndpoints::GetHttpRequestManager()
{
    return State().requestManager;
}

void WMEndpoints::SetFileIO(CBaseFileIO* fileIO)
{
    State().fileIO = fileIO;
}

CBaseFileIO* WMEndpoints::GetFileIO()
{
    return State().fileIO;
}

std::string WMEndpoints::GetBaseURL(int environment)
{
    return HostOf(environment, &SWMServiceHosts::webApiBase);
}

std::string WMEndpoints::GetWebBaseURL(int environment)
{
    return GetBaseURL(environment);
}

// An unconfigured environment gives an empty string and not a bare \"/sdk/\", so callers can test
// for it, as IsAccountPageURL does.
std::string WMEndpoints::GetLoginURL(int environment)
{
    const std::string base = GetWebBaseURL(environment);
    return base.empty() ? base : base + "/sdk/";
}

std::string WMEndpoints::GetProfileURL(int environment)
{
    const std::string base = GetWebBaseURL(environment);
    return base.empty() ? base : base + "/sdk/profile.html";
}

bool WMEndpoints::IsAccountPageURL(const std::string& url)
{
    const int environment = GetWMSession()->GetEnvironment();
    SParsedURL parsed;
    if (GetLoginURL(environment).empty() || !ParseHttpURL(url, parsed))
        return false;
    // Plain http pages are accepted in environments 0 and 1 only.
    if (parsed.scheme != "https" && environment != 0 && environment != 1)
        return false;
    return IsUnderPage(parsed, GetLoginURL(environment)) || IsUnderPage(parsed, GetProfileURL(environment));
}

std::string WMEndpoints::GetStaticBaseURL(int environment)
{
    return HostOf(environment, &SWMServiceHosts::staticBase);
}

std::string WMEndpoints::GetStaticURL(int environment, int priority)
{
    // Only priority 1 selects the priority host; every other value gets the normal static one.
    return priority == 1 ? HostOf(environment, &SWMServiceHosts::staticPriorityBase)
                         : GetStaticBaseURL(environment);
}

// App \"7\", owner \"u1\" and file \"a.dat\" give the static base followed by \"/7/u1/a.dat\". The
// parts are joined as they are, without escaping.
std::string WMEndpoints::GetPublicFileURL(int environment, const std::string& app, const std::string& owner,
                                          const std::string& fileName)
{
    return GetStaticURL(environment, 0) + "/" + app + "/" + owner + "/" + fileName;
}

std::string WMEndpoints::GetAnalyticsBaseURL(int environment)
{
    return HostOf(environment, &SWMServiceHosts::analyticsBase);
}

std::string WMEndpoints::GetStoragePrefix()
{
    return "com.wexmoor.vyrn/";
}

// A path starts with a slash because SendMessageToPath appends it to the base without adding one.
std::string WMEndpoints::UtilityTime()
{
    return "/utility/time";
}

std::string WMEndpoints::PaymentAppleAttribution()
{
    return "/payment/apple/attribution";
}

std::string WMEndpoints::StorageLoad()
{
    return "/storage/load";
}

std::string WMEndpoints::StorageSave()
{
    return "/storage/save";
}

std::string WMEndpoints::StorageSaveBuffer()
{
    return "/storage/save/buffer";
}

WMEndpoints::Endpoint WMEndpoints::TimeServer()
{
    return Endpoint(HostOf(GetWMSession()->GetEnvironment(), &SWMServiceHosts::timeService), 1);
}

// Sends the body as it is given, without signing. Only connect and low-speed fields of 0 get
// defaults; the total time is passed on unchanged.
int32_t WMEndpoints::SendHttpRequest(const std::string& url, const HttpHeaderMap& headers,
                                     const std::string& body, const std::string& key, HTTP_METHOD method,
                                     IHttpCallback* callback, SHttpTimeoutOptions timeouts)
{
    IHttpRequestManager* manager = State().requestManager;
    if (!manager)
        return 0;
    SHttpRequest request;
    request.key = key;
    request.url = url;
    request.method = method;
    request.contentType = HTTP_CONTENT_JSON;
    request.replyMode = HTTP_REPLY_IN_MEMORY;
    request.dnsCacheTimeout = WebApiDnsCacheSeconds;
    request.timeouts = timeouts;
    if (request.timeouts.connectSeconds == 0)
        request.timeouts.connectSeconds = DefaultConnectSeconds;
    if (request.timeouts.lowSpeedLimit == 0)
        request.timeouts.lowSpeedLimit = DefaultLowSpeedLimit;
    if (request.timeouts.lowSpeedSeconds == 0)
        request.timeouts.lowSpeedSeconds = DefaultLowSpeedSeconds;
    request.failOnError = false;
    request.headers = headers;
    request.body = body;
    return manager->SendRequest(request, callback);
}

int32_t WMEndpoints::SendMessage(const std::string& url, const std::string& data, HTTP_METHOD method,
                                 IHttpCallback* callback, int64_t timeout)
{
    // Checked before the manager singleton is used, so nothing is signed when it could not be
    // sent.
    if (!State().requestManager)
        return 0;
    WMManager& manager = *WMManager::GetInstance();
    const std::string body = WriteSignedRequest(manager.GetSession()->GetSessionToken(), manager.GetClientKey(),
                                                manager.GetAppID(), manager.GetSkuID(), data);
    // A timeout of -1 gives 15 s in total and 10 s of low speed; 30 gives 30 for both. With 0 the
    // total stays 0, while SendHttpRequest turns the low-speed time back into 10. The connect time
    // is left at 0 and so becomes 15.
    const uint64_t total = static_cast<uint64_t>(timeout < 0 ? DefaultTotalSeconds : timeout);
    const uint64_t lowSpeed = timeout < 0 ? DefaultLowSpeedSeconds : static_cast<uint64_t>(timeout);
    return SendHttpRequest(url, HttpHeaderMap(), body, std::string(), method, callback,
                           {0, total, DefaultLowSpeedLimit, lowSpeed});
}

// Puts session, device, app and SKU into the message beside the data. The client key goes into the
// signature only and is not written to the request.
std::string WMEndpoints::WriteSignedRequest(const std::string& sessionToken, const std::string& clientKey,
                                            int32_t appID, int32_t skuID, const std::string& data)
{
    WMMessageRequest request;
    request.auth.session = sessionToken;
    request.auth.device = JZAnalytics::GetInstance()->GetDeviceID();
    request.auth.appID = appID;
    request.auth.skuID = skuID;
    request.data = data;
    request.nonce = WMSecurity::MakeNonce(static_cast<uint64_t>(WMManager::GetInstance()->GetCreationTime()),
                                          CCore::GetBootTimeMS());
    // Must use the very data and nonce stored in the request: changing either after this line
    // would leave a signature that no longer belongs to the message.
    request.sig = WMSecurity::Sign(sessionToken, clientKey, data, request.nonce);
    return WMJSON::WriteRequest(request);
}

int32_t WMEndpoints::SendMessageToURL(const std::string& url, const std::string& data, HTTP_METHOD method,
                                      IHttpCallback* callback, int64_t timeout)
{
    if (url.empty())
    {
        // The label is shared by all whole-URL calls, so only the first one without an address is
        // logged.
        ReportOffline("a whole-URL service");
        return 0;
    }
    return SendMessage(url, data, method, callback, timeout);
}

int32_t WMEndpoints::SendMessageToPath(const std::string& path, const std::string& data, HTTP_METHOD method,
                                       IHttpCallback* callback, int64_t timeout)
{
    // The environment is read from the session at each call, so a switch takes effect with the
    // next message.
    const std::string base = GetBaseURL(GetWMSession()->GetEnvironment());
    if (base.empty())
    {
        ReportOffline("the web API");
        return 0;
    }
    return SendMessage(base + path, data, method, callback, timeout);
}
