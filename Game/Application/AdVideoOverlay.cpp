#include "Game/Application/AdVideoOverlay.h"

#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <cmath>

namespace
{
constexpr uint8_t DimAlpha = 220;
}

CAdVideoOverlay::CAdVideoOverlay(const std::shared_ptr<CFont>& font)
    : m_pDim(std::make_unique<CColouredQuad>(0.0f, 0.0f, 1.0f, 1.0f)),
      m_pCountdown(std::make_unique<CTextObject>(font, ""))
{
    m_pDim->SetColour(0, 0, 0, DimAlpha, CColouredQuad::AllCorners);
    m_pCountdown->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
}

CAdVideoOverlay::~CAdVideoOverlay() = default;

void CAdVideoOverlay::Show(float secondsLeft)
{
    m_bShown = secondsLeft > 0.0f;
    if (!m_bShown)
        return;
    Place();
    m_pCountdown->SetText(StringHelper::Format(CountdownText, static_cast<int>(std::ceil(secondsLeft))));
}

void CAdVideoOverlay::Place()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const CVec2 centre(static_cast<float>(screen.width) / 2.0f, static_cast<float>(screen.height) / 2.0f);
    m_pDim->SetXY(centre);
    m_pDim->SetWH(static_cast<float>(screen.fullWidth), static_cast<float>(screen.fullHeight));
    m_pCountdown->SetXY(centre);
}

void CAdVideoOverlay::Draw()
{
    if (!m_bShown)
        return;
    m_pDim->Draw(false);
    m_pCountdown->Draw(false);
}
