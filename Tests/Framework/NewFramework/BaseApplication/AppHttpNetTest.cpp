/*
 * Sends one HTTP request from an application to a local test server and waits for the reply by
 * running frames. The reply is checked twice for the user agent: in the request handed to the
 * callback, and in the body echoed by the server. A second request is then sent and the
 * application shut down at once, which must leave the callback's list as it was.
 */
#include "BaseApplication/App.h"
#include "Networking/Http/CurlHttpRequestManager.h"
#include "Support/HttpTestServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
class HttpApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
    // Loopback traffic must not go through the machine's proxy.
    void UseNoProxy()
    {
        m_httpRequestManager->SetProxyProvider([] { return CCurlHttpRequestManager::SProxy(); });
    }
};

struct EchoCallback : IHttpCallback
{
    // Success and failure land in the same list, so the wait loop also ends on a failure, and the
    // status check then reports it.
    void HttpComplete(const SHttpRequest& request) override { replies.push_back(request); }
    void HttpFailed(const SHttpRequest& request) override { replies.push_back(request); }
    std::vector<SHttpRequest> replies;
};
} // namespace

TEST(AppHttp, FramesDeliverRequestsSentWithTheApplicationsUserAgent)
{
    HttpTestServer server;
    ASSERT_TRUE(server.Start(false)) << server.Error();
    HttpApp app;
    // This number returns as the last part of the expected user agent, after the game code "test".
    app.m_version.SetNumber(10203);
    ASSERT_TRUE(app.Initialise());
    ASSERT_NE(app.m_pHttpRequestManager, nullptr);
    app.UseNoProxy();

    EchoCallback callback;
    SHttpRequest request;
    request.url = server.Url("/echo");
    app.m_pHttpRequestManager->SendRequest(request, &callback);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (callback.replies.empty() && std::chrono::steady_clock::now() < deadline)
    {
        app.Process();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(callback.replies.size(), 1u);
    EXPECT_EQ(callback.replies[0].httpStatus, 200);
    EXPECT_EQ(callback.replies[0].userAgent, "test-iphoneos-10203");
    EXPECT_NE(callback.replies[0].responseBody.find("\"User-Agent\", \"test-iphoneos-10203\""),
              std::string::npos);

    // Shutting the application down leaves nothing to call back.
    app.m_pHttpRequestManager->SendRequest(request, &callback);
    // No frame has run since the second request was sent, so its reply can't have been delivered
    // yet.
    app.Shutdown();
    app.Process();
    EXPECT_EQ(callback.replies.size(), 1u);
}
