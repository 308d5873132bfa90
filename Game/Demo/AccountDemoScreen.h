#pragma once

#include "BaseApplication/BaseScreen.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDesktopAccountPageHost;
class CRecordingLoginBridge;
class Obj_WMLoginWebView;

// The launcher's --demo account: the account login web view over a plain game view, showing the
// web services' login page in the game's page view, with a bridge that logs each call the view
// makes ("Account demo: ..."): every navigation the view hands it (its path only), what the page
// reported, the outside pages sent to the browser, and the view's failures and dismissal. A
// person clicks the page's links; --account-clicks presses them by id, one each time the page is
// ready. Headless, the browser only logs the page it was given, and the run ends once the view has
// gone. Nothing in the game itself opens the view.
class CAccountDemoScreen : public CBaseScreen
{
public:
    static constexpr const char* Name = "AccountDemo";
    static constexpr const char* DemoName = "account";
    static constexpr const char* FontName = "oetztype_24_black_stroke";
    // A click waits this many frames of a ready page, so that each can be seen.
    static constexpr int32_t FramesBetweenClicks = 3;

    CAccountDemoScreen(std::vector<std::string> clicks, bool headless);
    ~CAccountDemoScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void ProcessInput(const GameTime& time) override;
    void Process(const GameTime& time) override;
    void Draw() override;

private:
    void PressNextLink();

    std::vector<std::string> m_Clicks;
    size_t m_NextClick = 0;
    int32_t m_ReadyFrames = 0;
    bool m_bHeadless;
    std::unique_ptr<CDesktopAccountPageHost> m_pHost;
    std::unique_ptr<CRecordingLoginBridge> m_pBridge;
    std::unique_ptr<Obj_WMLoginWebView> m_pView;
};
