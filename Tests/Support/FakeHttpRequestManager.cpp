/*
 * Stands in for the network in tests: requests are recorded and wait until the test completes,
 * redirects or fails them by id. An entry moves from unanswered to answered, and Update then moves
 * the answered ones to the delivering list and calls their callbacks. Nothing is delivered before
 * Update, as with a real transfer that ends later. Cancel, detach and shutdown look through all
 * three lists, because they may be called from inside a callback.
 */
#include "Support/FakeHttpRequestManager.h"

#include "Platform/Core.h"

#include <algorithm>
#include <gtest/gtest.h>

int32_t CFakeHttpRequestManager::SendRequest(const SHttpRequest& request, IHttpCallback* callback)
{
    SEntry entry{request, callback};
    entry.request.userAgent = m_userAgent;
    entry.request.sendTime = CCore::GetTime();
    entry.request.requestId = m_ids.Next();
    // The request is recorded even after Shutdown, so a test can see late sends; such a request
    // gets an id, but its callback is released at once and never called.
    m_sent.push_back(entry.request);
    if (m_stopped)
        HttpCallbackFunctor::ReleaseUndelivered(callback);
    else
        m_unanswered.push_back(entry);
    return entry.request.requestId;
}

// Moves the entry to the answered list and returns it there for the caller to fill in. The pointer
// holds only until that list changes again. An unknown or already answered id fails the test and
// gives null.
CFakeHttpRequestManager::SEntry* CFakeHttpRequestManager::TakeUnanswered(int32_t requestId)
{
    auto found = std::find_if(m_unanswered.begin(), m_unanswered.end(),
                              [requestId](const SEntry& e) { return e.request.requestId == requestId; });
    if (found == m_unanswered.end())
    {
        ADD_FAILURE() << "no unanswered HTTP request with id " << requestId;
        return nullptr;
    }
    m_answered.push_back(std::move(*found));
    m_unanswered.erase(found);
    return &m_answered.back();
}

void CFakeHttpRequestManager::Complete(int32_t requestId, int64_t httpStatus, const std::string& body,
                                       const HttpHeaderMap& headers)
{
    if (SEntry* entry = TakeUnanswered(requestId))
    {
        entry->request.httpStatus = httpStatus;
        entry->request.responseBody = body;
        entry->request.responseHeaders = headers;
        entry->request.effectiveUrl = entry->request.url;
        entry->request.finishTime = CCore::GetTime();
    }
}

void CFakeHttpRequestManager::Redirect(int32_t requestId, const std::string& effectiveUrl, int64_t httpStatus)
{
    if (SEntry* entry = TakeUnanswered(requestId))
    {
        entry->request.httpStatus = httpStatus;
        entry->request.effectiveUrl = effectiveUrl;
        entry->request.finishTime = CCore::GetTime();
    }
}

void CFakeHttpRequestManager::Fail(int32_t requestId, HTTP_RESULT_KIND kind, int32_t transferCode)
{
    if (SEntry* entry = TakeUnanswered(requestId))
    {
        entry->request.resultKind = kind;
        entry->request.transferCode = transferCode;
        // The text is made from the request itself, so the kind and code must be set first.
        entry->request.transferDetail = SHttpRequest::GetErrorString(entry->request);
        entry->request.finishTime = CCore::GetTime();
    }
}

int32_t CFakeHttpRequestManager::CompleteNext(int64_t httpStatus, const std::string& body,
                                              const HttpHeaderMap& headers)
{
    if (m_unanswered.empty())
        return 0;
    // The id is copied because Complete erases the front entry.
    int32_t id = m_unanswered.front().request.requestId;
    Complete(id, httpStatus, body, headers);
    return id;
}

int32_t CFakeHttpRequestManager::FailNext(HTTP_RESULT_KIND kind, int32_t transferCode)
{
    if (m_unanswered.empty())
        return 0;
    int32_t id = m_unanswered.front().request.requestId;
    Fail(id, kind, transferCode);
    return id;
}

void CFakeHttpRequestManager::Update()
{
    if (m_updating)
    {
        ADD_FAILURE() << "HTTP request manager updated from inside one of its callbacks";
        return;
    }
    m_updating = true;
    // Taking the whole list first means that a request answered from inside a callback waits for
    // the next Update, so a callback that keeps sending and answering cannot loop here forever.
    m_delivering = std::move(m_answered);
    m_answered.clear();
    // By index: a callback may cancel or detach the entries after it.
    for (size_t index = 0; index < m_delivering.size(); ++index)
    {
        SEntry& entry = m_delivering[index];
        if (entry.closed || !entry.callback)
            continue;
        // Closed before the call, so a callback that cancels its own request gets false and is not
        // released a second time.
        entry.closed = true;
        DeliverHttpCompletion(*entry.callback, entry.request);
    }
    m_delivering.clear();
    m_updating = false;
}

bool CFakeHttpRequestManager::CancelRequest(int32_t requestId)
{
    for (std::vector<SEntry>* list : {&m_unanswered, &m_answered, &m_delivering})
        for (SEntry& entry : *list)
            if (entry.request.requestId == requestId && !entry.closed)
            {
                entry.closed = true;
                HttpCallbackFunctor::ReleaseUndelivered(entry.callback);
                entry.callback = nullptr;
                // Only the unanswered list is erased from, and the return follows at once, so the
                // broken iteration is never resumed. Entries in the other lists stay in place,
                // closed, and Update skips them; erasing from the delivering list would shift the
                // indices Update is using.
                if (list == &m_unanswered)
                    m_unanswered.erase(m_unanswered.begin() + (&entry - m_unanswered.data()));
                return true;
            }
    return false;
}

// Detaching drops the callback without releasing it and leaves the request alive: it can still be
// answered, and Update then passes over it. One callback may serve several requests, hence the
// count.
int32_t CFakeHttpRequestManager::DetachCallback(IHttpCallback* callback)
{
    int32_t count = 0;
    for (std::vector<SEntry>* list : {&m_unanswered, &m_answered, &m_delivering})
        for (SEntry& entry : *list)
            if (callback && entry.callback == callback && !entry.closed)
            {
                entry.callback = nullptr;
                ++count;
            }
    return count;
}

void CFakeHttpRequestManager::Shutdown()
{
    m_stopped = true;
    for (std::vector<SEntry>* list : {&m_unanswered, &m_answered, &m_delivering})
        for (SEntry& entry : *list)
            if (!entry.closed)
            {
                entry.closed = true;
                HttpCallbackFunctor::ReleaseUndelivered(entry.callback);
                entry.callback = nullptr;
            }
    // The delivering list is left alone because Shutdown may run inside one of its callbacks; its
    // entries are closed, so the loop in Update skips the rest and clears the list itself.
    m_unanswered.clear();
    m_answered.clear();
}
