/*
 * Checks the process-wide web API manager and its session: what they report after a reset, what
 * Init stores and clears, what a session log line leaves out, and how session states are named.
 * The tests share one manager, so state survives from one test to the next, and each test first
 * sets up the state it depends on. Sessions are opened through a test access class instead of a
 * login, and requests are read back from the fixture's sent envelopes.
 */
#include "Networking/WMAPI/WMManager.h"
#include "Console/Console.h"
#include "Networking/WMAPI/Modules/WMModuleUtility.h"
#include "Networking/WMAPI/WMCrossPromo.h"
#include "Networking/WMAPI/WMSecurity.h"
#include "Support/LogCapture.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

TEST(WMManager, TheSessionBeforeInitHasNoIdentityAndNoEnvironment)
{
    // Another test in the same run may have initialised the singleton, so the reset must come
    // before the defaults are read.
    WMManager::GetInstance()->Reset();
    const WMSession& session = *GetWMSession();
    EXPECT_EQ(session.GetAppID(), -1);
    EXPECT_EQ(session.GetSkuID(), -1);
    EXPECT_EQ(session.GetEnvironment(), 4);
    EXPECT_EQ(session.GetState(), WMSessionStateClosed);
    EXPECT_EQ(session.GetSessionToken(), "");
    EXPECT_EQ(session.GetUserID(), "");
    EXPECT_EQ(WMManager::GetInstance()->GetCrossPromo(), nullptr);
    EXPECT_EQ(WMManager::GetInstance()->GetBlackboard(), nullptr);
}

TEST(WMManager, InitTakesItsArgumentsAsTheyAreAndClosesTheSession)
{
    WebApiFixture web;
    WMManager& manager = *WMManager::GetInstance();
    // Opened before Init so that the closed state and the empty token and user below show that
    // Init cleared them.
    WMSessionTestAccess::Open(*manager.GetSession(), "token", "user");
    manager.Init(9, 0, "", 1, nullptr, nullptr, nullptr, "iphoneos-hd", {});
    const WMSession& session = *manager.GetSession();
    EXPECT_EQ(session.GetState(), WMSessionStateClosed);
    EXPECT_EQ(session.GetSessionToken(), "");
    EXPECT_EQ(session.GetUserID(), "");
    EXPECT_EQ(session.GetSkuID(), 0);
    EXPECT_EQ(session.GetEnvironment(), 1);
    EXPECT_TRUE(manager.IsDevelopment());
    ASSERT_NE(manager.GetBlackboard(), nullptr);
    EXPECT_EQ(manager.GetBlackboard()->error.httpStatus, -1);
    // Two calls must give the same pointer: the module is kept by the manager, not built for each
    // call.
    EXPECT_EQ(manager.GetUtilityModule(), manager.GetUtilityModule());
    ASSERT_NE(manager.GetCrossPromo(), nullptr);
    EXPECT_EQ(manager.GetCrossPromo()->GetPlatformKey(), "iphoneos-hd");

    // Requests carry SKU 0 and sign with the empty key.
    manager.Init(9, 0, "", 3, nullptr, nullptr, nullptr, "iphoneos", {});
    EXPECT_FALSE(manager.IsDevelopment());
    manager.GetUtilityModule()->RequestTime(nullptr);
    const json_spirit::mObject envelope = web.SentEnvelope(0);
    EXPECT_EQ(envelope.at("auth").get_obj().at("skuID").get_int(), 0);
    // Nonces differ between requests, so the expected signature is worked out from the nonce in
    // the envelope that was sent.
    EXPECT_EQ(envelope.at("sig").get_str(), WMSecurity::Sign("", "", "{}", envelope.at("nonce").get_str()));
}

TEST(WMManager, SessionLoggingNeverShowsTheToken)
{
    WebApiFixture web;
    ConsoleVariable* logging = ConsoleVariable::Find("vyrn.session.logging");
    ASSERT_NE(logging, nullptr);
    EXPECT_EQ(logging->valueText, "0");
    WMSession& session = *GetWMSession();
    WMSessionTestAccess::Open(session, "0123secret-token-4567", "user-1");
    {
        LogCapture log;
        session.LogState("check");
        EXPECT_TRUE(log.Lines().empty()) << "off by default";
    }
    logging->SetValue("1");
    LogCapture log;
    session.LogState("check");
    // Switched off before the assertions, because a failing ASSERT leaves the test at once and
    // logging would stay on for later tests.
    logging->SetValue("0");
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string line = log.Lines()[0];
    EXPECT_NE(line.find("WMSessionStateOpen"), std::string::npos) << line;
    EXPECT_NE(line.find("user-1"), std::string::npos) << line;
    // The token is shown by its length: 4 + 6 + 1 + 5 + 1 + 4 = 21.
    EXPECT_NE(line.find("21 characters"), std::string::npos) << line;
    // The ends of the token are searched for as well as its middle, so a shortened form such as
    // its first four characters would fail too.
    for (const char* piece : {"secret", "0123", "4567", WebApiFixture::ClientKey})
        EXPECT_EQ(line.find(piece), std::string::npos) << piece;
}

TEST(WMManager, SessionStatesAreNamedAsTheSystemSaysThem)
{
    EXPECT_STREQ(WMSessionStateName(WMSessionStateOpening), "WMSessionStateOpening");
    EXPECT_STREQ(WMSessionStateName(WMSessionStateSwitchedNewUser), "WMSessionStateSwitchedNewUser");
    EXPECT_STREQ(WMSessionStateName(WMSessionStateClosedLoginFailed), "WMSessionStateClosedLoginFailed");
    // A value without a name must give an empty string and not null, which EXPECT_STREQ tells
    // apart.
    EXPECT_STREQ(WMSessionStateName(static_cast<eWMSessionState>(8)), "");
}
