/*
 * Runs HTTP transfers on one background thread and hands their results back on the thread that
 * calls Update. SendRequest copies the request into m_waiting; the consumer moves it to m_running,
 * configures an easy handle and drives it through the shared multi handle; Finish records the
 * outcome and moves it to m_finished, from where Update delivers it. The lists and each transfer's
 * closed flag are shared under m_lock, and whoever sets closed first decides what becomes of the
 * callback. Shutdown stops the thread and must come before the multi handle is destroyed, as the
 * destructor does.
 */
#include "Networking/Http/CurlHttpRequestManager.h"

#include "Platform/Core.h"
#include "Platform/CrashReporter.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
// Defaults for time-outs the caller left at 0, and a cap no transfer may exceed, so that no
// request holds a transfer slot forever.
constexpr uint64_t DefaultConnectSeconds = 15;
constexpr uint64_t DefaultLowSpeedLimit = 1024;
constexpr uint64_t DefaultLowSpeedSeconds = 10;
constexpr uint64_t MaxTransferSeconds = 600;

constexpr long MaxRedirects = 5;
constexpr size_t MaxReplyHeaders = 100;
constexpr size_t MaxReplyHeaderBytes = 64 * 1024;
constexpr int32_t MaxParallelTransfersLimit = 16;
constexpr int PollMilliseconds = 100;
constexpr size_t WaitingWarningStart = 256;
constexpr size_t WaitingWarningStep = 1000;

CURLM* Multi(void* multi)
{
    return static_cast<CURLM*>(multi);
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t length = std::strlen(prefix);
    return text.size() >= length && StringHelper::ToLower(text.substr(0, length)) == prefix;
}

// RFC 7230 token characters.
bool IsHeaderName(const std::string& name)
{
    static const char* const separators = "()<>@,;:\\\"/[]?={} \t";
    if (name.empty())
        return false;
    // The range tests come first because strchr also finds the terminating zero, and unsigned char
    // keeps bytes above 127 from turning negative and passing for control characters.
    for (unsigned char c : name)
        if (c <= 32 || c >= 127 || std::strchr(separators, c))
            return false;
    return true;
}

bool IsHeaderValue(const std::string& value)
{
    // The explicit length 3 keeps the zero byte in the search set; built from the bare literal,
    // the string would end before it.
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Zero means "not set" and takes the fallback, and the cap holds for both: with a fallback of 15,
// 0 gives 15, 40 gives 40 and 5000 gives 600. Capping before the cast also keeps the value within
// a 32-bit long.
long ClampSeconds(uint64_t value, uint64_t fallback)
{
    return static_cast<long>(std::min(value == 0 ? fallback : value, MaxTransferSeconds));
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // For " gzip\r\n" the first kept index is 1 and the last is 4, so the length is 4 + 1 - 1 = 4.
    // The search for the last one cannot fail here, because a non-blank character was found above.
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

// Why a request cannot be sent at all, with the transfer code it completes with.
struct SRequestProblem
{
    CURLcode code = CURLE_OK;
    std::string detail;
};

// Runs on the consumer thread before a handle is created, so a bad request ends through Finish
// like a failed transfer and its sender learns of it from the callback, not from SendRequest.
// CURLE_OK means that the request may start.
SRequestProblem CheckRequest(const SHttpRequest& request)
{
    if (!StartsWithNoCase(request.url, "http://") && !StartsWithNoCase(request.url, "https://"))
        return {CURLE_URL_MALFORMAT, "URL is not http or https"};
    if (request.method != HTTP_GET && request.method != HTTP_POST && request.method != HTTP_HEAD)
        return {CURLE_BAD_FUNCTION_ARGUMENT, StringHelper::Format("unknown HTTP method %d", request.method)};
    if (request.replyMode == HTTP_REPLY_TO_FILE && !request.replySink)
        return {CURLE_BAD_FUNCTION_ARGUMENT, "reply mode 1 without a file"};
    if (request.replyMode != HTTP_REPLY_TO_FILE && request.replyMode != HTTP_REPLY_IN_MEMORY)
        return {CURLE_BAD_FUNCTION_ARGUMENT,
                StringHelper::Format("unknown reply mode %d", request.replyMode)};
    for (const auto& [name, value] : request.headers)
    {
        // Header text may come from data (a stored entity tag): refuse anything that could
        // end the header early and inject another.
        if (!IsHeaderName(name))
            return {CURLE_BAD_FUNCTION_ARGUMENT, "invalid header name"};
        if (!IsHeaderValue(value))
            return {CURLE_BAD_FUNCTION_ARGUMENT, "invalid header " + name};
    }
    return {};
}
} // namespace

// One request with the library objects it needs. It is held by unique_ptr and moves from list to
// list without changing its address, which lets the library and the consumer keep raw pointers to
// it.
struct CCurlHttpRequestManager::STransfer
{
    // The easy handle goes first because it still refers to the header list, which the library
    // does not copy. A handle that was added to the multi handle must have been removed from it
    // before this runs.
    ~STransfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    // Guarded by the manager's lock. A closed transfer is never called back.
    int32_t id = 0;
    // Null when the sender gave none, or once the callback was detached or taken away; the
    // transfer then still runs, but its result is dropped.
    IHttpCallback* callback = nullptr;
    bool closed = false;

    // Used only by the consumer thread while the transfer runs, then only by Update.
    SHttpRequest request;
    // Null until StartWaitingTransfers sets it up and again after Finish, so a request refused by
    // CheckRequest never has one.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // Copied from the settings at the start, so that ReceiveBody can read it without the lock and
    // a later change leaves this transfer alone.
    uint64_t maxReplyBytes = 0;
    size_t replyHeaderCount = 0;
    size_t replyHeaderBytes = 0;
    // Why this code aborted the transfer; it replaces the library's detail.
    std::string abortReason;
    // The library writes here for as long as the easy handle exists, so the buffer has to live as
    // long as the handle. A zero first byte means that it left no message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Called by the library from inside curl_multi_perform, once for each header line. A return value
// other than the line's length makes the library abort the transfer, which is how the limits below
// take effect.
size_t CCurlHttpRequestManager::ReceiveHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<STransfer*>(user);
    size_t length = size * count;
    std::string line(data, length);
    // Every response, including redirects and "100 Continue", starts with its status line:
    // only the final one's headers are kept.
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // For a 302 followed by a 200, the headers of the 302 are discarded here when the second
        // status line arrives, and the limits start afresh.
        transfer->request.responseHeaders.clear();
        transfer->replyHeaderCount = 0;
        transfer->replyHeaderBytes = 0;
        return length;
    }
    transfer->replyHeaderBytes += length;
    size_t colon = line.find(':');
    // The blank line that ends the headers has no colon and is passed over.
    if (colon == std::string::npos)
        return length;
    // The count is raised before the comparison, so 100 headers are accepted and the 101st aborts
    // the transfer.
    if (++transfer->replyHeaderCount > MaxReplyHeaders || transfer->replyHeaderBytes > MaxReplyHeaderBytes)
    {
        transfer->abortReason = "reply headers too large";
        return 0;
    }
    std::string name = line.substr(0, colon);
    std::string value = Trim(line.substr(colon + 1));
    // A repeated header is joined to the earlier value: "Vary: a" and then "Vary: b" become "a,
    // b".
    auto [entry, added] = transfer->request.responseHeaders.emplace(name, value);
    if (!added)
        entry->second += ", " + value;
    return length;
}

// Called from inside curl_multi_perform for each piece of the body, after the library has undone
// any compression, so the limit counts decoded bytes. As with headers, returning 0 for a piece
// that has data aborts the transfer.
size_t CCurlHttpRequestManager::ReceiveBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<STransfer*>(user);
    size_t length = size * count;
    SHttpRequest& request = transfer->request;
    if (request.replyMode == HTTP_REPLY_TO_FILE)
    {
        if (request.replySink(data, length))
            return length;
        transfer->abortReason = "reply file write failed";
        return 0;
    }
    // Checked before appending, so the body in memory never grows past the limit; a reply of
    // exactly maxReplyBytes passes. Replies to a file return above and have no such limit.
    if (request.responseBody.size() + length > transfer->maxReplyBytes)
    {
        transfer->abortReason = StringHelper::Format(
            "reply exceeds %llu bytes", static_cast<unsigned long long>(transfer->maxReplyBytes));
        return 0;
    }
    request.responseBody.append(data, length);
    return length;
}

namespace
{
// The caller owns the returned list and must keep it until the easy handle is gone.
curl_slist* BuildRequestHeaders(const SHttpRequest& request)
{
    // A caller's header replaces a built-in one of the same name.
    std::vector<std::string> lines;
    if (!request.headers.count("Pragma"))
        lines.emplace_back("Pragma:no-cache");
    const char* contentType = HttpContentTypeHeader(request.contentType);
    if (contentType && !request.headers.count("Content-type"))
        lines.emplace_back(contentType);
    // "name;" is how the library sends a header with an empty value; "name:" would remove it.
    for (const auto& [name, value] : request.headers)
        lines.push_back(value.empty() ? name + ";" : name + ":" + value);

    curl_slist* list = nullptr;
    // The library copies each line as it is appended, so the local strings may go out of scope
    // afterwards.
    for (const std::string& line : lines)
        list = curl_slist_append(list, line.c_str());
    return list;
}

void ApplyTimeouts(CURL* easy, const SHttpTimeoutOptions& timeouts)
{
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT,
                     ClampSeconds(timeouts.connectSeconds, DefaultConnectSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, ClampSeconds(timeouts.totalSeconds, MaxTransferSeconds));
    // This is a rate in bytes per second, not a time, so it has its own default and bypasses
    // ClampSeconds. With the defaults, a transfer that stays below 1024 bytes per second for 10
    // seconds is aborted.
    uint64_t lowSpeedLimit = timeouts.lowSpeedLimit == 0 ? DefaultLowSpeedLimit : timeouts.lowSpeedLimit;
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(std::min<uint64_t>(lowSpeedLimit, LONG_MAX)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     ClampSeconds(timeouts.lowSpeedSeconds, DefaultLowSpeedSeconds));
}

void ApplyMethod(CURL* easy, const SHttpRequest& request)
{
    switch (request.method)
    {
    case HTTP_POST:
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes; otherwise the library would measure it
        // as a C string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // The library keeps this pointer and does not copy the body, so request.body must stay
        // unchanged until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        break;
    case HTTP_HEAD:
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        break;
    // Only GET gets here, because CheckRequest has refused unknown methods.
    default:
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
    }
}

// The library copies the strings set here, so the proxy and the bundle path may be temporaries of
// the calling loop.
void ApplyConnection(CURL* easy, const SHttpRequest& request, const std::string& caBundlePath,
                     const CCurlHttpRequestManager::SProxy& proxy)
{
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects never leave TLS once it was asked for.
    bool secure = StartsWithNoCase(request.url, "https://");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirects);

    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!caBundlePath.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caBundlePath.c_str());

    // An empty proxy also stops the library from reading proxy variables of its own, so the
    // provider is the only source.
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.host.c_str());
    // Without a port, such as the default -1, the choice is left to the host string or to the
    // library's own default.
    if (!proxy.host.empty() && proxy.port >= 1)
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(proxy.port));

    // Zero or a negative value leaves the library's default in place.
    if (request.dnsCacheTimeout > 0)
        curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT,
                         static_cast<long>(std::min<int64_t>(request.dnsCacheTimeout, LONG_MAX)));
}
} // namespace

CCurlHttpRequestManager::CCurlHttpRequestManager()
{
    // The library's global setup is per process, so it is done once however many managers are
    // created.
    static std::once_flag curlInitialised;
    std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_multi = curl_multi_init();
    if (const char* bundle = std::getenv("NET_CA_BUNDLE"))
        m_settings.caBundlePath = bundle;
}

CCurlHttpRequestManager::~CCurlHttpRequestManager()
{
    // Joins the consumer first; freeing the multi handle while that thread still used it would be
    // a use after free.
    Shutdown();
    curl_multi_cleanup(Multi(m_multi));
}

// Takes no lock because SendRequest copies the value into each request and the consumer reads that
// copy. It therefore belongs on the thread that calls SendRequest, and requests already sent keep
// the old value.
void CCurlHttpRequestManager::SetUserAgent(const std::string& userAgent)
{
    m_userAgent = userAgent;
}

// Transfers that have finished but still await Update do not count. A cancelled running one counts
// until the consumer has removed it.
bool CCurlHttpRequestManager::HasRequestsInFlight() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_waiting.empty() || !m_running.empty();
}

void CCurlHttpRequestManager::SetCABundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.caBundlePath = path;
}

void CCurlHttpRequestManager::SetProxyProvider(ProxyProvider provider)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings.proxyProvider = std::move(provider);
}

void CCurlHttpRequestManager::SetMaxParallelTransfers(int32_t count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // 0 becomes 1 and 40 becomes 16. Lowering the number stops no running transfer; new ones just
    // wait until enough have ended.
    m_settings.maxParallel = std::clamp(count, 1, MaxParallelTransfersLimit);
}

void CCurlHttpRequestManager::SetMaxReplyBytes(uint64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Zero does not mean unlimited: it fails every in-memory reply that has a body.
    m_settings.maxReplyBytes = bytes;
}

// Returns at once with the id that CancelRequest accepts. The ids, the user agent and the thread
// object are used without the lock, so calls must come from one thread.
int32_t CCurlHttpRequestManager::SendRequest(const SHttpRequest& request, IHttpCallback* callback)
{
    auto transfer = std::make_unique<STransfer>();
    SHttpRequest& copy = transfer->request;
    copy = request;
    // A resent record starts without the results of its previous run.
    copy.httpStatus = 0;
    copy.resultKind = HTTP_RESULT_COMPLETED;
    copy.responseBody.clear();
    copy.responseHeaders.clear();
    copy.transferCode = 0;
    copy.transferDetail.clear();
    copy.finishTime = 0.0;
    copy.effectiveUrl.clear();

    copy.userAgent = m_userAgent;
    copy.sendTime = CCore::GetTime();
    int32_t id = m_ids.Next();
    copy.requestId = id;
    transfer->id = id;
    transfer->callback = callback;

    size_t waiting = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_stopping)
        {
            // The move leaves the local pointer null, which is how the code below tells a queued
            // request from a refused one.
            m_waiting.push_back(std::move(transfer));
            waiting = m_waiting.size();
        }
    }
    if (transfer)
    {
        CLogger::GetInstance()->Log("HTTP request %d dropped: the request manager has shut down", id);
        // A refused request still gets an id, but its callback will not be called, so a
        // self-owning functor has to be released here or it would live forever.
        HttpCallbackFunctor::ReleaseUndelivered(callback);
        return id;
    }
    // Logs at 257 waiting requests, then at 1257, 2257 and so on, so that a growing queue does not
    // flood the log.
    if (waiting > WaitingWarningStart && (waiting - WaitingWarningStart - 1) % WaitingWarningStep == 0)
        CLogger::GetInstance()->Log("HTTP request manager: %llu requests waiting",
                                    static_cast<unsigned long long>(waiting));

    // A new thread looks at m_waiting in its first round and needs no wake-up; a running one may
    // be asleep in curl_multi_poll.
    if (!m_consumer.joinable())
        m_consumer = std::thread(&CCurlHttpRequestManager::ConsumerMain, this);
    else
        curl_multi_wakeup(Multi(m_multi));
    return id;
}

void CCurlHttpRequestManager::Update()
{
    if (m_updating)
    {
        SKY_ASSERT(false, "HTTP request manager updated from inside one of its callbacks");
        return;
    }
    m_updating = true;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_delivering = std::move(m_finished);
        m_finished.clear();
    }
    // Callbacks run with no lock held and may send, cancel, detach or shut down.
    for (size_t index = 0;; ++index)
    {
        IHttpCallback* callback = nullptr;
        STransfer* transfer = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (index >= m_delivering.size())
                break;
            transfer = m_delivering[index].get();
            if (transfer->closed)
                continue;
            // Set before the call, so that a callback cancelling its own request gets false and
            // its callback object is not released while it runs.
            transfer->closed = true;
            callback = transfer->callback;
        }
        // The record stays valid without the lock because CancelRequest and Shutdown only mark
        // entries of m_delivering, and the list is emptied only at the end of this method.
        if (callback)
            DeliverHttpCompletion(*callback, transfer->request);
    }
    TransferList delivered;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Swapped out so that the records are destroyed after the lock is released.
        delivered.swap(m_delivering);
    }
    m_updating = false;
}

// Returns false for an id that is unknown, already cancelled or already delivered. On success the
// callback hears nothing more.
bool CCurlHttpRequestManager::CancelRequest(int32_t requestId)
{
    IHttpCallback* callback = nullptr;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto matches = [requestId](const std::unique_ptr<STransfer>& t)
        { return t->id == requestId && !t->closed; };
        auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), matches);
        auto finished = std::find_if(m_finished.begin(), m_finished.end(), matches);
        // Waiting and finished transfers can be erased on the spot, since the consumer holds no
        // pointer to them.
        if (waiting != m_waiting.end())
        {
            callback = (*waiting)->callback;
            m_waiting.erase(waiting);
            known = true;
        }
        else if (finished != m_finished.end())
        {
            callback = (*finished)->callback;
            m_finished.erase(finished);
            known = true;
        }
        else
        {
            // Running ones are aborted by the consumer; ones being delivered stay in place.
            for (TransferList* list : {&m_running, &m_delivering})
                for (auto& transfer : *list)
                    if (matches(transfer))
                    {
                        transfer->closed = true;
                        callback = transfer->callback;
                        transfer->callback = nullptr;
                        known = true;
                    }
        }
    }
    if (known)
    {
        // Wakes the consumer to abort a running transfer now instead of at the next poll time-out.
        curl_multi_wakeup(Multi(m_multi));
        // Called without the lock, because dropping the function destroys whatever it captured,
        // and that could call back into the manager.
        HttpCallbackFunctor::ReleaseUndelivered(callback);
    }
    return known;
}

// The requests themselves go on and their results are dropped. One callback may serve several
// requests, so the count can exceed 1. The callback object is not touched, so its owner may
// destroy it afterwards.
int32_t CCurlHttpRequestManager::DetachCallback(IHttpCallback* callback)
{
    if (!callback)
        return 0;
    int32_t count = 0;
    std::lock_guard<std::mutex> lock(m_lock);
    auto detach = [&](std::unique_ptr<STransfer>& transfer)
    {
        if (transfer->callback == callback && !transfer->closed)
        {
            transfer->callback = nullptr;
            ++count;
        }
    };
    std::for_each(m_waiting.begin(), m_waiting.end(), detach);
    for (TransferList* list : {&m_running, &m_finished, &m_delivering})
        std::for_each(list->begin(), list->end(), detach);
    return count;
}

// The caller must hold m_lock. The callbacks are returned rather than released here so that the
// release can happen after unlocking.
std::vector<IHttpCallback*> CCurlHttpRequestManager::TakeCallbacks(TransferList& list)
{
    std::vector<IHttpCallback*> callbacks;
    for (auto& transfer : list)
    {
        if (!transfer->closed && transfer->callback)
            callbacks.push_back(transfer->callback);
        transfer->closed = true;
        transfer->callback = nullptr;
    }
    return callbacks;
}

void CCurlHttpRequestManager::Shutdown()
{
    std::vector<IHttpCallback*> undelivered;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        TransferList waiting(std::make_move_iterator(m_waiting.begin()),
                             std::make_move_iterator(m_waiting.end()));
        m_waiting.clear();
        // Running transfers are only marked, because the consumer may be using them, and so are
        // those being delivered, because Update may be in the middle of one.
        for (TransferList* list : {&waiting, &m_running, &m_finished, &m_delivering})
        {
            std::vector<IHttpCallback*> taken = TakeCallbacks(*list);
            undelivered.insert(undelivered.end(), taken.begin(), taken.end());
        }
        m_finished.clear();
    }
    // The join has to happen without the lock: the consumer needs it to see m_stopping, so holding
    // it here would deadlock. A second Shutdown finds nothing to join.
    curl_multi_wakeup(Multi(m_multi));
    if (m_consumer.joinable())
        m_consumer.join();
    for (IHttpCallback* callback : undelivered)
        HttpCallbackFunctor::ReleaseUndelivered(callback);
}

void CCurlHttpRequestManager::ConsumerMain()
{
    CCrashReporter::PrepareThread();
    CCore::SetThreadName("HTTP Request Consumer");
    CCore::SetThreadID(THREAD_HTTP_CONSUMER);
    while (true)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stopping)
                break;
        }
        // Cancelled transfers go first, so that their slots are free for the waiting ones started
        // next.
        AbortCancelledTransfers();
        StartWaitingTransfers();
        int running = 0;
        // Does what can be done without blocking; the header and body callbacks run in here, on
        // this thread.
        curl_multi_perform(Multi(m_multi), &running);
        // A finished transfer frees a slot for a waiting one: start it without waiting.
        if (CollectFinishedTransfers() > 0)
            continue;
        // Capped, so that a stop request is seen promptly even if a wake-up is missed.
        curl_multi_poll(Multi(m_multi), nullptr, 0, PollMilliseconds, nullptr);
    }
    AbortAllTransfers();
    CCore::ClearThreadID();
}

void CCurlHttpRequestManager::StartWaitingTransfers()
{
    std::vector<STransfer*> starting;
    SSettings settings;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // With a limit of 4, three running and five waiting, one transfer starts and four go on
        // waiting.
        if (m_waiting.empty() || m_running.size() >= static_cast<size_t>(m_settings.maxParallel))
            return;
        settings = m_settings;
        while (!m_waiting.empty() && m_running.size() < static_cast<size_t>(settings.maxParallel))
        {
            m_running.push_back(std::move(m_waiting.front()));
            m_waiting.pop_front();
            // The raw pointer outlasts the lock because only this thread removes entries from
            // m_running; a cancel from elsewhere just marks them.
            starting.push_back(m_running.back().get());
        }
    }
    for (STransfer* transfer : starting)
    {
        SHttpRequest& request = transfer->request;
        SRequestProblem problem = CheckRequest(request);
        if (problem.code != CURLE_OK)
        {
            transfer->abortReason = problem.detail;
            Finish(transfer, problem.code);
            continue;
        }
        // The provider is called on the consumer thread with no lock held, so it must be fit to
        // run there.
        SProxy proxy = settings.proxyProvider ? settings.proxyProvider()
                                              : SProxy{CCore::GetProxyHost(), CCore::GetProxyPort()};
        transfer->maxReplyBytes = settings.maxReplyBytes;
        transfer->headerList = BuildRequestHeaders(request);

        CURL* easy = curl_easy_init();
        transfer->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        // Lets CollectFinishedTransfers get back from the library's handle to the transfer.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        // Keeps the library from using signals for time-outs, which do not work reliably in a
        // program with several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Stopping must not wait for a host name lookup that hangs.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        if (!request.userAgent.empty())
            curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "deflate");
        // When set, a status of 400 or above ends the transfer with an error code instead of
        // delivering the error page as a success.
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, request.failOnError ? 1L : 0L);
        ApplyMethod(easy, request);
        ApplyTimeouts(easy, request.timeouts);
        ApplyConnection(easy, request, settings.caBundlePath, proxy);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, ReceiveHeaderLine);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, ReceiveBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
        curl_multi_add_handle(Multi(m_multi), easy);
    }
}

// Runs after curl_multi_perform and takes each finished transfer out of the multi handle before
// Finish frees its easy handle.
int32_t CCurlHttpRequestManager::CollectFinishedTransfers()
{
    int32_t count = 0;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(m_multi), &left))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        // Read before the handle is removed, because the message does not survive
        // curl_multi_remove_handle.
        CURLcode code = message->data.result;
        STransfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        long status = 0;
        // Stays 0 when no response arrived, for example after a failed connection.
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        transfer->request.httpStatus = status;
        char* effectiveUrl = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveUrl);
        // The string belongs to the easy handle, so it is copied before Finish frees it.
        transfer->request.effectiveUrl = effectiveUrl ? effectiveUrl : "";
        curl_multi_remove_handle(Multi(m_multi), easy);
        Finish(transfer, code);
        ++count;
    }
    return count;
}

void CCurlHttpRequestManager::Finish(STransfer* transfer, int32_t code)
{
    // The handles stay on this thread; Update only reads the record.
    if (transfer->easy)
        curl_easy_cleanup(transfer->easy);
    transfer->easy = nullptr;
    curl_slist_free_all(transfer->headerList);
    transfer->headerList = nullptr;

    SHttpRequest& request = transfer->request;
    request.transferCode = code;
    request.resultKind = HttpResultKindFromCurlCode(code);
    // This code's own reason wins because the library knows just that a callback refused data.
    // With the default limit, an oversized body reads "reply exceeds 67108864 bytes" instead of a
    // general write error.
    if (!transfer->abortReason.empty())
        request.transferDetail = transfer->abortReason;
    else if (transfer->errorBuffer[0])
        request.transferDetail = transfer->errorBuffer;
    else
        request.transferDetail = SHttpRequest::GetErrorString(request);
    request.finishTime = CCore::GetTime();

    // Bodies, header values and query strings may carry session tokens: none is logged.
    std::string failure;
    // Built before the transfer is handed over: once it is in m_finished, Update on the other
    // thread may deliver and destroy it, so the record must not be read after that.
    if (request.IsFailure())
        failure = StringHelper::Format("HTTP %s %s failed: result kind %d, %s, status %lld",
                                       HttpMethodName(request.method), HttpUrlForLog(request.url),
                                       request.resultKind, request.transferDetail,
                                       static_cast<long long>(request.httpStatus));
    bool kept = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto found =
            std::find_if(m_running.begin(), m_running.end(),
                         [transfer](const std::unique_ptr<STransfer>& t) { return t.get() == transfer; });
        // The search always finds the transfer, since only the consumer thread takes entries out
        // of m_running.
        std::unique_ptr<STransfer> owned = std::move(*found);
        m_running.erase(found);
        // A transfer cancelled meanwhile, or one that ends during shutdown, is destroyed here and
        // leaves no log line; its callback has already been taken.
        if (!owned->closed && !m_stopping)
        {
            m_finished.push_back(std::move(owned));
            kept = true;
        }
    }
    if (kept && !failure.empty())
        CLogger::GetInstance()->Log("%s", failure);
}

void CCurlHttpRequestManager::AbortCancelledTransfers()
{
    TransferList cancelled;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Keeps the live transfers in their starting order at the front and gathers the closed
        // ones behind the split.
        auto split = std::stable_partition(m_running.begin(), m_running.end(),
                                           [](const std::unique_ptr<STransfer>& t) { return !t->closed; });
        std::move(split, m_running.end(), std::back_inserter(cancelled));
        m_running.erase(split, m_running.end());
    }
    // The handles leave the multi handle first; the transfers' destructors then free them when the
    // local list goes out of scope.
    for (auto& transfer : cancelled)
        if (transfer->easy)
            curl_multi_remove_handle(Multi(m_multi), transfer->easy);
}

// Last step of the consumer thread. Shutdown has already taken the callbacks, so what remains is
// to detach the handles from the multi handle before they are freed with the local list.
void CCurlHttpRequestManager::AbortAllTransfers()
{
    TransferList running;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        running.swap(m_running);
    }
    for (auto& transfer : running)
        if (transfer->easy)
            curl_multi_remove_handle(Multi(m_multi), transfer->easy);
}
