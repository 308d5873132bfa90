/*
 * Lays the special missions out as a row of cards, pages that row and starts the centred mission.
 * Init fills the row, centres a card and hangs the two arrows on the row; from then on Process
 * animates the scene while ProcessInput turns touches, swipes, arrow presses and controller
 * buttons into a scroll or a mission start. Coming back from a won mission sets
 * m_bWaitingForCompletion, which holds back input and unlock notices until the card reports
 * through MissionCompletionShown. The arrow pause is measured on m_Now, a clock that ProcessInput
 * advances.
 */
#include "Game/Screens/Generic/Menu/SpecialMissionSelectionScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"
#include "Game/Screens/Generic/Menu/MissionSelectData.h"
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Utilities/DeletionWatch.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr const char* SpecialScreenSheets[] = {"shared_sheet",     "newshared",
                                               "cog_sheet",        "map_select",
                                               "map_select_walls", "mission_select_panels",
                                               "mission_select",   "special_mission_map_thumbs"};
// Distance of an arrow from its screen edge. Positions count from the middle of the row, so a
// width of 1000 puts the arrows at -450 and 450.
constexpr float SpecialArrowInset = 50.0f;
using CRowPaging = CTrackSelectionScreen;
} // namespace

CSpecialMissionSelectionScreen::CSpecialMissionSelectionScreen(CGameSystemPointers* pointers)
    : CMissionScreenBase(ScreenName, pointers)
{
}

CSpecialMissionSelectionScreen::~CSpecialMissionSelectionScreen()
{
    // Within a destructor a virtual call stays in this class anyway; the qualified name says so
    // openly.
    CSpecialMissionSelectionScreen::Uninit();
}

int32_t CSpecialMissionSelectionScreen::FindMission(const std::string& id)
{
    // Each C string is compared with a std::string, so the text decides and not the pointer.
    const auto found = std::find(Missions.begin(), Missions.end(), id);
    return found == Missions.end() ? -1 : static_cast<int32_t>(found - Missions.begin());
}

void CSpecialMissionSelectionScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    BuildScene(std::vector<const char*>(std::begin(SpecialScreenSheets), std::end(SpecialScreenSheets)));
    CreateScroller(static_cast<float>(CScreenInfo::GetInstance()->fullWidth), true);
    // The cards go in following the order of Missions, so an index from FindMission is also the
    // card's index in the row.
    for (const char* id : Missions)
    {
        CMissionInfoPanel* card = MakeCard();
        card->SetSpecialMission(id);
        m_pScroller->AddItem(card);
    }
    int32_t start = 0;
    // The cast gives null for missing data or data of another type; the row then opens at its
    // first card with no overlay to play.
    const auto* packet = dynamic_cast<const CSpecialMissionSelectData*>(data);
    if (packet && !packet->Id.empty())
    {
        const int32_t index = FindMission(packet->Id);
        if (index < 0)
            SKY_LOG("Could not find special mission by name '%s' to jump to.", packet->Id);
        else
        {
            start = index;
            if (packet->Completed)
            {
                CMissionInfoPanel* card = GetCard(index);
                // The overlay is hidden now so that Process can play it on arrival. The listener
                // has to be set before that, because its callback is what lets input through
                // again.
                card->HideCompletedOverlay();
                card->SetListener(this);
                m_bWaitingForCompletion = true;
                m_CompletedIndex = index;
            }
        }
    }
    // The scroll position counts in cards and runs negative: mission index 3 is centred at -3.
    m_pScroller->SetScrollPosition(-static_cast<float>(start));
    m_pScroller->Process(GameTime());
    CreateButtons();
    CreateArrows();
    m_LastCentredIndex = GetCentredIndex();
    // The opening card is reported by hand, as no scroll leads to it.
    CentredItemChanged(m_pScroller, m_LastCentredIndex);
}

void CSpecialMissionSelectionScreen::CreateArrows()
{
    SSpriteInfo* frame = m_pTextureManager
                             ? m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_blue_arrow")
                             : nullptr;
    m_pPreviousArrow = new CSpriteButton(m_pInput, PreviousName, frame, true, 0.0f, 0.0f);
    m_pNextArrow = new CSpriteButton(m_pInput, NextName, frame, true, 0.0f, 0.0f);
    // Both arrows share one picture; the negative x scale mirrors it for the next arrow.
    m_pNextArrow->SetScale(-1.0f, 1.0f);
    for (CSpriteButton* arrow : {m_pPreviousArrow, m_pNextArrow})
    {
        arrow->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
        m_pScroller->AddChild(arrow);
    }
    PlaceArrows();
}

void CSpecialMissionSelectionScreen::PlaceArrows()
{
    const float half = static_cast<float>(CScreenInfo::GetInstance()->fullWidth) / 2.0f;
    // Rounding down gives whole positions: at a width of 1025 the arrows stand at -463 and 462.
    m_pPreviousArrow->SetXY(std::floor(-half + SpecialArrowInset), 0.0f);
    m_pNextArrow->SetXY(std::floor(half - SpecialArrowInset), 0.0f);
}

void CSpecialMissionSelectionScreen::Uninit()
{
    // The arrows go with the row.
    m_pPreviousArrow = nullptr;
    m_pNextArrow = nullptr;
    CMissionScreenBase::Uninit();
}

void CSpecialMissionSelectionScreen::ScreenResized()
{
    if (m_pScroller)
    {
        PlaceArrows();
        m_pScroller->SetW(static_cast<float>(CScreenInfo::GetInstance()->fullWidth));
    }
    CMissionScreenBase::ScreenResized();
}

bool CSpecialMissionSelectionScreen::IsPlayable(const CMissionInfoPanel& card) const
{
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    // The rank is one of three ways in; the developer switch or the profile's UnlockAll opens a
    // card whatever its required rank.
    return IgnoresRank() || profile.UnlockAll || profile.Rank >= card.GetRequiredRank();
}

void CSpecialMissionSelectionScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    if (!m_pScroller)
        return;
    // CheckArrival stands first so that it runs each frame; in the other order the && would skip
    // it when no overlay is awaited.
    if (CheckArrival() && m_bWaitingForCompletion)
        if (CMissionInfoPanel* card = GetCard(m_CompletedIndex))
            card->PlayCompletedOverlay();
    // Notices wait until the completed overlay has been shown, so the two do not compete for the
    // player.
    if (m_bArrived && !m_bWaitingForCompletion)
        ShowUnlockNotices();
    if (m_pTitle->IsFullyHidden())
        m_pTitle->Show();
    ProcessScene(time);
    ProcessRow(time);
    m_pPreviousArrow->Process(time);
    m_pNextArrow->Process(time);
    ProcessArrowStates();
}

void CSpecialMissionSelectionScreen::ShowUnlockNotices()
{
    // This method is called frame after frame, so an open child must stop it from stacking another
    // popup.
    if (HasOpenChild())
        return;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    std::vector<SMapUnlockItem> items;
    for (int32_t i = 0; i < GetCardCount(); ++i)
    {
        const CMissionInfoPanel& card = *GetCard(i);
        // The rank alone counts here, unlike in IsPlayable: a mission opened by UnlockAll or the
        // developer switch is not announced.
        if (profile.Rank < card.GetRequiredRank() || profile.HasViewedMapUnlock(card.GetMissionId()))
            continue;
        profile.AddViewedMapUnlock(card.GetMissionId());
        items.push_back({eMapUnlock_SpecialMission, card.GetMissionId()});
    }
    if (items.empty())
        return;
    // Reached only when something new was marked, which spares a save on each frame. Saving comes
    // before the popup, so the marks are written even if the game ends while it shows.
    profile.InternalSave(m_pFileIO, false, false);
    OpenUnlockNotice(items);
}

void CSpecialMissionSelectionScreen::ProcessArrowStates()
{
    const bool mouse = m_pInput && m_pInput->IsUsingMouse();
    const int32_t centred = GetCentredIndex();
    // With ten cards and index 9 centred, 9 < 9 fails and the next arrow goes dim. Without a mouse
    // both are disabled.
    const bool states[] = {mouse && centred > 0, mouse && centred < GetCardCount() - 1};
    CSpriteButton* arrows[] = {m_pPreviousArrow, m_pNextArrow};
    // The states say "enabled" while IsDisabled says the opposite, so equal values mean the arrow
    // is out of date; the others are left untouched.
    for (int i = 0; i < 2; ++i)
        if (arrows[i]->IsDisabled() == states[i])
        {
            arrows[i]->SetDisabled(!states[i]);
            arrows[i]->SetAlpha(states[i] ? 1.0f : CRowPaging::DisabledArrowAlpha, AllCorners);
        }
}

void CSpecialMissionSelectionScreen::ProcessInput(const GameTime& time)
{
    // The clock advances before the early return, so the arrow pause also runs out while input is
    // held back.
    m_Now += time.deltaSeconds;
    if (!m_pScroller || m_bWaitingForCompletion)
        return;
    m_pPreviousArrow->ProcessInput();
    m_pNextArrow->ProcessInput();
    CPuffetsBaseScreen::ProcessInput(time);
    ProcessCommonButtons();
    // The buttons handled above can kill the screen or take down the row, hence both are tested
    // again.
    if (GetState() != STATE_KILLED && m_pScroller)
    {
        // A tap handled inside ProcessTouches may delete the row; the watch tells so without
        // touching the freed object.
        const CDeletionWatch watch(*m_pScroller);
        m_pScroller->ProcessTouches(time);
        if (watch.IsDeleted() || !m_pScroller)
            return;
        // Must run before m_LastCentredIndex is renewed below: the swipe test needs the card that
        // was centred before the drag.
        ProcessSwipe();
        if (m_pScroller->IsDragging())
            m_bAutoScrolling = false;
        else if (!m_bAutoScrolling)
            m_LastCentredIndex = GetCentredIndex();
    }
    ProcessController();
}

void CSpecialMissionSelectionScreen::ProcessSwipe()
{
    // If the drag itself has already brought another card to the centre, a swipe must not page one
    // further.
    if (!m_pInput || !m_pInput->TouchHasFlags(0, TOUCH_ENDED) || m_bAutoScrolling ||
        GetCentredIndex() != m_LastCentredIndex)
        return;
    const double seconds =
        m_pInput->GetTouchTime(0, TOUCH_SAMPLE_ENDED) - m_pInput->GetTouchTime(0, TOUCH_SAMPLE_BEGAN);
    if (seconds <= 0.0)
        return;
    // Average speed over the whole gesture, positive to the right: 300 to the left in 0.25 seconds
    // gives -1200, which asks for the next card once it reaches the swipe speed.
    const double speed = (m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED).x -
                          m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN).x) /
                         seconds;
    const int32_t centred = GetCentredIndex();
    if (speed >= CRowPaging::SwipeSpeed && centred > 0)
        StartAutoScroll(centred - 1);
    else if (speed <= -CRowPaging::SwipeSpeed && centred < GetCardCount() - 1)
        StartAutoScroll(centred + 1);
}

void CSpecialMissionSelectionScreen::ProcessController()
{
    if (!m_pInput)
        return;
    SButtonCB callback;
    // A held button reports on each frame; the pause in ButtonPressed spaces out the steps. Select
    // and start go through ItemTapped and so obey the same conditions as a tap.
    if (m_pInput->ControllerButtonHasFlags(CRowPaging::ControllerPrevious, KEY_HELD))
        ButtonPressed(m_pPreviousArrow, callback);
    else if (m_pInput->ControllerButtonHasFlags(CRowPaging::ControllerNext, KEY_HELD))
        ButtonPressed(m_pNextArrow, callback);
    else if (m_pInput->ControllerButtonHasFlags(CRowPaging::ControllerSelect, KEY_HELD) ||
             m_pInput->ControllerButtonHasFlags(CRowPaging::ControllerStart, KEY_HELD))
        ItemTapped(m_pScroller, GetCentredIndex());
}

void CSpecialMissionSelectionScreen::Draw()
{
    if (!m_pScroller)
        return;
    DrawBackground();
    DrawForeground();
    m_pPreviousArrow->Draw(true);
    m_pNextArrow->Draw(true);
}

void CSpecialMissionSelectionScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    if (name == PreviousName || name == NextName)
    {
        if (m_Now - m_LastArrowPress < CRowPaging::ArrowDebounceSeconds)
            return;
        m_LastArrowPress = m_Now;
        MoveByArrow(name == PreviousName ? -1 : 1);
    }
    else
        PressCommonButton(name);
}

void CSpecialMissionSelectionScreen::MoveByArrow(int32_t step)
{
    // During a scroll the step counts from its target: a second press on the way from card 2 to
    // card 3 leads to 4, whichever card is centred at that moment.
    const int32_t from = m_bAutoScrolling ? m_AutoScrollTarget : GetCentredIndex();
    StartAutoScroll(from + step);
}

void CSpecialMissionSelectionScreen::ItemTapped(CDynamicScroller*, int32_t index)
{
    CMissionInfoPanel* card = GetCard(index);
    // A tap plays a card only when the row is at rest and that card is centred, so touching a side
    // card or a moving row starts nothing.
    if (!card || m_bAutoScrolling || index != GetCentredIndex() || m_pScroller->IsScrollAnimationRunning() ||
        !IsPlayable(*card))
        return;
    StartMission(*card);
}

void CSpecialMissionSelectionScreen::MissionCompletionShown(CMissionInfoPanel*)
{
    m_bWaitingForCompletion = false;
}
