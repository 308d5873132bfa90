/*
 * Turns a login page's navigations into listener calls and feeds the loaded page its data.
 * HandleNavigation compares an address with the known event paths, reads the query where the event
 * needs one, and reports through Notify, which walks the listener list. An event that lacks its
 * data ends in NotifyFailed, yet the web view is still told not to follow the address. Listener
 * changes made during a notification wait in two pending lists until the outermost Notify returns.
 */
#include "Platform/WebView/LoginWebViewInterface.h"

#include "Networking/WMAPI/WMAccount.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"
#include "Utilities/UrlHelper.h"

#include <algorithm>
#include <map>

namespace
{
using QueryMap = std::map<std::string, std::string>;

// A key with an empty value counts as found; value is untouched when the key is missing.
bool GetQueryValue(const QueryMap& query, const std::string& key, std::string& value)
{
    const auto found = query.find(key);
    if (found == query.end())
        return false;
    value = found->second;
    return true;
}

// The base's path without its closing "/", so that "/sdk/" and "/sdk" both take "/login".
std::string PathBeforeEvents(const std::string& path)
{
    return path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
}
} // namespace

std::string EscapeForScriptString(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Taken as unsigned, since with a signed char the bytes from 0x80 up would be negative and
        // pass the control character test below.
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte)
        {
        case '\\':
            escaped += "\\\\";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f)
                escaped += StringHelper::Format("\\u%04x", static_cast<unsigned>(byte));
            // U+2028 and U+2029 end a line in a script as a line feed does.
            else if (byte == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                     (static_cast<unsigned char>(text[i + 2]) & 0xfe) == 0xa8)
            {
                // In UTF-8 the two separators are E2 80 A8 and E2 80 A9; the 0xfe mask accepts
                // both last bytes, and this picks between them. The index then skips the two bytes
                // already consumed.
                escaped += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
                i += 2;
            }
            else
                escaped += text[i];
        }
    }
    return escaped;
}

void LoginWebViewInterface::AddListener(LoginWebViewListener* listener)
{
    // Growing the list now would let the running loop reach the newcomer, so it waits. A pointer
    // already in the list is dropped later, when the addition is applied.
    if (m_NotifyDepth > 0)
    {
        if (std::find(m_PendingAdditions.begin(), m_PendingAdditions.end(), listener) ==
            m_PendingAdditions.end())
            m_PendingAdditions.push_back(listener);
        return;
    }
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void LoginWebViewInterface::RemoveListener(LoginWebViewListener* listener)
{
    // The entry stays in the list, and can still be called, until the outermost notification ends.
    // Removing a pointer that is not listed does nothing.
    if (m_NotifyDepth > 0)
    {
        m_PendingRemovals.push_back(listener);
        return;
    }
    const auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found != m_Listeners.end())
        m_Listeners.erase(found);
}

void LoginWebViewInterface::ApplyPendingListeners()
{
    // Runs at depth zero, so AddListener and RemoveListener act on the list itself instead of
    // queueing again. Additions go first, so a listener both added and removed during one
    // notification ends up out.
    while (!m_PendingAdditions.empty())
    {
        LoginWebViewListener* listener = m_PendingAdditions.front();
        m_PendingAdditions.erase(m_PendingAdditions.begin());
        AddListener(listener);
    }
    while (!m_PendingRemovals.empty())
    {
        LoginWebViewListener* listener = m_PendingRemovals.front();
        m_PendingRemovals.erase(m_PendingRemovals.begin());
        RemoveListener(listener);
    }
}

template <typename Call> void LoginWebViewInterface::Notify(const Call& call)
{
    ++m_NotifyDepth;
    // By index: the list keeps its entries while notifying, but a nested notification may not
    // have been the last one to read it.
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        if (m_Listeners[i] && call(*m_Listeners[i]))
            break;
    // A nested Notify brings the depth from 2 to 1 and leaves the pending changes alone, because
    // the outer loop is still indexing the list.
    if (--m_NotifyDepth == 0)
        ApplyPendingListeners();
}

void LoginWebViewInterface::NotifyFailed()
{
    // The comma expression makes the call and then yields false, so Notify goes on to the next
    // listener; the other notifications written this way do the same.
    Notify([](LoginWebViewListener& listener) { return listener.OnFailed(), false; });
}

void LoginWebViewInterface::NotifyDismissed()
{
    Notify([](LoginWebViewListener& listener) { return listener.OnDismissed(), false; });
}

void LoginWebViewInterface::NotifyClose()
{
    Notify([](LoginWebViewListener& listener) { return listener.OnClose(), false; });
}

void LoginWebViewInterface::NotifyPageLoaded()
{
    Notify([](LoginWebViewListener& listener) { return listener.OnPageLoaded(), false; });
}

void LoginWebViewInterface::NotifyLoginData(const std::string& data, bool isNew, const std::string& url)
{
    Notify([&](LoginWebViewListener& listener) { return listener.OnLoginData(data, isNew, url), false; });
}

void LoginWebViewInterface::NotifyUserData(const std::string& data)
{
    Notify([&](LoginWebViewListener& listener) { return listener.OnUserData(data), false; });
}

void LoginWebViewInterface::NotifyProviderRequest(int32_t provider, int32_t action)
{
    Notify([&](LoginWebViewListener& listener)
           { return listener.OnProviderRequest(provider, action), false; });
}

void LoginWebViewInterface::NotifyLogout()
{
    // Passes on the listener's own answer, so a true keeps the logout from the listeners after it.
    Notify([](LoginWebViewListener& listener) { return listener.OnLogout(); });
}

bool LoginWebViewInterface::IsPageEvent(const std::string& url, const std::string& path) const
{
    SParsedURL base;
    SParsedURL event;
    if (!ParseHttpURL(GetPageBaseURL(), base) || !ParseHttpURL(url, event))
        return false;
    // The path must match as a whole: with a base path of "/sdk/", the event "/login" is
    // "/sdk/login", and "/sdk/login/x" is no event. If the base address does not parse, no address
    // is an event.
    return event.scheme == base.scheme && event.host == base.host && event.port == base.port &&
           event.path == PathBeforeEvents(base.path) + path;
}

bool LoginWebViewInterface::HandleNavigation(const std::string& url)
{
    bool handled = true;
    if (IsPageEvent(url, "/loaded"))
        PageLoaded();
    else if (IsPageEvent(url, "/restored"))
    {
        // The page has its account back by itself: nothing to pass on.
    }
    else if (IsPageEvent(url, "/close"))
        NotifyClose();
    else if (IsPageEvent(url, "/login") || IsPageEvent(url, "/onlylogin"))
        handled = Login(url);
    else if (IsPageEvent(url, "/linking"))
        handled = Linking(url);
    else if (IsPageEvent(url, "/linked"))
        handled = Linked(url, false);
    else if (IsPageEvent(url, "/user/update"))
        handled = Linked(url, true);
    else if (IsPageEvent(url, "/logout"))
    {
        // A logout also closes the page and ends the login as failed. A listener that stops the
        // logout news does not stop these two.
        NotifyLogout();
        NotifyClose();
        NotifyFailed();
    }
    else
        return true;
    if (!handled)
    {
        // The query is left out: it may carry login data.
        SParsedURL event;
        // The result needs no check: IsPageEvent has already parsed this address.
        ParseHttpURL(url, event);
        SKY_LOG("Login page: the event %s lacked what it needs", event.path);
        NotifyFailed();
    }
    return false;
}

void LoginWebViewInterface::PageLoaded()
{
    // Listeners hear first, so page data changed during OnPageLoaded is what the scripts below
    // carry. ShowPage comes last, after the scripts have been handed over.
    NotifyPageLoaded();
    RunPageScript(StringHelper::Format("$.api.app.setAppInfo( [ %d , %d , \"%s\" ] );", m_AppInfoFirst,
                                       m_AppInfoSecond, EscapeForScriptString(m_AppInfoText)));
    // Providers a and b become "a","b" with their quotes, ready to stand inside the script's array
    // brackets.
    std::string providers;
    for (const std::string& provider : m_Providers)
        providers += (providers.empty() ? "\"" : ",\"") + EscapeForScriptString(provider) + "\"";
    RunPageScript(StringHelper::Format("$.api.app.setCurrentProviders( [ %s ] );", providers));
    // The page gets the user details and the session before it is told that a session is
    // available. Both a session and a non-zero marker are needed.
    if (!m_Session.empty() && m_UserMarker != 0)
    {
        RunPageScript(StringHelper::Format("$.api.app.userDetailsBackup(\"%s\", \"%s\");",
                                           EscapeForScriptString(m_UserDetails[0]),
                                           EscapeForScriptString(m_UserDetails[2])));
        RunPageScript(
            StringHelper::Format("$.api.app.setSession( \"%s\" );", EscapeForScriptString(m_Session)));
        RunPageScript("$.api.user.login.sessionIsAvailable();");
        RunPageScript("$.api.user.update.sessionIsAvailable();");
    }
    ShowPage();
}

bool LoginWebViewInterface::Login(const std::string& url)
{
    const QueryMap query = ParseQueryString(url);
    std::string value;
    if (GetQueryValue(query, "provider", value))
    {
        // A provider takes precedence over any data in the same query. A negative index is an
        // unknown name and fails the event.
        const int32_t provider = WMAccount::GetProviderIndex(value);
        if (provider < 0)
            return false;
        NotifyProviderRequest(provider, ActionLogin);
        return true;
    }
    if (!GetQueryValue(query, "data", value))
        return false;
    std::string isNew;
    // A missing "new", or any value but the exact text "true", means not new.
    NotifyLoginData(value, GetQueryValue(query, "new", isNew) && isNew == "true", url);
    return true;
}

bool LoginWebViewInterface::Linking(const std::string& url)
{
    std::string name;
    if (!GetQueryValue(ParseQueryString(url), "provider", name))
        return false;
    const int32_t provider = WMAccount::GetProviderIndex(name);
    if (provider < 0)
        return false;
    NotifyProviderRequest(provider, ActionLink);
    return true;
}

bool LoginWebViewInterface::Linked(const std::string& url, bool thenClose)
{
    std::string data;
    if (!GetQueryValue(ParseQueryString(url), "data", data))
        return false;
    // The data goes out before the close, so listeners have it by the time they hear OnClose.
    NotifyUserData(data);
    if (thenClose)
        NotifyClose();
    return true;
}
