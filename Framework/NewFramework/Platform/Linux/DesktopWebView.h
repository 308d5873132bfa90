#pragma once

#include "Math/RGBA.h"
#include "Platform/WebView/WebView.h"

#include <memory>
#include <string>
#include <vector>

class CBaseFileIO;
class CFont;
class IHttpRequestManager;
class CInput;
class CMainThreadQueue;
class CTextureManager;
struct GameTime;

// The desktop's views over the game: a page opens in the player's browser (http and https
// only, through CCore::OpenURL), and its frame, colours, close button and loading panel are
// drawn over the game in the overlay layer the owner draws last, for as long as the page is
// open. The navigation news comes on later turns of the main thread's queue: a page the browser
// took loads and finishes, one it refused fails. Pictures are the application's loose resources,
// "Resources/<name>" of the asset root. Main thread.
class CDesktopWebViewHost : public IWebViewHost
{
public:
    static constexpr const char* ResourceFolder = "Resources/";

    CDesktopWebViewHost(CTextureManager* textures, CBaseFileIO* fileIO, CMainThreadQueue* queue);
    ~CDesktopWebViewHost() override;
    CDesktopWebViewHost(const CDesktopWebViewHost&) = delete;
    CDesktopWebViewHost& operator=(const CDesktopWebViewHost&) = delete;

    SViewRect GetBounds() const override;
    std::optional<std::pair<float, float>> GetImageSize(const std::string& image) override;
    std::unique_ptr<IOverlayView> MakeButton(const std::string& image, const SViewRect& frame,
                                             std::function<void()> onPress) override;
    std::unique_ptr<IWebView> MakeWebView(const SViewRect& frame) override;
    std::unique_ptr<IOverlaySpinner> MakeSpinner(const SViewRect& frame) override;
    std::unique_ptr<IOverlayView> MakePanel(const SViewRect& frame, const SViewColour& colour) override;

    // A finger landing on a button presses it; true when one did.
    bool ProcessInput(const CInput& input);
    void Process(const GameTime& time);
    // The overlay layer, in the order the views were put on the game's view.
    void Draw();
    // The demos' stand-in for a game under the overlay layer: the game's view in one colour.
    static constexpr CRGBA PlainGameViewColour{58, 96, 70, 255};
    void DrawOverPlainGameView();

    class CView;
    // The views on the game's view, bottom first.
    const std::vector<CView*>& GetStack() const { return m_Stack; }

protected:
    CMainThreadQueue* GetQueue() const { return m_pQueue; }

private:
    friend class CView;
    void Raise(CView& view);
    void Drop(CView& view);

    CTextureManager* m_pTextures;
    CBaseFileIO* m_pFileIO;
    CMainThreadQueue* m_pQueue;
    std::vector<CView*> m_Stack;
};

// The desktop's views for the account pages, which must stay inside the game because a browser
// cannot report its navigations back: a page is fetched through the HTTP manager and shown in
// the view's rectangle as its title and its links (<a id="..." href="...">text</a>) as buttons.
// Following a link asks the navigation delegate first, as every load does. A page that names a
// loaded event (<meta name="loaded-event" content="ADDRESS">) navigates there once it has
// loaded, as the page's own script would. Scripts run in the page are recorded, never logged.
class CDesktopAccountPageHost : public CDesktopWebViewHost
{
public:
    class CAccountPage;

    CDesktopAccountPageHost(CTextureManager* textures, CBaseFileIO* fileIO, CMainThreadQueue* queue,
                            IHttpRequestManager* http, std::shared_ptr<CFont> font);
    ~CDesktopAccountPageHost() override;

    std::unique_ptr<IWebView> MakeWebView(const SViewRect& frame) override;

    // The page made last, while it lives.
    CAccountPage* GetPage() const { return m_pPage; }
    // Whether a page has loaded, takes presses and loads nothing.
    bool IsPageReady() const;
    // Follows the link of the id on the shown page; false when it shows none.
    bool PressLink(const std::string& id);
    std::string GetPageTitle() const;
    std::vector<std::string> GetPageScripts() const;

private:
    friend class CAccountPage;
    IHttpRequestManager* m_pHttp;
    std::shared_ptr<CFont> m_pFont;
    CAccountPage* m_pPage = nullptr;
};
