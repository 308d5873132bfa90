#pragma once

#include "Networking/Http/HttpRequest.h"
#include "Networking/WMAPI/WMServices.h"

#include <cstdint>
#include <string>

class CBaseFileIO;
class IHttpCallback;
class IHttpRequestManager;

// The addresses of the web services, by environment (0 and 1 developer servers, 2 staging, 3
// production; any other value has none), and the one place web-API code hands requests to the
// HTTP request manager. The hosts are configuration (SetServices). Main thread.
namespace WMEndpoints
{
// What a module request is addressed to: a route appended to the web-API base URL, or a whole URL.
struct Endpoint
{
    Endpoint(const std::string& text, int fullURL) : text(text), fullURL(fullURL) {}

    std::string text;
    int32_t fullURL = 0;
};

// The hosts every later address comes from; the certificate authorities go to the request
// manager. Each service without a host is then reported once when something asks for it.
void SetServices(const SWMServices& services);
const SWMServices& GetServices();
// The request manager and file IO of all web-API code; the game's start-up sets them.
void SetHttpRequestManager(IHttpRequestManager* manager);
IHttpRequestManager* GetHttpRequestManager();
void SetFileIO(CBaseFileIO* fileIO);
CBaseFileIO* GetFileIO();

std::string GetBaseURL(int environment);
// The account pages are on the web-API host.
std::string GetWebBaseURL(int environment);
// The base URL followed by "/sdk/" and "/sdk/profile.html"; empty without a base.
std::string GetLoginURL(int environment);
std::string GetProfileURL(int environment);
// Whether a page the login view is asked to show is one of the account pages of the session's
// environment: an http(s) address (http only in environments 0 and 1) on exactly the account
// host and port, whose path lies under the login or profile page. False in an environment
// without pages.
bool IsAccountPageURL(const std::string& url);
std::string GetStaticBaseURL(int environment);
// The priority form when priority is 1, else the static base URL.
std::string GetStaticURL(int environment, int priority);
// The static URL, "/", app, "/", owner, "/", file name, joined without further checks.
std::string GetPublicFileURL(int environment, const std::string& app, const std::string& owner,
                             const std::string& fileName);
std::string GetAnalyticsBaseURL(int environment);
// "com.wexmoor.vyrn/": the first element of every kept file's path.
std::string GetStoragePrefix();

// Routes, appended to the web-API base URL.
std::string UtilityTime();
std::string PaymentAppleAttribution();
std::string StorageLoad();
std::string StorageSave();
std::string StorageSaveBuffer();
// The dedicated time service of the session's environment, a whole URL.
Endpoint TimeServer();

// Builds the request (JSON body, replies kept in memory, failing statuses still delivered) and
// hands it over. Time-outs of 0 take the defaults: connect 15 s, 1024 bytes per second over 10 s.
// The request id, or 0 when there is no request manager and nothing was sent.
int32_t SendHttpRequest(const std::string& url, const HttpHeaderMap& headers, const std::string& body,
                        const std::string& key, HTTP_METHOD method, IHttpCallback* callback,
                        SHttpTimeoutOptions timeouts);
// The request envelope's text for the data: the analytics device id, the nonce of the manager's
// creation and the device's boot, and the signature under the token and key.
std::string WriteSignedRequest(const std::string& sessionToken, const std::string& clientKey, int32_t appID,
                               int32_t skuID, const std::string& data);
// Signs the data in an envelope for the manager's identity and sends it to the URL. The time-out
// (seconds) bounds the whole transfer and a transfer slower than 1024 bytes per second; -1 means
// 15 and 10 seconds. The request id, 0 when nothing was sent.
int32_t SendMessage(const std::string& url, const std::string& data, HTTP_METHOD method,
                    IHttpCallback* callback, int64_t timeout);
// The same to a whole URL, and to a route of the session's environment. Nothing is sent, and 0
// returned, without a request manager or without a host for the address.
int32_t SendMessageToURL(const std::string& url, const std::string& data, HTTP_METHOD method,
                         IHttpCallback* callback, int64_t timeout);
int32_t SendMessageToPath(const std::string& path, const std::string& data, HTTP_METHOD method,
                          IHttpCallback* callback, int64_t timeout);
} // namespace WMEndpoints
