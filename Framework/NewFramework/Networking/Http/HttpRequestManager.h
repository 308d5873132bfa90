#pragma once

#include "Networking/Http/HttpCallback.h"
#include "Networking/Http/HttpRequest.h"

#include <atomic>
#include <cstdint>
#include <string>

// Runs HTTP requests off the main thread and hands each completion back in Update.
// Every operation is called on the main thread.
class IHttpRequestManager
{
public:
    virtual ~IHttpRequestManager() = default;

    // Stamped on every later request.
    virtual void SetUserAgent(const std::string& userAgent) = 0;

    // Queues a copy of the request and returns its id, never 0. Exactly one of the callback's
    // operations follows in a later Update, unless the request is cancelled or detached or
    // the manager shuts down first. Bad requests are reported through the callback too.
    virtual int32_t SendRequest(const SHttpRequest& request, IHttpCallback* callback) = 0;

    // Delivers every request finished since the previous call. Not re-entrant.
    virtual void Update() = 0;

    // Drops the request wherever it is; no callback follows. False for an unknown id.
    virtual bool CancelRequest(int32_t requestId) = 0;

    // Drops the completions of every request that names the callback; returns how many.
    // Owners of a callback call it before they die.
    virtual int32_t DetachCallback(IHttpCallback* callback) = 0;

    // Stops all work; nothing is called back afterwards.
    virtual void Shutdown() = 0;

    // Whether a request is queued or running; one that finished no longer counts, since the next
    // Update delivers it. Any thread.
    virtual bool HasRequestsInFlight() const = 0;

    // The certificate authorities trusted for HTTPS from now on; empty for the default.
    virtual void SetCABundlePath(const std::string& path) = 0;
};

// Request ids: 1, 2, ..., 2147483647, -2147483648, ..., -1, then 1 again, so 0 is never one.
class CHttpRequestIdSequence
{
public:
    explicit CHttpRequestIdSequence(uint32_t first = 1) : m_next(first == 0 ? 1 : first) {}
    int32_t Next();

private:
    std::atomic<uint32_t> m_next;
};
