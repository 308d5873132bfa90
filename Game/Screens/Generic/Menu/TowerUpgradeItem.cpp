/*
 * Builds and fills a card that shows both upgrade paths of a tower at one level, path 0 above path
 * 1. The constructor makes the parts that stay for the card's life: icon anchors, texts, padlocks
 * and the info button. Setup puts a tower and level into them and can be called again with others;
 * the icons exist only once it has run. For each path it makes the icon, sets the texts, lets
 * PlaceTexts measure and stack them, and ends with ShowLock, which dims the new icon and the
 * texts. Draw picks the card's height from the parent it hangs on at that moment.
 */
#include "Game/Screens/Generic/Menu/TowerUpgradeItem.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"

namespace
{
// Tops of the name texts for path 0 and path 1, measured from the card's centre with y growing
// downwards.
constexpr float UpgradeCardNameTopA = -103.0f;
constexpr float UpgradeCardNameTopB = 2.0f;
constexpr float UpgradeCardTextGap = 2.0f;
constexpr float UpgradeCardTextInset = 53.0f;
constexpr float UpgradeCardAsianOffset = 8.0f;
constexpr float UpgradeCardIconAlpha = 0.7f;
constexpr float UpgradeCardLockedIconAlpha = 0.4f;
constexpr float UpgradeCardLockedTextAlpha = 0.5f;
// The almanac's larger drawings of the upgrade icons, under the icons' own names.
constexpr const char* UpgradeCardIconSheet = "towers_almanac_upgrades";
} // namespace

CTowerUpgradeItem::CTowerUpgradeItem(CBasePositionableObject* content, CGameSystemPointers* systems,
                                     const std::shared_ptr<CFont>& nameFont,
                                     const std::shared_ptr<CFont>& descriptionFont, IButtonDelegate* delegate)
    : CCard(content, systems)
{
    // Without content both halves are zero, so the parts are still created and later calls find no
    // null texts or padlocks.
    const float halfWidth = content ? content->GetScaledW() / 2.0f : 0.0f;
    const float halfHeight = content ? content->GetScaledH() / 2.0f : 0.0f;
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    auto frame = [textures](const char* sheet, const char* name)
    { return textures ? textures->GetSpriteInfoPtr(sheet, name) : nullptr; };
    // For a content of 200 by 300 the halves are 100 and 150, which puts the anchors at (76, -20)
    // and (76, 122). The padlocks then sit at -40 and 102, in both halves 20 above the height of
    // their icon.
    const std::array<CVec2, 2> anchors = {CVec2(halfWidth - 24.0f, -20.0f),
                                          CVec2(halfWidth - 24.0f, halfHeight - 28.0f)};
    const std::array<float, 2> padlockY = {-40.0f, halfHeight - 48.0f};
    for (uint32_t path = 0; path < 2; ++path)
    {
        m_Anchors[path] = new CBasePositionableObject();
        m_Anchors[path]->SetXY(anchors[path].x, anchors[path].y);
        m_Anchors[path]->SetParent(this);
        m_Padlocks[path] = new CSprite(frame("shared_sheet", "padlock_shared"), false, 0.0f, padlockY[path]);
        m_Padlocks[path]->SetVisible(false);
        m_Names[path] = new CTextObject(CVec2(0.0f, 0.0f), nameFont, "");
        m_Descriptions[path] = new CTextObject(CVec2(0.0f, 0.0f), descriptionFont, "");
        for (CBasePositionableObject* text : {static_cast<CBasePositionableObject*>(m_Names[path]),
                                              static_cast<CBasePositionableObject*>(m_Descriptions[path])})
            text->SetParent(this);
        m_Padlocks[path]->SetParent(this);
    }
    m_pInfoButton = new CSpriteButton(systems ? systems->m_pInput : nullptr, InfoButtonName,
                                      frame("newshared", "newshared_close"), true, halfWidth, -halfHeight);
    m_pInfoButton->SetScale(0.7f, 0.7f);
    if (delegate)
        m_pInfoButton->AddDelegate({0xF, 8, delegate});
    m_pInfoButton->SetParent(this);
}

// The level is used as it comes, without clamping. Without a tower factory the texts are empty,
// and without a profile both paths show as locked.
void CTowerUpgradeItem::Setup(uint64_t towerType, STowerInfo* towerInfo, uint32_t level)
{
    m_pTowerInfo = towerInfo;
    m_Level = level;
    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    const bool asian = m_pSystemPointers && m_pSystemPointers->m_pLoc &&
                       (m_pSystemPointers->m_pLoc->GetCurrentLanguageCode() == "ja" ||
                        m_pSystemPointers->m_pLoc->GetCurrentLanguageCode() == "ko");
    // Japanese and Korean text starts 8 lower, so path 0 begins at -95 instead of -103 and path 1
    // at 10 instead of 2. The language is read on each call, so a change shows at the next Setup.
    const float offset = asian ? UpgradeCardAsianOffset : 0.0f;
    for (uint32_t path = 0; path < 2; ++path)
    {
        // The old icon is taken off its anchor before it is deleted, or the anchor would keep a
        // pointer to freed memory. On the first call there is none to remove.
        if (m_Icons[path])
        {
            m_Icons[path]->DestroyChildren();
            m_Anchors[path]->RemoveChild(m_Icons[path]);
            delete m_Icons[path];
        }
        // A sprite is made even when AlmanacIcon finds no frame, because ShowLock uses the icon
        // without a null check.
        m_Icons[path] = new CSprite(AlmanacIcon(towerInfo, path, level), false, 0.0f, 0.0f);
        m_Icons[path]->SetXAlignment(SPRITE_ALIGN_RIGHT);
        m_Icons[path]->SetParent(m_Anchors[path]);
        const STowerUpgradeId upgrade{path, level};
        m_Names[path]->SetText(towers ? towers->GetUpgradeName(towerType, upgrade) : "");
        m_Descriptions[path]->SetText(towers ? towers->GetUpgradeDescription(towerType, upgrade) : "");
        PlaceTexts(path, offset + (path == 0 ? UpgradeCardNameTopA : UpgradeCardNameTopB));
        ShowLock(path, profile && profile->IsTowerLevelUpUnlocked(towerType, path, level));
    }
}

SSpriteInfo* CTowerUpgradeItem::AlmanacIcon(const STowerInfo* towerInfo, uint32_t path, uint32_t level) const
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    // The level is checked against the number of icon names this path has, but the path is not
    // checked: callers must pass 0 or 1.
    if (!towerInfo || !textures || level >= towerInfo->UpgradeIconNames[path].size())
        return nullptr;
    return textures->GetSpriteInfoPtr(UpgradeCardIconSheet, towerInfo->UpgradeIconNames[path][level]);
}

// Both texts go back to full scale before they are measured, since an earlier call may have left
// the description at the smaller one. The description's place depends on the measured height of
// the name, so a name that wraps onto more lines pushes it down.
void CTowerUpgradeItem::PlaceTexts(uint32_t path, float top)
{
    const float wrap = (m_pContent ? m_pContent->GetScaledW() : 0.0f) - UpgradeCardTextInset;
    CTextObject& name = *m_Names[path];
    CTextObject& description = *m_Descriptions[path];
    for (CTextObject* text : {&name, &description})
    {
        text->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
        text->SetWrapWidth(false, wrap);
        text->SetColour(GameColours::DarkBrown, 0);
        text->SetScale(1.0f, 1.0f);
        // Laid out now: the blocks are placed by their measured heights.
        text->RefreshVertices();
    }
    name.SetXY(0.0f, top);
    description.SetXY(0.0f, top + name.GetScaledH() + UpgradeCardTextGap);
    // The limit is in pixels while the heights are in points. A name of 30 and a description of 70
    // with the gap of 2 make 102 points: 204 pixels at two per point, so the description shrinks,
    // but 102 at low quality, where it keeps its size.
    const float pixelsPerPoint = CScreenInfo::GetInstance()->qualityClass == QUALITY_LOW ? 1.0f : 2.0f;
    if ((name.GetScaledH() + description.GetScaledH() + UpgradeCardTextGap) * pixelsPerPoint > TallBlockPixels)
        description.SetScale(TallDescriptionScale, TallDescriptionScale);
}

// Needs the path's icon, so it may run only after Setup has created it. Every value is set for
// both outcomes, which lets a card go from locked to unlocked and back.
void CTowerUpgradeItem::ShowLock(uint32_t path, bool unlocked)
{
    m_Padlocks[path]->SetVisible(!unlocked);
    m_Icons[path]->SetAlpha(unlocked ? UpgradeCardIconAlpha : UpgradeCardLockedIconAlpha, 4);
    const float textAlpha = unlocked ? 1.0f : UpgradeCardLockedTextAlpha;
    m_Names[path]->SetAlpha(textAlpha);
    m_Descriptions[path]->SetAlpha(textAlpha);
}

void CTowerUpgradeItem::Draw(bool drawChildren)
{
    // The height is chosen anew at each draw, so whoever moves the card between the deck and
    // another parent need not adjust it. A y set elsewhere is overwritten here; x is kept.
    SetXY(GetX(), dynamic_cast<const CDeck*>(GetParent()) ? 0.0f : LiftedY);
    CCard::Draw(drawChildren);
}
