#include "Game/Screens/Generic/Menu/PlaceholderAdScreen.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint8_t DimAlpha = 235;
constexpr float TitleRise = 40.0f;
} // namespace

CPlaceholderAdScreen::CPlaceholderAdScreen(CGameSystemPointers* pointers, float seconds,
                                           std::function<void()> finished)
    : CPuffetsBaseScreen(ScreenName, pointers), m_SecondsLeft(seconds), m_Finished(std::move(finished))
{
    m_flags |= FLAG_HOLD_INPUT;
}

CPlaceholderAdScreen::~CPlaceholderAdScreen() = default;

void CPlaceholderAdScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    m_pDim = std::make_unique<CColouredQuad>(0.0f, 0.0f, 1.0f, 1.0f);
    m_pDim->SetColour(0, 0, 0, DimAlpha, CColouredQuad::AllCorners);
    m_pTitle = std::make_unique<CTextObject>(GetMainFont(), TitleText);
    m_pTitle->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    m_pCountdown = std::make_unique<CTextObject>(GetMainFont(), "");
    m_pCountdown->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    // Comes last because it positions all three objects made above.
    Place();
}

// Runs every frame from Process, so the layout follows a change of screen size as well as the
// countdown. Seconds are rounded up: 4.2 left shows 5, and 0 appears only when the time is up. The
// clamp stops a long last frame from showing a negative number.
void CPlaceholderAdScreen::Place()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const CVec2 centre(static_cast<float>(screen.width) / 2.0f, static_cast<float>(screen.height) / 2.0f);
    m_pDim->SetXY(centre);
    m_pDim->SetWH(static_cast<float>(screen.fullWidth), static_cast<float>(screen.fullHeight));
    m_pTitle->SetXY(CVec2(centre.x, centre.y - TitleRise));
    m_pCountdown->SetXY(centre);
    m_pCountdown->SetText(
        StringHelper::Format(CountdownText, static_cast<int>(std::ceil(std::max(m_SecondsLeft, 0.0f)))));
}

void CPlaceholderAdScreen::Process(const GameTime& time)
{
    // An empty callback marks an ad that has already ended, so later frames neither count nor
    // report again.
    if (!m_Finished)
        return;
    m_SecondsLeft -= time.deltaSeconds;
    Place();
    if (m_SecondsLeft > 0.0f)
        return;
    // Once: the screen closes with the end it reports.
    std::function<void()> finished = std::move(m_Finished);
    // A moved-from std::function has no specified content, so it is emptied explicitly for the
    // test at the top.
    m_Finished = nullptr;
    if (m_pParent)
        m_pParent->KillScreen(this);
    // Held in a local, with no member touched after KillScreen, so the call does not depend on
    // this screen still existing.
    finished();
}

void CPlaceholderAdScreen::Draw()
{
    m_pDim->Draw(false);
    m_pTitle->Draw(false);
    m_pCountdown->Draw(false);
}

void CPlaceholderAdPresenter::PresentAd(eAdFormat format, const std::string& placement, float seconds,
                                        std::function<void()> finished)
{
    CScreenManager* root = m_pPointers ? m_pPointers->m_pScreenManager : nullptr;
    if (!root)
    {
        SKY_LOG("[Ads] No screen to present the ad for '%s' on; it ends at once", placement);
        finished();
        return;
    }
    root->AddChildScreen(new CPlaceholderAdScreen(m_pPointers, seconds, std::move(finished)), nullptr, 0,
                         CPlaceholderAdScreen::Priority);
}
