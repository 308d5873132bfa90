/*
 * Draws a grey copy of an ability's icon inside a clip box whose height shows how far the cooldown
 * has run. The constructor nests the icon in the box and an optional price icon in the icon, and
 * works out the full overlay height, which SetCooldownFraction then scales.
 */
#include "Game/Objects/UI/BossAbilityCooldown.h"

#include "Game/Objects/UI/ScissorObject.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
constexpr float CooldownPriceOffset = -10.0f;
constexpr float CooldownPriceGap = 10.0f;

uint64_t CooldownShaderId()
{
    static const uint32_t id = StringHelper::HashFNV1a(CBossAbilityCooldown::Shader);
    return id;
}
} // namespace

CBossAbilityCooldown::CBossAbilityCooldown(CGameSystemPointers* pointers, SSpriteInfo* iconFrame,
                                           uint32_t price, bool tight)
{
    // The program comes from the shader assets; adding it again changes nothing.
    RenderSystem::AddShader(Shader);
    m_pClipBox = new ZLT5::CScissorObject();
    m_pClipBox->SetWH(ClipWidth, 0.0f);
    m_pClipBox->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    AddChild(m_pClipBox);
    m_pIcon = new CSprite(iconFrame, false, 0.0f, 0.0f);
    m_pIcon->SetShader(CooldownShaderId());
    m_pClipBox->AddChild(m_pIcon);

    const float iconHalf = m_pIcon->GetHalfH() * m_pIcon->GetScale().y;
    float upper = iconHalf;
    float lower = CooldownPriceGap;
    if (price >= 1)
    {
        CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
        m_pPriceIcon =
            new CSprite(textures ? textures->GetSpriteInfoPtr("in_game_hud", PriceIconFrame) : nullptr, false,
                        CooldownPriceOffset, CooldownPriceOffset);
        m_pPriceIcon->SetShader(CooldownShaderId());
        m_pIcon->AddChild(m_pPriceIcon);
        upper = iconHalf + CooldownPriceGap;
        lower = m_pPriceIcon->GetHalfH() * m_pPriceIcon->GetScale().y;
    }
    const float margin = tight ? 2.0f : 4.0f;
    m_fHeight = upper + lower;
    // The box grows downwards from its top edge, and the icon moves down by as much as the box
    // moves up, which keeps it on the overlay's origin. With an icon half height of 20, no price
    // and a margin of 4, the content is 30 high, the box sits at -19, the icon at 19, and the full
    // height becomes 34.
    m_pClipBox->SetY(-margin - m_fHeight / 2.0f);
    m_pIcon->SetY(m_fHeight / 2.0f + margin);
    m_fHeight += margin;
}

CBossAbilityCooldown::~CBossAbilityCooldown()
{
    DestroyChildren();
}

void CBossAbilityCooldown::SetCooldownFraction(float remaining)
{
    // With a height of 34, a remaining share of 0.25 opens the box to 25.5. A share of 0 closes it
    // instead of opening it to the full 34.
    const float share = std::clamp(remaining, 0.0f, 1.0f);
    m_pClipBox->SetWH(ClipWidth, share == 0.0f ? 0.0f : (1.0f - share) * m_fHeight);
}

void CBossAbilityCooldown::SetPriceIconVisible(bool visible)
{
    if (m_pPriceIcon)
        m_pPriceIcon->SetVisible(visible);
}

void CBossAbilityCooldown::Draw(bool drawChildren)
{
    const float saturation = 0.0f;
    RenderSystem::SetShaderParameter(CooldownShaderId(), "saturation", &saturation, sizeof(saturation));
    CBasePositionableObject::Draw(drawChildren);
}
