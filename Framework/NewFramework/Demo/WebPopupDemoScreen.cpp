/*
 * Hosts a web popup over a plain game view and passes input, time and drawing on to the host. Init
 * creates the host first, because the popup is built on a raw pointer to it. The per-frame methods
 * do nothing while there is no host, which is the case before Init and after Uninit.
 */
#include "Demo/WebPopupDemoScreen.h"

#include "BaseApplication/App.h"
#include "Platform/Linux/DesktopWebView.h"
#include "Platform/WebView/WebPopupDelegate.h"

CWebPopupDemoScreen::CWebPopupDemoScreen(std::string url) : CBaseScreen(Name), m_URL(std::move(url)) {}

CWebPopupDemoScreen::~CWebPopupDemoScreen() = default;

void CWebPopupDemoScreen::Init(const IScreenData* data)
{
    CBaseScreen::Init(data);
    m_pHost = std::make_unique<CDesktopWebViewHost>(m_pTextureManager, m_pFileIO,
                                                    m_pApp ? m_pApp->GetMainThreadQueue() : nullptr);
    m_pPopup = std::make_unique<WebPopupDelegate>(m_pHost.get());
    m_pPopup->fBackRed = BackColour[0];
    m_pPopup->fBackGreen = BackColour[1];
    m_pPopup->fBackBlue = BackColour[2];
    m_pPopup->fBorderRed = BorderColour[0];
    m_pPopup->fBorderGreen = BorderColour[1];
    m_pPopup->fBorderBlue = BorderColour[2];
    m_pPopup->fBorderWidth = BorderWidth;
    // Comes last, once the colours and the border width are in place.
    m_pPopup->setup(m_URL);
}

void CWebPopupDemoScreen::Uninit()
{
    // The popup holds a raw pointer to the host, so it has to be destroyed first.
    m_pPopup.reset();
    m_pHost.reset();
    CBaseScreen::Uninit();
}

void CWebPopupDemoScreen::ProcessInput(const GameTime& time)
{
    if (m_pHost && m_pInput)
        m_pHost->ProcessInput(*m_pInput);
}

void CWebPopupDemoScreen::Process(const GameTime& time)
{
    if (m_pHost)
        m_pHost->Process(time);
}

void CWebPopupDemoScreen::Draw()
{
    if (!m_pHost)
        return;
    m_pHost->DrawOverPlainGameView();
}
