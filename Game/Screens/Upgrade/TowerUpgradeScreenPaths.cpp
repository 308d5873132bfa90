// The upgrade menu's two paths: their looks by status, the purchase and the portrait.
#include "Game/Screens/Upgrade/TowerUpgradeScreen_Phone.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/UI/FillBar.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/Upgrade/TowerUpgradeInfoBox.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
constexpr uint32_t CappedText = 240;
constexpr uint32_t RankLockedText = 237;
constexpr uint32_t XPLockedText = 235;
constexpr uint32_t MaxedText = 238;
// First of four consecutive text ids: PressUpgrade reads 153 to 156 for the confirmation dialog,
// so the four entries must stay together and in order.
constexpr uint32_t ConfirmTitleText = 153;
constexpr const char* CappedTextId = "LOC_UPGRADE_AVAIL_Capped";
constexpr const char* MaxedTextId = "LOC_UPGRADE_AVAIL_Maxed";
// Compared with the level before the purchase, so the question comes up when the fourth upgrade is
// about to be bought.
constexpr int32_t ConfirmedLevel = 3;
constexpr float LockedIconAlpha = 0.4f;
const CRGBA PathWhite{255, 255, 255, 255};
const CRGBA PathGrey{128, 128, 128, 255};

// Too expensive counts as buyable here: the path keeps its name and price, in grey, while
// ShowPathLook disables the button.
bool IsBuyable(eUpgradeAvailability status)
{
    return status == eUpgradeAvailable || status == eUpgradeTooExpensive;
}
} // namespace

// Process calls this again and again for an upgradable tower, so a path is redrawn only when its
// status differs from the one in Computed. Setting Computed to eUpgradeUnknown forces a redraw, as
// RefreshAll and BuyPath do.
void CTowerUpgradeScreen_Phone::RefreshUpgradePaths()
{
    for (uint32_t path = 0; path < 2; ++path)
    {
        const eUpgradeAvailability status =
            m_Rules.GetUpgradeAvailability(m_pSelectedTower, m_pTowerInfo, path);
        SPath& widgets = m_Paths[path];
        // Only the status is compared, not the level: going from level 1 to level 2 with both
        // available would be skipped here if BuyPath had not reset Computed first.
        if (status == widgets.Computed)
            continue;
        const bool upgradable = m_pSelectedTower->m_CanUpgradeInMenu;
        widgets.Background->SetVisible(upgradable);
        for (std::unique_ptr<CSprite>& cell : widgets.Cells)
            cell->SetVisible(upgradable);
        ShowUpgradePath(status, path);
        widgets.Computed = status;
    }
    MatchPathBoxWidths();
    if (!m_pBankText && IsBankTower())
        BuildCollectPanel();
}

void CTowerUpgradeScreen_Phone::MatchPathBoxWidths()
{
    // Widths carry the sign of the side the panel is on, so sizes are compared by magnitude. With
    // -200 and -240, the first box takes -240; a signed comparison would pick the narrower one.
    CTowerUpgradeInfoBox& a = *m_Paths[0].Box;
    CTowerUpgradeInfoBox& b = *m_Paths[1].Box;
    if (std::fabs(a.GetWidth()) < std::fabs(b.GetWidth()))
        a.SetWidth(b.GetWidth());
    else if (std::fabs(b.GetWidth()) < std::fabs(a.GetWidth()))
        b.SetWidth(a.GetWidth());
}

void CTowerUpgradeScreen_Phone::HidePath(uint32_t path)
{
    SPath& widgets = m_Paths[path];
    widgets.Background->SetVisible(false);
    widgets.Icon->SetVisible(false);
    widgets.NameText->SetVisible(false);
    widgets.Button->SetVisible(false);
    // Hiding is not enough: ProcessWidgetInput chooses the upgrade buttons by m_CanUpgradeInMenu
    // and not by visibility.
    widgets.Button->SetDisabled(true);
    widgets.PriceText->SetVisible(false);
    widgets.Box->SetVisible(false);
}

void CTowerUpgradeScreen_Phone::ShowUpgradePath(eUpgradeAvailability status, uint32_t path)
{
    if (m_pSelectedTower->m_Properties.IsAgent)
    {
        HidePath(path);
        return;
    }
    SPath& widgets = m_Paths[path];
    const bool upgradable = m_pSelectedTower->m_CanUpgradeInMenu;
    widgets.Box->SetVisible(upgradable);
    widgets.Background->SetVisible(true);
    widgets.Button->SetVisible(true);
    widgets.Icon->SetVisible(upgradable);
    widgets.NameText->SetVisible(upgradable);
    widgets.Button->SetDisabled(!upgradable);
    if (!upgradable)
        return;
    CTowerFactory& factory = *m_pSystemPointers->m_pTowerFactory;
    // The level counts the upgrades already bought, which makes it the zero-based index of the
    // next one: at level 2, cells 0 and 1 are lit and the icon and description are those of index
    // 2.
    const auto level = static_cast<uint32_t>(m_pSelectedTower->GetUpgradeLevel(path));
    const STowerUpgradeId next{path, level};
    const SSpriteInfo* icon = factory.GetUpgradeIcon(m_pSelectedTower->m_TowerType, next);
    widgets.Icon->SetSpriteInfo(const_cast<SSpriteInfo*>(icon), false);
    widgets.Icon->SetVisible(icon != nullptr);
    widgets.Icon->SetAlpha(1.0f, AllCorners);
    for (uint32_t cell = 0; cell < CellsPerPath; ++cell)
        widgets.Cells[cell]->SetVisible(cell < level);
    // Set before ShowPathLook, which replaces the description with a capped or maxed text where
    // needed.
    widgets.Box->SetTextId(factory.GetUpgradeDescriptionKey(m_pSelectedTower->m_TowerType, next));
    ShowPathLook(status, path);
    // Written last because ShowPathLook compares the new status with the old value to decide
    // whether the button needs another box sprite.
    widgets.Shown = status;
}

void CTowerUpgradeScreen_Phone::ShowPathLook(eUpgradeAvailability status, uint32_t path)
{
    SPath& widgets = m_Paths[path];
    CSpriteButton& button = *widgets.Button;
    CTowerFactory& factory = *m_pSystemPointers->m_pTowerFactory;
    const auto level = static_cast<uint32_t>(m_pSelectedTower->GetUpgradeLevel(path));
    if (status != widgets.Shown)
        button.SetSpriteInfo(status == eUpgradeAvailable ? m_pGreenBox : m_pRedBox, false);
    button.SetDisabled(status != eUpgradeAvailable);
    if (status != eUpgradeAvailable)
        button.ResetTouches();
    widgets.PriceText->SetVisible(IsBuyable(status));
    widgets.XPBar->SetVisible(status == eUpgradeXPLocked);
    const float w = button.GetScaledW();
    const float h = button.GetScaledH();
    // The button's origin is its bottom-right corner, so half the width to the left and half the
    // height up is its centre: a 200 by 60 button at (0, 500) has it at (-100, 470).
    const CVec2 at{button.GetX(), button.GetY()};
    if (IsBuyable(status))
    {
        const CRGBA& colour = status == eUpgradeAvailable ? PathWhite : PathGrey;
        SetUpgradeName(path, factory.GetUpgradeNameKey(m_pSelectedTower->m_TowerType, {path, level}));
        widgets.NameText->SetColour(colour, 0);
        widgets.PriceText->SetText(
            "$" + StringHelper::FormatNumberWithSeparator(
                      m_Rules.GetPathPrice(m_pSelectedTower, m_pTowerInfo, path), m_ThousandsSeparator));
        widgets.PriceText->SetColour(colour, 0);
        return;
    }
    widgets.NameText->SetColour(PathWhite, 0);
    // Both buyable statuses have returned above. The default case shows the maxed look for
    // whatever status is not listed.
    switch (status)
    {
    case eUpgradeCapped:
        widgets.Icon->SetVisible(false);
        SetLockText(path, LocText(CappedText), {at.x - 0.5f * w, at.y - 0.5f * h});
        widgets.Box->SetTextId(CappedTextId);
        break;
    case eUpgradeRankLocked:
    {
        widgets.Icon->SetAlpha(LockedIconAlpha, AllCorners);
        // A level beyond the path's gateway list gives rank 0 instead of reading past its end.
        const uint32_t rank = level < m_pTowerInfo->UpgradeGateways[path].size()
                                  ? m_pTowerInfo->UpgradeGateways[path][level].Rank
                                  : 0;
        SetLockText(path, StringHelper::Format(LocText(RankLockedText), static_cast<int32_t>(rank)),
                    {at.x - 0.5f * w, at.y - 0.5f * h});
        break;
    }
    case eUpgradeXPLocked:
        widgets.Icon->SetAlpha(LockedIconAlpha, AllCorners);
        widgets.XPBar->SetProgress(factory.GetUpgradeXPProgress(*m_pSelectedTower, m_pTowerInfo, path));
        // Raised from 0.5 to 0.65 of the height to leave room for the progress bar near the
        // button's bottom edge.
        SetLockText(path, LocText(XPLockedText), {at.x - 0.5f * w, at.y - 0.65f * h});
        break;
    default:
        widgets.Icon->SetVisible(false);
        SetLockText(path, LocText(MaxedText), {at.x - (0.5f * w - 5.0f), at.y - 0.5f * h});
        widgets.Box->SetTextId(MaxedTextId);
        break;
    }
}

void CTowerUpgradeScreen_Phone::SetUpgradeName(uint32_t path, const std::string& id)
{
    SPath& widgets = m_Paths[path];
    CSpriteButton& button = *widgets.Button;
    widgets.NameText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    widgets.NameText->SetWrapWidth(false, 0.75f * button.GetScaledW());
    widgets.NameText->SetXY(button.GetX() - (button.GetScaledW() - 21.0f),
                            button.GetY() - 0.925f * button.GetScaledH());
    // The same id keeps its text, so repeated refreshes do not set it again. SetLockText clears
    // NameEntry, which is what brings the name back after a lock text was shown.
    if (widgets.NameEntry && widgets.NameEntry->id == id)
        return;
    widgets.NameEntry = m_pLoc ? m_pLoc->GetTextEntry(id) : nullptr;
    widgets.NameText->SetText(widgets.NameEntry ? widgets.NameEntry->text : std::string());
}

void CTowerUpgradeScreen_Phone::SetLockText(uint32_t path, const std::string& text, CVec2 at)
{
    SPath& widgets = m_Paths[path];
    widgets.NameText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    widgets.NameText->SetWrapWidth(false, 0.0f);
    widgets.NameText->SetXY(at);
    widgets.NameEntry = nullptr;
    if (widgets.NameText->GetText() != text)
        widgets.NameText->SetText(text);
}

void CTowerUpgradeScreen_Phone::UpdatePortrait()
{
    const int32_t leading = CTowerUpgradePaths::GetLeadingPath(*m_pSelectedTower);
    if (leading < 0)
    {
        m_pPortrait->SetSpriteInfo(m_pTowerInfo ? Frame(Sheet, m_pTowerInfo->Icon) : nullptr, false);
        return;
    }
    const auto level =
        static_cast<uint32_t>(m_pSelectedTower->GetUpgradeLevel(static_cast<uint32_t>(leading)));
    // level - 1 is the index of the last upgrade bought, so level 3 shows the avatar of index 2.
    // The leading path must have at least one upgrade: an unsigned 0 - 1 would wrap to a huge
    // index.
    const SSpriteInfo* avatar = m_pSystemPointers->m_pTowerFactory->GetUpgradeAvatar(
        m_pSelectedTower->m_TowerType, {static_cast<uint32_t>(leading), level - 1});
    // Without an avatar the current portrait stays; RefreshAll therefore puts the tower's basic
    // icon in place before it calls UpdatePortrait.
    if (avatar)
        m_pPortrait->SetSpriteInfo(const_cast<SSpriteInfo*>(avatar), false);
}

// An unconfirmed press may only open the dialog. Its yes button comes back through ButtonPressed
// as "GenericConfirmYes", which calls this again for path 0 with confirmed set.
void CTowerUpgradeScreen_Phone::PressUpgrade(uint32_t path, bool confirmed)
{
    if (!confirmed && path == 0 && m_pTowerInfo && m_pTowerInfo->ConfirmLevel4FirstUpgrade &&
        m_pSelectedTower->GetUpgradeLevel(0) == ConfirmedLevel)
    {
        SGenericConfirmationScreenData data(this, LocText(ConfirmTitleText), LocText(ConfirmTitleText + 1),
                                            LocText(ConfirmTitleText + 2), LocText(ConfirmTitleText + 3));
        OpenChildScreen(this, "GenericConfirmationScreen", m_pSystemPointers, &data, 0, -1.0f);
        return;
    }
    BuyPath(path);
}

void CTowerUpgradeScreen_Phone::BuyPath(uint32_t path)
{
    if (!m_pTowerInfo ||
        m_Rules.GetUpgradeAvailability(m_pSelectedTower, m_pTowerInfo, path) != eUpgradeAvailable)
        return;
    m_Paths[path].Computed = eUpgradeUnknown;
    if (!m_Rules.BuyUpgrade(*m_pSelectedTower, *m_pTowerInfo, path))
        return;
    RefreshUpgradePaths();
    UpdateSellText();
    UpdatePortrait();
    RefreshModePanel();
    RefreshAbilityRow();
}
