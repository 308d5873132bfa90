/*
 * Checks how a table of hosts per environment becomes web API addresses, and how a services file
 * fills that table. The address tests install a table with WMEndpoints::SetServices and compare
 * the built URLs for numbers inside and outside the range. Calls that take no environment number
 * depend on the one WMManager was last initialised with, so the tests select it first. The
 * services file tests write JSON to a temporary folder and read it into SWMServices, where a
 * refused file must leave the table empty. Table and request manager are set through static calls,
 * so a test that swaps the manager puts the fixture's back.
 */
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMAccount.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A host table for every environment, as a services file would give it.
SWMServices AllEnvironments()
{
    // The braces fill each entry in the order web API, static, priority static, time service,
    // statistics.
    SWMServices services;
    services.environments[0] = {"http://dev0.test:8080", "http://bucket.test", "http://bucket.test",
                                "http://time0.test", "http://stats0.test"};
    // Environment 1 has neither a time nor a statistics host, which covers the case of a known
    // environment with an unconfigured service.
    services.environments[1] = {"http://dev1.test", "http://bucket.test", "http://bucket.test", "", ""};
    services.environments[2] = {"https://staging.test", "https://static-staging.test",
                                "https://priority-staging.test/storage/static", "https://time-staging.test",
                                "https://stats-staging.test"};
    services.environments[3] = {"https://api.test", "https://static.test",
                                "https://priority.test/storage/static", "https://time.test",
                                "https://stats.test"};
    return services;
}

// Initialises the manager singleton again, because TimeServer and IsAccountPageURL take no
// environment and go by the manager's current one.
void UseEnvironment(int environment)
{
    WMManager::GetInstance()->Init(9, 902, WebApiFixture::ClientKey, environment, nullptr, nullptr, nullptr,
                                   "iphoneos", {});
}
} // namespace

TEST(WMEndpoints, EachEnvironmentHasItsOwnAddressesAndInvalidOnesNone)
{
    WebApiFixture web;
    WMEndpoints::SetServices(AllEnvironments());
    // 4 and -1 lie just outside the range 0 to 3 and must give empty text, not a neighbour's host.
    const struct
    {
        int environment;
        const char* base;
        const char* staticBase;
        const char* priority;
        const char* timeService;
    } cases[] = {
        {0, "http://dev0.test:8080", "http://bucket.test", "http://bucket.test", "http://time0.test"},
        {1, "http://dev1.test", "http://bucket.test", "http://bucket.test", ""},
        {2, "https://staging.test", "https://static-staging.test",
         "https://priority-staging.test/storage/static", "https://time-staging.test"},
        {3, "https://api.test", "https://static.test", "https://priority.test/storage/static",
         "https://time.test"},
        {4, "", "", "", ""},
        {-1, "", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.environment);
        const std::string base = c.base;
        EXPECT_EQ(WMEndpoints::GetBaseURL(c.environment), base);
        EXPECT_EQ(WMEndpoints::GetWebBaseURL(c.environment), base);
        // An empty host must give an empty page address. Joining without that check would give the
        // bare path /sdk/ for environment 4.
        EXPECT_EQ(WMEndpoints::GetLoginURL(c.environment), base.empty() ? "" : base + "/sdk/");
        EXPECT_EQ(WMEndpoints::GetProfileURL(c.environment), base.empty() ? "" : base + "/sdk/profile.html");
        EXPECT_EQ(WMEndpoints::GetStaticBaseURL(c.environment), c.staticBase);
        // Index 0 selects the ordinary static host and index 1 the priority one. They differ in
        // environments 2 and 3 and are the same bucket in 0 and 1.
        EXPECT_EQ(WMEndpoints::GetStaticURL(c.environment, 0), c.staticBase);
        EXPECT_EQ(WMEndpoints::GetStaticURL(c.environment, 1), c.priority);
        EXPECT_EQ(WMEndpoints::GetPublicFileURL(c.environment, "9", "owner", "file.json"),
                  std::string(c.staticBase) + "/9/owner/file.json");
        // Has to come before TimeServer, which would otherwise answer for the environment of the
        // previous case.
        UseEnvironment(c.environment);
        EXPECT_EQ(WMEndpoints::TimeServer().text, c.timeService);
    }
    // The routes are paths without a host, so they hold although the loop has left the manager on
    // environment -1.
    EXPECT_EQ(WMEndpoints::UtilityTime(), "/utility/time");
    EXPECT_EQ(WMEndpoints::PaymentAppleAttribution(), "/payment/apple/attribution");
    EXPECT_EQ(WMEndpoints::StorageLoad(), "/storage/load");
    EXPECT_EQ(WMEndpoints::StorageSave(), "/storage/save");
    EXPECT_EQ(WMEndpoints::StorageSaveBuffer(), "/storage/save/buffer");
    EXPECT_EQ(WMEndpoints::GetStoragePrefix(), "com.wexmoor.vyrn/");
    // The flag stays 1 even here, where environment -1 makes the address text itself empty.
    EXPECT_EQ(WMEndpoints::TimeServer().fullURL, 1);
}

TEST(WMEndpoints, AccountPagesAreOnlyTheAccountHostsPagesOverTheRightScheme)
{
    WebApiFixture web;
    WMEndpoints::SetServices(AllEnvironments());
    // The host is compared as a whole and without regard to case, and :443 counts as the default
    // port of https. Scheme, port and the /sdk/ folder must match too, so http, :8443 and /sdkx
    // are refused for environment 3. A host name that appears only as a prefix, in the query or
    // before an @ does not count. Environment 0 accepts http because its own base is http, but
    // only with its port 8080.
    const struct
    {
        int environment;
        const char* url;
        bool accountPage;
    } cases[] = {
        {3, "https://api.test/sdk/", true},
        {3, "https://api.test/sdk/profile.html?tab=1", true},
        {3, "https://API.test:443/sdk/login.html", true},
        {3, "http://api.test/sdk/", false},
        {3, "https://api.test:8443/sdk/", false},
        {3, "https://api.test/other/", false},
        {3, "https://api.test/sdkx", false},
        {3, "https://api.test.evil.test/sdk/", false},
        {3, "https://evil-api.test/sdk/", false},
        {3, "https://evil.test/?next=https://api.test/sdk/", false},
        {3, "https://api.test@evil.test/sdk/", false},
        {3, "javascript:https://api.test/sdk/", false},
        {3, "", false},
        {0, "http://dev0.test:8080/sdk/", true},
        {0, "http://dev0.test/sdk/", false},
        {0, "https://dev0.test:8080/sdk/", false},
        {4, "https://api.test/sdk/", false},
        {-1, "https://anything.test/", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.environment) + " " + c.url);
        UseEnvironment(c.environment);
        EXPECT_EQ(WMEndpoints::IsAccountPageURL(c.url), c.accountPage);
    }
}

// The match is exact: a capital letter or a trailing space makes a name unknown. Index 0 is a real
// provider, so a caller must compare with -1 and not treat 0 as a failure.
TEST(WMAccount, ProvidersAreFoundByTheirExactName)
{
    EXPECT_EQ(WMAccount::GetProviderIndex("gamecenter"), 2);
    EXPECT_EQ(WMAccount::GetProviderIndex("apple"), 6);
    EXPECT_EQ(WMAccount::GetProviderIndex("cache"), 0);
    for (const char* unknown : {"Apple", "apple ", "", "twitter"})
        EXPECT_EQ(WMAccount::GetProviderIndex(unknown), -1) << "'" << unknown << "'";
}

TEST(WMServices, AServicesFileNamesTheHostsAndTheirAuthorities)
{
    TempFolder folder;
    // The file has to exist, since a ca_bundle that names no file makes the whole services file
    // refused.
    folder.Write("ca.pem", "-----BEGIN CERTIFICATE-----\n");
    // The / operator binds tighter than +, so the full path of ca.pem is built first and then
    // placed between the two pieces of JSON.
    folder.Write("services.json", R"({"ca_bundle": ")" + folder / "ca.pem" + R"(", "environments": {
        "0": {"web_api": "http://127.0.0.1:8080/", "static": "http://127.0.0.1:8080/static"},
        "3": {"web_api": "https://127.0.0.1:8443", "static": "https://127.0.0.1:8443/static",
              "static_priority": "https://127.0.0.1:8443/storage/static", "time_service": "https://127.0.0.1:8443/time",
              "analytics": "https://127.0.0.1:8443/analytics"}}})");
    SWMServices services;
    ASSERT_TRUE(ReadWMServicesFile(folder / "services.json", services));
    EXPECT_EQ(services.caBundle, folder / "ca.pem");
    EXPECT_EQ(services.environments[0].webApiBase, "http://127.0.0.1:8080") << "without its trailing /";
    // Environment 0 names no static_priority, so its static host stands in for it.
    EXPECT_EQ(services.environments[0].staticPriorityBase, "http://127.0.0.1:8080/static");
    EXPECT_EQ(services.environments[3].timeService, "https://127.0.0.1:8443/time");
    EXPECT_EQ(services.environments[3].analyticsBase, "https://127.0.0.1:8443/analytics");
    // An environment the file leaves out keeps empty hosts and does not make the file invalid.
    EXPECT_TRUE(services.environments[1].webApiBase.empty());

    // The services' authorities reach the request manager, whichever is set first.
    WebApiFixture web;
    // The fixture's manager is already installed here, so SetServices itself has to pass the
    // bundle path on.
    WMEndpoints::SetServices(services);
    EXPECT_EQ(web.http.CABundlePath(), folder / "ca.pem");
    CFakeHttpRequestManager later;
    // The other order: a manager installed after the services is given the bundle path at that
    // moment.
    WMEndpoints::SetHttpRequestManager(&later);
    EXPECT_EQ(later.CABundlePath(), folder / "ca.pem");
    // The local manager dies at the end of this test, so WMEndpoints must not go on pointing at
    // it.
    WMEndpoints::SetHttpRequestManager(&web.http);
}

TEST(WMServices, ABadServicesFileLeavesTheGameOffline)
{
    TempFolder folder;
    // Each text breaks one rule. Plain http is refused for environment 3, though the test above
    // reads it for environment 0, and one bad entry is enough to refuse the file.
    const struct
    {
        const char* name;
        std::string text;
        const char* problem;
    } cases[] = {
        {"not JSON", "{", "not a JSON object"},
        {"an array", "[]", "not a JSON object"},
        {"plain HTTP in production", R"({"environments": {"3": {"web_api": "http://api.test"}}})",
         "must be https"},
        {"no URL", R"({"environments": {"2": {"web_api": "api.test"}}})", "not an http or https URL"},
        {"a number", R"({"environments": {"1": {"static": 5}}})", "not an http or https URL"},
        {"environment 4", R"({"environments": {"4": {}}})", "environments are named"},
        {"no environment object", R"({"environments": {"3": "https://api.test"}})", "not an object"},
        {"a missing authority", R"({"ca_bundle": "/nonexistent/ca.pem"})", "does not name a file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        folder.Write("services.json", c.text);
        LogCapture log;
        SWMServices services;
        // A value set beforehand shows that a refused read empties the record instead of leaving
        // the caller's old content in it.
        services.caBundle = "stale";
        EXPECT_FALSE(ReadWMServicesFile(folder / "services.json", services));
        EXPECT_TRUE(services.IsEmpty());
        EXPECT_TRUE(log.Contains(c.problem)) << log.Lines().size();
    }
    LogCapture log;
    SWMServices none;
    EXPECT_FALSE(ReadWMServicesFile(folder / "missing.json", none));
    // services.json still holds the last case, whose ca_bundle names a missing file, so loading
    // gives an empty table and logs that the game is offline.
    EXPECT_TRUE(LoadWMServices(folder / "services.json", nullptr).IsEmpty());
    EXPECT_TRUE(log.Contains("Web services: none configured; the game works offline"));
}
