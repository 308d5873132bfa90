/*
 * Drives a card's folding, bouncing and resizing from seven transitions that rest paused. Hide and
 * Show resume transitions, while RequestRaise and RequestLower only leave flags. Process then does
 * the work each frame: ApplyScales turns running values into a scale, HandleEnds rewinds what
 * finished and starts the follow-up, and StartRequestedSizeChange picks up waiting requests. That
 * order matters, because an ended transition still counts as animating until HandleEnds has
 * rewound it. Without a transition table all three are skipped and only the content is processed.
 */
#include "Game/Objects/UI/Card.h"

#include "Game/Objects/UI/Deck.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float CardFlipSeconds = 0.1f;
constexpr float CardDelaySeconds = 0.3f;
constexpr float CardSizeSeconds = 0.15f;
// A factor on the scale: the bounce goes from 1.0 to 1.2 and back in two steps.
constexpr float CardPulsePeak = 1.2f;

// A kept, paused transition of the given steps.
TRANS_ID CardMakeCardTransition(CTransitions& transitions, std::initializer_list<CTransitionStep> steps)
{
    const TRANS_ID id = transitions.CreateTransition(0, true);
    for (const CTransitionStep& step : steps)
        transitions.AddStep(id, step.type, step.start, step.end, step.duration);
    // Paused is the resting state IsAnimating tests for, so a new transition left running would
    // make the card look busy.
    transitions.PauseTransition(id);
    return id;
}

CTransitionStep CardStep(TRANSITION_TYPE type, float start, float end, float duration)
{
    CTransitionStep step;
    step.type = type;
    step.start = start;
    step.end = end;
    step.duration = duration;
    return step;
}
} // namespace

CCard::CCard(CBasePositionableObject* content, CGameSystemPointers* systems)
    : m_pSystemPointers(systems), m_pTransitions(systems ? systems->m_pTransitions : nullptr),
      m_pContent(content)
{
    if (m_pContent)
        m_pContent->SetParent(this);
    if (!m_pTransitions)
        return;
    CTransitions& t = *m_pTransitions;
    m_PulseTransition =
        CardMakeCardTransition(t, {CardStep(TRANSITION_QUAD_IN, 1.0f, CardPulsePeak, CardFlipSeconds),
                                   CardStep(TRANSITION_QUAD_OUT, CardPulsePeak, 1.0f, CardFlipSeconds)});
    // The first step holds the width at 0 for 0.1 s, as long as the hide takes, and the second
    // opens the card, so showing takes 0.2 s.
    m_ShowTransition =
        CardMakeCardTransition(t, {CardStep(TRANSITION_QUAD_OUT, 0.0f, 0.0f, CardFlipSeconds),
                                   CardStep(TRANSITION_QUAD_OUT, 0.0f, 1.0f, CardFlipSeconds)});
    m_HideTransition = CardMakeCardTransition(t, {CardStep(TRANSITION_QUAD_IN, 1.0f, 0.0f, CardFlipSeconds)});
    // The two delay transitions are plain timers: ApplyScales never reads their values, and only
    // their end matters to HandleEnds.
    m_HideDelayTransition =
        CardMakeCardTransition(t, {CardStep(TRANSITION_QUAD_IN, 1.0f, 0.0f, CardDelaySeconds)});
    m_ShowDelayTransition =
        CardMakeCardTransition(t, {CardStep(TRANSITION_QUAD_IN, 1.0f, 0.0f, CardDelaySeconds)});
    m_RaiseTransition = CardMakeCardTransition(t, {CardStep(TRANSITION_LINEAR, 0.0f, 1.0f, CardSizeSeconds)});
    m_LowerTransition = CardMakeCardTransition(t, {CardStep(TRANSITION_LINEAR, 1.0f, 0.0f, CardSizeSeconds)});
}

// The transitions live in the shared table, so they are deleted here by id and the table must
// outlive the card.
CCard::~CCard()
{
    if (m_pTransitions)
        for (const TRANS_ID id :
             {m_PulseTransition, m_ShowTransition, m_HideTransition, m_HideDelayTransition,
              m_ShowDelayTransition, m_RaiseTransition, m_LowerTransition})
            m_pTransitions->DeleteTransition(id);
    // Deleted on its own (by its deck), not through the tree: the face goes with it.
    DestroyChildren();
}

void CCard::PreDestroyChildren()
{
    // Process and DrawContent test this pointer, so clearing it keeps them off a content that is
    // about to go.
    m_pContent = nullptr;
}

bool CCard::IsRunning(TRANS_ID transition) const
{
    return m_pTransitions && m_pTransitions->IsRunning(transition);
}

bool CCard::IsAnimating() const
{
    if (!m_pTransitions)
        return false;
    // Tests for not paused rather than running, so a transition that has ended but is not yet
    // rewound still counts.
    for (const TRANS_ID id : {m_ShowTransition, m_ShowDelayTransition, m_HideTransition,
                              m_HideDelayTransition, m_RaiseTransition, m_LowerTransition})
        if (!m_pTransitions->IsPaused(id))
            return true;
    return false;
}

bool CCard::IsBusy() const
{
    if (IsAnimating())
        return true;
    // The cast gives null without a scroller or with one that is not a CDeck; then only the card's
    // own movement counts.
    const auto* deck = dynamic_cast<const CDeck*>(scroller);
    return deck && deck->IsAnimating();
}

void CCard::Hide(bool delayed, bool pulse)
{
    SetButtonsDisabled(true);
    if (!m_pTransitions)
        return;
    m_pTransitions->ResumeTransition(delayed ? m_HideDelayTransition : m_HideTransition);
    // Kept for the delayed case, where HandleEnds calls Hide again with this value once the timer
    // ends. An immediate hide starts its bounce right below.
    m_bPulseOnHide = pulse;
    if (pulse && !delayed)
        m_pTransitions->ResumeTransition(m_PulseTransition);
}

void CCard::Show(bool delayed, bool pulse)
{
    SetButtonsDisabled(false);
    SetScaleX(0.0f);
    m_bPulseOnShow = pulse;
    if (!m_pTransitions)
        return;
    if (delayed)
    {
        // The card is made visible only when the timer ends and HandleEnds calls Show a second
        // time, without the delay.
        m_pTransitions->ResumeTransition(m_ShowDelayTransition);
        return;
    }
    SetVisible(true);
    if (pulse)
        m_pTransitions->ResumeTransition(m_PulseTransition);
    m_pTransitions->ResumeTransition(m_ShowTransition);
}

void CCard::RequestRaise()
{
    if (m_bRaised)
        return;
    m_bRaiseRequested = true;
    // Withdraws a lower that is still waiting. One already running is left for
    // StartRequestedSizeChange to rewind.
    if (!IsRunning(m_LowerTransition))
        m_bLowerRequested = false;
}

void CCard::RequestLower()
{
    if (m_bLowered)
        return;
    m_bLowerRequested = true;
    if (!IsRunning(m_RaiseTransition))
        m_bRaiseRequested = false;
}

float CCard::GetCentreProximity() const
{
    if (!scroller)
        return 1.0f;
    const float width = static_cast<float>(CScreenInfo::GetInstance()->width);
    if (width <= 0.0f)
        return 1.0f;
    // Only the horizontal distance counts. On a screen 1000 wide, a card 250 from the centre gives
    // 1 - 0.25 = 0.75.
    const float distance = std::fabs(scroller->GetAbsolutePosition().x - GetAbsolutePosition().x);
    return 1.0f - MathHelper::Clamp(distance / width, 0.0f, 1.0f);
}

bool CCard::IsScrollerVisible() const
{
    return scroller && scroller->IsVisible();
}

void CCard::DrawContent()
{
    UpdateMatrix(false);
    if (IsVisible() && m_pContent)
        m_pContent->Draw(true);
}

// Needs a transition table, which Process checks. Later blocks override or build on the scale set
// by earlier ones, so their order is part of the result.
void CCard::ApplyScales()
{
    const CTransitions& t = *m_pTransitions;
    float base = m_bLowered ? LoweredScale : 1.0f;
    if (scaleWithDistance && inView)
    {
        // At proximity 0.75 a full-size card gets 1 - 0.2 + 0.15 = 0.95, and a lowered one 0.70.
        const float s = base - DistanceShrink + DistanceShrink * GetCentreProximity();
        SetScale(s, s);
    }
    // The flip narrows the card only, whatever its distance.
    if (IsRunning(m_ShowTransition) || IsRunning(m_HideTransition))
    {
        base *= t.GetValue(IsRunning(m_ShowTransition) ? m_ShowTransition : m_HideTransition);
        SetScaleX(base);
    }
    if (IsRunning(m_PulseTransition))
    {
        const float pulse = t.GetValue(m_PulseTransition);
        // The width combines fold and bounce, the height takes the bounce alone: half folded at a
        // pulse of 1.1, a full-size card is 0.55 wide and 1.1 high.
        SetScale(base * pulse, pulse);
    }
    if (IsRunning(m_RaiseTransition))
    {
        const float s =
            std::max(MathHelper::Lerp(m_ScaleAtRequest, 1.0f, t.GetValue(m_RaiseTransition)), GetScale().x);
        SetScale(s, s);
    }
    if (IsRunning(m_LowerTransition))
    {
        // The value runs from 1 to 0, so the blend starts at the scale held when lowering began
        // and ends at 0.75; from 1.0, halfway gives 0.875. The minimum keeps the card from growing
        // on the way down.
        const float s = std::min(
            MathHelper::Lerp(LoweredScale, m_ScaleAtRequest, t.GetValue(m_LowerTransition)), GetScale().x);
        SetScale(s, s);
    }
}

void CCard::HandleEnds()
{
    if (m_pTransitions->RewindIfJustEnded(m_ShowTransition))
        OnTransitionEnded(m_ShowTransition);
    if (m_pTransitions->RewindIfJustEnded(m_HideTransition))
    {
        // The hook runs before the card is hidden, so a subclass can change the face at zero
        // width.
        OnTransitionEnded(m_HideTransition);
        SetVisible(false);
    }
    if (m_pTransitions->RewindIfJustEnded(m_HideDelayTransition))
    {
        // The hide started here is first checked for its end in the next frame, as its own test
        // above has already run.
        OnTransitionEnded(m_HideDelayTransition);
        Hide(false, m_bPulseOnHide);
    }
    if (m_pTransitions->RewindIfJustEnded(m_ShowDelayTransition))
    {
        OnTransitionEnded(m_ShowDelayTransition);
        Show(false, m_bPulseOnShow);
    }
    m_pTransitions->RewindIfJustEnded(m_PulseTransition);
    if (m_pTransitions->RewindIfJustEnded(m_RaiseTransition))
        m_bRaised = true;
    if (m_pTransitions->RewindIfJustEnded(m_LowerTransition))
        m_bLowered = true;
}

// Serves both directions through references to the matching flags, so clearing a flag here changes
// the member itself.
void CCard::StartRequestedSizeChange(bool raise)
{
    bool& requested = raise ? m_bRaiseRequested : m_bLowerRequested;
    bool& otherRequested = raise ? m_bLowerRequested : m_bRaiseRequested;
    const TRANS_ID own = raise ? m_RaiseTransition : m_LowerTransition;
    const TRANS_ID other = raise ? m_LowerTransition : m_RaiseTransition;
    if (!requested)
        return;
    if (raise ? m_bRaised : m_bLowered)
    {
        requested = false;
        return;
    }
    // The opposite change gives way at once, unlike a flip, which is waited for below.
    if (IsRunning(other))
    {
        m_pTransitions->RewindTransition(other);
        otherRequested = false;
    }
    // The request flag stays set, so the same test is repeated each frame until the card is at
    // rest.
    if (IsAnimating())
        return;
    m_pTransitions->ResumeTransition(own);
    // Neither state holds while the size changes, so a request in either direction is accepted
    // until HandleEnds sets one again.
    m_bRaised = false;
    m_bLowered = false;
    // Taken at the start, not when the request was made, so the blend begins from the size the
    // card has now.
    m_ScaleAtRequest = GetScale().x;
    requested = false;
}

void CCard::Process(const GameTime& time)
{
    if (m_pTransitions)
    {
        ApplyScales();
        HandleEnds();
        StartRequestedSizeChange(true);
        StartRequestedSizeChange(false);
    }
    if (m_pContent)
        m_pContent->Process(time);
}
