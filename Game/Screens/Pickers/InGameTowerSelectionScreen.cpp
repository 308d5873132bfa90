/*
 * Runs the pick, drag and drop of a tower that an aircraft is to carry. In stage 0 a touch goes to
 * Pick, which chooses the nearest selectable tower and moves to stage 1; there Drag tests each
 * position and Drop either starts the redeploy or returns to stage 0. The picked tower is moved
 * only for a moment, to test or draw it, and is put back each time. Close is the common exit: it
 * refunds the weapon when asked and clears the pointers, and a null m_pAircraft stops input and
 * events.
 */
#include "Game/Screens/Pickers/InGameTowerSelectionScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/RedeployTowerTask.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Pickers/PickerScreens.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DebugCircle.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <array>

namespace
{
// Towers no aircraft may carry: a tower of the type is kept where it stands once both its upgrade
// levels reach the minimums.
struct SCarryExclusion
{
    // Both levels must reach their minimum for the rule to apply. Minimums of 0 and 0 hold back
    // the type at every level, while 4 and 0 still lets a SuperZedezo with a first level of 3 be
    // carried.
    uint64_t Type;
    int32_t MinimumA;
    int32_t MinimumB;
};
constexpr std::array<SCarryExclusion, 4> CarryExclusions{{{TowerType::WizardLord, 0, 0},
                                                          {TowerType::ZedezoVillage, 0, 0},
                                                          {TowerType::BananaFarm, 0, 0},
                                                          {TowerType::SuperZedezo, 4, 0}}};

bool IsCarryExcluded(const CBaseTower& tower)
{
    return std::any_of(CarryExclusions.begin(), CarryExclusions.end(),
                       [&tower](const SCarryExclusion& rule)
                       {
                           return tower.m_TowerType == rule.Type &&
                                  tower.GetUpgradeLevel(0) >= rule.MinimumA &&
                                  tower.GetUpgradeLevel(1) >= rule.MinimumB;
                       });
}

// The soft shadow under a carried tower: rings of one disc, three steps down by 3, each followed
// by one 0.85 smaller.
constexpr std::array<float, 6> ShadowRadii{35.0f, 34.15f, 32.0f, 31.15f, 29.0f, 28.15f};
// The alpha of 22 out of 255 is for a single circle; DrawShadow draws six of them around the same
// centre.
const CRGBA ShadowColour{0, 0, 0, 22};
const CRGBA RefusedShadowColour{255, 0, 0, 22};
} // namespace

CInGameTowerSelectionScreen::CInGameTowerSelectionScreen(CGameSystemPointers* pointers)
    : CPickerScreen(ScreenName, pointers)
{
}

CInGameTowerSelectionScreen::~CInGameTowerSelectionScreen() = default;

void CInGameTowerSelectionScreen::Init(const IScreenData* data)
{
    CPickerScreen::Init(data);
    const auto* packet = dynamic_cast<const SInGameTowerSelectionData*>(data);
    m_pGameScreen = m_pSystemPointers->m_pGameScreen;
    m_pMap = m_pGameScreen ? m_pGameScreen->GetMap() : nullptr;
    if (packet)
    {
        // Stored before the checks below, so that Close(true) can still refund the weapon when the
        // aircraft or the map is missing.
        m_pAircraft = packet->Tower;
        m_pWeapon = packet->Weapon;
        m_pOwner = m_pAircraft ? m_pAircraft->GetParentTower() : nullptr;
    }
    if (!packet || !m_pAircraft || !m_pMap)
    {
        SKY_LOG("The tower selection was opened without an aircraft over a game; it closes");
        Close(true);
        return;
    }
    m_fHintX = Pickers::HintX(*this, m_pMap);
    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(Pickers::HintFont) : nullptr;
    m_pHint = Pickers::MakeHint(font, m_pLoc ? m_pLoc->GetText(HintText) : std::string(), m_fHintX,
                                Pickers::HintRed);
    m_pReticule = Pickers::MakeReticule(m_pTextureManager, m_pEventManager, Pickers::SmallReticule, {});
    // Reached only when the screen stays open. After an early close the overlay has nothing
    // attached, and its Hide in Uninit does nothing.
    m_PartnerHalf.Attach(*m_pGameScreen);
}

void CInGameTowerSelectionScreen::Uninit()
{
    // The overlay belongs to the game screen and outlives this picker, so it must be made
    // transparent here or it would stay visible. No refund happens in Uninit; that is left to
    // Close.
    m_PartnerHalf.Hide();
    m_pReticule.reset();
    m_pHint.reset();
    m_pShadow.reset();
    m_pAircraft = nullptr;
    m_pWeapon = nullptr;
    m_pPickedTower = nullptr;
    CPickerScreen::Uninit();
}

std::vector<CBaseTower*> CInGameTowerSelectionScreen::GetSelectableTowers(CVec2 point, float radius) const
{
    const CTowerManager& manager = *m_pSystemPointers->m_pTowerManager;
    std::vector<CBaseTower*> towers;
    if (radius > 0.0f)
        manager.GetTowersInRange(towers, point.x, point.y, radius);
    else
        towers = manager.GetLiveTowers();
    const int32_t local = m_pGameScreen ? m_pGameScreen->GetPacket().localPlayerIndex : 0;
    // Drops the carrying aircraft, every other aircraft, towers of another player's slot and the
    // excluded types. Pick and the markers in Draw share this filter, so what is marked is what
    // can be picked.
    std::erase_if(towers,
                  [this, local](const CBaseTower* tower)
                  {
                      return tower == m_pAircraft || tower->m_Properties.IsAircraft ||
                             tower->m_PlayerSlot != local || IsCarryExcluded(*tower);
                  });
    return towers;
}

void CInGameTowerSelectionScreen::Close(bool refund)
{
    // The base class is called by name: this class's own Cancel calls Close, so going through it
    // would recurse without end.
    CPickerScreen::Cancel();
    // The refund needs the weapon pointer, so it comes before the clearing. A second Close finds
    // null and can't refund twice.
    if (refund && m_pWeapon)
        m_pWeapon->SetReady();
    m_pWeapon = nullptr;
    m_pAircraft = nullptr;
    m_pOwner = nullptr;
    m_pPickedTower = nullptr;
}

bool CInGameTowerSelectionScreen::KeepsOpenAtRoundEnd() const
{
    return Pickers::RoundEndKeepsOpen(m_pGameScreen, true);
}

void CInGameTowerSelectionScreen::BackButtonPressed()
{
    Close(true);
}

void CInGameTowerSelectionScreen::ProcessInput(const GameTime& time)
{
    if (!m_pAircraft || !m_pInput || m_state != STATE_RUNNING)
        return;
    // Picking reacts only to the start of a touch and returns, so dragging begins in a later
    // frame, with the same finger still down.
    if (m_Stage == 0)
    {
        if (m_pInput->TouchHasFlags(0, TOUCH_BEGAN))
            Pick(ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN)));
        return;
    }
    if (m_pInput->TouchHasFlags(0, TOUCH_DOWN))
        Drag(ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT)), time.deltaSeconds);
    else if (m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        Drop();
}

void CInGameTowerSelectionScreen::Pick(CVec2 point)
{
    CBaseTower* picked = Pickers::NearestTower(GetSelectableTowers(point, Pickers::PickRadius), point);
    // A touch with no selectable tower in reach ends the whole picker with a refund; it doesn't
    // wait for another try.
    if (!picked)
    {
        Close(true);
        return;
    }
    m_Stage = 1;
    m_pPickedTower = picked;
    // Stays false until Drag has tested a position, so a touch released before any drag puts the
    // tower back instead of dropping it at an old m_DropPoint.
    m_bValid = false;
    if (m_pReticule)
        m_pReticule->SetXY(point);
}

void CInGameTowerSelectionScreen::Drag(CVec2 point, float seconds)
{
    if (m_pReticule)
        m_pReticule->SetXY(point);
    // The placement test takes the tower itself, not a point, so the tower is moved under the
    // finger for the test and returned at once. Without the return it would stand at the finger
    // even if the drop were refused.
    const CVec2 home = m_pPickedTower->GetXY();
    m_pPickedTower->SetXY(point);
    m_bValid = m_pMap->CanPlaceTower(m_pPickedTower, nullptr);
    m_pPickedTower->SetXY(home);
    // Called even when the spot is already refused, because Step also advances the overlay's fade.
    // The partner's half overrules a valid spot.
    if (m_PartnerHalf.Step(point.x, seconds))
        m_bValid = false;
    m_DropPoint = point;
}

void CInGameTowerSelectionScreen::Drop()
{
    // A refused drop keeps the picker open and the weapon unrefunded, and the player can pick
    // again.
    if (!m_bValid)
    {
        m_Stage = 0;
        m_pPickedTower = nullptr;
        return;
    }
    // Copied first, because Close clears the members that the redeploy still needs.
    CBaseTower* aircraft = m_pAircraft;
    CBaseTower* picked = m_pPickedTower;
    const CVec2 drop = m_DropPoint;
    // No refund: the weapon has been used.
    Close(false);
    m_pSystemPointers->m_pTowerManager->SortTowers();
    // The data carries a plain tower pointer, and this flag is what justifies the static_cast
    // below. A tower that isn't an aircraft ends the picker without a redeploy.
    if (!aircraft->m_Properties.IsAircraft)
        return;
    static_cast<CAircraft*>(aircraft)->BeginRedeploy(picked->GetTowerId(), drop);
    const CVec2 anchor = AnchorOf(*aircraft);
    // The drop is sent relative to the aircraft's anchor: a drop at (300, 200) with the anchor at
    // (250, 180) goes out as (50, 20).
    m_pGameScreen->SendNetworkEvent(SOpponentRedeploy{.AircraftId = aircraft->GetTowerId(),
                                                      .TargetTowerId = picked->GetTowerId(),
                                                      .X = drop.x - anchor.x,
                                                      .Y = drop.y - anchor.y});
}

void CInGameTowerSelectionScreen::Draw()
{
    Pickers::DrawDimmedGame();
    if (m_pHint)
        m_pHint->Draw(true);
    if (!m_pAircraft || !m_pReticule)
        return;
    if (m_Stage == 0)
    {
        // The one reticule is drawn at each selectable tower in turn as its marker, then returned
        // to where it was.
        const CVec2 rest = m_pReticule->GetXY();
        for (CBaseTower* tower : GetSelectableTowers({}, 0.0f))
        {
            m_pReticule->SetXY(tower->GetXY());
            m_pReticule->Draw(true);
        }
        m_pReticule->SetXY(rest);
        return;
    }
    m_pReticule->Draw(true);
    DrawShadow();
    if (!m_pPickedTower)
        return;
    // The tower is drawn a second time at the reticule, by moving it there and back, so its real
    // position is unchanged once the frame is drawn.
    const CVec2 home = m_pPickedTower->GetXY();
    m_pPickedTower->SetXY(m_pReticule->GetXY());
    m_pPickedTower->Draw(true);
    m_pPickedTower->SetXY(home);
}

void CInGameTowerSelectionScreen::DrawShadow()
{
    // Created on first use and kept until Uninit. The radius and colours given here are
    // overwritten before each draw.
    if (!m_pShadow)
        m_pShadow = std::make_unique<CDebugCircle>(CVec2{}, 1.0f, CRGBA{255, 255, 255, 128}, 360.0f);
    const CRGBA colour = m_bValid ? ShadowColour : RefusedShadowColour;
    m_pShadow->SetColours(colour, colour);
    m_pShadow->SetXY(m_pReticule->GetXY());
    for (const float radius : ShadowRadii)
    {
        m_pShadow->SetRadius(radius);
        m_pShadow->Draw(true);
    }
}

void CInGameTowerSelectionScreen::HandleEvent(CTowerRemovedEvent* event)
{
    if (!m_pAircraft)
        return;
    // The launching tower's removal ends the picker in the same way as the aircraft's.
    if (event->Tower == m_pAircraft || (m_pOwner && event->Tower == m_pOwner))
    {
        // The weapon goes with its aircraft.
        m_pWeapon = nullptr;
        Close(false);
        return;
    }
    // Here the aircraft and its weapon are still present, so the lost pick is refunded.
    if (m_pPickedTower && event->Tower == m_pPickedTower)
        Close(true);
}
