/*
 * Slides an arrow sprite back and forth with a two-step transition. The constructor sets the
 * transition up, Process copies its value to the sprite's x and restarts it at each end, and the
 * destructor deletes it; without a CTransitions the arrow neither moves nor counts its lifetime.
 */
#include "Game/Objects/Maps/BouncyArrow.h"

#include "Graphics/Objects/Sprite.h"
#include "Math/MathHelper.h"

CBouncyArrow::CBouncyArrow(SSpriteInfo* frame, CTransitions* transitions)
    : m_pSprite(new CSprite(frame, false, 0.0f, 0.0f)), m_pTransitions(transitions)
{
    m_pSprite->SetXAlignment(SPRITE_ALIGN_LEFT);
    AddChild(m_pSprite);
    if (!m_pTransitions)
        return;
    // Kept once ended, so that Process sees the end and starts the next slide.
    m_TransitionId = m_pTransitions->CreateTransition(0, true);
    m_pTransitions->AddStep(m_TransitionId, 1, TRANSITION_QUAD_OUT, 0.0f, 1.0f, HalfSlideSeconds);
    m_pTransitions->AddStep(m_TransitionId, 1, TRANSITION_QUAD_IN, 1.0f, 0.0f, HalfSlideSeconds);
    m_pTransitions->ResetTransition(m_TransitionId);
    m_pTransitions->ResumeTransition(m_TransitionId);
}

CBouncyArrow::~CBouncyArrow()
{
    if (m_pTransitions)
        m_pTransitions->DeleteTransition(m_TransitionId);
    DestroyChildren();
}

void CBouncyArrow::Process(const GameTime& time)
{
    if (!m_pTransitions)
        return;
    m_pSprite->SetX(MathHelper::Lerp(NearX, FarX, m_pTransitions->GetValue(m_TransitionId)));
    if (m_Lifetime >= 0.0f)
        m_Elapsed += time.deltaSeconds;
    if (!m_pTransitions->IsEnded(m_TransitionId))
        return;
    m_pTransitions->ResetTransition(m_TransitionId);
    m_pTransitions->ResumeTransition(m_TransitionId);
    // Checked only where a slide ends: with slides of one second, a lifetime of 2.5 hides the
    // arrow after the third.
    if (m_Lifetime >= 0.0f && m_Elapsed >= m_Lifetime)
        SetVisible(false);
}
