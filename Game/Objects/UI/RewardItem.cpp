/*
 * Builds a reward from an icon, an amount label and an optional glow, all attached as children in
 * the constructor. Draw then walks the three by hand instead of leaving it to the child order,
 * which is how the last child can lie behind the others. The member pointers merely point at
 * children, so they have to be cleared before the tree destroys those.
 */
#include "Game/Objects/UI/RewardItem.h"

#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/RGBA.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
constexpr float RewardIconScale = 0.5f;
constexpr float RewardLabelY = 18.0f;
constexpr float RewardLabelScale = 0.9f;
constexpr float RewardGlowScale = 0.45f;

// Clamps first, so a fraction outside 0 to 1 cannot overflow the byte; the product is cut, not
// rounded, so 0.5 gives 127.
uint8_t RewardColourByte(float fraction)
{
    return static_cast<uint8_t>(std::clamp(fraction, 0.0f, 1.0f) * 255.0f);
}
} // namespace

CRewardItem::CRewardItem(CGameSystemPointers* pointers, CBasePositionableObject* icon,
                         const std::shared_ptr<CFont>& font, int32_t amount, const std::string& format,
                         SPRITE_ALIGNMENT labelXAlign, float red, float green, float blue, float alpha,
                         bool withGlow)
    : m_pIcon(icon), m_Amount(amount), m_Format(format)
{
    if (m_pIcon)
    {
        AddChild(m_pIcon);
        m_pIcon->SetScale(RewardIconScale, RewardIconScale);
    }
    // Formats may come from data: only integer patterns are filled in.
    m_pAmountLabel = new CTextObject(font, StringHelper::FormatDataPattern(m_Format, m_Amount));
    AddChild(m_pAmountLabel);
    m_pAmountLabel->SetXY(0.0f, RewardLabelY);
    m_pAmountLabel->SetXAlignment(labelXAlign);
    m_pAmountLabel->SetColour(CRGBA(RewardColourByte(red), RewardColourByte(green), RewardColourByte(blue),
                                    RewardColourByte(alpha)),
                              0);
    m_pAmountLabel->SetScale(RewardLabelScale, RewardLabelScale);
    if (!withGlow)
        return;
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    SCompoundSprite* definition = textures ? textures->LoadCompound(GlowFolder, GlowFile, false) : nullptr;
    if (!definition)
        SKY_LOG("The reward glow %s%s is missing", GlowFolder, GlowFile);
    m_pGlow = new CCompoundSprite(CVec2(0.0f, 0.0f), definition, nullptr);
    if (CAnimationSystem* animation = m_pGlow->GetAnimation())
        animation->PlayLooping(false);
    m_pGlow->SetScale(RewardGlowScale, RewardGlowScale);
    m_pGlow->SetVisible(true);
    m_pGlow->SetAlpha(1.0f, AllCorners);
    AddChild(m_pGlow);
}

CRewardItem::~CRewardItem()
{
    // Held only when the item is deleted on its own, not through the tree.
    DestroyChildren();
}

// Draw and Process test each pointer for null, so once these are cleared they skip the parts
// instead of touching destroyed objects.
void CRewardItem::PreDestroyChildren()
{
    m_pIcon = nullptr;
    m_pAmountLabel = nullptr;
    m_pGlow = nullptr;
}

void CRewardItem::Draw(bool drawChildren)
{
    // The base Draw is not called, so the item's matrix is refreshed here before the parts are
    // drawn.
    UpdateMatrix(false);
    if (m_pGlow)
        m_pGlow->Draw(true);
    if (m_pIcon)
        m_pIcon->Draw(drawChildren);
    if (m_pAmountLabel)
        m_pAmountLabel->Draw(drawChildren);
}

void CRewardItem::Process(const GameTime& time)
{
    // The icon and label get no time from here, so an animated icon would stand still.
    if (m_pGlow)
        m_pGlow->Process(time);
}
