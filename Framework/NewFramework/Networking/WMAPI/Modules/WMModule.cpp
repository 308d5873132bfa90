/*
 * Sends web-API requests and turns each completion into an answer for the module that asked.
 * Request files a record under the id the send returned; the completion comes back through a
 * functor to ProcessResponse, which takes that record out, parses the reply and lets DecideError
 * judge it. The outcome goes to the record's callback or, for an unavailable API, through Resend
 * back into Request. The map of pending records is the state these steps share.
 */
#include "Networking/WMAPI/Modules/WMModule.h"

#include "Networking/Http/HttpCallback.h"
#include "Networking/WMAPI/Impl/WMJSON.h"
#include "Networking/WMAPI/WMAccountTexts.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Utilities/Assert.h"
#include "Utilities/StringHelper.h"

namespace
{
constexpr int64_t HttpOk = 200;

WMError HttpError(const SHttpRequest& request, const WMMessageResponse& reply)
{
    // The server's own reason wins over the transport's text, so a failed request with a readable
    // body can still match NotAvailableReason in ProcessResponse.
    std::string reason = reply.error.details.reason;
    if (reason.empty())
        reason = StringHelper::Format("HTTP Error: %s", SHttpRequest::GetErrorString(request));
    return WMError(kWMErrorHttp, reason, reply.error.type, std::string(),
                   static_cast<int32_t>(request.httpStatus));
}
} // namespace

WMModule::~WMModule()
{
    // The functors capture this module by raw pointer, so they must be cut off before it goes, or
    // a late completion would call into a destroyed object.
    DetachPendingRequests();
}

void WMModule::Request(const WMEndpoints::Endpoint& endpoint, std::string data, HTTP_METHOD method,
                       WMModuleCallback callback, std::shared_ptr<WMRequestCallerBase> context,
                       int64_t timeout, int32_t retryCount)
{
    std::shared_ptr<HttpCallbackFunctor> functor =
        HttpCallbackFunctor::Create([this](const SHttpRequest& request) { ProcessResponse(request); });
    const int32_t id =
        endpoint.fullURL
            ? WMEndpoints::SendMessageToURL(endpoint.text, data, method, functor.get(), timeout)
            : WMEndpoints::SendMessageToPath(endpoint.text, data, method, functor.get(), timeout);
    RequestContext record{endpoint, std::move(data), HTTP_POST, std::move(context), std::move(callback),
                          functor,  timeout,         retryCount};
    if (id == 0)
    {
        // Nothing went out, so no completion will ever come: the caller hears of it now.
        HttpCallbackFunctor::ReleaseUndelivered(functor.get());
        const WMError error(kWMErrorRequest, "Sending a message gave an invalid request ID", std::string(),
                            std::string(), -1);
        if (record.callback)
            record.callback(&error, WMMessageResponse(), record);
        return;
    }
    m_PendingRequests.insert_or_assign(id, std::move(record));
}

void WMModule::RequestPath(const std::string& path, std::string data, HTTP_METHOD method,
                           WMModuleCallback callback, std::shared_ptr<WMRequestCallerBase> context,
                           int64_t timeout, int32_t retryCount)
{
    Request(WMEndpoints::Endpoint(path, 0), std::move(data), method, std::move(callback), std::move(context),
            timeout, retryCount);
}

void WMModule::ProcessResponse(const SHttpRequest& request)
{
    RequestContext record;
    if (auto found = m_PendingRequests.find(request.requestId); found != m_PendingRequests.end())
    {
        // The record leaves the map before a callback or resend runs, because both may call
        // Request, which inserts into the same map.
        record = std::move(found->second);
        m_PendingRequests.erase(found);
    }
    // An unknown id leaves the default record, whose functor cannot be locked, so it ends here
    // just as a detached request does.
    if (!record.functor.lock())
    {
        SKY_ASSERT(false, "Expected valid HTTP functor when processing response");
        return;
    }
    WMMessageResponse reply;
    WMJSON::TryParse(reply, request.responseBody);
    const std::optional<WMError> error = DecideError(request, reply);
    // The count travels in the record: a request started with 0 is resent at counts 0 to 9, and an
    // eleventh such failure, arriving with count 10, goes to the callback.
    if (error && error->reason == NotAvailableReason && record.retryCount < MaxResends)
    {
        ++record.retryCount;
        Resend(record);
        return;
    }
    if (record.callback)
        record.callback(error ? &*error : nullptr, reply, record);
}

std::optional<WMError> WMModule::DecideError(const SHttpRequest& request, WMMessageResponse& reply) const
{
    // This is a reference into the reply, so the fallback texts written below for a bad status or
    // signature reach the callback in its reply as well as in the error.
    std::string& reason = reply.error.details.reason;
    const std::string& type = reply.error.type;
    // The first failure decides, in the order transport, status, signature; only a completed
    // request with status 200 gets as far as the signature.
    if (request.resultKind != HTTP_RESULT_COMPLETED)
    {
        // Kinds 1 to 3 mean no network, which is no news for analytics.
        if (request.resultKind > HTTP_RESULT_COULD_NOT_CONNECT || request.resultKind < 0)
            SendWMNetworkingError(kWMErrorTypeError, SHttpRequest::GetErrorString(request), request.url);
        return HttpError(request, reply);
    }
    if (request.httpStatus != HttpOk)
    {
        const std::string status = StringHelper::Format("%d", static_cast<int32_t>(request.httpStatus));
        if (reason.empty())
        {
            SendWMNetworkingError(kWMErrorTypeRequest, status, request.url);
            reason =
                StringHelper::Format("Request Error: Http Code %i", static_cast<int32_t>(request.httpStatus));
        }
        else
            SendWMNetworkingError(kWMErrorTypeVyrn, type.empty() ? status : status + " : " + type, request.url);
        return WMError(kWMErrorServer, reason, type, std::string(), -1);
    }
    if (!VerifyResponse(reply.data, reply.sig))
    {
        if (reason.empty())
            reason = "Invalid Payload";
        SendWMNetworkingError(kWMErrorTypeSecurity, reason, request.url);
        return WMError(kWMErrorInvalidPayload, reason, type, std::string(), -1);
    }
    return std::nullopt;
}

void WMModule::Resend(const RequestContext& record)
{
    Request(record.endpoint, record.data, record.method, record.callback, record.context, record.timeout,
            record.retryCount);
}

bool WMModule::VerifyResponse(const std::string& data, const std::string& sig) const
{
    WMManager& manager = *WMManager::GetInstance();
    return WMSecurity::Verify(manager.GetSession()->GetSessionToken(), manager.GetClientKey(), data, sig);
}

int32_t WMModule::DetachPendingRequests()
{
    int32_t detached = 0;
    // The records stay in the map, so the pending count does not drop; a second call skips them
    // because their weak pointers are reset.
    for (auto& [id, record] : m_PendingRequests)
        if (std::shared_ptr<HttpCallbackFunctor> functor = record.functor.lock())
        {
            functor->Detach();
            record.functor.reset();
            ++detached;
        }
    return detached;
}
