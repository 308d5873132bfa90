/*
 * Runs a local web-services server for a test and moves the web API onto it. Start brings the
 * server up with its request log in the temporary folder; ReadServices loads the hosts from the
 * services file, ConnectWebApi hands them to the endpoints, and LoggedRequests reads the log back.
 * Control pumps a request manager of its own, while RunRequestsUntil pumps the one the test passes
 * in. Start has to succeed first, because the port, the services file and the log come from it.
 */
#include "Support/WebServicesServer.h"

#include "Networking/Http/CurlHttpRequestManager.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/WebApiFixture.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

bool RunRequestsUntil(IHttpRequestManager& http, const std::function<bool()>& done, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done())
    {
        // The condition is tested before the deadline, so one that already holds gives true
        // without a frame, even with a bound of zero.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        http.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool WebServicesServer::Start(const std::vector<std::string>& knobs, const std::string& clientKey)
{
    m_error.clear();
    return m_services.Start(clientKey, knobs, m_folder / "requests.jsonl", 600.0, m_error);
}

SWMServices WebServicesServer::ReadServices() const
{
    SWMServices services;
    // A failed read marks the test as failed but does not stop it: the caller then gets the
    // default hosts.
    EXPECT_TRUE(ReadWMServicesFile(m_services.GetServicesFile(), services));
    return services;
}

std::vector<json_spirit::mObject> WebServicesServer::LoggedRequests() const
{
    std::vector<json_spirit::mObject> requests;
    std::ifstream log(m_folder / "requests.jsonl");
    for (std::string line; std::getline(log, line);)
    {
        json_spirit::mValue request;
        if (json_spirit::read(line, request) && request.type() == json_spirit::obj_type)
            requests.push_back(request.get_obj());
        else
            ADD_FAILURE() << "not a JSON line: " << line;
    }
    return requests;
}

bool WebServicesServer::Control(const std::string& knobs)
{
    // A status of -1 means no answer yet, which is what the wait below tests.
    class SAnswer : public IHttpCallback
    {
    public:
        void HttpComplete(const SHttpRequest& request) override { status = request.httpStatus; }
        void HttpFailed(const SHttpRequest& request) override { status = request.httpStatus; }
        int64_t status = -1;
    } answer;
    CCurlHttpRequestManager http;
    SHttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(m_services.GetPort()) + "/_control";
    request.method = HTTP_POST;
    request.contentType = HTTP_CONTENT_JSON;
    request.body = knobs;
    http.SendRequest(request, &answer);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answer.status < 0 && std::chrono::steady_clock::now() < deadline)
    {
        http.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After a timeout the request may still refer to answer, so the manager is shut down while
    // answer is alive.
    http.Shutdown();
    return answer.status == 200;
}

void WebServicesServer::ConnectWebApi(IHttpRequestManager& http) const
{
    WMEndpoints::SetHttpRequestManager(&http);
    WMEndpoints::SetServices(ReadServices());
    WMManager::GetInstance()->Reset();
    WMManager::GetInstance()->Init(9, 902, WebApiFixture::ClientKey, 3, nullptr, nullptr, nullptr, "iphoneos", {});
}

void WebServicesServer::DisconnectWebApi()
{
    // The manager is reset while the endpoints still have their request manager, which belongs to
    // the caller.
    WMManager::GetInstance()->Reset();
    WMEndpoints::SetHttpRequestManager(nullptr);
    WMEndpoints::SetServices(SWMServices());
}
