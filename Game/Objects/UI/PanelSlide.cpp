/*
 * Moves a panel between two places with one transition per axis. SetShown restarts both from where
 * the panel stands now, and Step, which has to run each frame, copies their values onto the panel
 * and settles its visibility. Without transitions neither call moves the panel.
 */
#include "Game/Objects/UI/PanelSlide.h"

#include "Graphics/Objects/BasePositionableObject.h"

CPanelSlide::CPanelSlide(CTransitions* transitions, CVec2 shown, CVec2 hidden)
    : m_pTransitions(transitions), m_Shown(shown), m_Hidden(hidden)
{
    if (!m_pTransitions)
        return;
    m_X = m_pTransitions->CreateTransition(0, true);
    m_Y = m_pTransitions->CreateTransition(0, true);
}

CPanelSlide::~CPanelSlide()
{
    if (!m_pTransitions)
        return;
    m_pTransitions->DeleteTransition(m_X);
    m_pTransitions->DeleteTransition(m_Y);
}

void CPanelSlide::SetShown(const CBasePositionableObject& panel, bool shown, bool force)
{
    if (shown == m_bShown || !m_pTransitions)
        return;
    // A refused call leaves m_bShown as it was, so the caller has to ask again after the slide.
    if (!force && (m_pTransitions->IsRunning(m_X) || m_pTransitions->IsRunning(m_Y)))
        return;
    const CVec2 target = shown ? m_Shown : m_Hidden;
    const TRANSITION_TYPE easing = shown ? TRANSITION_ELASTIC_OUT : TRANSITION_ELASTIC_IN;
    // Starting from the panel's present place lets a forced change turn round in mid-slide without
    // a jump.
    m_pTransitions->RestartTransition(m_X, easing, 0, true, panel.GetX(), target.x, Seconds);
    m_pTransitions->RestartTransition(m_Y, easing, 0, true, panel.GetY(), target.y, Seconds);
    m_bShown = shown;
}

bool CPanelSlide::IsSliding(TRANS_ID id) const
{
    // The frame of the end counts as well; otherwise the final value would not reach the panel.
    return m_pTransitions && (m_pTransitions->IsRunning(id) || m_pTransitions->HasJustEnded(id));
}

void CPanelSlide::Step(CBasePositionableObject& panel) const
{
    const bool slidingX = IsSliding(m_X);
    const bool slidingY = IsSliding(m_Y);
    if (slidingX)
        panel.SetX(m_pTransitions->GetValue(m_X));
    if (slidingY)
        panel.SetY(m_pTransitions->GetValue(m_Y));
    if (slidingX || slidingY)
        panel.SetVisible(true);
    else if (!m_bShown)
        panel.SetVisible(false);
}
