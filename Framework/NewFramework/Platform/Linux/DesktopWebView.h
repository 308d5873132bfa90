#pragma once

#include "Platform/WebView/WebView.h"

#include <memory>
#include <string>
#include <vector>

class CBaseFileIO;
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

    // A finger landing on a button presses it; true when one did.
    bool ProcessInput(const CInput& input);
    void Process(const GameTime& time);
    // The overlay layer, in the order the views were put on the game's view.
    void Draw();

    class CView;
    // The views on the game's view, bottom first.
    const std::vector<CView*>& GetStack() const { return m_Stack; }

private:
    friend class CView;
    void Raise(CView& view);
    void Drop(CView& view);

    CTextureManager* m_pTextures;
    CBaseFileIO* m_pFileIO;
    CMainThreadQueue* m_pQueue;
    std::vector<CView*> m_Stack;
};
