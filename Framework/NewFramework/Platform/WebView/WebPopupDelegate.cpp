/*
 * Lays a web page, a close button and a loading panel over the game's view and takes them down
 * again. setup makes whichever of the three is missing and starts the load; the navigation
 * callbacks then start and stop the loading panel. backButtonTapped, reached from the button or
 * the destructor, drops all three, so the next setup builds them afresh.
 */
#include "Platform/WebView/WebPopupDelegate.h"

#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

WebPopupDelegate::WebPopupDelegate(IWebViewHost* host) : m_pHost(host) {}

WebPopupDelegate::~WebPopupDelegate()
{
    // The page holds a bare pointer to this delegate, so an open popup is taken down before the
    // delegate goes.
    if (pWebPopupView)
        backButtonTapped();
}

// The game view's bounds less the safe-area borders.
SViewRect WebPopupDelegate::PopupRect() const
{
    const SViewRect bounds = m_pHost->GetBounds();
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float left = screen.insetLeft, right = screen.insetRight;
    const float top = screen.insetTop, bottom = screen.insetBottom;
    // Both borders come off the size: 800 wide with 40 at each side gives x + 40 and a width of
    // 720.
    return {bounds.x + left, bounds.y + top, bounds.width - (left + right), bounds.height - (top + bottom)};
}

void WebPopupDelegate::setup(const std::string& url)
{
    if (!m_pHost)
    {
        SKY_LOG("C_WebPopupInterface: Could not find view");
        return;
    }
    const SViewRect popup = PopupRect();
    if (!pCloseButton)
    {
        std::optional<std::pair<float, float>> image = m_pHost->GetImageSize(CloseButtonImage);
        if (!image)
        {
            // A button of no size could never be pressed, and the player could not leave.
            SKY_LOG("Web popup: the picture %s does not load; the close button keeps its own size",
                    CloseButtonImage);
            image = {MissingImageSize, MissingImageSize};
        }
        const auto [width, height] = *image;
        // The button is half the picture's size: 64 by 64 becomes 32 by 32.
        pCloseButton = m_pHost->MakeButton(CloseButtonImage,
                                           {CloseButtonInset, CloseButtonInset, width * 0.5f, height * 0.5f},
                                           [this] { backButtonTapped(); });
    }
    if (!pWebPopupView)
        pWebPopupView = m_pHost->MakeWebView(popup);
    pWebPopupView->SetBackgroundColour({fBackRed, fBackGreen, fBackBlue, 1.0f});
    pWebPopupView->SetBorder({fBorderRed, fBorderGreen, fBorderBlue, 1.0f}, fBorderWidth);
    pWebPopupView->AddToGameView();
    pWebPopupView->AddSubview(*pCloseButton);
    if (!pSpinner)
        pSpinner = m_pHost->MakeSpinner(popup);
    // Added after the page, the panel covers it and its close button until it stops.
    pSpinner->AddToGameView();
    pSpinner->StartAnimating();
    // Set before the load starts, so that its first callbacks are not missed.
    pWebPopupView->SetNavigationDelegate(this);
    pWebPopupView->LoadRequest(url);
}

void WebPopupDelegate::backButtonTapped()
{
    if (pSpinner)
        pSpinner->RemoveFromSuperview();
    if (pCloseButton)
        pCloseButton->RemoveFromSuperview();
    if (pWebPopupView)
    {
        pWebPopupView->SetNavigationDelegate(nullptr);
        pWebPopupView->RemoveFromSuperview();
    }
    bVisible = false;
    pSpinner.reset();
    // After a press this deletes the button whose callback is still running, which MakeButton
    // allows.
    pCloseButton.reset();
    pWebPopupView.reset();
}

void WebPopupDelegate::DidCommitNavigation(IWebView& view)
{
    if (pSpinner)
        pSpinner->StartAnimating();
}

void WebPopupDelegate::DidFinishNavigation(IWebView& view)
{
    if (pSpinner)
        pSpinner->StopAnimating();
}

void WebPopupDelegate::DidFailNavigation(IWebView& view, const std::string& error)
{
    SKY_LOG("Web popup: the page did not load");
    if (pSpinner)
        pSpinner->StopAnimating();
    if (pWebPopupView && pCloseButton)
        pWebPopupView->AddSubview(*pCloseButton);
}
