/*
 * Implements the rows of the friend, challenge, leaderboard and achievement lists. The first three
 * hang their parts under a bar or background in the constructor, then on each draw choose between
 * photo and placeholder from the texture's load state, so nothing has to be told when a photo
 * arrives. They differ in how they draw: the challenge row lets its bar draw the children, while
 * the friend and leaderboard rows draw part by part. The achievement row is a card that fills in
 * the base class's button, bar and text, and adds only the shading of its icon.
 */
#include "Game/Objects/UI/SocialScrollerItems.h"

#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Loc/Loc.h"
#include "Utilities/StringHelper.h"

#include <cmath>

namespace
{
constexpr float RowAchievementIconOffsetY = -40.0f;
constexpr float RowAchievementIconY = -6.0f;
constexpr float RowShareIconX = -35.0f;
constexpr float RowShareIconY = -5.0f;
constexpr float RowBarFillMargin = 10.0f;

// The photo while its texture is ready, the placeholder otherwise; whether there was a photo to
// decide about.
bool RowChooseAvatarOrPlaceholder(CSprite* avatar, CSprite* placeholder)
{
    // An avatar without a texture keeps its visibility flag and the function returns false; the
    // placeholder is shown in that case too. With a texture, the two flags are set opposite to
    // each other, so one picture replaces the other.
    const bool hasTexture = AvatarTexture(avatar) != nullptr;
    const bool ready = hasTexture && IsAvatarReady(avatar);
    if (hasTexture)
        avatar->SetVisible(ready);
    if (placeholder)
        placeholder->SetVisible(!ready);
    return hasTexture;
}

void RowDrawIfPresent(CBasePositionableObject* object, bool drawChildren)
{
    if (object)
        object->Draw(drawChildren);
}

// The given objects become children of the row's first object; null ones are skipped.
void RowParentTo(CBasePositionableObject* parent, std::initializer_list<CBasePositionableObject*> children)
{
    // A null parent leaves the children as they were, so a row built without its bar does not
    // parent the parts meant for the bar.
    for (CBasePositionableObject* child : children)
        if (child && parent)
            child->SetParent(parent);
}
} // namespace

bool IsAvatarReady(const CSprite* avatar)
{
    const CTexture* texture = AvatarTexture(avatar);
    return texture && texture->m_loadState == TEXTURE_STATE_READY;
}

const std::string& AvatarTextureName(const CSprite* avatar)
{
    // The function returns a reference, so the empty result needs a string that outlives the call.
    static const std::string none;
    const CTexture* texture = AvatarTexture(avatar);
    return texture ? texture->m_name : none;
}

CFriendScrollerItem::CFriendScrollerItem(CColouredQuad* bar, CSprite* placeholder, CSprite* avatar,
                                         const SPlayerInfo& player, CSprite* box, CSprite* tick,
                                         CTextObject* nameLabel)
    : m_pBar(bar), m_Player(player), m_pPlaceholder(placeholder), m_pAvatar(avatar), m_pBox(box), m_pTick(tick),
      m_pNameLabel(nameLabel)
{
    // The row holds the bar, the bar holds the parts and the box holds the tick, so moving the row
    // carries everything along.
    RowParentTo(this, {m_pBar});
    RowParentTo(m_pBar, {m_pPlaceholder, m_pAvatar, m_pBox, m_pNameLabel});
    RowParentTo(m_pBox, {m_pTick});
}

void CFriendScrollerItem::Draw(bool)
{
    UpdateMatrix(false);
    // The bar is drawn without its children because the parts follow one by one; drawing them
    // through the bar as well would draw them twice.
    RowDrawIfPresent(m_pBar, false);
    if (RowChooseAvatarOrPlaceholder(m_pAvatar, m_pPlaceholder))
    {
        RowDrawIfPresent(m_pPlaceholder, true);
        m_pAvatar->Draw(true);
    }
    else if (m_pPlaceholder)
    {
        m_pPlaceholder->SetVisible(true);
        m_pPlaceholder->Draw(false);
    }
    RowDrawIfPresent(m_pNameLabel, true);
    // The tick is the box's child, so the box is drawn without children and the tick follows only
    // for a selected row.
    RowDrawIfPresent(m_pBox, false);
    if (m_bSelected)
        RowDrawIfPresent(m_pTick, true);
}

bool CFriendScrollerItem::ToggleIfBoxHit(const CVec2& point)
{
    if (!m_pBox)
        return false;
    const CVec3 centre = m_pBox->GetAbsolutePosition();
    const float w = m_pBox->GetScaledW();
    const float h = m_pBox->GetScaledH();
    // The position is the box's centre, so the half sizes lead to its top-left corner. With centre
    // x 100, half width 20 and scaled width 40, x from 80 to 120 hits, both edges included.
    const float left = centre.x - m_pBox->GetHalfW();
    const float top = centre.y - m_pBox->GetHalfH();
    if (point.x < left || point.x > left + w || point.y < top || point.y > top + h)
        return false;
    ToggleSelected();
    return true;
}

CVec2 CFriendScrollerItem::GetBoxCentre() const
{
    // Without a box the row's own position stands in.
    const CVec3 centre = m_pBox ? m_pBox->GetAbsolutePosition() : GetAbsolutePosition();
    return CVec2(centre.x, centre.y);
}

CChallengeScrollerItem::CChallengeScrollerItem(CColouredQuad* bar, CSprite* placeholder, CSprite* avatar,
                                               const SChallengeInfo& challenge, CTextObject* nameLabel,
                                               CTextObject* detailLabel)
    : m_pBar(bar), m_Challenge(challenge), m_pPlaceholder(placeholder), m_pAvatar(avatar), m_pNameLabel(nameLabel),
      m_pDetailLabel(detailLabel)
{
    RowParentTo(this, {m_pBar});
    RowParentTo(m_pBar, {m_pPlaceholder, m_pAvatar, m_pNameLabel, m_pDetailLabel});
}

void CChallengeScrollerItem::Draw(bool)
{
    // The matrix is refreshed even for a row out of view, before the early return.
    UpdateMatrix(false);
    if (!inView)
        return;
    RowChooseAvatarOrPlaceholder(m_pAvatar, m_pPlaceholder);
    RowDrawIfPresent(m_pBar, true);
}

uint64_t CLeaderboardScrollerItem::PackRank(int32_t rank, bool isFriend)
{
    // The cast to 32 unsigned bits keeps a negative rank from spreading its sign into the friend
    // flag. Rank 5 of a friend packs to 0x100000005; rank -1 of a stranger to 0xFFFFFFFF.
    return static_cast<uint32_t>(rank) | (static_cast<uint64_t>(isFriend ? 1 : 0) << 32);
}

// Undoes PackRank: the low 32 bits become the signed rank again, so -1 survives the round trip,
// and any non-zero value in bits 32 to 39 means a friend.
CLeaderboardScrollerItem::CLeaderboardScrollerItem(CColouredQuad* background, CTextObject* rankLabel,
                                                   CSprite* placeholder, CSprite* avatar, CTextObject* nameLabel,
                                                   CTextObject* scoreLabel, CSprite* medal, uint64_t rankAndFriend)
    : m_pBackground(background), m_pPlaceholder(placeholder), m_pAvatar(avatar), m_pMedal(medal),
      m_pRankLabel(rankLabel), m_pNameLabel(nameLabel), m_pScoreLabel(scoreLabel),
      m_Rank(static_cast<int32_t>(static_cast<uint32_t>(rankAndFriend))), m_bFriend(((rankAndFriend >> 32) & 0xFF) != 0)
{
    RowParentTo(this, {m_pBackground});
    RowParentTo(m_pBackground, {m_pRankLabel, m_pPlaceholder, m_pAvatar, m_pNameLabel, m_pScoreLabel, m_pMedal});
}

void CLeaderboardScrollerItem::Draw(bool)
{
    UpdateMatrix(false);
    if (!inView)
        return;
    // The parent's rectangle is the clip area, centred on its position; a row without a parent
    // draws unclipped.
    const CBasePositionableObject* list = GetParent();
    if (list)
    {
        const CVec3 centre = list->GetAbsolutePosition();
        const float w = list->GetScaledW();
        const float h = list->GetScaledH();
        RenderSystem::PushScissor(std::trunc(centre.x - w / 2.0f), std::trunc(centre.y - h / 2.0f), std::trunc(w),
                                  std::trunc(h));
    }
    RowChooseAvatarOrPlaceholder(m_pAvatar, m_pPlaceholder);
    // Drawn alone and first, so that the parts land on top of it in the order listed below, the
    // pictures before the texts.
    RowDrawIfPresent(m_pBackground, false);
    for (CBasePositionableObject* part : std::initializer_list<CBasePositionableObject*>{
             m_pPlaceholder, m_pAvatar, m_pMedal, m_pRankLabel, m_pNameLabel, m_pScoreLabel})
        RowDrawIfPresent(part, true);
    // Pops only if the push above happened, which keeps the scissor stack balanced.
    if (list)
        RenderSystem::PopScissor();
}

namespace
{
SSpriteInfo* RowAchievementFrame(CGameSystemPointers* systems, const char* sheet, const char* frame)
{
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    return textures ? textures->GetSpriteInfoPtr(sheet, frame) : nullptr;
}
} // namespace

CAchievementScrollerItem::CAchievementScrollerItem(CBasePositionableObject* icon,
                                                   const SAchievementDescription& description,
                                                   const std::string& title, const std::shared_ptr<CFont>& titleFont,
                                                   CBasePositionableObject* card, CGameSystemPointers* systems,
                                                   IButtonDelegate* delegate, float percentComplete, int32_t,
                                                   const std::shared_ptr<CFont>& barFont)
    : CCardUpgrades(icon, titleFont, card, systems, delegate, title, "",
                    RowAchievementFrame(systems, BarSheet, BarFrame), barFont, 0.0f, RowAchievementIconOffsetY),
      m_pIcon(icon), m_Description(description)
{
    const CLoc* loc = systems ? systems->m_pLoc : nullptr;
    SetCardButtonText(loc ? loc->GetText(ShareText) : "");
    SetCardButtonIcon(RowAchievementFrame(systems, Sheet, ShareIcon), RowShareIconX, RowShareIconY);
    ShowProgress(percentComplete);
    SetFrontObjectPosition(0.0f, RowAchievementIconY);
    // Tests the exact value, not the displayed one: 99.9 shows as 99% and is shaded, while 100 is
    // not.
    if (percentComplete < 100.0f)
    {
        m_bIncomplete = true;
        m_ShadeColour = ShadeColour;
    }
}

void CAchievementScrollerItem::ShowProgress(float percentComplete)
{
    CCompoundSprite* bar = GetXpBar();
    if (CSprite* fill = GetXpFill(); fill && bar)
    {
        const float width = bar->GetScaledW();
        // The length is set as the fill's x scale, leaving a margin of the bar's width free. A bar
        // 210 wide at 50 percent gives 0.5 * 200 = 100.
        fill->SetScaleX(std::trunc(percentComplete / 100.0f * (width - RowBarFillMargin)));
    }
    if (CTextObject* text = GetXpText())
    {
        // The cast drops the fraction, so 66.7 reads 66%. The text is set even when the bar or its
        // fill is absent.
        text->SetText(StringHelper::Format("%d%%", static_cast<int32_t>(percentComplete)));
        text->SetColour(PercentColour, 0);
    }
}

void CAchievementScrollerItem::Draw(bool drawChildren)
{
    // The shade is set again before each draw of the card. Only an icon that is a sprite can take
    // it; another kind of object is drawn unshaded.
    if (m_bIncomplete)
        if (auto* sprite = dynamic_cast<CSprite*>(m_pIcon))
        {
            const float shade[4] = {m_ShadeColour.r / 255.0f, m_ShadeColour.g / 255.0f, m_ShadeColour.b / 255.0f,
                                    m_ShadeColour.a / 255.0f};
            sprite->SetSecondaryColourMultiplyRecursive(shade);
        }
    CCardUpgrades::Draw(drawChildren);
}
