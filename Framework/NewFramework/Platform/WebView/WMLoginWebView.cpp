/*
 * Shows a login page over the game and reports its fate through the bridge. showWithQuery puts up
 * a spinner and an invisible web view and sends a pre-flight request; a 2xx answer from the same
 * origin starts the page load. Navigations go to the bridge first, show fades the page in, and
 * hide slides the views away before dropping the bridge. m_InitialConnection is non-zero while a
 * pre-flight is held, and the timer's generation number decides whether a queued give-up still
 * counts.
 */
#include "Platform/WebView/WMLoginWebView.h"

#include "Networking/Http/HttpRequestManager.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Platform/Core.h"
#include "Platform/MainThreadQueue.h"
#include "Platform/WebView/LoginWebViewInterface.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/UrlHelper.h"

namespace
{
constexpr SViewColour Black{0.0f, 0.0f, 0.0f, 1.0f};
// These two styles belong to the document, so they are set again after each finished navigation.
constexpr const char* NoSelectScript = "document.documentElement.style.webkitUserSelect='none';";
constexpr const char* NoCalloutScript = "document.documentElement.style.webkitTouchCallout='none';";

SViewRect MovedDown(SViewRect rect, float by)
{
    rect.y += by;
    return rect;
}

// Whether the answer came from where the request went: the same scheme, host and port.
bool IsSameOrigin(const std::string& original, const std::string& answered)
{
    // An address that does not parse counts as another origin.
    SParsedURL from;
    SParsedURL to;
    return ParseHttpURL(original, from) && ParseHttpURL(answered, to) && from.scheme == to.scheme &&
           from.host == to.host && from.port == to.port;
}
} // namespace

Obj_WMLoginWebView::Obj_WMLoginWebView(LoginWebViewInterface* bridge, IWebViewHost* host,
                                       IHttpRequestManager* http, CMainThreadQueue* queue)
    : m_pInterface(bridge), m_pHost(host), m_pHttp(http), m_pQueue(queue)
{
    if (!m_pHost)
        SKY_LOG("WMLoginWebView: Could not find view");
}

// The HTTP manager and the web view hold pointers to this object, so both are detached before the
// views go.
Obj_WMLoginWebView::~Obj_WMLoginWebView()
{
    ReleasePreflight();
    if (m_pHttp)
        m_pHttp->DetachCallback(this);
    if (m_pWebView)
        m_pWebView->SetNavigationDelegate(nullptr);
    RemoveViews();
}

// Needs a host. Bounds 844 high with insets of 47 at the top and 34 at the bottom leave 763,
// starting 47 down.
SViewRect Obj_WMLoginWebView::ContentRect() const
{
    const SViewRect bounds = m_pHost->GetBounds();
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    return {bounds.x + screen.insetLeft, bounds.y + screen.insetTop,
            bounds.width - screen.insetLeft - screen.insetRight,
            bounds.height - screen.insetTop - screen.insetBottom};
}

// The size the caller asked for is only kept for this getter; the views are laid out by
// ContentRect.
SViewRect Obj_WMLoginWebView::GetRequestedRect() const
{
    return {static_cast<float>(m_iFocusX), static_cast<float>(m_iFocusY), static_cast<float>(m_iWidth),
            static_cast<float>(m_iHeight)};
}

void Obj_WMLoginWebView::showWithQuery(const std::string& url, int32_t width, int32_t height, int32_t x,
                                       int32_t y)
{
    if (!m_pHost)
        return;
    const float scale = CScreenInfo::GetInstance()->contentScale > 0.0f ? CScreenInfo::GetInstance()->contentScale
                                                                          : 1.0f;
    // Divides by the content scale and truncates: a width of 1000 at scale 3 is kept as 333. A
    // scale that is not positive counts as 1.
    m_iFocusX = static_cast<int32_t>(static_cast<float>(x) / scale);
    m_iFocusY = static_cast<int32_t>(static_cast<float>(y) / scale);
    m_iWidth = static_cast<int32_t>(static_cast<float>(width) / scale);
    m_iHeight = static_cast<int32_t>(static_cast<float>(height) / scale);
    // Showing again replaces the earlier views; the close button survives and is reused.
    RemoveViews();

    const SViewRect rect = ContentRect();
    const SViewRect bounds = m_pHost->GetBounds();
    m_pWebView = m_pHost->MakeWebView(rect);
    m_pWebView->SetNavigationDelegate(this);
    m_pWebView->SetBackgroundColour(Black);
    // The page stays transparent and takes no input until show() is called.
    m_pWebView->AnimateAlpha(0.0f, 0.0f);
    m_pWebView->SetUserInteractionEnabled(false);

    // The spinner starts one height below its place, and the backdrop likewise; the frame
    // animations further down bring them in.
    m_pActivityIndicator = m_pHost->MakeSpinner(MovedDown(rect, rect.height));
    m_pActivityIndicator->StartAnimating();
    // Made once, at half the image's size, so an 88 by 88 image gives a 44 by 44 button. Without
    // the image there is no button.
    if (!m_pCloseButton)
        if (const std::optional<std::pair<float, float>> image = m_pHost->GetImageSize(CloseButtonImage))
            m_pCloseButton = m_pHost->MakeButton(
                CloseButtonImage, {CloseButtonInset, CloseButtonInset, image->first * 0.5f, image->second * 0.5f},
                [this] { cancelWeb(); });
    if (m_pCloseButton)
        m_pActivityIndicator->AddSubview(*m_pCloseButton);

    m_pBackdropView = m_pHost->MakePanel(MovedDown(bounds, bounds.height), Black);
    m_pBackdropView->AddToGameView();
    m_pActivityIndicator->AddToGameView();
    m_pWebView->AddToGameView();

    // Kept because the answer's origin is compared with it and the page is later loaded from it.
    m_OriginalUrl = url;
    if (m_pHttp)
    {
        SHttpRequest request;
        request.key = PreflightKey;
        request.url = url;
        request.timeouts.totalSeconds = static_cast<uint64_t>(PreflightTimeoutSeconds);
        m_InitialConnection = m_pHttp->SendRequest(request, this);
    }
    ScheduleTimer();
    m_pActivityIndicator->AnimateFrame(rect, SlideInSeconds);
    m_pBackdropView->AnimateFrame(bounds, SlideInSeconds);
    // Zero means that no pre-flight was started. The check follows ScheduleTimer so that cancelWeb
    // also withdraws the timer just set.
    if (m_InitialConnection == 0)
        cancelWeb();
}

void Obj_WMLoginWebView::injectJavascript(const std::string& script)
{
    if (m_pWebView)
        m_pWebView->EvaluateJavaScript(script);
}

void Obj_WMLoginWebView::show()
{
    if (!m_pWebView)
        return;
    m_pWebView->SetUserInteractionEnabled(true);
    m_pWebView->AnimateAlpha(1.0f, FadeSeconds);
    // The spinner turns until the fade is over; by then the views may have been removed, hence the
    // check.
    After(FadeSeconds,
          [this]
          {
              if (m_pActivityIndicator)
                  m_pActivityIndicator->StopAnimating();
          });
}

void Obj_WMLoginWebView::hide()
{
    if (!m_pWebView)
        return;
    m_pWebView->StopLoading();
    // The web view's existence implies a host, which ContentRect needs.
    const SViewRect rect = ContentRect();
    const SViewRect bounds = m_pHost->GetBounds();
    m_pWebView->AnimateFrame(MovedDown(rect, bounds.height), FadeSeconds);
    if (m_pActivityIndicator)
        m_pActivityIndicator->AnimateFrame(MovedDown(rect, bounds.height), FadeSeconds);
    if (m_pBackdropView)
        m_pBackdropView->AnimateFrame({bounds.x, bounds.height, bounds.width, bounds.height}, FadeSeconds);
    // The teardown waits for the slide to end. OnDismissed goes out while the bridge is still set;
    // afterwards navigations are refused. A second hide during the slide finds no bridge at its
    // teardown, so it does not report again.
    After(FadeSeconds,
          [this]
          {
              ReleasePreflight();
              InvalidateTimer();
              if (m_pWebView)
                  m_pWebView->SetNavigationDelegate(nullptr);
              RemoveViews();
              if (interfaceIsValid())
                  m_pInterface->NotifyDismissed();
              m_pInterface = nullptr;
          });
}

// Shared by the close button, the give-up timer and a pre-flight that failed or never started. It
// reports the failure but leaves the views up; taking them down is hide()'s work.
void Obj_WMLoginWebView::cancelWeb()
{
    if (m_pWebView)
        m_pWebView->StopLoading();
    InvalidateTimer();
    ReleasePreflight();
    if (interfaceIsValid())
        m_pInterface->NotifyFailed();
    SKY_LOG("cancelWeb: Webview probably timed out at %ds", static_cast<int32_t>(GiveUpSeconds));
}

bool Obj_WMLoginWebView::interfaceIsValid() const
{
    if (m_pInterface)
        return true;
    SKY_LOG("Trying to use interface after webview was hidden");
    return false;
}

void Obj_WMLoginWebView::HttpComplete(const SHttpRequest& request)
{
    // Ignores the answer of a request that has since been released or replaced.
    if (request.requestId == m_InitialConnection)
        DidReceiveResponse(request);
}

void Obj_WMLoginWebView::HttpFailed(const SHttpRequest& request)
{
    if (request.requestId != m_InitialConnection)
        return;
    // A status of 400 or more is still an answer; only a transfer that got none failed.
    if (request.resultKind == HTTP_RESULT_COMPLETED && request.httpStatus > 0)
        DidReceiveResponse(request);
    else
        DidFailWithError(request);
}

void Obj_WMLoginWebView::DidReceiveResponse(const SHttpRequest& request)
{
    // The give-up time covers the wait for this answer; DidCommitNavigation may start a new one
    // later.
    InvalidateTimer();
    // The effective address shows where redirects led; when it is empty, the requested address
    // stands in.
    const std::string answered = request.effectiveUrl.empty() ? request.url : request.effectiveUrl;
    if (!IsSameOrigin(m_OriginalUrl, answered))
        SKY_LOG("%s you were redirected from %s to %s", "connection:didReceiveResponse:",
                HttpUrlForLog(m_OriginalUrl), HttpUrlForLog(answered));
    else if (request.httpStatus >= 200 && request.httpStatus <= 299)
    {
        m_bValidatedRequest = true;
        if (m_pWebView)
            m_pWebView->LoadRequest(m_OriginalUrl);
        // The pre-flight stays held until the page's first committed navigation.
        return;
    }
    else
    {
        SKY_LOG("%s request to %s failed with statusCode=%d", "connection:didReceiveResponse:",
                HttpUrlForLog(m_OriginalUrl), static_cast<int32_t>(request.httpStatus));
        if (interfaceIsValid())
            m_pInterface->NotifyFailed();
    }
    ReleasePreflight();
}

void Obj_WMLoginWebView::DidFailWithError(const SHttpRequest& request)
{
    // The request has already ended, so its number is cleared before cancelWeb, which would
    // otherwise cancel it.
    m_InitialConnection = 0;
    SKY_LOG("connection:didFailWithError:%s", request.transferDetail);
    cancelWeb();
}

void Obj_WMLoginWebView::DidCommitNavigation(IWebView& view)
{
    // The first commit after the pre-flight releases it. Later commits start the give-up timer,
    // which DidFinishNavigation stops.
    if (m_InitialConnection != 0)
        ReleasePreflight();
    else
        ScheduleTimer();
}

void Obj_WMLoginWebView::DidFinishNavigation(IWebView& view)
{
    InvalidateTimer();
    view.EvaluateJavaScript(NoSelectScript);
    view.EvaluateJavaScript(NoCalloutScript);
    const float width = view.GetFrame().width;
    const float content = view.GetContentWidth();
    // Shrinks a page wider than the view to fit: 320 over 980 gives a zoom of about 0.33. Narrower
    // pages keep their scale.
    if (content > width && content > 0.0f)
        view.SetZoomScale(width / content);
    m_bValidatedRequest = false;
}

void Obj_WMLoginWebView::DidFailNavigation(IWebView& view, const std::string& error)
{
    SKY_LOG("webView:didFailLoadWithError: %s", error);
    if (interfaceIsValid())
        m_pInterface->NotifyFailed();
}

bool Obj_WMLoginWebView::DecidePolicyForNavigation(IWebView& view, const std::string& url)
{
    if (!interfaceIsValid())
        return false;
    // The order matters: page events are consumed by the bridge, account pages load in this view,
    // and other addresses are handed to CCore::OpenURL and refused here.
    if (!m_pInterface->HandleNavigation(url))
        return false;
    if (WMEndpoints::IsAccountPageURL(url))
        return true;
    CCore::OpenURL(url);
    return false;
}

void Obj_WMLoginWebView::ReleasePreflight()
{
    // Calling this again is harmless, as the number is zero after the first time.
    if (m_InitialConnection != 0 && m_pHttp)
        m_pHttp->CancelRequest(m_InitialConnection);
    m_InitialConnection = 0;
}

void Obj_WMLoginWebView::ScheduleTimer()
{
    // A queued task is never withdrawn; it is outdated instead. If this call makes the generation
    // 5 and InvalidateTimer makes it 6, the task holding 5 does nothing.
    const uint64_t generation = ++m_TimerGeneration;
    // Without a queue After would run the task at once and cancel the page immediately, so no
    // timer is set.
    if (!m_pQueue)
        return;
    m_bTimerScheduled = true;
    After(GiveUpSeconds,
          [this, generation]
          {
              if (generation != m_TimerGeneration)
                  return;
              m_bTimerScheduled = false;
              cancelWeb();
          });
}

void Obj_WMLoginWebView::InvalidateTimer()
{
    ++m_TimerGeneration;
    m_bTimerScheduled = false;
}

void Obj_WMLoginWebView::After(double seconds, std::function<void()> task)
{
    if (!m_pQueue)
    {
        // With no queue there is no delay: show and hide reach their end state at once.
        task();
        return;
    }
    // The task holds a weak reference, so one that comes due after this object is gone is skipped
    // instead of using a dead pointer.
    const std::weak_ptr<bool> alive = m_pAlive;
    m_pQueue->PostAfter(seconds,
                        [alive, task = std::move(task)]
                        {
                            if (!alive.expired())
                                task();
                        });
}

void Obj_WMLoginWebView::RemoveViews()
{
    // The casts give the list one element type. The close button is detached but not reset, which
    // lets showWithQuery attach the same one to a new spinner.
    for (IOverlayView* view : {static_cast<IOverlayView*>(m_pWebView.get()), m_pCloseButton.get(),
                               static_cast<IOverlayView*>(m_pActivityIndicator.get()), m_pBackdropView.get()})
        if (view)
            view->RemoveFromSuperview();
    m_pWebView.reset();
    m_pActivityIndicator.reset();
    m_pBackdropView.reset();
}
