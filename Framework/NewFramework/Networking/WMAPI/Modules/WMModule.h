#pragma once

#include "Networking/Http/HttpRequest.h"
#include "Networking/WMAPI/Impl/WMMessages.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMError.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class HttpCallbackFunctor;

// The caller's completion function of a module request, carried by the request until its reply;
// each module knows the type of its own (WMRequestCaller<...>).
struct WMRequestCallerBase
{
    virtual ~WMRequestCallerBase() = default;
};

template <typename... Args> struct WMRequestCaller : WMRequestCallerBase
{
    explicit WMRequestCaller(std::function<void(Args...)> function) : function(std::move(function)) {}
    std::function<void(Args...)> function;
};

struct RequestContext;
// A module's reply handler: the error (null on success; valid only during the call), the reply
// and the request's record.
using WMModuleCallback = std::function<void(const WMError*, WMMessageResponse, RequestContext)>;

// What a pending request was: enough to send it again and to answer its caller.
struct RequestContext
{
    WMEndpoints::Endpoint endpoint{std::string(), 0};
    std::string data;
    HTTP_METHOD method = HTTP_POST;
    std::shared_ptr<WMRequestCallerBase> context;
    WMModuleCallback callback;
    std::weak_ptr<HttpCallbackFunctor> functor;
    int64_t timeout = -1;
    int32_t retryCount = 0;
};

// Base of the web-API modules: sends signed requests and turns each completion into one call of
// the module's callback with an error record, the reply and the request's record. A reply that
// says the API is not available is sent again at once, up to ten times, before the callback
// hears of it. Main thread.
class WMModule
{
public:
    // A server that names this reason may be asked again.
    static constexpr const char* NotAvailableReason = "ERR_API_IS_NOT_AVAILABLE";
    static constexpr int32_t MaxResends = 10;

    WMModule() = default;
    virtual ~WMModule();
    WMModule(const WMModule&) = delete;
    WMModule& operator=(const WMModule&) = delete;

    // Sends the data in an envelope to the endpoint. When nothing can be sent (no request
    // manager, or no host for the endpoint) the callback comes at once with code 1.
    void Request(const WMEndpoints::Endpoint& endpoint, std::string data, HTTP_METHOD method,
                 WMModuleCallback callback, std::shared_ptr<WMRequestCallerBase> context, int64_t timeout,
                 int32_t retryCount);
    // The same to a route of the environment's web-API base URL.
    void RequestPath(const std::string& path, std::string data, HTTP_METHOD method, WMModuleCallback callback,
                     std::shared_ptr<WMRequestCallerBase> context, int64_t timeout, int32_t retryCount);
    // One completion of a request of this module.
    void ProcessResponse(const SHttpRequest& request);
    void Resend(const RequestContext& record);
    // The reply's signature under the manager's client key.
    bool VerifyResponse(const std::string& data, const std::string& sig) const;
    // Pending requests whose completions will now do nothing; returns how many.
    int32_t DetachPendingRequests();

    size_t GetPendingRequestCount() const { return m_PendingRequests.size(); }

private:
    // The error a completion amounts to, with its analytics event; none for an authentic reply.
    std::optional<WMError> DecideError(const SHttpRequest& request, WMMessageResponse& reply) const;

    std::map<int32_t, RequestContext> m_PendingRequests;
};
