/*
 * Lets the player place two patrol points and hands them to an aircraft. Init checks the data and
 * the game beneath, ProcessInput turns touches into HandlePoint calls, and m_Stage decides which
 * of the two points a call moves. A release in stage 0 moves on to stage 1, and a release in stage
 * 1 runs Commit, which changes the aircraft and tells the partner. A null m_pAircraft means the
 * screen is finished, and input and removal events are then ignored.
 */
#include "Game/Screens/Pickers/AircraftPathScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Pickers/PickerScreens.h"
#include "Game/Screens/Upgrade/AircraftPathData.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

namespace
{
const CRGBA FirstPointColour{72, 185, 255, 255};
} // namespace

CAircraftPathScreen::CAircraftPathScreen(CGameSystemPointers* pointers) : CPickerScreen(ScreenName, pointers)
{
}

CAircraftPathScreen::~CAircraftPathScreen() = default;

void CAircraftPathScreen::Init(const IScreenData* data)
{
    CPickerScreen::Init(data);
    const auto* packet = dynamic_cast<const SAircraftPathData*>(data);
    m_pGameScreen = dynamic_cast<CGameScreen*>(GetParent());
    // HandlePoint uses the game screen's map without checking it again, so a missing map has to
    // end the screen here.
    if (!packet || !packet->Aircraft || !m_pGameScreen || !m_pGameScreen->GetMap())
    {
        SKY_LOG("The aircraft path screen was opened without an aircraft over a game; it closes");
        Cancel();
        return;
    }
    m_pAircraft = packet->Aircraft;
    m_pOwner = m_pAircraft->GetParentTower();
    if (packet->HideBeneath)
        m_flags |= FLAG_HIDE_BENEATH;
    // Any stage other than 1 counts as 0. The hint is built for stage 0 only, so m_pHint may be
    // null later on.
    m_Stage = packet->Stage == 1 ? 1 : 0;
    if (m_Stage == 0)
    {
        const std::shared_ptr<CFont> font =
            m_pFontManager ? m_pFontManager->GetFont(Pickers::HintFont) : nullptr;
        const SPlayArea area = m_pGameScreen->GetMap()->GetPlayArea();
        // The hint is centred on the play area, not the screen: an area from 100 to 500 puts it at
        // x = 300.
        m_pHint = Pickers::MakeHint(font, m_pLoc ? m_pLoc->GetText(FirstPointText) : std::string(),
                                    area.MinX + (area.MaxX - area.MinX) * 0.5f, FirstPointColour);
    }
    m_pReticule = Pickers::MakeReticule(m_pTextureManager, m_pEventManager, Pickers::SmallReticule, {});
}

void CAircraftPathScreen::Uninit()
{
    m_pReticule.reset();
    m_pHint.reset();
    m_pAircraft = nullptr;
    CPickerScreen::Uninit();
}

void CAircraftPathScreen::Cancel()
{
    // Cleared before the base class closes the screen, so no later touch or removal event acts on
    // the aircraft.
    m_pAircraft = nullptr;
    CPickerScreen::Cancel();
}

void CAircraftPathScreen::BackButtonPressed()
{
    Cancel();
}

void CAircraftPathScreen::ProcessInput(const GameTime& /*time*/)
{
    if (!m_pAircraft || !m_pInput || m_state != STATE_RUNNING)
        return;
    // One sample is handled per frame. A finger that is down or hovering only previews the point;
    // the frame in which the touch ends commits it.
    if (m_pInput->TouchHasFlags(0, TOUCH_DOWN))
        HandlePoint(false, ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_CURRENT)));
    else if (m_pInput->TouchHasFlags(0, TOUCH_HOVER))
        HandlePoint(false, ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_HOVER)));
    else if (m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        HandlePoint(true, ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED)));
}

void CAircraftPathScreen::HandlePoint(bool commit, CVec2 point)
{
    // A rejected point changes nothing, not even on release: the stage stays and the reticule
    // remains at the last accepted point.
    if (!m_pAircraft || !m_pGameScreen || m_pGameScreen->GetMap()->IsOutsidePlayArea(point, PointMargin))
        return;
    if (m_Stage == 1)
    {
        m_SecondPoint = point;
        if (commit)
            Commit();
        return;
    }
    // The point follows the finger until release. Only then does the stage advance, so the next
    // touch moves the second point and the first stays fixed.
    m_FirstPoint = point;
    if (!commit)
        return;
    m_Stage = 1;
    if (m_pHint)
    {
        m_pHint->SetText(m_pLoc ? m_pLoc->GetText(SecondPointText) : std::string());
        m_pHint->SetColour(Pickers::HintRed, 0);
    }
}

// The mode travels with the points, never before: a cancelled path leaves the partner's aircraft
// as it was too.
void CAircraftPathScreen::Commit()
{
    // The pointer is copied because the member is cleared before the screen is killed; from then
    // on the screen counts as finished. The game screen pointer is still needed below, and Uninit
    // leaves it set.
    CAircraft* aircraft = m_pAircraft;
    m_pAircraft = nullptr;
    KillScreen(this);
    aircraft->SetFlightMode(FlightMode::Patrol);
    aircraft->SetPatrolPoints(m_FirstPoint, m_SecondPoint);
    aircraft->SetPatrolState(0);
    // The partner receives offsets from the aircraft's anchor, not map positions: with the anchor
    // at (100, 50), a point at (130, 90) is sent as (30, 40).
    const CVec2 anchor = AnchorOf(*aircraft);
    m_pGameScreen->SendNetworkEvent(SOpponentFlightPathChanged{
        .AircraftId = aircraft->GetTowerId(), .Value = static_cast<int32_t>(FlightMode::Patrol)});
    m_pGameScreen->SendNetworkEvent(SOpponentPatrolPositionChanged{.AircraftId = aircraft->GetTowerId(),
                                                                   .X1 = m_FirstPoint.x - anchor.x,
                                                                   .Y1 = m_FirstPoint.y - anchor.y,
                                                                   .X2 = m_SecondPoint.x - anchor.x,
                                                                   .Y2 = m_SecondPoint.y - anchor.y});
}

void CAircraftPathScreen::Draw()
{
    Pickers::DrawDimmedGame();
    if (m_pReticule)
    {
        // One reticule is drawn twice, once for each point. A point not yet chosen still has its
        // off-screen start value, so it needs no special case.
        for (const CVec2& point : {m_FirstPoint, m_SecondPoint})
        {
            m_pReticule->SetXY(point);
            m_pReticule->Draw(true);
        }
    }
    if (m_pHint)
        m_pHint->Draw(true);
}

void CAircraftPathScreen::HandleEvent(CTowerRemovedEvent* event)
{
    if (!m_pAircraft)
        return;
    // The launching tower matters as much as the aircraft: the removal of either cancels the path,
    // so Commit can't reach a removed aircraft.
    if (event->Tower == m_pAircraft || (m_pOwner && event->Tower == m_pOwner))
        Cancel();
}
