/*
 * Keeps the data of the web session and reports it. Init overwrites the fields and leaves the
 * session closed, LogState prints them when the console variable allows it, and GetWMSession
 * fetches the session through the WMManager instance.
 */
#include "Networking/WMAPI/WMSession.h"

#include "Console/Console.h"
#include "Networking/WMAPI/WMManager.h"
#include "Utilities/Logger.h"

#include <iterator>

namespace
{
ConsoleVariable sessionLogging("vyrn.session.logging", "Flag if we should allow Vyrn session logging", "0");

// Indexed by the value of eWMSessionState, so the order must follow the enum: entry 6 is the text
// of WMSessionStateClosed.
constexpr const char* StateNames[] = {"WMSessionStateOpening",     "WMSessionStateOpen",
                                      "WMSessionStateOpenNewUser", "WMSessionStateNoChange",
                                      "WMSessionStateSwitched",    "WMSessionStateSwitchedNewUser",
                                      "WMSessionStateClosed",      "WMSessionStateClosedLoginFailed"};
} // namespace

const char* WMSessionStateName(eWMSessionState state)
{
    // An enum can hold a number outside its list; -1 or 8 gives "" here instead of reading past
    // the table.
    return state >= 0 && state < static_cast<int32_t>(std::size(StateNames)) ? StateNames[state] : "";
}

void WMSession::Init(const int& appId, const int& skuId, const std::string& clientKey, CEventManager* events,
                     int environment, WMSessionFunction function)
{
    m_State = WMSessionStateClosed;
    m_AppID = appId;
    m_SkuID = skuId;
    m_ClientKey = clientKey;
    m_pEventManager = events;
    m_Environment = environment;
    m_Token = WMSessionToken();
    m_UserID.clear();
    m_Function = std::move(function);
    // Comes last so that the line shows the new values, with the token already "none".
    LogState("Init");
}

bool WMSession::IsSessionLoggingEnabled()
{
    return sessionLogging.valueInt != 0;
}

void WMSession::LogState(const char* reason) const
{
    if (!IsSessionLoggingEnabled())
        return;
    // A token of 32 characters appears as "(hidden, 32 characters)".
    const std::string token = m_Token.token.empty()
                                  ? std::string("none")
                                  : "(hidden, " + std::to_string(m_Token.token.size()) + " characters)";
    SKY_LOG("Vyrn session %s: %s, app %d, sku %d, environment %d, user '%s', token %s", std::string(reason),
            std::string(WMSessionStateName(m_State)), m_AppID, m_SkuID, m_Environment, m_UserID, token);
}

WMSession* GetWMSession()
{
    return WMManager::GetInstance()->GetSession();
}
