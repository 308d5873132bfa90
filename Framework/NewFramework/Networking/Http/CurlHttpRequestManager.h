#pragma once

#include "Networking/Http/HttpRequestManager.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The HTTP request manager over libcurl. Transfers run on the "HTTP Request Consumer" thread,
// started by the first request, several at once; completions wait in a list until the main
// thread's Update. TLS peers are always verified.
class CCurlHttpRequestManager : public IHttpRequestManager
{
public:
    struct SProxy
    {
        std::string host;
        int32_t port = -1;
    };
    using ProxyProvider = std::function<SProxy()>;

    static constexpr int32_t DefaultMaxParallelTransfers = 4;
    static constexpr uint64_t DefaultMaxReplyBytes = 64ull * 1024 * 1024;

    CCurlHttpRequestManager();
    ~CCurlHttpRequestManager() override;
    CCurlHttpRequestManager(const CCurlHttpRequestManager&) = delete;
    CCurlHttpRequestManager& operator=(const CCurlHttpRequestManager&) = delete;

    void SetUserAgent(const std::string& userAgent) override;
    int32_t SendRequest(const SHttpRequest& request, IHttpCallback* callback) override;
    void Update() override;
    bool CancelRequest(int32_t requestId) override;
    int32_t DetachCallback(IHttpCallback* callback) override;
    void Shutdown() override;
    bool HasRequestsInFlight() const override;

    // Settings; they apply to transfers started afterwards.
    // Trusted certificate authorities. Without one, NET_CA_BUNDLE names the file, else the
    // system's bundle is used.
    void SetCABundlePath(const std::string& path) override;
    // The proxy is asked for each transfer; by default it is the system's (CCore).
    void SetProxyProvider(ProxyProvider provider);
    // 1 to 16.
    void SetMaxParallelTransfers(int32_t count);
    // Bodies kept in memory; a larger reply fails the transfer.
    void SetMaxReplyBytes(uint64_t bytes);

private:
    struct STransfer;
    using TransferList = std::vector<std::unique_ptr<STransfer>>;

    struct SSettings
    {
        std::string caBundlePath;
        ProxyProvider proxyProvider;
        int32_t maxParallel = DefaultMaxParallelTransfers;
        uint64_t maxReplyBytes = DefaultMaxReplyBytes;
    };

    void ConsumerMain();
    void StartWaitingTransfers();
    void AbortCancelledTransfers();
    // Returns how many transfers finished.
    int32_t CollectFinishedTransfers();
    void AbortAllTransfers();
    void Finish(STransfer* transfer, int32_t code);
    static size_t ReceiveHeaderLine(char* data, size_t size, size_t count, void* transfer);
    static size_t ReceiveBody(char* data, size_t size, size_t count, void* transfer);
    static std::vector<IHttpCallback*> TakeCallbacks(TransferList& list);

    void* m_multi = nullptr;
    CHttpRequestIdSequence m_ids;
    std::string m_userAgent;
    bool m_updating = false;
    std::thread m_consumer;

    // Guards everything below.
    mutable std::mutex m_lock;
    SSettings m_settings;
    bool m_stopping = false;
    std::deque<std::unique_ptr<STransfer>> m_waiting;
    TransferList m_running;
    TransferList m_finished;
    // Taken from m_finished by Update and delivered one at a time, so that a callback can
    // still cancel or detach the others.
    TransferList m_delivering;
};
