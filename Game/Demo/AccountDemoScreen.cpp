/*
 * Shows the account pages in a desktop web view and logs what the login flow reports. Init builds
 * the page host, the bridge and the view, then opens the login page. Each frame the screen passes
 * input and time to the host and presses the next scripted link when one is due, while the view's
 * calls come back through the bridge. A headless run ends the application once the flow is
 * dismissed and the script is used up.
 */
#include "Game/Demo/AccountDemoScreen.h"

#include "BaseApplication/App.h"
#include "Graphics/Font/FontManager.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMSession.h"
#include "Platform/Core.h"
#include "Platform/Linux/DesktopWebView.h"
#include "Platform/WebView/LoginWebViewInterface.h"
#include "Platform/WebView/WMLoginWebView.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/UrlHelper.h"

#include <utility>

namespace
{
constexpr int32_t DemoAppNumber = 9;
constexpr int32_t DemoSkuNumber = 902;

// Only the path: queries may carry login data.
std::string PathOf(const std::string& url)
{
    // An address that does not parse gives a fixed text, so the raw string never reaches the log
    // by this way.
    SParsedURL parsed;
    return ParseHttpURL(url, parsed) ? parsed.path : std::string("(not a web address)");
}
} // namespace

// The demo's owner of the bridge: it logs each call the view makes and each event the page
// reported, shows the page when the bridge says so, and takes the view down when the page closes
// or the flow fails. Login and account data are logged by size only.
class CRecordingLoginBridge final : public LoginWebViewInterface, public LoginWebViewListener
{
public:
    explicit CRecordingLoginBridge(std::string pageBase) : m_PageBase(std::move(pageBase))
    {
        m_AppInfoFirst = DemoAppNumber;
        m_AppInfoSecond = DemoSkuNumber;
        m_AppInfoText = "skyrally";
        m_Providers = {"cache", "apple"};
        // The bridge is its own listener, so the events it reports arrive at the On... methods
        // below; the destructor takes the registration back.
        AddListener(this);
    }
    ~CRecordingLoginBridge() override { RemoveListener(this); }

    void SetView(Obj_WMLoginWebView* view) { m_pView = view; }
    bool IsDismissed() const { return m_bDismissed; }

    bool HandleNavigation(const std::string& url) override
    {
        // Logged before the base class acts on it, so this line precedes those of the events the
        // navigation sets off.
        SKY_LOG("Account demo: navigation %s", PathOf(url));
        return LoginWebViewInterface::HandleNavigation(url);
    }

    void OnClose() override
    {
        SKY_LOG("Account demo: close");
        TakeDown();
    }
    void OnPageLoaded() override { SKY_LOG("Account demo: page loaded"); }
    void OnDismissed() override
    {
        SKY_LOG("Account demo: dismissed");
        m_bDismissed = true;
    }
    void OnFailed() override
    {
        SKY_LOG("Account demo: failed");
        TakeDown();
    }
    void OnLoginData(const std::string& data, bool isNew, std::string url) override
    {
        SKY_LOG("Account demo: login data of %zu bytes, new account %s", data.size(), isNew ? "yes" : "no");
    }
    void OnUserData(const std::string& data) override
    {
        SKY_LOG("Account demo: user data of %zu bytes", data.size());
    }
    void OnProviderRequest(const int32_t& provider, const int32_t& action) override
    {
        SKY_LOG("Account demo: provider request %d, action %d", provider, action);
    }
    bool OnLogout() override
    {
        SKY_LOG("Account demo: logout");
        return false;
    }

protected:
    void ShowPage() override
    {
        SKY_LOG("Account demo: page shown");
        // The view is made after the bridge and handed over by SetView; until then a call is
        // logged but has nothing to show.
        if (m_pView)
            m_pView->show();
    }
    void RunPageScript(const std::string& script) override
    {
        if (m_pView)
            m_pView->injectJavascript(script);
    }
    std::string GetPageBaseURL() const override { return m_PageBase; }

private:
    void TakeDown()
    {
        // Closing and failing both lead here, and the view is hidden only the first time. The flag
        // is not set while there is no view, because the left side of the test ends it early.
        if (m_pView && !std::exchange(m_bTakenDown, true))
            m_pView->hide();
    }

    std::string m_PageBase;
    // Not owned: the screen holds both objects and destroys the view before this bridge.
    Obj_WMLoginWebView* m_pView = nullptr;
    bool m_bTakenDown = false;
    // Set by the dismissal event alone, not by TakeDown; the screen polls it to decide when a
    // headless run may end.
    bool m_bDismissed = false;
};

CAccountDemoScreen::CAccountDemoScreen(std::vector<std::string> clicks, bool headless)
    : CBaseScreen(Name), m_Clicks(std::move(clicks)), m_bHeadless(headless)
{
}

CAccountDemoScreen::~CAccountDemoScreen()
{
    // The opener belongs to the whole process, so it must not outlive the headless screen that set
    // it.
    if (m_bHeadless)
        CCore::SetURLOpener(nullptr);
}

void CAccountDemoScreen::LoadAssets()
{
    StartUsingAsset(CAssetBag::Font, FontName);
}

void CAccountDemoScreen::Init(const IScreenData* data)
{
    CBaseScreen::Init(data);
    if (m_bHeadless)
        // Nobody is there to read a browser: the page it would show is logged instead.
        CCore::SetURLOpener(
            [](const std::string& url)
            {
                SKY_LOG("Account demo: browser %s", HttpUrlForLog(url));
                return true;
            });
    const std::string page = WMEndpoints::GetLoginURL(GetWMSession()->GetEnvironment());
    // Leaving here keeps the host null, which turns the input, process and draw steps below into
    // no-ops.
    if (page.empty())
    {
        SKY_LOG("Account demo: the web services have no account pages; start it with --local-server");
        return;
    }
    m_pHost = std::make_unique<CDesktopAccountPageHost>(
        m_pTextureManager, m_pFileIO, m_pApp ? m_pApp->GetMainThreadQueue() : nullptr,
        WMEndpoints::GetHttpRequestManager(), m_pFontManager ? m_pFontManager->GetFont(FontName) : nullptr);
    m_pBridge = std::make_unique<CRecordingLoginBridge>(page);
    m_pView = std::make_unique<Obj_WMLoginWebView>(m_pBridge.get(), m_pHost.get(),
                                                   WMEndpoints::GetHttpRequestManager(),
                                                   m_pApp ? m_pApp->GetMainThreadQueue() : nullptr);
    // Must come before the page is opened, so that the bridge can already reach the view when the
    // flow calls it.
    m_pBridge->SetView(m_pView.get());
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const SViewRect bounds = m_pHost->GetBounds();
    // The bounds are scaled by the content scale and cut to whole numbers: a width of 333 at scale
    // 1.5 gives 499.5 and is passed as 499.
    m_pView->showWithQuery(page, static_cast<int32_t>(bounds.width * screen.contentScale),
                           static_cast<int32_t>(bounds.height * screen.contentScale), 0, 0);
}

void CAccountDemoScreen::Uninit()
{
    // Torn down in the reverse order of creation, because the view holds plain pointers to the
    // bridge and the host.
    m_pView.reset();
    m_pBridge.reset();
    m_pHost.reset();
    CBaseScreen::Uninit();
}

void CAccountDemoScreen::ProcessInput(const GameTime& time)
{
    if (m_pHost && m_pInput)
        m_pHost->ProcessInput(*m_pInput);
}

void CAccountDemoScreen::Process(const GameTime& time)
{
    if (!m_pHost)
        return;
    m_pHost->Process(time);
    PressNextLink();
    // Dismissal alone is not enough: with three scripted clicks, m_NextClick must also have
    // reached 3. In a window the demo stays open.
    if (m_bHeadless && m_pBridge->IsDismissed() && m_NextClick == m_Clicks.size() && m_pApp)
        m_pApp->RequestQuit(0);
}

// Counts consecutive frames with a ready page and presses a link when the count reaches
// FramesBetweenClicks; were that 3, two frames would only count and the third would press. A page
// that is not ready resets the count, so the wait starts again for the page that follows.
void CAccountDemoScreen::PressNextLink()
{
    if (m_NextClick >= m_Clicks.size() || !m_pHost->IsPageReady())
    {
        m_ReadyFrames = 0;
        return;
    }
    if (++m_ReadyFrames < FramesBetweenClicks)
        return;
    m_ReadyFrames = 0;
    // The index moves on before the press, so a link the page lacks is logged and passed over, not
    // tried again, and still counts towards the end of the script.
    const std::string& id = m_Clicks[m_NextClick++];
    if (!m_pHost->PressLink(id))
        SKY_LOG("Account demo: the page \"%s\" has no link %s", m_pHost->GetPageTitle(), id);
}

void CAccountDemoScreen::Draw()
{
    if (!m_pHost)
        return;
    m_pHost->DrawOverPlainGameView();
}
