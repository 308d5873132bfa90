/*
 * Keeps a row of up to three cards for random missions the player has not completed, and moves it
 * on one card at a time. Init fills the row from m_Pool, placing the mission just played in
 * between if the screen data names one. ShiftRow then drops the first card, draws another and
 * starts the scroll; it is called by the random button and at the end of the completed overlay.
 * While m_bWaitingForCompletion is set, input and the first-visit notice are held back. A tap on
 * the card in the middle place starts its mission through the base class.
 */
#include "Game/Screens/Generic/Menu/MissionSelectionScreen.h"

#include "Game/Application/SkyrallyGame.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"
#include "Game/Screens/Generic/Menu/MissionSelectData.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"
#include "Utilities/DeletionWatch.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr const char* RandomScreenSheets[] = {"shared_sheet",
                                              "newshared",
                                              "cog_sheet",
                                              "map_select",
                                              "map_select_walls",
                                              "mission_select",
                                              "mission_select_panels",
                                              "quest_icons",
                                              "random_mission_map_thumbs"};
constexpr const char* RandomCountFont = "oetztype_36";
constexpr const char* RandomExtraFont = "oetztype_30_black_stroke";
constexpr const char* RandomButtonSheet = "newshared";
constexpr const char* RandomIconSheet = "mission_select";
constexpr float RandomCountRise = 30.0f;
constexpr float RandomButtonAcross = 0.875f;
const CVec2 RandomLabelOffset(0.0f, 35.0f);
constexpr float RandomResetInset = 35.0f;
constexpr float RandomSpinSeconds = 0.5f;
constexpr int32_t RandomRowCards = 3;
const CRGBA RandomTextColour(65, 38, 21, 255);

template <typename Object> void RandomDestroy(Object*& object)
{
    if (!object)
        return;
    object->DestroyChildren();
    delete std::exchange(object, nullptr);
}
} // namespace

CMissionSelectionScreen::CMissionSelectionScreen(CGameSystemPointers* pointers)
    : CMissionScreenBase(ScreenName, pointers)
{
}

CMissionSelectionScreen::~CMissionSelectionScreen()
{
    // The base destructor calls its own Uninit afterwards, which finds the scroller and title gone
    // and returns.
    CMissionSelectionScreen::Uninit();
}

// Each completed mission takes two off the limit. AddRandomCard counts from 0 up to and including
// it, so a limit of 10 allows eleven draws and a negative one allows none.
int32_t CMissionSelectionScreen::AttemptLimit(int32_t completed)
{
    return MaxAttempts - 2 * completed;
}

void CMissionSelectionScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    BuildScene(std::vector<const char*>(std::begin(RandomScreenSheets), std::end(RandomScreenSheets)));
    for (const char* font : {RandomCountFont, RandomExtraFont})
        StartUsingAsset(CAssetBag::Font, font);
    m_pCountFont = m_pFontManager ? m_pFontManager->GetFont(RandomCountFont) : nullptr;
    m_Random = CRandomNumberGenerator(DrawScreenSeed(m_pApp));
    m_Pool.clear();
    int32_t number = -1;
    bool completed = false;
    if (const auto* packet = dynamic_cast<const CMissionSelectData*>(data))
    {
        number = packet->Number;
        completed = packet->Completed;
        // -1 properly means no mission and passes without a log line. The completed flag may stay
        // set beside a number put back to -1, but CreateCards does not look at it in that case.
        if (number >= CMissionInfoPanel::RandomMissionCount || number < -1)
        {
            SKY_LOG("Mission selection: no random mission %d; the row starts afresh", number);
            number = -1;
        }
    }
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    m_pCountText = new CTextObject(CVec2(w / 2.0f, h - RandomCountRise), m_pCountFont, "");
    m_pCountText->SetColour(RandomTextColour, 0);
    RefreshCount();
    // The scroller must exist before CreateCards adds to it. Dragging is off, so the player moves
    // the row with the random button.
    CreateScroller(w, false);
    CreateCards(number, completed);
    CreateButtons();
    CreateRandomButton();
    SetupButtonCentered(ResetName, &m_pResetButton, nullptr, CVec2(RandomResetInset, h - RandomResetInset),
                        RandomButtonSheet, "newshared_reset", SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, true);
    if (m_pResetButton)
        m_pResetButton->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    m_pEmptyText = new CTextObject(CVec2(w / 2.0f, h / 2.0f), m_pCountFont, "");
    m_pEmptyText->SetColour(RandomTextColour, 0);
    m_pEmptyText->SetVisible(false);
    // ShowEmptyRow uses both the random button and the empty text, so it can only run after they
    // are made.
    if (GetCardCount() == 0)
        ShowEmptyRow();
    // Sets the first title by hand. With an empty row there is no card to name, and the title
    // stays hidden.
    CentredItemChanged(m_pScroller, GetCentredIndex());
}

void CMissionSelectionScreen::CreateCards(int32_t number, bool completed)
{
    if (number < 0)
        for (int32_t i = 0; i < RandomRowCards; ++i)
            AddRandomCard();
    else
    {
        AddRandomCard();
        // The card played last, between two new ones; it is no longer in the pool.
        CMissionInfoPanel* card = MakeCard();
        card->SetRandomMission(number);
        // The overlay starts hidden; for a completed mission Process plays it on arrival, when the
        // loading screen no longer covers the card.
        card->HideCompletedOverlay();
        if (completed)
        {
            card->SetListener(this);
            m_bWaitingForCompletion = true;
            m_CompletedNumber = number;
        }
        m_pScroller->AddItem(card);
        // The draw above has filled the pool, which can still hold this number if the mission was
        // not completed, so it is taken out before the next draw. std::erase accepts a number that
        // is not there.
        std::erase(m_Pool, static_cast<uint32_t>(number));
        AddRandomCard();
    }
    // Position -1 puts the second card in the middle, with a neighbour on either side.
    m_pScroller->SetScrollPosition(-1.0f);
    m_pScroller->Process(GameTime());
}

void CMissionSelectionScreen::CreateRandomButton()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    SButtonStyle style;
    style.font = m_pLabelFont;
    style.labelOffset = RandomLabelOffset;
    style.buttonSheet = RandomButtonSheet;
    style.iconSheet = RandomIconSheet;
    const auto frame = [this](const char* sheet, const char* sprite)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(sheet, sprite) : nullptr; };
    m_pRandomButton = new CMainButton(
        m_pInput, this, RandomName, m_pLoc ? m_pLoc->GetText(RandomLabelText) : "",
        frame(RandomButtonSheet, "newshared_button"), frame(RandomIconSheet, "new_mission_btn"), style);
    m_pRandomButton->SetXY(RandomButtonAcross * static_cast<float>(screen.width),
                           0.5f * static_cast<float>(screen.height));
    if (m_pTransitions)
    {
        // One turn from 0 to 360 in half a second, kept paused until PressRandom rewinds and
        // resumes it. Without transitions m_Spin stays invalid, which is why its users test it.
        m_Spin =
            m_pTransitions->AddTransition(TRANSITION_BOUNCE_OUT, 0, true, 0.0f, 360.0f, RandomSpinSeconds);
        m_pTransitions->PauseTransition(m_Spin);
    }
}

// Draws until a card fits or the attempts run out. On false the row is unchanged, which ShiftRow
// and Init both allow for.
bool CMissionSelectionScreen::AddRandomCard()
{
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const int32_t limit = AttemptLimit(profile.GetRandomMissionsCompletedCount());
    for (int32_t attempt = 0; attempt <= limit; ++attempt)
    {
        m_LastAttempts = attempt + 1;
        // The pool is refilled only when empty, so no mission is drawn twice between two refills.
        // Missions passed over for rank or towers come back with the next refill.
        if (m_Pool.empty())
            for (int32_t number = 0; number < CMissionInfoPanel::RandomMissionCount; ++number)
                if (!profile.IsRandomMissionCompleted(number))
                    m_Pool.push_back(static_cast<uint32_t>(number));
        // Still empty after the refill means that every mission is completed.
        if (m_Pool.empty())
            break;
        // With 4, 7 and 9 in the pool and 11 from the generator, 11 % 3 = 2 picks mission 9 and
        // leaves 4 and 7.
        const size_t drawn = m_Random.Next() % m_Pool.size();
        const uint32_t number = m_Pool[drawn];
        m_Pool.erase(m_Pool.begin() + static_cast<std::ptrdiff_t>(drawn));
        CMissionInfoPanel* card = MakeCard();
        card->SetRandomMission(static_cast<int32_t>(number));
        const bool rankMet = IgnoresRank() || profile.Rank >= card->GetRequiredRank();
        // Both conditions are asked of the card itself, so it has to be built first. A card that
        // does not fit has not reached the scroller yet and must be deleted here.
        if (!rankMet || card->IsNoTowersAvailable())
        {
            card->DestroyChildren();
            delete card;
            continue;
        }
        card->SetListener(this);
        m_pScroller->AddItem(card);
        m_pScroller->Process(GameTime());
        return true;
    }
    return false;
}

void CMissionSelectionScreen::ShowEmptyRow()
{
    m_pRandomButton->SetDisabled(true);
    // The row can be empty for two reasons: every mission is completed, or no draw met the rank
    // and tower conditions. The text tells the player which.
    const bool allCompleted = m_pSystemPointers->m_pPlayerProfile->GetRandomMissionsCompletedCount() >=
                              CMissionInfoPanel::RandomMissionCount;
    if (m_pLoc)
        m_pEmptyText->SetText(m_pLoc->GetText(allCompleted ? AllCompletedText : NoCardText));
    m_pEmptyText->SetVisible(true);
}

void CMissionSelectionScreen::RefreshCount()
{
    const int32_t completed = m_pSystemPointers->m_pPlayerProfile->GetRandomMissionsCompletedCount();
    m_pCountText->SetText(
        StringHelper::FormatDataPattern(m_pLoc ? m_pLoc->GetText(CountText) : std::string("%d/%d"), completed,
                                        CMissionInfoPanel::RandomMissionCount));
}

void CMissionSelectionScreen::Uninit()
{
    // The same test as in the base class. It has to come first, because the base call at the end
    // clears both pointers.
    if (!m_pScroller && !m_pTitle)
        return;
    if (m_pTransitions && m_Spin != InvalidTransition)
        m_pTransitions->DeleteTransition(std::exchange(m_Spin, InvalidTransition));
    RandomDestroy(m_pRandomButton);
    RandomDestroy(m_pResetButton);
    RandomDestroy(m_pCountText);
    RandomDestroy(m_pEmptyText);
    CMissionScreenBase::Uninit();
}

void CMissionSelectionScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    if (!m_pScroller)
        return;
    // CheckArrival must stay on the left: it sets m_bArrived, which ShowFirstVisitNotice also
    // needs when no completion is awaited.
    if (CheckArrival() && m_bWaitingForCompletion)
        if (CMissionInfoPanel* card = GetCentredCard())
            card->PlayCompletedOverlay();
    if (!m_bWaitingForCompletion)
        ShowFirstVisitNotice();
    if (m_pTransitions && m_Spin != InvalidTransition && m_pRandomButton->GetIcon())
    {
        // The icon follows the transition. When the turn ends, the transition is rewound for the
        // next press and the angle goes to 0, which looks the same as 360.
        m_pRandomButton->GetIcon()->SetAngle(m_pTransitions->GetValue(m_Spin));
        if (m_pTransitions->RewindIfJustEnded(m_Spin))
            m_pRandomButton->GetIcon()->SetAngle(0.0f);
    }
    ProcessScene(time);
    ProcessRow(time);
    m_pRandomButton->Process(time);
    m_pResetButton->Process(time);
}

void CMissionSelectionScreen::ShowFirstVisitNotice()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    if (HasOpenChild() || !m_bArrived || profile.HasViewedMapUnlock(FirstVisitUnlock))
        return;
    // Noted and saved before the popup is opened, so a popup that cannot be made is not tried
    // again on each frame.
    profile.AddViewedMapUnlock(FirstVisitUnlock);
    profile.InternalSave(m_pFileIO, false, false);
    OpenUnlockNotice({{eMapUnlock_RandomMissions, ""}});
}

void CMissionSelectionScreen::ProcessInput(const GameTime& time)
{
    // Until the overlay has been shown, the player can neither move the row nor start a mission;
    // MissionCompletionShown lifts this.
    if (!m_pScroller || m_bWaitingForCompletion)
        return;
    CPuffetsBaseScreen::ProcessInput(time);
    ProcessCommonButtons();
    m_pRandomButton->ProcessInput();
    m_pResetButton->ProcessInput();
    // A button handled above may have closed the screen, so its state and the scroller are tested
    // again.
    if (GetState() != STATE_KILLED && m_pScroller)
        m_pScroller->ProcessTouches(time);
}

void CMissionSelectionScreen::Draw()
{
    if (!m_pScroller)
        return;
    DrawBackground();
    m_pCountText->Draw(true);
    m_pEmptyText->Draw(true);
    DrawForeground();
    m_pRandomButton->Draw(true);
    m_pResetButton->Draw(true);
}

void CMissionSelectionScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    const std::string& name = button->GetName();
    // Yes can answer two questions here. With no start pending it belongs to the reset; otherwise
    // it falls through to PressCommonButton. The reset test has to come before that call, which
    // would take any Yes as its own.
    if (name == RandomName)
        PressRandom();
    else if (name == ResetName)
    {
        const SConfirmationScreenData question(this, m_pLoc ? m_pLoc->GetText(ResetTitleText) : "",
                                               m_pLoc ? m_pLoc->GetText(ResetText) : "");
        OpenInGamePopup(this, m_ScreenTable, CConfirmationScreen::ScreenName, m_pSystemPointers, &question);
    }
    else if (name == CConfirmationScreen::YesName && !IsStartPending())
        ConfirmReset();
    else
        PressCommonButton(name);
}

void CMissionSelectionScreen::PressRandom()
{
    // With the last card in the middle there is nothing to its right to scroll to. That happens
    // once ShiftRow finds no new card: of A, B and C only B and C remain, and C ends up in the
    // middle.
    if (m_bAutoScrolling || GetCentredIndex() >= GetCardCount() - 1)
        return;
    ShiftRow();
    if (m_pTransitions && m_Spin != InvalidTransition)
    {
        m_pTransitions->RewindTransition(m_Spin);
        m_pTransitions->ResumeTransition(m_Spin);
    }
}

// Take A, B, C with B in the middle. Removing A makes B the first card, and position 0 keeps it in
// the middle, so nothing jumps. D is then added at the end, and the scroll from index 0 to 1
// brings in C, which leaves the middle at index 1 again.
void CMissionSelectionScreen::ShiftRow()
{
    m_pScroller->RemoveItem(0);
    m_pScroller->SetScrollPosition(0.0f);
    AddRandomCard();
    StartAutoScroll(GetCentredIndex() + 1);
}

void CMissionSelectionScreen::ConfirmReset()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    profile.ClearRandomMissionsCompleted();
    profile.InternalSave(m_pFileIO, false, false);
    RefreshCount();
    // Cards already in the row stay. The missions just cleared return to the draw when the pool is
    // next refilled.
    if (GetCardCount() > 0)
        return;
    // From here on the work of ShowEmptyRow is undone: a new row is drawn and centred on its
    // second card, the text is hidden, and the button works again.
    for (int32_t i = 0; i < RandomRowCards; ++i)
        AddRandomCard();
    m_pScroller->SetScrollPosition(-1.0f);
    m_pScroller->Process(GameTime());
    m_pEmptyText->SetVisible(false);
    m_pRandomButton->SetDisabled(false);
    CentredItemChanged(m_pScroller, GetCentredIndex());
}

void CMissionSelectionScreen::ItemTapped(CDynamicScroller*, int32_t index)
{
    CMissionInfoPanel* card = GetCard(index);
    // Index 1 is the middle place, to which CreateCards and ShiftRow bring the row. Taps on the
    // neighbours or during the scroll do nothing.
    if (index != 1 || index != GetCentredIndex() || m_bAutoScrolling || !card)
        return;
    StartMission(*card);
}

void CMissionSelectionScreen::MissionCompletionShown(CMissionInfoPanel*)
{
    // Drawn cards have this screen as their listener too, so a report that is not awaited must not
    // move the row.
    if (!m_bWaitingForCompletion)
        return;
    ShiftRow();
    m_bWaitingForCompletion = false;
}
