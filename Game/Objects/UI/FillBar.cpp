/*
 * Builds a fill sprite as a child of a background sprite and shows progress by stretching the fill
 * sideways.
 */
#include "Game/Objects/UI/FillBar.h"

#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"

#include <algorithm>

CFillBar::CFillBar(CTextureManager* textures)
    : m_pBackground(
          new CSprite(textures->GetSpriteInfoPtr(BackgroundSheet, BackgroundFrame), false, 0.0f, 0.0f)),
      m_pFill(new CSprite(textures->GetSpriteInfoPtr(FillSheet, FillFrame), false, 0.0f, 0.0f))
{
    AddChild(m_pBackground);
    m_pFill->SetXY(1.0f - m_pBackground->GetHalfW(), -0.5f);
    m_pFill->SetScaleY(0.85f);
    m_pFill->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    m_pBackground->AddChild(m_pFill);
}

CFillBar::~CFillBar()
{
    DestroyChildren();
}

void CFillBar::SetProgress(float fraction)
{
    const SSpriteInfo* frame = m_pFill->GetSpriteInfo();
    if (!frame || frame->frameWidth <= 0.0f)
        return;
    const float clamped = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f; // NaN counts as 0
    // One point is left free at each end. A background 102 wide, a frame 50 wide and a fraction of
    // 0.5 give 100 * 0.5 / 50, a scale of 1.
    m_pFill->SetScaleX((m_pBackground->GetScaledW() - 2.0f) * clamped / frame->frameWidth);
}
