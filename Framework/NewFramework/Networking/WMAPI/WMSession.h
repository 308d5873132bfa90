#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CEventManager;

// The names are also the texts the system uses for the states.
enum eWMSessionState : int32_t
{
    WMSessionStateOpening = 0,
    WMSessionStateOpen = 1,
    WMSessionStateOpenNewUser = 2,
    WMSessionStateNoChange = 3,
    WMSessionStateSwitched = 4,
    WMSessionStateSwitchedNewUser = 5,
    WMSessionStateClosed = 6,
    WMSessionStateClosedLoginFailed = 7,
};

// "WMSessionStateOpening" ... "WMSessionStateClosedLoginFailed"; "" for a value outside the list.
const char* WMSessionStateName(eWMSessionState state);

struct WMSessionToken
{
    std::string token;
    int64_t companion = 0;
};

// Told of session changes; the game passes none.
using WMSessionFunction = std::function<void(eWMSessionState)>;

// The account session of the web service. This game creates it and never opens it: it stays
// closed, with an empty token (sent as null) and no user id, and every reader copes with that.
// Main thread.
class WMSession
{
public:
    // Environment 4 has no addresses, so nothing can be reached before Init.
    static constexpr int32_t NoEnvironment = 4;

    // Closed again; the ids, key, event manager and environment stored, token and user id cleared.
    // Nothing is checked.
    void Init(const int& appId, const int& skuId, const std::string& clientKey, CEventManager* events,
              int environment, WMSessionFunction function);

    const std::string& GetSessionToken() const { return m_Token.token; }
    const std::string& GetUserID() const { return m_UserID; }
    int32_t GetAppID() const { return m_AppID; }
    int32_t GetSkuID() const { return m_SkuID; }
    int32_t GetEnvironment() const { return m_Environment; }
    eWMSessionState GetState() const { return m_State; }
    const std::string& GetClientKey() const { return m_ClientKey; }

    // The console variable "vyrn.session.logging".
    static bool IsSessionLoggingEnabled();
    // With session logging on, one line of the session's state. The token is never shown, only
    // whether there is one and its length; the key is not mentioned.
    void LogState(const char* reason) const;

private:
    friend struct WMSessionTestAccess;

    int32_t m_AppID = -1;
    int32_t m_SkuID = -1;
    std::string m_ClientKey;
    int32_t m_Environment = NoEnvironment;
    eWMSessionState m_State = WMSessionStateClosed;
    WMSessionToken m_Token;
    std::string m_UserID;
    CEventManager* m_pEventManager = nullptr;
    WMSessionFunction m_Function;
};

// The session of the web-API manager.
WMSession* GetWMSession();
