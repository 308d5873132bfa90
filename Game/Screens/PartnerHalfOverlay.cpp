/*
 * Fades a quad and label borrowed from the game screen according to where a dragged tower is.
 * Attach picks them up, Step runs once a frame and Hide clears them; without a quad, Step reports
 * false and changes nothing.
 */
#include "Game/Screens/PartnerHalfOverlay.h"

#include "Game/Screens/GameScreen.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/TextObject.h"

#include <algorithm>

void CPartnerHalfOverlay::Attach(const CGameScreen& game)
{
    const bool coop = game.GetPacket().isCoop;
    m_pQuad = coop ? game.m_pSideOverlay.get() : nullptr;
    m_pLabel = coop ? game.m_pSideOverlayText : nullptr;
    m_fFade = 0.0f;
}

bool CPartnerHalfOverlay::Step(float x, float seconds)
{
    if (!m_pQuad)
        return false;
    const float left = m_pQuad->GetX();
    const float right = left + m_pQuad->GetW();
    const bool over = x >= left && x <= right;
    // The fade is counted in seconds, not opacity: 0.25 s over the half gives 0.5 * (0.25 / 0.5) =
    // 0.25 alpha. Leaving counts down from there, so a reversal doesn't jump.
    m_fFade = std::clamp(m_fFade + (over ? seconds : -seconds), 0.0f, FadeSeconds);
    const float alpha = FullAlpha * std::clamp(m_fFade / FadeSeconds, 0.0f, 1.0f);
    m_pQuad->SetAlpha(CColouredQuad::AllCorners, alpha);
    if (m_pLabel)
        m_pLabel->SetAlpha(alpha);
    return over;
}

void CPartnerHalfOverlay::Hide()
{
    if (m_pQuad)
        m_pQuad->SetAlpha(static_cast<uint8_t>(0), CColouredQuad::AllCorners);
    if (m_pLabel)
        m_pLabel->SetAlpha(0.0f);
    m_fFade = 0.0f;
}
