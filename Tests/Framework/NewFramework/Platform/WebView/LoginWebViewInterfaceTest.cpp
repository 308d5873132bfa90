/*
 * Checks how page addresses turn into listener calls and how a loaded page is fed its start-up
 * data. A test passes an address to HandleNavigation, which returns false for a page event it has
 * consumed and true for an address the view may follow. RecordingLoginPage supplies the base
 * address and keeps the scripts and show requests. Listeners append to one shared string, so a
 * single comparison covers which calls were made, to whom and in what order.
 */
#include "Platform/WebView/LoginWebViewInterface.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Has an explicit port and a path, so that the cases can differ from it in scheme, host, port or
// path alone.
constexpr const char* LoginPageBase = "https://accounts.test:8443/sdk/";

// The owner of the bridge, keeping what the bridge asks of the page.
class RecordingLoginPage : public LoginWebViewInterface
{
public:
    using LoginWebViewInterface::m_AppInfoFirst;
    using LoginWebViewInterface::m_AppInfoSecond;
    using LoginWebViewInterface::m_AppInfoText;
    using LoginWebViewInterface::m_Providers;
    using LoginWebViewInterface::m_Session;
    using LoginWebViewInterface::m_UserDetails;
    using LoginWebViewInterface::m_UserMarker;

    std::vector<std::string> scripts;
    int32_t shown = 0;

protected:
    void ShowPage() override { ++shown; }
    void RunPageScript(const std::string& script) override { scripts.push_back(script); }
    std::string GetPageBaseURL() const override { return LoginPageBase; }
};

// Writes each call it hears as a word into a shared record.
class RecordingLoginListener : public LoginWebViewListener
{
public:
    // The record is held by reference and must outlive the listener. Several listeners may share
    // it, told apart by name.
    RecordingLoginListener(std::string& record, std::string name, bool stopsLogout = false)
        : m_record(record), m_name(std::move(name)), m_stopsLogout(stopsLogout)
    {
    }

    // Runs inside OnClose after the word is noted, which lets a test change the listener list in
    // the middle of a notification.
    std::function<void()> onClose;

    void OnClose() override
    {
        Note("close");
        // Calling an empty std::function would throw, and most tests leave it unset.
        if (onClose)
            onClose();
    }
    void OnPageLoaded() override { Note("loaded"); }
    void OnDismissed() override { Note("dismissed"); }
    void OnFailed() override { Note("failed"); }
    void OnLoginData(const std::string& data, bool isNew, std::string url) override
    {
        Note("login " + data + (isNew ? " new " : " old ") + url);
    }
    void OnUserData(const std::string& data) override { Note("user " + data); }
    void OnProviderRequest(const int32_t& provider, const int32_t& action) override
    {
        Note("provider " + std::to_string(provider) + " " + std::to_string(action));
    }
    bool OnLogout() override
    {
        Note("logout");
        // True takes the logout, and the listeners after this one are not asked.
        return m_stopsLogout;
    }

private:
    // The separator is written only before a later word, giving "a close; b close" with nothing to
    // trim at either end.
    void Note(const std::string& word) { m_record += (m_record.empty() ? "" : "; ") + m_name + " " + word; }

    std::string& m_record;
    std::string m_name;
    bool m_stopsLogout;
};
} // namespace

TEST(LoginWebViewInterface, PageEventsReachTheListeners)
{
    struct Case
    {
        const char* url;
        // The expected result of HandleNavigation: true leaves the address to the view, false
        // means the bridge has dealt with it.
        bool followed;
        const char* heard;
    };
    // The first number is the provider (email 1, steam 5, apple 6), the second the action: 0 for
    // login and onlylogin, 2 for linking. Provider names and the value "true" are matched with
    // case, so "Apple" fails and "TRUE" counts as old, while scheme and host are matched without
    // it. An event that lacks its data reports a failure and is still consumed; "restored" is
    // consumed without a word.
    const Case cases[] = {
        {"https://accounts.test:8443/sdk/login?provider=steam", false, "a provider 5 0"},
        {"https://accounts.test:8443/sdk/onlylogin?provider=email", false, "a provider 1 0"},
        {"https://accounts.test:8443/sdk/linking?provider=apple", false, "a provider 6 2"},
        {"https://accounts.test:8443/sdk/login?provider=Apple", false, "a failed"},
        {"https://accounts.test:8443/sdk/linking?provider=myspace", false, "a failed"},
        {"https://accounts.test:8443/sdk/linking?data=x", false, "a failed"},
        {"https://accounts.test:8443/sdk/login?data=abc&new=true", false,
         "a login abc new https://accounts.test:8443/sdk/login?data=abc&new=true"},
        {"https://accounts.test:8443/sdk/login?data=abc&new=TRUE", false,
         "a login abc old https://accounts.test:8443/sdk/login?data=abc&new=TRUE"},
        {"https://accounts.test:8443/sdk/login?data=abc", false,
         "a login abc old https://accounts.test:8443/sdk/login?data=abc"},
        {"https://accounts.test:8443/sdk/login?new=true", false, "a failed"},
        {"https://accounts.test:8443/sdk/login", false, "a failed"},
        {"https://accounts.test:8443/sdk/linked?data=u1", false, "a user u1"},
        {"https://accounts.test:8443/sdk/linked", false, "a failed"},
        {"https://accounts.test:8443/sdk/user/update?data=u2", false, "a user u2; a close"},
        {"https://accounts.test:8443/sdk/user/update", false, "a failed"},
        {"https://accounts.test:8443/sdk/restored", false, ""},
        {"https://accounts.test:8443/sdk/close", false, "a close"},
        {"HTTPS://Accounts.Test:8443/sdk/close", false, "a close"},
        // Not page events: the base inside another address, another page, scheme, host or port.
        {"https://elsewhere.test/next?to=https://accounts.test:8443/sdk/login?data=stolen", true, ""},
        {"https://accounts.test:8443/sdk/page.html?to=https://accounts.test:8443/sdk/login?data=x", true, ""},
        {"https://accounts.test:8443/other/login?data=x", true, ""},
        {"https://accounts.test:8443/sdk/loginx?data=x", true, ""},
        {"https://accounts.test:8443/sdk/login/again?data=x", true, ""},
        {"http://accounts.test:8443/sdk/login?data=x", true, ""},
        {"https://accounts.test.evil:8443/sdk/login?data=x", true, ""},
        {"https://accounts.test/sdk/login?data=x", true, ""},
        {"https://user@accounts.test:8443/sdk/login?data=x", true, ""},
        {"javascript:alert(1)", true, ""},
        {"", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        // A new bridge for each address, so no listener or script carries over from the case
        // before.
        RecordingLoginPage page;
        std::string heard;
        RecordingLoginListener listener(heard, "a");
        page.AddListener(&listener);
        EXPECT_EQ(page.HandleNavigation(c.url), c.followed);
        EXPECT_EQ(heard, c.heard);
        // None of these addresses may run a script or show the page; that belongs to the "loaded"
        // event.
        EXPECT_TRUE(page.scripts.empty());
        EXPECT_EQ(page.shown, 0);
    }
}

TEST(LoginWebViewInterface, LogoutStopsAtTheFirstListenerThatTakesIt)
{
    RecordingLoginPage page;
    std::string heard;
    RecordingLoginListener first(heard, "a", true);
    RecordingLoginListener second(heard, "b");
    page.AddListener(&first);
    page.AddListener(&second);
    // Adding a listener twice keeps one entry: "a" is heard once per notification and the count
    // stays at two.
    page.AddListener(&first);
    EXPECT_FALSE(page.HandleNavigation("https://accounts.test:8443/sdk/logout"));
    // "a" takes the logout, so "b" never hears that word, but the close and the failure that
    // follow go to both.
    EXPECT_EQ(heard, "a logout; a close; b close; a failed; b failed");
    EXPECT_EQ(page.GetListenerCount(), 2u);
}

TEST(LoginWebViewInterface, LoadedFeedsThePageItsStartUpDataThenShowsIt)
{
    for (const bool signedIn : {false, true})
    {
        SCOPED_TRACE(signedIn);
        RecordingLoginPage page;
        std::string heard;
        RecordingLoginListener listener(heard, "a");
        page.AddListener(&listener);
        page.m_AppInfoFirst = 3;
        page.m_AppInfoSecond = -12;
        page.m_AppInfoText = "Skyrally";
        page.m_Providers = {"email", "apple"};
        page.m_Session = signedIn ? "s3ss" : "";
        // The session scripts need a user marker as well as a session; the page at the end of this
        // test has the session alone.
        page.m_UserMarker = 7;
        page.m_UserDetails[0] = "first";
        // The middle detail is never sent: userDetailsBackup gets slots 0 and 2.
        page.m_UserDetails[1] = "unused";
        page.m_UserDetails[2] = "third";
        EXPECT_FALSE(page.HandleNavigation("https://accounts.test:8443/sdk/loaded"));
        std::vector<std::string> expected = {"$.api.app.setAppInfo( [ 3 , -12 , \"Skyrally\" ] );",
                                             "$.api.app.setCurrentProviders( [ \"email\",\"apple\" ] );"};
        // Order matters in this comparison: the details and the session are handed to the page
        // before it is told that a session is available.
        if (signedIn)
            expected.insert(expected.end(),
                            {"$.api.app.userDetailsBackup(\"first\", \"third\");",
                             "$.api.app.setSession( \"s3ss\" );", "$.api.user.login.sessionIsAvailable();",
                             "$.api.user.update.sessionIsAvailable();"});
        EXPECT_EQ(page.scripts, expected);
        EXPECT_EQ(page.shown, 1);
        EXPECT_EQ(heard, "a loaded");
    }
    // With a session but no marker, only the first two scripts run. The empty provider list still
    // gives a valid array, and having no listener does not stop the start-up data.
    RecordingLoginPage page;
    page.m_Session = "s3ss";
    page.HandleNavigation("https://accounts.test:8443/sdk/loaded");
    EXPECT_EQ(page.scripts.size(), 2u) << "no user marker";
    EXPECT_EQ(page.scripts[1], "$.api.app.setCurrentProviders( [  ] );");
}

TEST(LoginWebViewInterface, EveryQuotedTextOfTheScriptsIsEscaped)
{
    RecordingLoginPage page;
    page.m_AppInfoText = "a\"b";
    // Unescaped, the quote and bracket would end the call early and run the rest as script.
    // Escaped, they stay inside the string.
    page.m_Providers = {"x\"); evil(\""};
    page.m_Session = "q\"uote back\\slash new\nline\x01";
    page.m_UserMarker = 1;
    page.m_UserDetails[0] = "tab\there";
    // These three bytes are U+2028 in UTF-8, a line separator that JavaScript engines before
    // ES2019 do not accept inside a string literal.
    page.m_UserDetails[2] = "line\xe2\x80\xa8sep";
    page.HandleNavigation("https://accounts.test:8443/sdk/loaded");
    // Two scripts for the app and four for the session. An ASSERT, because the checks below index
    // into the list.
    ASSERT_EQ(page.scripts.size(), 6u);
    EXPECT_EQ(page.scripts[0], "$.api.app.setAppInfo( [ 0 , 0 , \"a\\\"b\" ] );");
    EXPECT_EQ(page.scripts[1], "$.api.app.setCurrentProviders( [ \"x\\\"); evil(\\\"\" ] );");
    EXPECT_EQ(page.scripts[2], "$.api.app.userDetailsBackup(\"tab\\there\", \"line\\u2028sep\");");
    EXPECT_EQ(page.scripts[3], "$.api.app.setSession( \"q\\\"uote back\\\\slash new\\nline\\u0001\" );");
}

// A listener that adds or removes another inside a notification, itself inside another one:
// nothing changes until the outermost notification has ended.
TEST(LoginWebViewInterface, ListenerChangesInsideNotificationsWaitForTheOutermost)
{
    RecordingLoginPage page;
    std::string heard;
    RecordingLoginListener first(heard, "a");
    RecordingLoginListener second(heard, "b");
    RecordingLoginListener added(heard, "c");
    // Runs while the outer close is being delivered to "a". The dismissal reaches "a" and "b" but
    // not "c", and its end must not apply the waiting changes: "b", removed here, still hears the
    // outer close.
    first.onClose = [&]
    {
        page.AddListener(&added);
        // The nested news ends before the outer one.
        page.NotifyDismissed();
        page.RemoveListener(&second);
        // A second request for the same listener while the first is still waiting must not add it
        // twice.
        page.AddListener(&added);
    };
    page.AddListener(&first);
    page.AddListener(&second);
    page.HandleNavigation("https://accounts.test:8443/sdk/close");
    EXPECT_EQ(heard, "a close; a dismissed; b dismissed; b close");
    // "c" has joined and "b" has left, so the two are "a" and "c".
    EXPECT_EQ(page.GetListenerCount(), 2u);
    heard.clear();
    // Without this the next close would make the same changes again.
    first.onClose = nullptr;
    page.HandleNavigation("https://accounts.test:8443/sdk/close");
    EXPECT_EQ(heard, "a close; c close");
    // Already removed above; removing it again must change nothing.
    page.RemoveListener(&second);
    page.RemoveListener(&first);
    page.RemoveListener(&added);
    EXPECT_EQ(page.GetListenerCount(), 0u);
}
