/*
 * Runs a snapping row of cards on top of the dynamic scroller. Input from arrows and controller
 * ends in HandleButtonPressed, which only picks a target index; Process then moves the scroll
 * position towards it frame by frame until that card is centred. Whole-deck moves are transitions
 * created paused in the constructor, restarted by StartMove, applied at the start of Draw and
 * finished at its end, where a delay that ended starts its move. Scroller and button calls can
 * lead to the deck's own deletion, so the code checks a deletion watch after them before touching
 * members again.
 */
#include "Game/Objects/UI/Deck.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/UI/Card.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace
{
constexpr float DeckMoveSeconds = 0.2f;
constexpr float DeckDelaySeconds = 0.2f;
// Share of the remaining distance covered per second: at 0.02 s a frame, a page move closes 5 *
// 0.02, a tenth of what is left.
constexpr float DeckPageRate = 5.0f;
constexpr float DeckHoldLevelSeconds = 1.0f;
constexpr float DeckStartMargin = 0.5f;
constexpr float DeckWheelStep = 100.0f;
constexpr float DeckFlingThreshold = 200.0f;
constexpr float DeckFlingFactor = 1.5f;
constexpr float DeckShownScaleLimit = 0.5f;

GameTime DeckStartingTime()
{
    GameTime time;
    time.wallClock = static_cast<int64_t>(std::time(nullptr));
    return time;
}

// Creates a move and pauses it at once, so that nothing runs until StartMove. Without a registry
// the id is InvalidTransition, and StartMove, IsRunning and TakeEnd then do nothing.
TRANS_ID DeckMakeMove(CTransitions* transitions, TRANSITION_TYPE type, float from, float to, float seconds)
{
    if (!transitions)
        return InvalidTransition;
    const TRANS_ID id = transitions->AddTransition(type, 0, true, from, to, seconds);
    transitions->PauseTransition(id);
    return id;
}

float DeckFullScreenWidth()
{
    return static_cast<float>(CScreenInfo::GetInstance()->fullWidth);
}
} // namespace

// The two other times are copied from m_LastStepTime, which works because it is declared before
// them in the class; members are initialised in the order of declaration.
CDeck::CDeck(CGameSystemPointers* systems, float x, float y, float width, float height)
    : CDynamicScroller(systems, x, y, width, height), m_pSystems(systems),
      m_pTransitions(systems ? systems->m_pTransitions : nullptr),
      m_pDeckInput(systems ? systems->m_pInput : nullptr), m_LastStepTime(DeckStartingTime()),
      m_HoldStartTime(m_LastStepTime), m_FrameTime(m_LastStepTime), m_HomeX(x), m_HomeY(y)
{
    SetItemSpacing(CVec2(CardSpacing, 0.0f));
    SetItemLength(CardSpacing);
    SetSnapToItems(true);
    SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, DeckStartMargin, 0.0f);
    SetWheel(DeckWheelStep, true);
    SetFling(true, DeckFlingThreshold, DeckFlingFactor);
    // The slide values are fractions of a screen height away from home: sliding in runs from 1 to
    // 0, sliding out from 0 to 1. Spread and collapse values are fractions of spreadDistance.
    m_SlideInTransition = DeckMakeMove(m_pTransitions, TRANSITION_QUAD_IN, 1.0f, 0.0f, DeckMoveSeconds);
    m_SlideOutTransition = DeckMakeMove(m_pTransitions, TRANSITION_QUAD_OUT, 0.0f, 1.0f, DeckMoveSeconds);
    m_SpreadTransition = DeckMakeMove(m_pTransitions, TRANSITION_QUAD_IN, 0.0f, 1.0f, DeckMoveSeconds);
    m_CollapseTransition = DeckMakeMove(m_pTransitions, TRANSITION_QUAD_OUT, 1.0f, 0.0f, DeckMoveSeconds);
    // The delays run from 0 to 0 because their value is not read; only their end counts, in
    // FinishMoves.
    m_SpreadDelayTransition = DeckMakeMove(m_pTransitions, TRANSITION_QUAD_IN, 0.0f, 0.0f, DeckDelaySeconds);
    m_SlideInDelayTransition = DeckMakeMove(m_pTransitions, TRANSITION_QUAD_IN, 0.0f, 0.0f, DeckDelaySeconds);
}

CDeck* CDeck::MakeScreenWide(CGameSystemPointers* systems, const char* folder, const char* measureLayout)
{
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    SCompoundSprite* measure = textures ? textures->LoadCompound(folder, measureLayout, false) : nullptr;
    float height = 0.0f;
    if (measure)
    {
        // A temporary card is built just to measure the layout at its own scale; a height of 300.5
        // at scale 1 becomes 300.
        const CCompoundSprite card(CVec2(0.0f, 0.0f), measure, nullptr);
        height = std::trunc(card.GetH() * card.GetScale().y);
    }
    else
        SKY_LOG("The deck's card measure %s%s is missing", folder, measureLayout);
    return new CDeck(systems, 0.0f, 0.0f, static_cast<float>(CScreenInfo::GetInstance()->width), height);
}

CDeck::~CDeck()
{
    if (m_pTransitions)
        for (const TRANS_ID id : {m_SlideInTransition, m_SlideOutTransition, m_SpreadTransition,
                                  m_CollapseTransition, m_SpreadDelayTransition, m_SlideInDelayTransition})
            m_pTransitions->DeleteTransition(id);
    // Held only when the deck is deleted on its own, not through the tree.
    delete m_pPrevButton;
    delete m_pNextButton;
}

// Clears the arrow pointers when the children are torn down, so the destructor's deletes act on
// null and do nothing.
void CDeck::PreDestroyChildren()
{
    CDynamicScroller::PreDestroyChildren();
    m_pPrevButton = nullptr;
    m_pNextButton = nullptr;
}

CCard* CDeck::GetCard(int32_t index) const
{
    // The range is checked before GetItem is asked. An item that is not a CCard also gives null,
    // so callers must test the result.
    return index >= 0 && index < GetItemCount() ? dynamic_cast<CCard*>(GetItem(index)) : nullptr;
}

CCard* CDeck::GetCentredCard() const
{
    return GetCard(GetCentredIndex());
}

bool CDeck::IsRunning(TRANS_ID transition) const
{
    return m_pTransitions && m_pTransitions->IsRunning(transition);
}

void CDeck::StartMove(TRANS_ID transition)
{
    if (!m_pTransitions)
        return;
    m_pTransitions->ResetTransition(transition);
    m_pTransitions->ResumeTransition(transition);
}

// Reading the end also rewinds the move, so an end is taken by one caller only; a second check in
// the same frame must not rely on it.
bool CDeck::TakeEnd(TRANS_ID transition)
{
    return m_pTransitions && m_pTransitions->RewindIfJustEnded(transition);
}

// ---- arrows ----

void CDeck::CreateArrowButtons(IButtonDelegate* delegate)
{
    CTextureManager* textures = m_pSystems ? m_pSystems->m_pTextureManager : nullptr;
    SSpriteInfo* frame = textures ? textures->GetSpriteInfoPtr("newshared", "newshared_blue_arrow") : nullptr;
    for (CSpriteButton** arrow : {&m_pPrevButton, &m_pNextButton})
    {
        // Deleting the old arrow first lets this be called again; on the first call the pointer is
        // null and the delete does nothing.
        delete *arrow;
        *arrow = new CSpriteButton(m_pDeckInput, arrow == &m_pPrevButton ? PrevName : NextName, frame, true,
                                   0.0f, 0.0f);
        (*arrow)->SetParent(this);
        (*arrow)->SetPressLook(true);
        (*arrow)->SetHoverLook(true);
        if (delegate)
            (*arrow)->AddDelegate({0xF, BUTTON_EVENT_MOVED_INSIDE | BUTTON_EVENT_RELEASED_INSIDE, delegate});
    }
    // Both arrows share one frame, so the next arrow is mirrored.
    m_pNextButton->SetScaleX(-1.0f);
    PlaceArrows();
}

void CDeck::PlaceArrows()
{
    // Positions count from the deck's middle: with a full width of 1000 the arrows stand at -450
    // and 450.
    const float half = DeckFullScreenWidth() / 2.0f;
    if (m_pPrevButton)
        m_pPrevButton->SetXY(MathHelper::Round(-half + ArrowInset), 0.0f);
    if (m_pNextButton)
        m_pNextButton->SetXY(MathHelper::Round(half - ArrowInset), 0.0f);
}

void CDeck::ScreenSizeChanged()
{
    PlaceArrows();
    LayoutItems();
    SetW(DeckFullScreenWidth());
}

// Greys out an arrow when the centred card is the last one in its direction. Without a mouse the
// arrow is hidden and disabled as well. Disabled state and alpha are touched only when the state
// changes.
void CDeck::UpdateArrow(CSpriteButton* arrow, int32_t endIndex)
{
    if (!arrow)
        return;
    const bool mouse = m_pDeckInput && m_pDeckInput->IsUsingMouse();
    arrow->SetVisible(mouse);
    const bool disable = !mouse || GetCentredIndex() == endIndex;
    if (disable && !arrow->IsDisabled())
    {
        arrow->SetDisabled(true);
        arrow->SetAlpha(DimmedArrowAlpha, AllCorners);
    }
    else if (!disable && arrow->IsDisabled())
    {
        arrow->SetDisabled(false);
        arrow->SetAlpha(static_cast<uint8_t>(255), AllCorners);
    }
}

// ---- paging ----

void CDeck::HandleButtonPressed(CBaseButton* button, const SButtonCB& event)
{
    // In repeat mode a release ends the hold and moves nothing. The step returns to 0, which marks
    // the next press as the start of a new hold.
    if (m_bRepeatMode && event.event == BUTTON_EVENT_RELEASED_INSIDE)
    {
        m_PageStep = 0;
        return;
    }
    const bool previous = m_pPrevButton && button == m_pPrevButton;
    const bool next = m_pNextButton && button == m_pNextButton;
    if ((!previous && !next) || !IsVisible())
        return;
    const double now = m_FrameTime.totalSeconds;
    // A held arrow or controller button keeps sending events; this limits them to one step per
    // interval.
    if (now < m_LastStepTime.totalSeconds + StepInterval)
        return;
    if (m_bRepeatMode)
    {
        // With a hold starting at 10.0 s the step becomes 1, at 11.0 s it becomes 2 and at 12.0 s
        // it becomes 3, where it stays. If the last hold began over a second ago, the first press
        // takes this branch too and still gets 0 + 1 = 1.
        if (now - m_HoldStartTime.totalSeconds >= DeckHoldLevelSeconds)
        {
            m_HoldStartTime = m_FrameTime;
            m_PageStep = std::min(m_PageStep + 1, MaxPageStep);
        }
        else if (m_PageStep == 0)
        {
            m_HoldStartTime = m_FrameTime;
            m_PageStep = 1;
        }
    }
    // During a page move the next step counts from the target, not from the card passing the
    // centre, so quick presses add up.
    const int32_t base = m_bPaging ? m_TargetIndex : m_CurrentIndex;
    m_LastStepTime = m_FrameTime;
    if (!pagingEnabled)
        return;
    // The target is kept within the row: in a deck of 10, a step of 3 from card 8 gives 11 and is
    // cut to 9. The inner max keeps the upper bound at 0 for an empty deck, as clamp needs a bound
    // not below the lower one.
    m_TargetIndex =
        std::clamp(previous ? base - m_PageStep : base + m_PageStep, 0, std::max(GetItemCount() - 1, 0));
    m_bPaging = true;
}

void CDeck::SetTargetIndex(int32_t index)
{
    if (!pagingEnabled)
        return;
    m_TargetIndex = index;
    m_bPaging = true;
}

void CDeck::SetRepeatMode(bool on)
{
    m_bRepeatMode = on;
    // 0 lets the first press of a hold set the step to 1; outside repeat mode the step is fixed at
    // 1.
    m_PageStep = on ? 0 : 1;
}

void CDeck::ProcessPageMove(const GameTime& time)
{
    if (!pagingEnabled)
        return;
    const CBaseScrollerItem* target = GetItem(m_TargetIndex);
    // A target without an item ends the page move, which matters because SetTargetIndex accepts
    // any index.
    if (!target)
    {
        m_bPaging = false;
        return;
    }
    const float d = target->relativeIndex;
    // The approach slows towards the target and never passes it.
    const float step = MathHelper::Clamp(-DeckPageRate * d * time.deltaSeconds, -std::fabs(d), std::fabs(d));
    // Changing the scroll position and scrolling can both reach the delegate, so the watch is
    // checked after each.
    const CDeletionWatch watch(*this);
    SetScrollPosition(GetScrollPosition() + step);
    if (watch.IsDeleted())
        return;
    // Snapping is off while the step is applied, so it does not work against the page move, and is
    // switched back on below.
    SetSnapToItems(false);
    ProcessScrolling(time, false);
    if (watch.IsDeleted())
        return;
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->Process(time);
    // Tells ProcessRecursive that the cards had their turn, so they are not processed twice in one
    // frame.
    m_bCardsProcessed = true;
    SetSnapToItems(true);
    // The move ends as soon as the target is the centred card, not when the distance is 0; the
    // remainder is left to normal scrolling with snapping on.
    if (GetCentredIndex() == m_TargetIndex)
        m_bPaging = false;
}

bool CDeck::IsAnimating() const
{
    return m_bPaging || IsRunning(m_SlideInTransition) || IsRunning(m_SlideOutTransition) ||
           IsRunning(m_SpreadTransition) || IsRunning(m_CollapseTransition);
}

// ---- input ----

void CDeck::ProcessTouches(const GameTime& time)
{
    const CDeletionWatch watch(*this);
    if (m_pDeckInput && m_pDeckInput->TouchHasFlags(0, TOUCH_ENDED))
        SetDragEnabled(true);
    CDynamicScroller::ProcessTouches(time);
    if (watch.IsDeleted())
        return;
    // A touch that stops a fling is not also a tap on a card.
    if (m_pDeckInput && m_pDeckInput->TouchHasFlags(0, TOUCH_BEGAN) && !IsDragging() &&
        IsScrollAnimationRunning())
    {
        StopScrollTransition();
        m_pDeckInput->TouchCancelled(0, 0, 0);
    }
    // A drag takes over from a running page move. The current index is left alone while dragging
    // and follows the centred card otherwise.
    if (IsDragging())
        m_bPaging = false;
    else
        m_CurrentIndex = GetCentredIndex();
    for (CSpriteButton* arrow : {m_pPrevButton, m_pNextButton})
    {
        if (arrow)
            arrow->ProcessInput();
        if (watch.IsDeleted())
            return;
    }
    // Stored before the controller is read, since HandleButtonPressed measures its intervals with
    // this time.
    m_FrameTime = time;
    ProcessControllerPaging();
    // Selecting waits until paging is over, so a press cannot choose a card that is only passing
    // the centre.
    if (watch.IsDeleted() || !m_pDeckInput || m_bPaging || GetItemCount() == 0)
        return;
    if (m_pDeckInput->ControllerButtonHasFlags(ControllerSelect, KEY_HELD) ||
        m_pDeckInput->ControllerButtonHasFlags(ControllerSelectAlternative, KEY_HELD))
        SelectItem(m_CurrentIndex);
}

void CDeck::ProcessControllerPaging()
{
    if (!m_pDeckInput)
        return;
    const struct
    {
        int32_t code;
        CSpriteButton* arrow;
    } controls[] = {{ControllerPrevious, m_pPrevButton}, {ControllerNext, m_pNextButton}};
    for (const auto& [code, arrow] : controls)
    {
        SButtonCB event;
        // A held button is reported as a pointer resting on the arrow, so controller and arrows
        // share the same step limit and repeat logic. Without arrows the pointer is null and
        // HandleButtonPressed moves nothing.
        if (m_pDeckInput->ControllerButtonHasFlags(code, KEY_HELD))
            event.event = BUTTON_EVENT_MOVED_INSIDE;
        else if (m_pDeckInput->ControllerButtonHasFlags(code, KEY_RELEASED))
            event.event = BUTTON_EVENT_RELEASED_INSIDE;
        else
            continue;
        HandleButtonPressed(arrow, event);
    }
}

// ---- frame ----

void CDeck::Process(const GameTime& time)
{
    const CDeletionWatch watch(*this);
    if (m_bPaging)
        ProcessPageMove(time);
    else
        ProcessScrolling(time, false);
    if (watch.IsDeleted())
        return;
    if (lowerSideCards)
        for (int32_t i = 0; i < GetItemCount(); ++i)
            if (CCard* card = GetCard(i))
            {
                if (i == GetCentredIndex())
                    card->RequestRaise();
                else
                    card->RequestLower();
            }
    UpdateArrow(m_pPrevButton, 0);
    UpdateArrow(m_pNextButton, GetItemCount() - 1);
}

void CDeck::ProcessRecursive(const GameTime& time)
{
    const CDeletionWatch watch(*this);
    // Reset each frame before Process, which sets it again only when a page move handled the
    // cards.
    m_bCardsProcessed = false;
    Process(time);
    if (watch.IsDeleted() || m_bCardsProcessed)
        return;
    for (int32_t i = 0; i < GetItemCount(); ++i)
        GetItem(i)->ProcessRecursive(time);
}

void CDeck::SetXY(float x, float y)
{
    // The home position is where slides start or end, so it follows each placement made through
    // this method.
    m_HomeX = x;
    m_HomeY = y;
    CDynamicScroller::SetXY(x, y);
}

void CDeck::SetUniformScale(float scale, bool allowNegative)
{
    CDynamicScroller::SetUniformScale(scale, allowNegative);
    // This only hides: scaling back up does not call SetVisible(true) here.
    if (scale < DeckShownScaleLimit)
        SetVisible(false);
}

void CDeck::SlideOut()
{
    StartMove(m_SlideOutTransition);
}

void CDeck::Collapse()
{
    StartMove(m_CollapseTransition);
}

void CDeck::SlideInAfterDelay()
{
    StartMove(m_SlideInDelayTransition);
}

void CDeck::SpreadAfterDelay()
{
    StartMove(m_SpreadDelayTransition);
}

void CDeck::ResetCards()
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (CCard* card = GetCard(i))
        {
            // A card may have been given another parent meanwhile, so the parent is restored
            // before the position, which is relative to it.
            card->SetParent(this);
            card->SetXY(0.0f, 0.0f);
            card->SetVisible(true);
            card->SetScaleX(card->IsLowered() ? CCard::LoweredScale : 1.0f);
        }
}

void CDeck::RefreshCards()
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (CCard* card = GetCard(i))
            card->Refresh();
}

void CDeck::SetCardButtonsDisabled(bool disabled)
{
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (CCard* card = GetCard(i))
            card->SetButtonsDisabled(disabled);
}

// Applies at most one kind of move per frame: a slide wins over a fan, and sliding in wins over
// sliding out. Draw calls it only with a transition registry, so the values can be read unchecked.
void CDeck::ApplyMoves()
{
    if (IsRunning(m_SlideInTransition) || IsRunning(m_SlideOutTransition))
    {
        const TRANS_ID slide = IsRunning(m_SlideInTransition) ? m_SlideInTransition : m_SlideOutTransition;
        const float height = static_cast<float>(CScreenInfo::GetInstance()->height);
        // Y is worked out from the home position each time, so offsets do not add up over frames:
        // at a height of 768 and a value of 0.25 the deck stands 192 from home.
        CBasePositionableObject::SetY(m_HomeY + height * m_pTransitions->GetValue(slide));
    }
    else if (IsRunning(m_SpreadTransition) || IsRunning(m_CollapseTransition))
    {
        const TRANS_ID fan = IsRunning(m_SpreadTransition) ? m_SpreadTransition : m_CollapseTransition;
        const float spacing = m_pTransitions->GetValue(fan) * static_cast<float>(spreadDistance);
        SetItemSpacing(CVec2(spacing, 0.0f));
        // spreadDistance may be negative to fan the other way, but a length has to be positive.
        // Halfway through a spread of -200 the spacing is -100 and the length 100.
        SetItemLength(std::fabs(spacing));
        LayoutItems();
    }
}

// Puts the current card back under the deck after a move. A slide resets only its Y, while a
// spread resets X as well.
void CDeck::ReturnCurrentCard(bool toOrigin)
{
    CCard* card = GetCard(m_CurrentIndex);
    if (!card)
        return;
    card->SetParent(this);
    if (toOrigin)
        card->SetXY(0.0f, 0.0f);
    else
        card->SetY(0.0f);
}

// Delays are checked before the moves they start. The deck is made visible here, as it may have
// been hidden while the delay ran.
void CDeck::FinishMoves()
{
    if (TakeEnd(m_SpreadDelayTransition))
    {
        SetVisible(true);
        StartMove(m_SpreadTransition);
    }
    if (TakeEnd(m_SlideInDelayTransition))
    {
        StartMove(m_SlideInTransition);
        SetVisible(true);
    }
    if (TakeEnd(m_SlideInTransition))
        ReturnCurrentCard(false);
    if (TakeEnd(m_SpreadTransition))
        ReturnCurrentCard(true);
    if (TakeEnd(m_CollapseTransition))
        SetVisible(false);
}

// The moves finish in the draw pass: a deck that is not drawn does not finish them.
void CDeck::Draw(bool drawChildren)
{
    if (m_pTransitions)
        ApplyMoves();
    // Comes after ApplyMoves so that the matrix holds this frame's position, and before the
    // drawing that relies on it.
    UpdateMatrix(false);
    // In the frame the slide-out ends the deck is hidden instead of drawn, so the rewound move
    // does not show.
    if (TakeEnd(m_SlideOutTransition))
        SetVisible(false);
    else if (IsVisible())
        CDynamicScroller::Draw(drawChildren);
    // Runs for a hidden deck too, as long as Draw is called; otherwise a delay could not bring the
    // deck back.
    FinishMoves();
    // Drawn after the cards, so the arrows lie on top of them.
    for (CSpriteButton* arrow : {m_pPrevButton, m_pNextButton})
        if (arrow)
            arrow->Draw(true);
}
