/*
 * Carries a tower from the moment it is picked until it is placed or cancelled. Init makes the
 * pending tower, ProcessInput moves it with the finger or pointer, and a release or the place
 * button leads to TryPlaceTower, which settles the cost before PlaceTower hands the tower to the
 * managers. m_pTower ties the steps together: while it is set, this screen still answers for an
 * unplaced tower, and placing or cancelling clears it. A tower that may be placed repeatedly is
 * followed by a new pending copy instead of the screen closing.
 */
#include "Game/Screens/TowerPlacementScreen.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Events/PlacementEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Masks/MapMaskModifier.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr const char* PlacementButtonName = "Trash";
constexpr const char* PlacementButtonSheet = "in_game_hud";
constexpr const char* PlacementButtonFrame = "plain_button";
constexpr const char* DragLockYesFrame = "drag_lock_yes";
constexpr const char* DragLockNoFrame = "drag_lock_no";
constexpr const char* InGameTextures = "InGame";
constexpr float MovedWhileDragging = -9999.0f;
constexpr float AircraftPlacementAngle = 90.0f;
// The co-op message that tells the partner of a new tower.
constexpr uint32_t PlacementAgentTip = 0x80;
constexpr uint32_t BananaFarmTip = 0x200;
constexpr uint32_t HeliPilotTip = 0x400;
const CRGBA PlaceableRange{0, 0, 0, 64};
const CRGBA RefusedRange{255, 0, 0, 64};

// The types put on the lane: they never wait for the place button.
bool IsRoadItem(const std::string& type)
{
    return type == "RoadSpikes" || type == "ExplodingPineapple" || type == "PuffetberryBush" ||
           type == "PuffetberryBushPro";
}

// Returns a separate list, so DiscardTower can detach children from the tower while walking it.
std::vector<CBaseTower*> AircraftOfTower(const CBaseTower& tower)
{
    std::vector<CBaseTower*> aircraft;
    for (CBaseTower* child : tower.GetChildTowers())
        if (child->m_Properties.IsAircraft)
            aircraft.push_back(child);
    return aircraft;
}

void PutAircraftAtTower(const CBaseTower& tower)
{
    for (CBaseTower* aircraft : AircraftOfTower(tower))
    {
        aircraft->SetXY(tower.GetXY());
        aircraft->SetAngle(AircraftPlacementAngle);
    }
}

// The circle of radius 1 at the point reaches into the rectangle of the button.
bool ButtonAreaHolds(const CBasePositionableObject& button, const CVec2& point)
{
    const CVec2 centre = button.GetXY();
    const float halfW = button.GetScaledW() * 0.5f;
    const float halfH = button.GetScaledH() * 0.5f;
    // Each difference is zero within the button's span and otherwise the gap to its edge. For a
    // button 60 wide centred at x 40, a point level with it at x 70.5 has a gap of 0.5 and counts,
    // while one at x 72 has a gap of 2 and does not.
    const float dx = std::max(std::abs(point.x - centre.x) - halfW, 0.0f);
    const float dy = std::max(std::abs(point.y - centre.y) - halfH, 0.0f);
    return dx * dx + dy * dy <= 1.0f;
}
} // namespace

CTowerPlacementScreen::CTowerPlacementScreen(CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
    const CPlayerProfileV1* profile = pointers ? pointers->m_pPlayerProfile : nullptr;
    // Scheme 1 means drag lock and scheme 2 the pointer, see IsPointerScheme. Without a profile
    // neither applies.
    m_bDragLock = profile && profile->GetControlScheme() == 1;
}

CTowerPlacementScreen::~CTowerPlacementScreen() = default;

void CTowerPlacementScreen::AddNoPlacementZone(float minX, float maxX, float minY, float maxY)
{
    m_NoPlacementZones.push_back({minX, maxX, minY, maxY});
}

void CTowerPlacementScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    // Subscribed ahead of the early exits below; Uninit unsubscribes without asking how far Init
    // got.
    CObserver<CRoundEndedEvent>::Subscribe(m_pEventManager);
    CObserver<CLostGameEvent>::Subscribe(m_pEventManager);
    StartUsingAsset(CAssetBag::Texture, InGameTextures);

    // The cast gives null for missing data as well as for a packet of another type, so both close
    // the screen.
    const auto* packet = dynamic_cast<const STowerPlacementData*>(data);
    if (!packet)
    {
        SKY_LOG("The tower placement screen was opened without a tower; it closes");
        KillScreen(this);
        return;
    }
    m_StartPosition = {packet->StartX, packet->StartY};
    m_bPlaceAtOnce = packet->PlaceAtOnce;
    m_bHideBeneathWhenTargeting = packet->HideBeneathWhenTargeting;
    if (IsRoadItem(packet->TowerType))
        m_bDragLock = false;

    m_pGameScreen = m_pSystemPointers->m_pGameScreen;
    m_pMap = m_pGameScreen ? m_pGameScreen->GetMap() : nullptr;
    if (!m_pMap)
    {
        SKY_LOG("No game to place the tower %s in; the placement closes", packet->TowerType);
        KillScreen(this);
        return;
    }
    const SPlayArea area = m_pMap->GetPlayArea();
    if (m_pGameScreen->m_Packet.isCoop)
    {
        // The partner's half is closed to this player. With a play area from x 0 to 480, player 0
        // is kept out of 240 to 480 and the other player out of 0 to 240.
        const float mid = (area.MinX + area.MaxX) * 0.5f;
        if (m_pGameScreen->m_Packet.localPlayerIndex == 0)
            AddNoPlacementZone(mid, area.MaxX, area.MinY, area.MaxY);
        else
            AddNoPlacementZone(area.MinX, mid, area.MinY, area.MaxY);
    }
    CreateButtons();

    m_DefinitionName = packet->TowerType + CTowerFactory::Extension;
    m_pTower = CreatePendingTower(m_StartPosition);
    if (!m_pTower)
    {
        SKY_LOG("No tower definition %s; the placement closes", m_DefinitionName);
        KillScreen(this);
        return;
    }
    m_Divider.Attach(*m_pGameScreen);
    // Under the pointer scheme the tower leaves the start position at once and goes to the
    // pointer.
    if (IsPointerScheme())
        FollowPointer(CanPlaceHere(nullptr));
}

CBaseTower* CTowerPlacementScreen::CreatePendingTower(const CVec2& at)
{
    std::unique_ptr<CBaseTower> made = m_pSystemPointers->m_pTowerFactory->InstantiateByName(
        m_DefinitionName, m_pGameScreen->m_Packet.localPlayerIndex);
    if (!made)
        return nullptr;
    CBaseTower* tower = made.release();
    // The manager only lists the tower as pending. This screen still has to delete it through
    // DiscardTower unless it gets placed.
    m_pSystemPointers->m_pTowerManager->AddPending(tower);
    tower->m_ShowRange = true;
    tower->SetXY(at);
    // Comes after SetXY because the aircraft copy the tower's position.
    PutAircraftAtTower(*tower);
    return tower;
}

void CTowerPlacementScreen::CreateButtons()
{
    const SPlayArea area = m_pMap->GetPlayArea();
    // Keeps the buttons on the screen when the play area begins left of x 0.
    const float left = std::max(area.MinX, 0.0f);
    m_pTrashButton.reset(MakeButton(DragLockNoFrame));
    const float w = m_pTrashButton->GetScaledW();
    const float h = m_pTrashButton->GetScaledH();
    m_pTrashButton->SetXY(left + w * 0.5f + w / 10.0f, area.MaxY - h * 0.5f - h / 10.0f);
    // The place and cancel buttons stand side by side, anchored by their bottom-left corners.
    m_pPlaceButton.reset(MakeButton(DragLockYesFrame));
    m_pPlaceButton->SetXY(left + w / 10.0f + w * 0.5f, area.MaxY - h / 10.0f - h * 0.5f);
    m_pCancelButton.reset(MakeButton(DragLockNoFrame));
    // With buttons 60 wide and left at 0, place is centred at x 36 and cancel at x 96. Trash
    // shares the spot of the place button, as Draw shows either the pair or the trash button,
    // depending on m_bDragLock.
    m_pCancelButton->SetXY(left + w / 10.0f + m_pPlaceButton->GetScaledW() + w * 0.5f,
                           area.MaxY - h / 10.0f - h * 0.5f);
}

CSpriteButton* CTowerPlacementScreen::MakeButton(const char* decoration)
{
    CTextureManager* textures = m_pTextureManager;
    SSpriteInfo* frame =
        textures ? textures->GetSpriteInfoPtr(PlacementButtonSheet, PlacementButtonFrame) : nullptr;
    // The three buttons share one name, so ButtonPressed tells them apart by pointer.
    auto* button = new CSpriteButton(m_pInput, PlacementButtonName, frame, true, 0.0f, 0.0f);
    button->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    SSpriteInfo* picture = textures ? textures->GetSpriteInfoPtr(PlacementButtonSheet, decoration) : nullptr;
    auto sprite = std::make_unique<CSprite>(picture, false, 0.0f, 0.0f);
    button->AddChild(sprite.get());
    // The button was given a bare pointer; the sprite is owned here and must live as long as the
    // button shows it.
    m_ButtonDecorations.push_back(std::move(sprite));
    return button;
}

void CTowerPlacementScreen::Uninit()
{
    CPuffetsBaseScreen::Uninit();
    m_Divider.Hide();
    // A tower still being placed when the screen goes is thrown away with it.
    if (m_pTower)
    {
        // Taken off the pending list before the delete, so the manager is not left with a pointer
        // to a destroyed tower.
        m_pSystemPointers->m_pTowerManager->RemovePending(m_pTower);
        DiscardTower(m_pTower);
        m_pTower = nullptr;
    }
    // The decorations belong to m_ButtonDecorations, so they are detached before the buttons and
    // then the sprites are destroyed.
    for (CSpriteButton* button : {m_pPlaceButton.get(), m_pCancelButton.get(), m_pTrashButton.get()})
        if (button)
            button->RemoveAllChildren();
    m_pPlaceButton.reset();
    m_pCancelButton.reset();
    m_pTrashButton.reset();
    m_ButtonDecorations.clear();
    CObserver<CRoundEndedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CLostGameEvent>::Unsubscribe(m_pEventManager);
    if (m_pInput)
        m_pInput->Reset();
}

void CTowerPlacementScreen::Start()
{
    CPuffetsBaseScreen::Start();
    if (!m_bPlaceAtOnce || !m_pTower)
        return;
    // Only an agent pays for a tower placed at once; without one nothing is placed.
    if (!UseAgent(*m_pTower))
    {
        SKY_LOG("No agent of %s to place at once; nothing is placed", m_DefinitionName);
        CancelPlacement();
        return;
    }
    // Init may have moved the tower to the pointer, so the packet's position is set again.
    // CanPlaceHere is not asked on this path: the position is taken as given.
    m_pTower->SetXY(m_StartPosition);
    PlaceTower(*m_pTower);
    // Cleared so that Uninit does not discard the tower that now stands in the game.
    m_pTower = nullptr;
    KillScreen(this);
}

void CTowerPlacementScreen::AppEnteredBackground()
{
    CPuffetsBaseScreen::AppEnteredBackground();
    CancelPlacement();
}

void CTowerPlacementScreen::BackButtonPressed()
{
    CancelPlacement();
}

void CTowerPlacementScreen::HandleEvent(CLostGameEvent* /*event*/)
{
    CancelPlacement();
}

void CTowerPlacementScreen::HandleEvent(CRoundEndedEvent* /*event*/)
{
    // In these two kinds of game a placement may run on past the end of a round.
    const bool keepsPlacing =
        m_pGameScreen && (m_pGameScreen->GetGameProfile()->m_Mode == CGameProfile::Vuraravori ||
                          m_pGameScreen->m_Packet.gameType == BossGame);
    if (!keepsPlacing)
        CancelPlacement();
}

bool CTowerPlacementScreen::IsPointerScheme() const
{
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    return profile && profile->GetControlScheme() == 2;
}

bool CTowerPlacementScreen::ShouldShowTrash() const
{
    if (!m_pTower)
        return false;
    // These two types get the trash button on every device. The bushes that IsRoadItem also lists
    // follow the layout tests below.
    if (m_pTower->m_TowerType == TowerType::RoadSpikes ||
        m_pTower->m_TowerType == TowerType::ExplodingPineapple)
        return true;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    if (screen.tablet == UI_PARADIGM_TABLET)
        return false;
    if (screen.tablet != UI_PARADIGM_PHONE)
        return true;
    return !IsWidePhoneLayout(screen);
}

bool CTowerPlacementScreen::IsInNoPlacementZone() const
{
    // Here the zones do not count, so a co-op tower may be dragged over the partner's half;
    // IsOnCoopSide still refuses it there when it is to be placed.
    if (CScreenInfo::GetInstance()->tablet == UI_PARADIGM_TABLET && !m_bDragLock)
        return false;
    const CVec2& at = m_pTower->GetXY();
    return std::any_of(m_NoPlacementZones.begin(), m_NoPlacementZones.end(),
                       [&at](const SPlacementZone& zone) {
                           // The edges do not belong to the zone: with a zone from x 240 to 480, a
                           // tower at exactly 240 is outside it.
                           return at.x > zone.MinX && at.x < zone.MaxX && at.y > zone.MinY &&
                                  at.y < zone.MaxY;
                       });
}

bool CTowerPlacementScreen::CanPlaceHere(CMapMaskModifier** modifier) const
{
    // This refusal leaves the modifier untouched, which is why callers start it at null.
    if (IsInNoPlacementZone())
        return false;
    return m_pMap->CanPlaceTower(m_pTower, modifier);
}

void CTowerPlacementScreen::ProcessInput(const GameTime& time)
{
    const bool showTrash = ShouldShowTrash();
    if (m_bDragLock)
    {
        m_pPlaceButton->ProcessInput();
        m_pCancelButton->ProcessInput();
    }
    else if (showTrash)
        m_pTrashButton->ProcessInput();
    // A button may have ended the placement.
    if (!m_pTower || !IsRunning())
        return;
    m_Divider.Step(m_pTower->GetX(), time.deltaSeconds);

    const bool touchDown = m_pInput->TouchHasFlags(0, TOUCH_DOWN);
    const bool pointer = IsPointerScheme();
    // Once the finger lifts, m_bTouchActive is what lets the pass go on to the placing branch.
    // Before the first touch the tower just waits.
    if (!m_bTouchActive && !touchDown && !pointer)
        return;
    CMapMaskModifier* modifier = nullptr;
    // Asked before this pass moves the tower. On a release nothing moves it first, so the answer
    // and the modifier belong to the spot where it will be placed.
    const bool canPlace = CanPlaceHere(&modifier);
    if (pointer && m_pInput->TouchHasFlags(0, TOUCH_HOVER))
    {
        FollowPointer(canPlace);
        if (CheckPlayArea())
            return;
    }
    else if (touchDown)
    {
        const CVec2 touch = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT));
        // A touch close to the tower picks it up directly again; one farther off keeps moving it
        // by the finger's travel.
        if (m_bRelativeDrag && (touch - m_pTower->GetXY()).Length() <= GrabRadius)
            m_bRelativeDrag = false;
        DragTower(canPlace);
        if (CheckPlayArea())
            return;
        m_bTouchActive = true;
    }
    else if (m_bDragLock)
        m_bRelativeDrag = true;
    else
    {
        const bool outside = m_pMap->IsOutsidePlayArea(m_pTower->GetXY(), 1.0f);
        // The finger let go before the tower ever reached the play area. A tower that had been
        // inside and left again was already cancelled by CheckPlayArea.
        if (outside && !m_bEnteredPlayArea)
        {
            CancelPlacement();
            return;
        }
        TryPlaceTower(canPlace, modifier);
    }
    // Checked while the finger is still down too, so dragging the tower onto the trash button
    // cancels without waiting for the release.
    if (m_pTower && IsRunning() && ShouldShowTrash() && ButtonAreaHolds(*m_pTrashButton, m_pTower->GetXY()))
        CancelPlacement();
}

bool CTowerPlacementScreen::CheckPlayArea()
{
    const bool outside = m_pMap->IsOutsidePlayArea(m_pTower->GetXY(), 1.0f);
    // The tower may start outside the play area, so being outside cancels only after it has been
    // inside once. A true result tells ProcessInput that the tower is gone and must not be
    // touched.
    if (outside && m_bEnteredPlayArea)
    {
        CancelPlacement();
        return true;
    }
    if (!outside)
        m_bEnteredPlayArea = true;
    return false;
}

void CTowerPlacementScreen::FollowPointer(bool canPlace)
{
    const CVec2 pointer = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_HOVER));
    m_pTower->SetXY(pointer);
    FinishMove(canPlace, pointer, true);
}

void CTowerPlacementScreen::DragTower(bool canPlace)
{
    const bool began = m_pInput->TouchHasFlags(0, TOUCH_BEGAN);
    const CVec2 touch = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT));
    if (!m_bRelativeDrag)
        m_pTower->SetXY(touch);
    else if (!began)
        m_pTower->SetXY(m_pTower->GetXY() + (touch - m_LastTouch) * RelativeDragFactor);
    FinishMove(canPlace, touch, !(m_bRelativeDrag && began));
}

void CTowerPlacementScreen::FinishMove(bool canPlace, const CVec2& touch, bool moveChildren)
{
    if (moveChildren)
    {
        PutAircraftAtTower(*m_pTower);
        const CVec2& at = m_pTower->GetXY();
        // The target point travels with the tower, one unit away from it: a tower at (200, 150)
        // aims at (200, 149) when active and at (201, 150) when passive.
        if (m_pTower->GetTargetMode() == TargetMode::ManualActive)
            m_pTower->SetTargetPosition(at.x, at.y - 1.0f);
        else if (m_pTower->GetTargetMode() == TargetMode::ManualPassive)
            m_pTower->SetTargetPosition(at.x + 1.0f, at.y);
    }
    m_pTower->SetRangeColour(canPlace ? PlaceableRange : RefusedRange);
    // Stored even when the tower did not move, so the next relative step is measured from this
    // touch.
    m_LastTouch = touch;
    SendScreenEvent(new CTowerMovedEvent(m_pTower, false, MovedWhileDragging));
}

void CTowerPlacementScreen::Draw()
{
    if (m_bDragLock)
    {
        if (m_pPlaceButton)
            m_pPlaceButton->Draw(true);
        if (m_pCancelButton)
            m_pCancelButton->Draw(true);
    }
    else if (ShouldShowTrash() && m_pTrashButton)
        m_pTrashButton->Draw(true);
    if (!m_pTower)
        return;
    m_pTower->Draw(true);
    // Drawn after the tower, so the aircraft appear on top of it.
    for (CBaseTower* aircraft : AircraftOfTower(*m_pTower))
        aircraft->Draw(true);
}

void CTowerPlacementScreen::ButtonPressed(CBaseButton* button, SButtonCB& /*callback*/)
{
    if (button == m_pTrashButton.get() || button == m_pCancelButton.get())
    {
        CancelPlacement();
        return;
    }
    if (button != m_pPlaceButton.get() || !m_pTower)
        return;
    CMapMaskModifier* modifier = nullptr;
    const bool canPlace = CanPlaceHere(&modifier);
    // After a refusal no modifier is passed on, so a tower that is then snapped to the path joins
    // no area's list.
    TryPlaceTower(canPlace, canPlace ? modifier : nullptr);
}

bool CTowerPlacementScreen::IsOnCoopSide(float x) const
{
    if (!m_pGameScreen->m_Packet.isCoop)
        return true;
    const SPlayArea area = m_pMap->GetPlayArea();
    const float mid = (area.MinX + area.MaxX) * 0.5f;
    // The middle line belongs to player 0. With the middle at 240, a tower at x 240 is accepted
    // for player 0 and refused for the other player, although the zone test lets both through.
    return m_pGameScreen->m_Packet.localPlayerIndex == 0 ? x <= mid : x > mid;
}

void CTowerPlacementScreen::SnapToPath()
{
    CPath* path = nullptr;
    float distance = 0.0f;
    // The search has no distance limit, and the distance it fills in is then read as a position
    // along the path. Without a path the tower stays where it is.
    if (!m_pSystemPointers->m_pPathManager->GetClosestPath(m_pTower->GetXY(), path, distance, false,
                                                           std::numeric_limits<float>::max()) ||
        !path)
    {
        SKY_LOG(PathNotFoundLog);
        return;
    }
    m_pTower->SetXY(path->GetPositionAtDistance(distance).position);
}

void CTowerPlacementScreen::TryPlaceTower(bool canPlace, CMapMaskModifier* modifier)
{
    if (!m_pTower)
        return;
    if (!IsOnCoopSide(m_pTower->GetX()))
    {
        // The refused tower stays pending, and a later touch away from it shifts it from here
        // instead of making it jump to the finger.
        m_bRelativeDrag = true;
        return;
    }
    if (!canPlace)
    {
        // Only a tower allowed on the path gets past a refusal: it is moved onto the nearest path
        // and placed there.
        if (!m_pTower->m_Properties.CanBePlacedOnPath)
        {
            m_bRelativeDrag = true;
            return;
        }
        SnapToPath();
    }
    const CVec2 placedAt = m_pTower->GetXY();
    // Agents go first, so money is taken only when there is none to use. The tower is still in
    // m_pTower at this point, which lets CancelPlacement discard it.
    if (!UseAgent(*m_pTower) && !PayForTower(*m_pTower))
    {
        // Nothing was paid: the tower goes as if cancelled.
        CancelPlacement();
        return;
    }
    CBaseTower* placed = m_pTower;
    // Cleared before MakeNextCopy, which stores the next copy here; from now on the placed tower
    // is reached only through the local pointer.
    m_pTower = nullptr;
    // Only a tower that stays joins the list of the area it stands on.
    if (modifier)
        modifier->GetTowers().push_back(placed);
    PlaceTower(*placed);

    const bool wantsMore = placed->m_Properties.CanBePlacedMultipleTimes ||
                           (IsPointerScheme() && m_pInput->KeyHasFlags(KeepPlacingKey, KEY_HELD));
    const bool continuing = wantsMore && MakeNextCopy(*placed, placedAt);
    if (placed->GetTargetMode() == TargetMode::ManualActive)
        OpenManualTargetScreen(placed);
    // Sent after MakeNextCopy because it has to say whether another copy follows.
    SendScreenEvent(new CTowerPlacementDone(placed, true, continuing));
    if (!continuing)
    {
        KillScreen(this);
        return;
    }
    // Copies of these types wait off the map until input brings them back. A copy made because the
    // key is held stays at the spot just used.
    if (m_pTower->m_Properties.CanBePlacedMultipleTimes)
    {
        m_pTower->SetXY(OffMap, OffMap);
        PutAircraftAtTower(*m_pTower);
    }
}

bool CTowerPlacementScreen::MakeNextCopy(const CBaseTower& placed, const CVec2& at)
{
    const CGameProfile& record = *m_pGameScreen->GetGameProfile();
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    const uint64_t type = placed.m_TowerType;
    const bool agentsLeft =
        record.GetInventoryCount(type) > 0 || (profile && profile->GetTowerInventoryCount(type) > 0);
    const int32_t price = m_pSystemPointers->m_pTowerManager->GetTowerPrice(placed);
    // Outside sandbox another copy needs an agent left or enough cash for a price above zero.
    // Without agents, 500 in cash allows a price of 500 but not 501. Nothing is charged here;
    // TryPlaceTower does that when the copy is placed.
    if (record.m_Mode != CGameProfile::Sandbox && !agentsLeft && !(price > 0 && record.m_Cash >= price))
        return false;
    m_pTower = CreatePendingTower(at);
    // If the touch stayed active, the next pass without a finger down would, outside drag lock,
    // try to place the new copy straight away.
    m_bTouchActive = false;
    m_bRelativeDrag = false;
    return m_pTower != nullptr;
}

void CTowerPlacementScreen::CancelPlacement()
{
    // A second call finds m_pTower null and does nothing, so the buttons, the events and the input
    // pass can all ask for a cancel.
    if (!m_pTower || !IsRunning())
        return;
    m_bTouchActive = false;
    CTowerManager& towers = *m_pSystemPointers->m_pTowerManager;
    towers.ClearPending();
    towers.HideAllRanges();
    CBaseTower* tower = m_pTower;
    // Cleared before the events go out, so a listener that leads back here finds nothing left to
    // cancel. The tower is deleted only after both have been sent, because they carry its pointer.
    m_pTower = nullptr;
    SendScreenEvent(new CTowerRemovedEvent(tower));
    SendScreenEvent(new CTowerPlacementDone(tower, false, false));
    DiscardTower(tower);
    KillScreen(this);
    if (m_pInput)
        m_pInput->Reset();
}

void CTowerPlacementScreen::DiscardTower(CBaseTower* tower)
{
    std::vector<CBaseTower*> aircraft = AircraftOfTower(*tower);
    // The aircraft manager holds them as pending until the tower is placed: it must not see them again.
    CAircraftManager* aircraftManager = m_pSystemPointers->m_pAircraftManager;
    for (CBaseTower* child : aircraft)
    {
        if (aircraftManager)
            aircraftManager->RemovePending(child);
        // The link is cut on both sides before the deletes, so neither tower nor aircraft holds a
        // pointer to the other, and each aircraft is deleted once, by the loop below.
        tower->RemoveChildTower(child);
        child->SetParentTower(nullptr);
    }
    delete tower;
    for (CBaseTower* child : aircraft)
        delete child;
}

bool CTowerPlacementScreen::UseAgent(CBaseTower& tower)
{
    CGameProfile& record = *m_pGameScreen->GetGameProfile();
    if (record.m_Mode == CGameProfile::Sandbox)
    {
        const int32_t price = m_pSystemPointers->m_pTowerManager->GetTowerPrice(tower);
        // Sandbox takes neither an agent nor cash but still records the price as spent. A negative
        // price counts as 0, so the cast cannot wrap: -1 gives 0 and 400 gives 400.
        tower.m_MoneySpent = static_cast<uint32_t>(std::max(price, 0));
        return true;
    }
    // The stock of this game is used before the profile's, and the profile is not asked when the
    // game had one.
    if (record.TakeInventoryAgent(tower.m_TowerType))
        return true;
    CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    return profile && profile->TakeTowerInventory(tower.m_TowerType);
}

bool CTowerPlacementScreen::PayForTower(CBaseTower& tower)
{
    const int32_t price = m_pSystemPointers->m_pTowerManager->GetTowerPrice(tower);
    const CPlayerProfileV1* profile = m_pSystemPointers->m_pPlayerProfile;
    // Tested before the price, so with UnlockAll even a tower without a price is accepted. Neither
    // the cash nor m_MoneySpent changes.
    if (profile && profile->UnlockAll)
        return true;
    if (price < 0)
    {
        SKY_LOG("No price for %s; it is not placed", m_DefinitionName);
        return false;
    }
    CGameProfile& record = *m_pGameScreen->GetGameProfile();
    // Cash equal to the price is enough. Returning here leaves the record untouched, so a refused
    // tower costs nothing.
    if (record.m_Cash < price)
        return false;
    tower.m_MoneySpent = static_cast<uint32_t>(price);
    record.RemoveMoney(price);
    return true;
}

uint32_t CTowerPlacementScreen::DrawSeedSource(const CBaseTower& tower) const
{
    if (auto* game = dynamic_cast<CSkyrallyGame*>(m_pApp))
        return game->GetRandom().Next();
    // Without the game's random source the tower's id serves as the seed source.
    return static_cast<uint32_t>(tower.GetTowerId());
}

void CTowerPlacementScreen::PlaceTower(CBaseTower& tower)
{
    tower.SetRangeColour(PlaceableRange);
    CTowerManager& towers = *m_pSystemPointers->m_pTowerManager;
    // Drawn once and reused for the tower, its aircraft and the co-op message. A second draw would
    // give the partner a different seed source from the one used here.
    const uint32_t source = DrawSeedSource(tower);
    if (m_pGameScreen->m_Packet.isCoop)
        AddCoopTower(tower, source);
    else
        towers.Add(&tower);
    tower.SeedFromSource(source);
    for (CBaseTower* aircraft : AircraftOfTower(tower))
        aircraft->SeedFromSource(source);
    // A co-op tower's aircraft join with the tower at its build time.
    CAircraftManager* aircraftManager = m_pSystemPointers->m_pAircraftManager;
    if (aircraftManager && !m_pGameScreen->m_Packet.isCoop)
        aircraftManager->AddPlacedTowerAircraft(tower);

    // Has to happen before MakeNextCopy adds the next pending tower, which would otherwise be
    // cleared along with this one.
    towers.ClearPending();
    towers.HideAllRanges();
    towers.PlayPlaceSound();
    towers.SortTowers();
    if (tower.m_Properties.IsAgent)
        towers.AddTowerExperience(tower.m_TowerType, 1);
    SendPlacementTips(tower);
    // SnapToPath and Start move the tower without its aircraft, so they are brought to its final
    // position here.
    PutAircraftAtTower(tower);
    m_pGameScreen->AddPlacementSparkle(&tower);
}

// The partner learns of the tower and builds it at the same game time: the host's towers wait for
// the shared action time, the guest's for the host's word.
void CTowerPlacementScreen::AddCoopTower(CBaseTower& tower, uint32_t source)
{
    tower.m_ShowRange = false;
    const bool guest = m_pGameScreen->m_Packet.localPlayerIndex != 0;
    // The guest's -1 stands for a build time not yet known, and goes into both the timed list and
    // the message.
    const double buildTime = guest ? -1.0 : m_pGameScreen->GetCoopActionTime();
    m_pSystemPointers->m_pTowerManager->AddTimed(&tower, static_cast<float>(buildTime));
    if (CAircraftManager* aircraftManager = m_pSystemPointers->m_pAircraftManager)
        aircraftManager->HoldUntilBuilt(tower);
    const SPlayArea area = m_pMap->GetPlayArea();
    const CVec2 centre{(area.MinX + area.MaxX) * 0.5f, (area.MinY + area.MaxY) * 0.5f};
    // The position is sent relative to the middle of the play area, so it does not depend on where
    // the map lies on this screen. With an area of 480 by 320 starting at (0, 0), a tower at (100,
    // 200) is sent as (-140, 40).
    SOpponentBuiltATower message{.TowerId = tower.GetTowerId(),
                                 .TowerType = tower.m_TowerType,
                                 .X = tower.GetX() - centre.x,
                                 .Y = tower.GetY() - centre.y,
                                 .Seed = source,
                                 .ActivationTime = buildTime,
                                 .AircraftIds = {}};
    for (const CBaseTower* aircraft : AircraftOfTower(tower))
        message.AircraftIds.push_back(aircraft->GetTowerId());
    m_pGameScreen->SendNetworkEvent(message);
}

void CTowerPlacementScreen::SendPlacementTips(const CBaseTower& tower)
{
    if (tower.m_TowerType == TowerType::BananaFarm)
        SendScreenEvent(new CTipPopupEvent(BananaFarmTip));
    if (tower.m_TowerType == TowerType::HeliPilot)
        SendScreenEvent(new CTipPopupEvent(HeliPilotTip));
    // The tests are independent of each other, so one tower can raise more than one tip.
    if (tower.m_Properties.IsAgent)
        SendScreenEvent(new CTipPopupEvent(PlacementAgentTip));
    m_pSystemPointers->m_pTowerManager->SendManualWeaponTips(tower);
}

void CTowerPlacementScreen::OpenManualTargetScreen(CBaseTower* tower)
{
    SManualTargetData data;
    data.Tower = tower;
    data.HideBeneath = m_bHideBeneathWhenTargeting;
    // Opened under the game screen rather than this one, because TryPlaceTower may close this
    // screen right afterwards.
    OpenChildScreen(m_pGameScreen, ManualTargetScreenName, m_pSystemPointers, &data, 0, -1.0f);
}

void CTowerPlacementScreen::SendScreenEvent(IEvent* event) const
{
    // The event is handed over for good: callers pass a new one and do not keep it, so without a
    // manager it is deleted here.
    if (m_pEventManager)
        m_pEventManager->SendEvent(event);
    else
        delete event;
}
