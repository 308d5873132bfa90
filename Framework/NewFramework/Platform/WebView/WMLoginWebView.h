#pragma once

#include "Networking/Http/HttpCallback.h"
#include "Platform/WebView/WebView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CMainThreadQueue;
class IHttpRequestManager;
class LoginWebViewInterface;

// The account login web view: the maker's account pages (login, account linking, user update) in
// a page laid over the game's view. The bridge it was made with owns the protocol with the page;
// the view presents the page, checks the first address before loading it (a pre-flight request
// through the HTTP manager whose answer must come from the same scheme, host and port), gives up
// after 300 s without an answer, hands every navigation to the bridge, keeps the account pages
// inside and sends other pages to the browser, and removes itself tidily. After its hide has
// finished it never calls the bridge again. Timers and animation ends run on the main thread's
// queue. Main thread.
class Obj_WMLoginWebView : public IWebNavigationDelegate, public IHttpCallback
{
public:
    static constexpr double PreflightTimeoutSeconds = 300.0;
    static constexpr double GiveUpSeconds = 300.0;
    static constexpr float SlideInSeconds = 0.3f;
    static constexpr float FadeSeconds = 0.25f;
    static constexpr const char* CloseButtonImage = "vyrn-close.png";
    static constexpr float CloseButtonInset = 7.0f;
    static constexpr const char* PreflightKey = "LoginPreflight";

    // Without a host (no game view to lay it over) it logs and shows nothing.
    Obj_WMLoginWebView(LoginWebViewInterface* bridge, IWebViewHost* host, IHttpRequestManager* http,
                       CMainThreadQueue* queue);
    ~Obj_WMLoginWebView() override;
    Obj_WMLoginWebView(const Obj_WMLoginWebView&) = delete;
    Obj_WMLoginWebView& operator=(const Obj_WMLoginWebView&) = delete;

    // Builds the views, starts the pre-flight request and the give-up timer, and slides the
    // loading panel and the backdrop in. The size and place are in pixels of the game's view.
    void showWithQuery(const std::string& url, int32_t width, int32_t height, int32_t x, int32_t y);
    void injectJavascript(const std::string& script);
    // Lets presses reach the page and fades it in; the loading panel then stops.
    void show();
    // Stops loading, slides everything out, then removes it and tells the bridge.
    void hide();
    // Gives up: the close button's and the timer's action.
    void cancelWeb();
    // Whether the bridge may still be called; logs when it may not.
    bool interfaceIsValid() const;

    void DidCommitNavigation(IWebView& view) override;
    void DidFinishNavigation(IWebView& view) override;
    void DidFailNavigation(IWebView& view, const std::string& error) override;
    bool DecidePolicyForNavigation(IWebView& view, const std::string& url) override;

    // The pre-flight request's answer.
    void HttpComplete(const SHttpRequest& request) override;
    void HttpFailed(const SHttpRequest& request) override;

    IWebView* GetWebView() const { return m_pWebView.get(); }
    IOverlaySpinner* GetActivityIndicator() const { return m_pActivityIndicator.get(); }
    IOverlayView* GetBackdrop() const { return m_pBackdropView.get(); }
    IOverlayView* GetCloseButton() const { return m_pCloseButton.get(); }
    bool IsPreflightPending() const { return m_InitialConnection != 0; }
    bool IsTimerScheduled() const { return m_bTimerScheduled; }
    bool validatedRequest() const { return m_bValidatedRequest; }
    // The size and place given to showWithQuery, in points.
    SViewRect GetRequestedRect() const;

private:
    void DidReceiveResponse(const SHttpRequest& request);
    void DidFailWithError(const SHttpRequest& request);
    void ReleasePreflight();
    // Runs the task on the queue after the seconds, unless the view has gone; at once without a
    // queue.
    void After(double seconds, std::function<void()> task);
    // Without a queue there is no timer: nothing gives up by itself.
    void ScheduleTimer();
    void InvalidateTimer();
    void RemoveViews();
    // The game's view less the safe-area borders.
    SViewRect ContentRect() const;

    LoginWebViewInterface* m_pInterface;
    IWebViewHost* m_pHost;
    IHttpRequestManager* m_pHttp;
    CMainThreadQueue* m_pQueue;
    int32_t m_iFocusX = 0;
    int32_t m_iFocusY = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    // The pre-flight request's id; 0 when none is held.
    int32_t m_InitialConnection = 0;
    std::unique_ptr<IWebView> m_pWebView;
    std::unique_ptr<IOverlaySpinner> m_pActivityIndicator;
    std::unique_ptr<IOverlayView> m_pBackdropView;
    std::unique_ptr<IOverlayView> m_pCloseButton;
    // A timer's task runs only when its number is still the current one.
    uint64_t m_TimerGeneration = 0;
    bool m_bTimerScheduled = false;
    bool m_bValidatedRequest = false;
    std::string m_OriginalUrl;
    // Queued tasks that find the view gone do nothing.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
