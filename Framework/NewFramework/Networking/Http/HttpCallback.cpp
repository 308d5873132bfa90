#include "Networking/Http/HttpCallback.h"

void DeliverHttpCompletion(IHttpCallback& callback, const SHttpRequest& request)
{
    if (request.IsFailure())
        callback.HttpFailed(request);
    else
        callback.HttpComplete(request);
}

std::shared_ptr<HttpCallbackFunctor> HttpCallbackFunctor::Create(Function function)
{
    std::shared_ptr<HttpCallbackFunctor> functor(new HttpCallbackFunctor(std::move(function)));
    functor->m_self = functor;
    return functor;
}

void HttpCallbackFunctor::Deliver(const SHttpRequest& request)
{
    // Holders lock their weak pointer to this object while the function runs, so the self
    // reference must outlive the call. The function is moved out first: it may detach or
    // deliver again from inside itself.
    std::shared_ptr<HttpCallbackFunctor> keepAlive = m_self;
    Function function = std::move(m_function);
    m_function = nullptr;
    if (function)
        function(request);
    m_self.reset();
}

void HttpCallbackFunctor::ReleaseUndelivered(IHttpCallback* callback)
{
    if (auto* functor = dynamic_cast<HttpCallbackFunctor*>(callback))
    {
        std::shared_ptr<HttpCallbackFunctor> keepAlive = std::move(functor->m_self);
        functor->m_function = nullptr;
    }
}
