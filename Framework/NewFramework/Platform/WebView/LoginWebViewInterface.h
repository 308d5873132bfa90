#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What hears from a login page: the events the page reports through the bridge.
class LoginWebViewListener
{
public:
    virtual ~LoginWebViewListener() = default;

    virtual void OnClose() = 0;
    virtual void OnPageLoaded() = 0;
    virtual void OnDismissed() = 0;
    virtual void OnFailed() = 0;
    // url is the whole page-event address, a copy of its own for each listener.
    virtual void OnLoginData(const std::string& data, bool isNew, std::string url) = 0;
    virtual void OnUserData(const std::string& data) = 0;
    // action: 0 logs in with the provider, 2 adds it to the account.
    virtual void OnProviderRequest(const int32_t& provider, const int32_t& action) = 0;
    // True stops the news at this listener.
    virtual bool OnLogout() = 0;
};

// The bridge between the account service's login pages and the game. A page talks back by
// navigating to a page-event address (the page base followed by an event path such as "/login",
// with a query); the bridge tells the web view not to follow it and passes what it carried to the
// listeners. When the page has loaded, the bridge feeds it its start-up data through scripts.
// The owner derives from it, supplies the page, and sets the data the page is fed. Main thread.
class LoginWebViewInterface
{
public:
    static constexpr int32_t ActionLogin = 0;
    static constexpr int32_t ActionLink = 2;

    virtual ~LoginWebViewInterface() = default;

    // Safe from inside a notification: the change applies once the outermost one has ended.
    void AddListener(LoginWebViewListener* listener);
    void RemoveListener(LoginWebViewListener* listener);
    size_t GetListenerCount() const { return m_Listeners.size(); }

    // The web view's side. False: the address was a page event, handled here, and the view must
    // not follow it; true: the view decides by its own rules.
    // An owner may watch the navigations before they are handled.
    virtual bool HandleNavigation(const std::string& url);
    void NotifyFailed();
    void NotifyDismissed();

    // Whether the address is the page base's page followed by the event path: same scheme, host
    // and port as the base, and a path that is the base's path followed by the event's.
    bool IsPageEvent(const std::string& url, const std::string& path) const;

protected:
    virtual void ShowPage() = 0;
    virtual void RunPageScript(const std::string& script) = 0;
    virtual std::string GetPageBaseURL() const = 0;

    // The owner's data for the page.
    int32_t m_AppInfoFirst = 0;
    int32_t m_AppInfoSecond = 0;
    std::string m_AppInfoText;
    std::vector<std::string> m_Providers;
    std::string m_Session;
    uint64_t m_UserMarker = 0;
    // The first and the third go to the page; the second is the owner's own.
    std::string m_UserDetails[3];

private:
    void NotifyClose();
    void NotifyPageLoaded();
    void NotifyLoginData(const std::string& data, bool isNew, const std::string& url);
    void NotifyUserData(const std::string& data);
    void NotifyProviderRequest(int32_t provider, int32_t action);
    void NotifyLogout();

    // Calls the listeners in order, until one answers true.
    template <typename Call> void Notify(const Call& call);
    void ApplyPendingListeners();

    // The page events; false when the query lacked what the event needs.
    void PageLoaded();
    bool Login(const std::string& url);
    bool Linking(const std::string& url);
    bool Linked(const std::string& url, bool thenClose);

    std::vector<LoginWebViewListener*> m_Listeners;
    std::vector<LoginWebViewListener*> m_PendingAdditions;
    std::vector<LoginWebViewListener*> m_PendingRemovals;
    // Notifications under way: a listener may start one inside another.
    int32_t m_NotifyDepth = 0;
};

// The text as it goes between double quotes in a page script: backslashes and quotes escaped,
// line breaks and the other control characters written as escape sequences.
std::string EscapeForScriptString(const std::string& text);
