#pragma once

#include "Platform/WebView/WebView.h"

#include <memory>
#include <string>

// The engine's web popup: a page laid over the game's view inside the safe area, with a close
// button in its top-left corner and a loading panel over it while a page loads. setup shows it
// and loads a page; the close button takes it down again. Main thread.
class WebPopupDelegate : public IWebNavigationDelegate
{
public:
    static constexpr const char* CloseButtonImage = "close_button.png";
    // The close button's corner inside the popup.
    static constexpr float CloseButtonInset = 4.0f;
    // The picture's size taken when it does not load, so that the button can still be pressed.
    static constexpr float MissingImageSize = 64.0f;

    // Without a host (no game view to lay it over) setup only logs.
    explicit WebPopupDelegate(IWebViewHost* host);
    ~WebPopupDelegate() override;
    WebPopupDelegate(const WebPopupDelegate&) = delete;
    WebPopupDelegate& operator=(const WebPopupDelegate&) = delete;

    // Shows the popup over the game's view and starts loading the URL. The views are made
    // once after creation or a close; the colours and border apply again at every call.
    void setup(const std::string& url);
    // The close button's action.
    void backButtonTapped();

    bool getVisible() const { return bVisible; }
    void setVisible(bool visible) { bVisible = visible; }

    void DidCommitNavigation(IWebView& view) override;
    void DidFinishNavigation(IWebView& view) override;
    // The loading panel stops, so the close button shows over the page.
    void DidFailNavigation(IWebView& view, const std::string& error) override;

    float fBorderWidth = 0.0f;
    float fBorderRed = 0.0f;
    float fBorderGreen = 0.0f;
    float fBorderBlue = 0.0f;
    float fBackRed = 0.0f;
    float fBackGreen = 0.0f;
    float fBackBlue = 0.0f;
    bool bVisible = false;
    std::unique_ptr<IWebView> pWebPopupView;
    std::unique_ptr<IOverlayView> pCloseButton;
    std::unique_ptr<IOverlaySpinner> pSpinner;

private:
    SViewRect PopupRect() const;

    IWebViewHost* m_pHost;
};
