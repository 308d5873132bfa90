#pragma once

#include "Networking/Http/HttpRequest.h"

#include <functional>
#include <memory>

// Receives the completion of a request, on the thread that runs the request manager's Update.
class IHttpCallback
{
public:
    virtual ~IHttpCallback() = default;
    virtual void HttpComplete(const SHttpRequest& request) = 0;
    virtual void HttpFailed(const SHttpRequest& request) = 0;
};

// Calls HttpFailed or HttpComplete by the request's failure rule.
void DeliverHttpCompletion(IHttpCallback& callback, const SHttpRequest& request);

// A callback that runs a function and keeps itself alive until it has delivered one
// completion. Holders keep a weak pointer and may Detach it to drop a pending completion.
class HttpCallbackFunctor : public IHttpCallback
{
public:
    using Function = std::function<void(const SHttpRequest&)>;

    static std::shared_ptr<HttpCallbackFunctor> Create(Function function);

    void HttpComplete(const SHttpRequest& request) override { Deliver(request); }
    void HttpFailed(const SHttpRequest& request) override { Deliver(request); }

    // Empties the function: the completion, when it comes, calls nothing.
    void Detach() { m_function = nullptr; }

    // For a request that will never be delivered: drops the function and the self reference.
    static void ReleaseUndelivered(IHttpCallback* callback);

private:
    explicit HttpCallbackFunctor(Function function) : m_function(std::move(function)) {}
    void Deliver(const SHttpRequest& request);

    Function m_function;
    std::shared_ptr<HttpCallbackFunctor> m_self;
};
