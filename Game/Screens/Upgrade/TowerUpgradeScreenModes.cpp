// The upgrade menu's mode panel: target mode, flight, set target and bank collection.
#include "Game/Screens/Upgrade/TowerUpgradeScreen_Phone.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Game/Screens/Upgrade/AircraftPathData.h"
#include "Game/Screens/Upgrade/TowerUpgradeInfoBox.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
// Numbers of localised texts passed to LocText. The text of NamedModeText is a format that takes
// the mode's name.
constexpr uint32_t NamedModeText = 502;
constexpr uint32_t ManualActiveText = 504;
constexpr uint32_t ManualPassiveText = 503;
constexpr uint32_t CollectText = 250;
constexpr int32_t FlightPathCount = 3;
constexpr float ModeBoxX = -65.0f;
constexpr float ModeBoxY = 92.0f;
constexpr float CollectBoxY = 88.0f;
// Modes for which BuildTargetModePanel leaves the box bare, without message, icon or arrows.
// Tested as a bit mask.
constexpr uint32_t NoMessageModes = TargetMode::AnyInRange | TargetMode::Any | TargetMode::None;
const CRGBA BankWhite{255, 255, 255, 255};
// Indexed by the aircraft's flight path index, so the order matters and the length must stay
// FlightPathCount.
constexpr const char* PathShapeFrames[FlightPathCount] = {
    "zedezo_ace_path_shape_eight", "zedezo_ace_path_shape_infinity", "zedezo_ace_path_shape_circular"};

// The target mode's icon; a built panel shows ManualActive as "set", a stepped one as "lock".
const char* TargetModeIcon(uint32_t mode, bool stepped)
{
    switch (mode)
    {
    case TargetMode::Last:
        return "target_last";
    case TargetMode::Close:
        return "target_close";
    case TargetMode::Strong:
        return "target_strong";
    case TargetMode::ManualActive:
        return stepped ? "target_lock" : "target_set";
    case TargetMode::ManualPassive:
        return "target_follow_touch";
    case TargetMode::Submerge:
        return "target_submerge";
    default:
        return "target_first";
    }
}

struct SFlightModeLook
{
    uint32_t Text; // 0: an empty message
    const char* Icon;
};

// A mode without a look returns a null icon, on which the callers leave the present icon alone.
SFlightModeLook FlightModeLook(uint32_t mode)
{
    switch (mode)
    {
    case FlightMode::Patrol:
        return {499, "target_patrol"};
    case FlightMode::FollowPlayer:
        return {498, "target_follow_touch"};
    case FlightMode::LockInPlace:
        return {500, "target_lock"};
    case FlightMode::Pursuit:
        return {501, "target_pursuit"};
    default:
        return {0, nullptr};
    }
}

int32_t WrapIndex(int32_t index, int32_t count)
{
    // C++ keeps the sign of the dividend in a remainder, hence the added count: index -1 of 3
    // gives (-1 + 3) % 3 = 2, and index 3 gives 0. The count must not be 0.
    return ((index % count) + count) % count;
}
} // namespace

// Takes the first child tower that is both flagged as an aircraft and really of that class. Null
// without a selection or such a child, so callers must check.
CAircraft* CTowerUpgradeScreen_Phone::FirstAircraft() const
{
    if (!m_pSelectedTower)
        return nullptr;
    for (CBaseTower* child : m_pSelectedTower->GetChildTowers())
        if (child->m_Properties.IsAircraft)
            if (auto* aircraft = dynamic_cast<CAircraft*>(child))
                return aircraft;
    return nullptr;
}

// The tower's own list wins over its definition's; the two are not merged. Needs a selected tower.
std::vector<uint32_t> CTowerUpgradeScreen_Phone::SelectableTargetModes() const
{
    if (!m_pSelectedTower->m_AvailableTargetModes.empty())
        return m_pSelectedTower->m_AvailableTargetModes;
    return m_pTowerInfo ? m_pTowerInfo->TargetModes : std::vector<uint32_t>{};
}

// The two manual modes have whole sentences of their own. Any other mode puts its name into a
// shared format, where a mode named X is looked up as LOC_TARGET_MODE_X and falls back to the bare
// X when there is no such text.
std::string CTowerUpgradeScreen_Phone::TargetModeMessage(uint32_t mode) const
{
    if (mode == TargetMode::ManualActive)
        return LocText(ManualActiveText);
    if (mode == TargetMode::ManualPassive)
        return LocText(ManualPassiveText);
    const char* name = NameOfBit(TargetMode::Names, mode);
    const std::string bare = name ? name : "";
    const std::string id = "LOC_TARGET_MODE_" + bare;
    const std::string shown = m_pLoc && m_pLoc->HasText(id) ? m_pLoc->GetText(id) : bare;
    return StringHelper::Format(LocText(NamedModeText), shown);
}

// The box is taken off the panel layer before it is freed, so the layer keeps no dangling pointer.
// Arrows and icon go before the box because they were made with it as their parent.
void CTowerUpgradeScreen_Phone::DeleteModeWidgets()
{
    if (m_pModeBox)
        m_PanelLayer.RemoveChild(m_pModeBox.get());
    m_pPreviousArrow.reset();
    m_pNextArrow.reset();
    m_pModeIcon.reset();
    m_pModeBox.reset();
}

// Clears the old widgets first, so a panel built on this starts from an empty box and adds its
// icon and arrows afterwards.
void CTowerUpgradeScreen_Phone::MakeModeBox(const std::string& name, const std::string& frame, float y,
                                            bool pressLook)
{
    DeleteModeWidgets();
    m_pModeBox = MakeButton(name, frame, &m_PanelLayer, {ModeBoxX, y}, SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    m_pModeBox->SetPressLook(pressLook);
}

void CTowerUpgradeScreen_Phone::MakeModeIcon(const std::string& frame)
{
    // The box hangs from its top centre, so half its height down is its middle. The box must
    // already exist.
    m_pModeIcon = MakeSprite(frame, m_pModeBox.get(), {0.0f, m_pModeBox->GetHalfH()}, SPRITE_ALIGN_CENTRE,
                             SPRITE_ALIGN_CENTRE);
}

void CTowerUpgradeScreen_Phone::MakeArrows(const char* previous, const char* next, CVec2 previousHit,
                                           CVec2 nextHit)
{
    // Needs the mode box. With half sizes of 40 and 30 the arrows stand at x -43 and 43, y 30,
    // which is 3 outside each edge; rounding keeps them on whole coordinates.
    const float halfW = m_pModeBox->GetHalfW();
    const float halfH = m_pModeBox->GetHalfH();
    m_pPreviousArrow =
        MakeButton(previous, "arrow", m_pModeBox.get(), {std::round(-3.0f - halfW), std::round(halfH)},
                   SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
    // Both arrows use the same frame, so the previous one is flipped to point the other way.
    m_pPreviousArrow->SetScaleX(-m_pPreviousArrow->GetScale().x);
    m_pNextArrow = MakeButton(next, "arrow", m_pModeBox.get(), {std::round(halfW + 3.0f), std::round(halfH)},
                              SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
    m_pPreviousArrow->SetHitAreaScale(previousHit);
    m_pNextArrow->SetHitAreaScale(nextHit);
}

void CTowerUpgradeScreen_Phone::ShowMessage(const std::string& text)
{
    // The text goes first because it may change the box's width, against which Show measures how
    // far the box is already out.
    m_pMessageBox->SetText(text);
    m_pMessageBox->Show(m_bInfoShown ? CTowerUpgradeInfoBox::NoLimit : MessageSeconds);
}

// One bank weapon in any slot is enough; empty slots are passed over.
bool CTowerUpgradeScreen_Phone::IsBankTower() const
{
    if (!m_pSelectedTower)
        return false;
    for (size_t index = 0; index < m_pSelectedTower->GetWeaponSlotCount(); ++index)
    {
        const CWeapon* weapon = m_pSelectedTower->GetWeaponSlot(index)->GetWeapon();
        if (weapon && weapon->Settings.WeaponType == WeaponType::ZedezoBank)
            return true;
    }
    return false;
}

// Chooses the panel by the kind of tower first and by its target mode second, and updates the
// reticule on each way out. The bank test comes first, so a bank weapon overrides the tower type.
// Apart from that test, a selected tower is taken for granted.
void CTowerUpgradeScreen_Phone::RefreshModePanel()
{
    if (IsBankTower())
    {
        HidePopsCounter();
        BuildCollectPanel();
        UpdateReticule();
        return;
    }
    if (m_pSelectedTower->m_TowerType == TowerType::ZedezoAce ||
        m_pSelectedTower->m_TowerType == TowerType::HeliPilot)
    {
        BuildFlightPanel();
        BuildPopsCounter();
        UpdateReticule();
        return;
    }
    const uint32_t mode = m_pSelectedTower->GetTargetMode();
    // Counts the modes of the definition, not the tower's own list. One or none means there is
    // nothing to switch between.
    const size_t n = m_pTowerInfo ? m_pTowerInfo->TargetModes.size() : 0;
    bool enabled = true;
    if ((mode == TargetMode::AnyInRange || mode == TargetMode::Any) && n <= 1)
    {
        m_pMessageBox->SetVisible(false);
        BuildPopsCounter();
        enabled = false;
    }
    else if (mode == TargetMode::ManualActive)
    {
        // With manual aim as the single mode the box becomes a button for setting the target.
        // Otherwise the player needs the arrows to reach the other modes.
        if (n == 1)
        {
            BuildPopsCounter();
            BuildSetTargetPanel();
        }
        else
        {
            BuildTargetModePanel();
            BuildPopsCounter();
        }
    }
    else if (mode == TargetMode::ManualPassive && n <= 1)
    {
        m_pMessageBox->SetVisible(false);
        BuildPopsCounter();
        enabled = false;
    }
    else if (mode == TargetMode::None)
    {
        m_pMessageBox->SetVisible(false);
        HidePopsCounter();
        enabled = false;
    }
    else
    {
        BuildTargetModePanel();
        BuildPopsCounter();
    }
    // The branches that clear the flag build no box of their own, so this disables one that still
    // stands from an earlier build.
    if (m_pModeBox)
        m_pModeBox->SetDisabled(!enabled);
    UpdateReticule();
}

void CTowerUpgradeScreen_Phone::BuildTargetModePanel()
{
    MakeModeBox("", "target_box", ModeBoxY, false);
    const uint32_t mode = m_pSelectedTower->GetTargetMode();
    if ((mode & NoMessageModes) != 0)
    {
        m_pMessageBox->SetVisible(false);
        return;
    }
    m_pMessageBox->SetVisible(true);
    UpdateReticule();
    m_pMessageBox->SetText(TargetModeMessage(mode));
    MakeModeIcon("target_first");
    m_pModeIcon->SetSpriteInfo(Frame(Sheet, TargetModeIcon(mode, false)), false);
    const size_t own = m_pSelectedTower->m_AvailableTargetModes.size();
    const bool definitionOffers = m_pTowerInfo && !m_pTowerInfo->TargetModes.empty();
    // Follows the choice in SelectableTargetModes: a list of the tower's own needs at least two
    // modes to get arrows, and only an empty one lets the definition decide.
    if (own > 1 || (own == 0 && definitionOffers))
    {
        // This sprite only serves to measure the arrow. A box 80 wide and an arrow 20 wide give
        // 0.5 * 80 / 20 = 2, so each arrow's hit area covers half the box's width.
        CSprite arrow(Frame(Sheet, "arrow"), false, 0.0f, 0.0f);
        const float factor =
            arrow.GetScaledW() > 0.0f ? 0.5f * m_pModeBox->GetScaledW() / arrow.GetScaledW() : 1.0f;
        MakeArrows("PrevTargetMode", "NextTargetMode", {factor, 1.0f}, {factor, 1.0f});
    }
}

// Moves by the given step through the selectable modes and wraps at both ends: from the first of
// four, a step of -1 leads to the fourth. The tower, the message, the icon and the co-op partner
// all get the new mode.
void CTowerUpgradeScreen_Phone::CycleTargetMode(int32_t step)
{
    const std::vector<uint32_t> modes = SelectableTargetModes();
    const uint32_t current = m_pSelectedTower->GetTargetMode();
    const auto found = std::find(modes.begin(), modes.end(), current);
    // A current mode outside the list has no neighbours to step to, so nothing changes and nothing
    // is sent.
    if (found == modes.end())
        return;
    const auto count = static_cast<int32_t>(modes.size());
    const uint32_t mode =
        modes[static_cast<size_t>(WrapIndex(static_cast<int32_t>(found - modes.begin()) + step, count))];
    m_pSelectedTower->SetTargetMode(mode);
    ShowMessage(TargetModeMessage(mode));
    if (m_pModeIcon)
        m_pModeIcon->SetSpriteInfo(Frame(Sheet, TargetModeIcon(mode, true)), false);
    if (mode == TargetMode::ManualActive)
        OpenManualTargetScreen();
    UpdateReticule();
    m_pGameScreen->SendNetworkEvent(SOpponentTowerTargetModeChanged{.TowerId = m_pSelectedTower->GetTowerId(),
                                                                    .Mode = static_cast<int32_t>(mode)});
}

// Unlike the other target panel, the box itself is pressed here, so it has a name and the press
// look but no arrows.
void CTowerUpgradeScreen_Phone::BuildSetTargetPanel()
{
    DeleteModeWidgets();
    UpdateReticule();
    MakeModeBox("SetManualTarget", "target_box", ModeBoxY, true);
    m_pMessageBox->SetText(LocText(ManualActiveText));
    MakeModeIcon("target_set");
    m_pMessageBox->SetVisible(true);
}

void CTowerUpgradeScreen_Phone::OpenManualTargetScreen()
{
    // The packet lives on the stack, so the opened screen must take what it needs from it before
    // OpenChildScreen returns. The parent is the game screen, not this menu, which closes right
    // afterwards.
    SManualTargetData data;
    data.Tower = m_pSelectedTower;
    OpenChildScreen(m_pGameScreen, CTowerPlacementScreen::ManualTargetScreenName, m_pSystemPointers, &data, 0,
                    -1.0f);
    CloseMenu();
}

// Shows the flight mode of the first aircraft, or the shape of its path while it follows one.
// Without an aircraft it returns before touching the present widgets.
void CTowerUpgradeScreen_Phone::BuildFlightPanel()
{
    CAircraft* aircraft = FirstAircraft();
    if (!aircraft)
        return;
    MakeModeBox("NextFlightMode", "target_box", ModeBoxY, false);
    // The box only shows the mode; the arrows change it.
    m_pModeBox->RemoveDelegate(this);
    const uint32_t mode = aircraft->GetFlightMode();
    if (mode == FlightMode::FollowPath)
    {
        // Each frame is looked up once and kept. CycleFlightMode takes its icons from this array
        // without filling it, so all three are needed here, not just the current one.
        for (int32_t index = 0; index < FlightPathCount; ++index)
            if (!m_PathShapes[static_cast<size_t>(index)])
                m_PathShapes[static_cast<size_t>(index)] = Frame(Sheet, PathShapeFrames[index]);
        MakeModeIcon(PathShapeFrames[0]);
        // Keeps the index inside the array: -1 becomes 0 and 7 becomes 2.
        const int32_t index = std::clamp(aircraft->GetFlightPathIndex(), 0, FlightPathCount - 1);
        m_pModeIcon->SetSpriteInfo(m_PathShapes[static_cast<size_t>(index)], false);
        m_pMessageBox->SetVisible(false);
    }
    else
    {
        const SFlightModeLook look = FlightModeLook(mode);
        m_pMessageBox->SetVisible(true);
        m_pMessageBox->SetText(look.Text ? LocText(look.Text) : std::string());
        // This frame is a placeholder that gives the icon a sprite; it stays visible if the mode
        // has no icon.
        MakeModeIcon(PathShapeFrames[0]);
        if (look.Icon)
            m_pModeIcon->SetSpriteInfo(Frame(Sheet, look.Icon), false);
    }
    // The hit areas split the box's width unevenly, a quarter for previous and three quarters for
    // next. With a box of 80 and an arrow of 20 the factors are 1 and 3. An arrow without width
    // gets 1 instead of a division by zero.
    CSprite arrow(Frame(Sheet, "arrow"), false, 0.0f, 0.0f);
    const float arrowW = std::fabs(arrow.GetScaledW());
    const float boxW = m_pModeBox->GetScaledW();
    MakeArrows("PrevFlightMode", "NextFlightMode", {arrowW > 0.0f ? 0.25f * boxW / arrowW : 1.0f, 2.0f},
               {arrowW > 0.0f ? 0.75f * boxW / arrowW : 1.0f, 2.0f});
}

// Steps through path shapes while the aircraft follows a path, and through its available flight
// modes otherwise. Both send the same event type, whose value is then a path index or a flight
// mode.
void CTowerUpgradeScreen_Phone::CycleFlightMode(int32_t step)
{
    if (!m_pSelectedTower)
    {
        SKY_LOG("Null Selected Tower ");
        return;
    }
    CAircraft* aircraft = FirstAircraft();
    if (!aircraft)
    {
        SKY_LOG("Tower has no aircraft! %X", static_cast<unsigned long long>(m_pSelectedTower->m_TowerType));
        return;
    }
    if (aircraft->GetFlightMode() == FlightMode::FollowPath)
    {
        // From the last shape, index 2, a step of 1 gives 3 and wraps to 0.
        const int32_t index = WrapIndex(aircraft->GetFlightPathIndex() + step, FlightPathCount);
        aircraft->SetFlightPath(index, false);
        if (m_pModeIcon)
            m_pModeIcon->SetSpriteInfo(m_PathShapes[static_cast<size_t>(index)], false);
        m_pGameScreen->SendNetworkEvent(SOpponentFlightPathChanged{.AircraftId = aircraft->GetTowerId(),
                                                                   .Value = static_cast<int32_t>(index)});
        return;
    }
    const std::vector<uint32_t>& modes = aircraft->GetFlightSettings().AvailableFlightModes;
    // Searches from the back, so if a mode is listed twice the later entry counts as the current
    // one.
    const auto found = std::find(modes.rbegin(), modes.rend(), aircraft->GetFlightMode());
    if (found == modes.rend())
        return;
    // Turns the reverse distance into a forward index: in a list of four, a match one step from
    // the end is 3 - 1 = 2.
    const auto position =
        static_cast<int32_t>(modes.size() - 1) - static_cast<int32_t>(found - modes.rbegin());
    const uint32_t mode =
        modes[static_cast<size_t>(WrapIndex(position + step, static_cast<int32_t>(modes.size())))];
    const SFlightModeLook look = FlightModeLook(mode);
    if (mode == FlightMode::Patrol)
    {
        // The path screen tells the partner once the patrol is committed.
        SAircraftPathData data;
        data.Aircraft = aircraft;
        OpenChildScreen(m_pGameScreen, "AircraftPathScreen", m_pSystemPointers, &data, 0, -1.0f);
        CloseMenu();
    }
    else
        aircraft->SetFlightMode(mode);
    ShowMessage(look.Text ? LocText(look.Text) : std::string());
    if (look.Icon && m_pModeIcon)
        m_pModeIcon->SetSpriteInfo(Frame(Sheet, look.Icon), false);
    if (mode != FlightMode::Patrol)
        m_pGameScreen->SendNetworkEvent(SOpponentFlightPathChanged{.AircraftId = aircraft->GetTowerId(),
                                                                   .Value = static_cast<int32_t>(mode)});
}

void CTowerUpgradeScreen_Phone::BuildCollectPanel()
{
    DeleteModeWidgets();
    // The balance replaces the pops counter, so the widgets of both are dropped before the new
    // text is made.
    m_pBankText.reset();
    m_pPopsText.reset();
    m_pPopsIcon.reset();
    MakeModeBox("CollectBalance", "zedezo_bank_collect_button", CollectBoxY, true);
    MakeModeIcon("target_collect");
    m_pMessageBox->SetText(LocText(CollectText));
    m_pMessageBox->SetVisible(true);
    m_pBankText = MakeText(m_pMainFont22, &m_TextLayer, {-45.0f, 60.0f}, SPRITE_ALIGN_CENTRE,
                           SPRITE_ALIGN_CENTRE, "$0", BankWhite);
    // Must agree with the "$0" just written. If an old balance of 500 were kept here and the bank
    // still held 500, the update would see no change and leave "$0" standing.
    m_ShownBankBalance = 0;
    UpdateBankBalanceText();
}

// Adds up the money of all the tower's weapons. Does nothing while there is no bank text, so it
// has no effect before a collect panel is built.
void CTowerUpgradeScreen_Phone::UpdateBankBalanceText()
{
    if (!m_pBankText || !m_pSelectedTower)
        return;
    uint64_t balance = 0;
    for (size_t index = 0; index < m_pSelectedTower->GetWeaponSlotCount(); ++index)
        if (const CWeapon* weapon = m_pSelectedTower->GetWeaponSlot(index)->GetWeapon())
            balance += weapon->BankMoney;
    // Rebuilt only when the sum moves.
    if (balance == m_ShownBankBalance)
        return;
    m_ShownBankBalance = balance;
    m_pBankText->SetText("$" + std::to_string(balance));
}

// Asks every weapon of the selected tower to pay out, skipping empty slots. The shown balance is
// not touched here; it follows at the next UpdateBankBalanceText. The tower is not checked, so one
// must be selected.
void CTowerUpgradeScreen_Phone::CollectBankBalance()
{
    for (size_t index = 0; index < m_pSelectedTower->GetWeaponSlotCount(); ++index)
        if (CWeapon* weapon = m_pSelectedTower->GetWeaponSlot(index)->GetWeapon())
            weapon->GiveMoney();
}
