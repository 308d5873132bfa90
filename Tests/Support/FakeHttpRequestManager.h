#pragma once

#include "Networking/Http/HttpRequestManager.h"

#include <string>
#include <vector>

// An HTTP request manager for unit tests: nothing leaves the process. It records each request
// as the real manager would send it; the test answers it, and the answer is delivered in the
// next Update with the real failure rule, cancellation and detaching.
class CFakeHttpRequestManager : public IHttpRequestManager
{
public:
    ~CFakeHttpRequestManager() override { Shutdown(); }

    void SetUserAgent(const std::string& userAgent) override { m_userAgent = userAgent; }
    int32_t SendRequest(const SHttpRequest& request, IHttpCallback* callback) override;
    void Update() override;
    bool CancelRequest(int32_t requestId) override;
    int32_t DetachCallback(IHttpCallback* callback) override;
    void Shutdown() override;
    bool HasRequestsInFlight() const override { return !m_unanswered.empty(); }
    void SetCABundlePath(const std::string& path) override { m_caBundlePath = path; }

    // Answers a sent request with an HTTP reply.
    void Complete(int32_t requestId, int64_t httpStatus, const std::string& body = std::string(),
                  const HttpHeaderMap& headers = HttpHeaderMap());
    // Answers a sent request as the real manager does after following redirects to the address.
    void Redirect(int32_t requestId, const std::string& effectiveUrl, int64_t httpStatus);
    // Answers a sent request with a transfer failure (a libcurl code).
    void Fail(int32_t requestId, HTTP_RESULT_KIND kind, int32_t transferCode);
    // Answers the oldest unanswered request; returns its id, 0 when there is none.
    int32_t CompleteNext(int64_t httpStatus, const std::string& body = std::string(),
                         const HttpHeaderMap& headers = HttpHeaderMap());
    // Fails the oldest unanswered request; returns its id, 0 when there is none.
    int32_t FailNext(HTTP_RESULT_KIND kind, int32_t transferCode);

    // Every request sent, as stamped, oldest first.
    const std::vector<SHttpRequest>& Sent() const { return m_sent; }
    size_t UnansweredCount() const { return m_unanswered.size(); }
    const std::string& CABundlePath() const { return m_caBundlePath; }

private:
    struct SEntry
    {
        SHttpRequest request;
        IHttpCallback* callback = nullptr;
        bool closed = false;
    };

    SEntry* TakeUnanswered(int32_t requestId);

    CHttpRequestIdSequence m_ids;
    std::string m_userAgent;
    std::string m_caBundlePath;
    bool m_stopped = false;
    bool m_updating = false;
    std::vector<SHttpRequest> m_sent;
    std::vector<SEntry> m_unanswered;
    std::vector<SEntry> m_answered;
    std::vector<SEntry> m_delivering;
};
