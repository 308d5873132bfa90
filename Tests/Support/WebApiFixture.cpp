#include "Support/WebApiFixture.h"

#include "Networking/WMAPI/Modules/WMModuleUtility.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Utilities/Digests.h"
#include "Utilities/JsonSpirit.h"

#include <gtest/gtest.h>

WebApiFixture::WebApiFixture()
{
    // The clock reads utcNow at each call, so a test moves time by changing that field. It
    // captures this, so the destructor must put the previous clock back.
    m_previousClock = SetUTCTimeSource([this] { return utcNow; });
    WMManager::GetInstance()->Reset();
    WMModuleUtility::SetUseFastTime(false);
    WMEndpoints::SetHttpRequestManager(&http);
    SWMServices services;
    services.environments[Environment] = {BaseURL, "https://static.test",
                                          "https://priority.test/storage/static", TimeServiceURL,
                                          "https://analytics.test"};
    WMEndpoints::SetServices(services);
    // Init comes after the request manager and services are in place, and names the same
    // Environment they were registered under.
    WMManager::GetInstance()->Init(9, 902, ClientKey, Environment, nullptr, nullptr, nullptr, "iphoneos", {});
}

WebApiFixture::~WebApiFixture()
{
    // The manager is reset while http still exists; the pointer to http is cleared next, since
    // that member is destroyed after this body.
    WMManager::GetInstance()->Reset();
    WMEndpoints::SetHttpRequestManager(nullptr);
    WMEndpoints::SetServices(SWMServices());
    WMModuleUtility::SetUseFastTime(false);
    SetUTCTimeSource(std::move(m_previousClock));
}

std::string WebApiFixture::SignedReply(const std::string& data)
{
    json_spirit::mObject reply;
    reply["error"] = json_spirit::mValue();
    reply["data"] = data;
    // The signature covers the exact text of data, which therefore travels as a string and not as
    // a nested object. Its key is the one given to Init.
    reply["sig"] = GetHMACSHA1Hex(ClientKey, data, 64);
    return json_spirit::write(json_spirit::mValue(reply));
}

std::string WebApiFixture::TimeReply(uint64_t serverTimeMs)
{
    // A time of 1000 gives the data {"date":{"time":1000}}.
    return SignedReply("{\"date\":{\"time\":" + std::to_string(serverTimeMs) + "}}");
}

std::string WebApiFixture::ErrorReply(const std::string& type, const std::string& reason,
                                      const std::string& fix)
{
    json_spirit::mObject details;
    details["reason"] = reason;
    details["fix"] = fix;
    json_spirit::mObject error;
    error["type"] = type;
    error["details"] = details;
    // Unlike SignedReply, this reply has neither data nor a signature.
    json_spirit::mObject reply;
    reply["error"] = error;
    return json_spirit::write(json_spirit::mValue(reply));
}

void WebApiFixture::Answer(int64_t status, const std::string& body, const HttpHeaderMap& headers)
{
    // A failed ASSERT leaves only this function, and the calling test runs on. It also needs the
    // function to return void.
    ASSERT_NE(http.CompleteNext(status, body, headers), 0) << "no open request to answer";
    http.Update();
}

void WebApiFixture::Fail(HTTP_RESULT_KIND kind, int32_t curlCode)
{
    ASSERT_NE(http.FailNext(kind, curlCode), 0) << "no open request to fail";
    http.Update();
}

json_spirit::mObject WebApiFixture::SentEnvelope(size_t index) const
{
    json_spirit::mValue envelope;
    // The index is checked first, so a request that was never sent is not read; the type is looked
    // at only after a successful parse.
    if (index >= http.Sent().size() || !json_spirit::read(http.Sent()[index].body, envelope) ||
        envelope.type() != json_spirit::obj_type)
    {
        ADD_FAILURE() << "request " << index << " has no envelope";
        return {};
    }
    return envelope.get_obj();
}
