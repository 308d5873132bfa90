/*
 * Takes the login view from its pre-flight request through loading and showing the page to the
 * hide, with no real browser, network or clock. LoginViewRig joins the view to scripted views, a
 * fake request manager and a queue. A test shows the view, settles the pre-flight and calls
 * Deliver, or moves time with RunUntil, then compares the host's record with what the bridge
 * heard. Navigation callbacks are called directly on the view, in the order a web view would send
 * them.
 */
#include "Platform/MainThreadQueue.h"
#include "Platform/WebView/LoginWebViewInterface.h"
#include "Platform/WebView/WMLoginWebView.h"
#include "Support/LogCapture.h"
#include "Support/OpenedURLs.h"
#include "Support/ScriptedWebViews.h"
#include "Support/WebApiFixture.h"

#include <gtest/gtest.h>

namespace
{
// Both the page the rig shows and the bridge's base address, so addresses below it can be page
// events.
constexpr const char* AccountPage = "https://api.test/sdk/";

// The bridge as its owner sees it: what the view told it, in order.
class ListeningLoginBridge final : public LoginWebViewInterface, public LoginWebViewListener
{
public:
    // Listens to itself, so the navigations asked of the bridge and the events it sends out land
    // in one list, in order.
    ListeningLoginBridge() { AddListener(this); }
    // Runs while the base class still exists, so its listener list can still be changed.
    ~ListeningLoginBridge() override { RemoveListener(this); }

    bool HandleNavigation(const std::string& url) override
    {
        // Noted before the base class handles it, so a navigation stands ahead of the event it
        // causes.
        heard.push_back("navigation " + url);
        return LoginWebViewInterface::HandleNavigation(url);
    }
    void OnClose() override { heard.push_back("close"); }
    void OnPageLoaded() override { heard.push_back("loaded"); }
    void OnDismissed() override { heard.push_back("dismissed"); }
    void OnFailed() override { heard.push_back("failed"); }
    void OnLoginData(const std::string& data, bool isNew, std::string url) override { heard.push_back("login"); }
    void OnUserData(const std::string& data) override { heard.push_back("user data"); }
    void OnProviderRequest(const int32_t& provider, const int32_t& action) override
    {
        heard.push_back("provider " + std::to_string(provider) + " " + std::to_string(action));
    }
    bool OnLogout() override { return false; }

    std::vector<std::string> heard;

protected:
    void ShowPage() override { heard.push_back("show"); }
    void RunPageScript(const std::string& script) override {}
    std::string GetPageBaseURL() const override { return AccountPage; }
};

// The login view over scripted views, the fake request manager and a queue on a clock the test
// moves.
struct LoginViewRig
{
    LoginViewRig() { host.image = Obj_WMLoginWebView::CloseButtonImage; }

    // Shown on the account page; the pre-flight is the only request sent.
    void Show() { view.showWithQuery(AccountPage, 1136, 640, 0, 0); }
    // The newest request, which is the pre-flight right after Show. Something must have been sent,
    // as back() on an empty list is undefined.
    int32_t Preflight() const { return web.http.Sent().back().requestId; }
    void Deliver() { web.http.Update(); }
    void RunUntil(double seconds) { queue.RunDue(seconds); }
    bool PageLoaded() const { return host.record.find("page loads") != std::string::npos; }

    // Declaration order matters: the view points to the bridge, host, request manager and queue,
    // so it comes last, to be built after them and destroyed before them.
    WebApiFixture web;
    ScriptedViewHost host;
    CMainThreadQueue queue;
    ListeningLoginBridge bridge;
    Obj_WMLoginWebView view{&bridge, &host, &web.http, &queue};
};
} // namespace

TEST(WMLoginWebView, ShowingLaysThePanelsBelowTheScreenAndSlidesThemIn)
{
    // Set before the view is shown, as the borders shape the frames. The 1136x640 screen is
    // 568x320 in view units; the page gets 568 - 44 - 34 = 490 by 320 - 21 = 299, starting at x
    // 44.
    SafeAreaBorders borders(44, 34, 0, 21);
    LoginViewRig rig;
    rig.Show();
    // The page is made in its final place, while the spinner starts 299 down and the panel 320
    // down, each by its own height. The panel ignores the borders and covers the full width.
    EXPECT_EQ(rig.host.record, "made page 44,0 490x299; made spinner 44,299 490x299; made button 7,7 30x22; "
                               "spinner holds button; made panel 0,320 568x320; panel on the game view; "
                               "spinner on the game view; page on the game view");
    ASSERT_EQ(rig.web.http.Sent().size(), 1u);
    EXPECT_EQ(rig.web.http.Sent()[0].url, AccountPage);
    EXPECT_EQ(rig.web.http.Sent()[0].timeouts.totalSeconds, 300u);
    // The page is in place from the start but invisible and deaf to touches until show() is
    // called.
    EXPECT_EQ(rig.host.page->alpha, 0.0f);
    EXPECT_FALSE(rig.host.page->interactive);
    EXPECT_EQ(rig.host.page->navigation, &rig.view);
    EXPECT_TRUE(rig.host.spinner->IsAnimating());
    EXPECT_EQ(rig.host.spinner->frame, (SViewRect{44, 0, 490, 299}));
    EXPECT_EQ(rig.host.spinner->frameSeconds, 0.3f);
    EXPECT_EQ(rig.host.panel->frame, (SViewRect{0, 0, 568, 320}));
    EXPECT_TRUE(rig.view.IsTimerScheduled());
}

// The pre-flight's answer decides: a 2xx from the same scheme, host and port loads the page; an
// error status is a failure; an answer from anywhere else loads nothing and reports nothing.
TEST(WMLoginWebView, ThePreflightLoadsOnlyAnAnswerFromTheSameOrigin)
{
    // Hosts have to match whole: "api.test.evil.test" begins with the right host and "test" is the
    // tail of it, yet both are refused. A refused origin logs the redirect but tells the bridge
    // nothing, unlike an error status, which it hears as a failure.
    const struct
    {
        const char* name;
        const char* answeredFrom;
        int64_t status;
        bool loads;
        std::vector<std::string> heard;
        const char* logged;
    } cases[] = {
        {"ok", AccountPage, 200, true, {}, nullptr},
        {"not found", AccountPage, 404, false, {"failed"}, "request to https://api.test/sdk/ failed with statusCode=404"},
        {"server error", AccountPage, 503, false, {"failed"}, "statusCode=503"},
        {"another host", "https://login.evil.test/sdk/", 200, false, {}, "you were redirected from"},
        {"look-alike host", "https://api.test.evil.test/sdk/", 200, false, {}, "you were redirected from"},
        {"host inside the other", "https://test/sdk/", 200, false, {}, "you were redirected from"},
        {"plain http", "http://api.test/sdk/", 200, false, {}, "you were redirected from"},
        {"another port", "https://api.test:8443/sdk/", 200, false, {}, "you were redirected from"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoginViewRig rig;
        LogCapture log;
        rig.Show();
        // Sets the address the answer finally came from. In the first three cases that is the
        // requested one, so only the status decides.
        rig.web.http.Redirect(rig.Preflight(), c.answeredFrom, c.status);
        rig.Deliver();
        EXPECT_EQ(rig.PageLoaded(), c.loads) << rig.host.record;
        EXPECT_EQ(rig.view.validatedRequest(), c.loads);
        EXPECT_EQ(rig.bridge.heard, c.heard);
        EXPECT_FALSE(rig.view.IsTimerScheduled()) << "an answer stops the give-up timer";
        // Null in the case that loads, where no message is expected.
        if (c.logged)
        {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        EXPECT_TRUE(rig.host.spinner->IsAnimating()) << "the panel stays until the page shows or the player closes it";
    }
}

TEST(WMLoginWebView, AfterARedirectTheCloseButtonStillCancels)
{
    LoginViewRig rig;
    LogCapture log;
    rig.Show();
    rig.web.http.Redirect(rig.Preflight(), "https://elsewhere.test/", 200);
    rig.Deliver();
    ASSERT_NE(rig.host.button, nullptr);
    // The redirect has stopped the timer and told the bridge nothing, so the button is what ends
    // the wait here. It takes the same cancel path as the timeout and logs the same words, though
    // no time has passed.
    rig.host.button->press();
    EXPECT_EQ(rig.bridge.heard, std::vector<std::string>{"failed"});
    EXPECT_TRUE(log.Contains("cancelWeb: Webview probably timed out at 300s"));
    // A lower bound, because the test does not fix how often the page is stopped, just that it is.
    EXPECT_GE(rig.host.page->stops, 1);
}

TEST(WMLoginWebView, ATransferThatGetsNoAnswerCancels)
{
    LoginViewRig rig;
    LogCapture log;
    rig.Show();
    // The transfer itself fails, so there is no status to judge. The bridge hears one failure, as
    // for an error status, but the log line is a different one.
    rig.web.http.Fail(rig.Preflight(), HTTP_RESULT_COULD_NOT_CONNECT, 7);
    rig.Deliver();
    EXPECT_EQ(rig.bridge.heard, std::vector<std::string>{"failed"});
    EXPECT_TRUE(log.Contains("connection:didFailWithError:"));
    EXPECT_FALSE(rig.PageLoaded());
}

TEST(WMLoginWebView, ThreeHundredSecondsWithoutAnAnswerCancels)
{
    LoginViewRig rig;
    LogCapture log;
    rig.Show();
    // Just short of the limit, to show that the timer does not fire early; the next step lands
    // exactly on it.
    rig.RunUntil(299.9);
    EXPECT_TRUE(rig.bridge.heard.empty());
    rig.RunUntil(300.0);
    EXPECT_EQ(rig.bridge.heard, std::vector<std::string>{"failed"});
    EXPECT_TRUE(log.Contains("cancelWeb: Webview probably timed out at 300s"));
    // Giving up must also drop the request, or a late answer could still reach a view that has
    // already reported failure.
    EXPECT_FALSE(rig.view.IsPreflightPending());
    EXPECT_EQ(rig.web.http.UnansweredCount(), 0u) << "the pre-flight is cancelled";
}

// A loaded page: the first commit releases the pre-flight, later ones start the timer again, and
// the finish stops it, fits a wide page and turns off selection.
TEST(WMLoginWebView, NavigationsRunTheTimerAndAFinishedPageFitsTheView)
{
    LoginViewRig rig;
    rig.Show();
    rig.web.http.Complete(rig.Preflight(), 200);
    rig.Deliver();
    // The answer alone does not release the pre-flight; it stays pending until the page commits.
    ASSERT_TRUE(rig.view.IsPreflightPending());
    rig.view.DidCommitNavigation(*rig.host.page);
    EXPECT_FALSE(rig.view.IsPreflightPending());
    EXPECT_FALSE(rig.view.IsTimerScheduled());
    // Twice the 568 units of the page's width, so the zoom that fits it is 568 / 1136 = 0.5.
    rig.host.page->contentWidth = 1136.0f;
    rig.view.DidFinishNavigation(*rig.host.page);
    EXPECT_EQ(rig.host.page->scripts,
              (std::vector<std::string>{"document.documentElement.style.webkitUserSelect='none';",
                                        "document.documentElement.style.webkitTouchCallout='none';"}));
    EXPECT_FLOAT_EQ(rig.host.page->zoom, 0.5f);
    EXPECT_FALSE(rig.view.validatedRequest());
    // No pre-flight is pending any more, so this commit counts as a later navigation and starts
    // the timer.
    rig.view.DidCommitNavigation(*rig.host.page);
    EXPECT_TRUE(rig.view.IsTimerScheduled());
    // The clock has not moved before this, so 300.0 is the full wait since that commit.
    rig.RunUntil(300.0);
    EXPECT_EQ(rig.bridge.heard, std::vector<std::string>{"failed"}) << "a committed page that never finishes";
}

// Every navigation goes to the bridge first; account pages stay in the view, other pages go to
// the browser and are cancelled in the view, and page events never load.
TEST(WMLoginWebView, NavigationsAreDecidedByTheBridgeThenByTheAccountPages)
{
    const struct
    {
        const char* url;
        bool allowed;
        bool toBrowser;
        const char* heard;
    } cases[] = {
        {"https://api.test/sdk/profile.html", true, false, nullptr},
        {"https://www.example.org/about", false, true, nullptr},
        {"https://api.test.evil.test/sdk/", false, true, nullptr},
        {"https://api.test/sdk/linking?provider=apple", false, false, "provider 6 2"},
        {"https://api.test/sdk/close", false, false, "close"},
        {"javascript:alert(1)", false, false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Collects what would go to the browser; a new one for each case keeps the counts apart.
        OpenedURLs browser;
        LoginViewRig rig;
        rig.Show();
        // The script address is no page event, so the bridge leaves it to the view, which neither
        // loads it nor hands it to the browser. Page events are refused because the bridge has
        // consumed them.
        EXPECT_EQ(rig.view.DecidePolicyForNavigation(*rig.host.page, c.url), c.allowed);
        EXPECT_EQ(browser.urls.size(), c.toBrowser ? 1u : 0u);
        std::vector<std::string> heard = {std::string("navigation ") + c.url};
        if (c.heard)
            heard.push_back(c.heard);
        EXPECT_EQ(rig.bridge.heard, heard);
    }
}

TEST(WMLoginWebView, ShowingFadesThePageInAndThenStopsThePanel)
{
    LoginViewRig rig;
    rig.Show();
    rig.view.show();
    // Touches work as soon as the fade begins. The scripted page holds the target alpha at once,
    // with the fade's length beside it.
    EXPECT_TRUE(rig.host.page->interactive);
    EXPECT_EQ(rig.host.page->alpha, 1.0f);
    EXPECT_EQ(rig.host.page->alphaSeconds, 0.25f);
    EXPECT_TRUE(rig.host.spinner->IsAnimating());
    // The spinner is stopped when the fade has ended, so it keeps turning behind a page that is
    // still partly transparent.
    rig.RunUntil(0.25);
    EXPECT_FALSE(rig.host.spinner->IsAnimating());
}

// The hide slides everything out, then removes it and tells the bridge once; from then on the
// bridge hears nothing, whatever the view is still told.
TEST(WMLoginWebView, AfterTheHideTheBridgeHearsNothing)
{
    LoginViewRig rig;
    rig.Show();
    rig.web.http.Complete(rig.Preflight(), 200);
    rig.Deliver();
    // Fetched before the hide and read only before the clock moves, since the view gives up its
    // page when the animation ends.
    ScriptedPage* page = rig.host.page;
    rig.view.hide();
    // One screen height down, just below the visible area.
    EXPECT_EQ(page->frame, (SViewRect{0, 320, 568, 320}));
    EXPECT_EQ(rig.host.panel->frame, (SViewRect{0, 320, 568, 320}));
    EXPECT_TRUE(rig.bridge.heard.empty()) << "not before the animation has ended";
    rig.RunUntil(0.25);
    EXPECT_EQ(rig.bridge.heard, std::vector<std::string>{"dismissed"});
    EXPECT_EQ(rig.view.GetWebView(), nullptr);
    EXPECT_EQ(rig.host.liveViews, 1) << "only the close button, made once, stays";

    // Starts after the hide, so the message checked below must come from the late calls.
    LogCapture log;
    // Stands in for the page that is gone, as the callbacks take a page by reference.
    ScriptedPage late(rig.host, "late", {});
    rig.view.cancelWeb();
    rig.view.DidFailNavigation(late, "gone");
    // A page event that the bridge would normally report. Had it been asked, a "navigation" entry
    // would follow "dismissed".
    EXPECT_FALSE(rig.view.DecidePolicyForNavigation(late, "https://api.test/sdk/close"));
    // Far beyond the 300 second limit, so a timer left running would have fired and been heard.
    rig.RunUntil(1000.0);
    EXPECT_EQ(rig.bridge.heard, std::vector<std::string>{"dismissed"});
    EXPECT_TRUE(log.Contains("Trying to use interface after webview was hidden"));
}

TEST(WMLoginWebView, WithoutAGameViewNothingShows)
{
    WebApiFixture web;
    ListeningLoginBridge bridge;
    LogCapture log;
    // Host and queue are both null, so showing has to give up before it touches either.
    Obj_WMLoginWebView view(&bridge, nullptr, &web.http, nullptr);
    view.showWithQuery(AccountPage, 100, 100, 0, 0);
    EXPECT_TRUE(log.Contains("WMLoginWebView: Could not find view"));
    // The missing view is noticed before the pre-flight, so no request goes out for a page that
    // could not appear.
    EXPECT_TRUE(web.http.Sent().empty());
    EXPECT_EQ(view.GetWebView(), nullptr);
}
