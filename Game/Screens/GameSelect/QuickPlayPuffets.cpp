/*
 * Runs a group of three balloon sprites as one button, with a slide for the whole group and a pop
 * sequence for each balloon. The public calls mostly just set up transitions; Process then reads
 * their values every frame and moves, scales, hides and sounds accordingly. A paused slide means
 * the group is at rest, and the stored start and end of its last move tell on which side. Sprites
 * are children of the button, while the transitions live in a registry shared from outside and
 * have to be deleted by hand.
 */
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"

#include "Game/Managers/GameSFXManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Math/MathHelper.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr int32_t FullTurn = 360;
} // namespace

CQuickPlayPuffets::CQuickPlayPuffets(CInput* input, const std::string& name, CTransitions* transitions,
                                     SCompoundSprite* stage, SSpriteInfo* decoration1,
                                     SSpriteInfo* decoration3, SSpriteInfo* popImage, int32_t seed)
    : CBaseButton(input, name, false), m_pTransitions(transitions), m_Random(seed)
{
    m_pBalloons = new CCompoundSprite(CVec2(0.0f, 0.0f), stage, nullptr);
    if (CAnimationSystem* animation = m_pBalloons->GetAnimation())
        animation->PlayLooping(false);
    AddChild(m_pBalloons);
    Decorate(decoration1, 0);
    Decorate(decoration3, 2);
    for (CSprite*& image : m_PopImages)
    {
        image = new CSprite(popImage, false, 0.0f, 0.0f);
        image->SetVisible(false);
        image->SetAngle(static_cast<float>(m_Random.Next() % FullTurn));
        AddChild(image);
    }
    if (m_pTransitions)
    {
        // The slide is parked with start 0 and end 1. Since the end is greater, IsOut holds for a
        // new button, and SlideIn is accepted straight away.
        m_Slide = m_pTransitions->CreateTransition(0, true);
        RestartSlide(TRANSITION_LINEAR, 0.0f, 1.0f);
        m_pTransitions->PauseTransition(m_Slide);
    }
    // A new button stands out of view.
    SetDisabled(true);
}

CQuickPlayPuffets::~CQuickPlayPuffets()
{
    // The children go here, not in a base destructor, because a virtual call made from there would
    // no longer reach this class's PreDestroyChildren.
    DeleteTransitions();
    DestroyChildren();
}

void CQuickPlayPuffets::DeleteTransitions()
{
    if (!m_pTransitions)
        return;
    m_pTransitions->DeleteTransition(m_Slide);
    for (auto* handles : {&m_Grow, &m_Burst})
        for (TRANS_ID& id : *handles)
        {
            m_pTransitions->DeleteTransition(id);
            id = InvalidTransition;
        }
    m_Slide = InvalidTransition;
}

void CQuickPlayPuffets::Decorate(SSpriteInfo* frame, size_t balloon)
{
    CSprite* actor = BalloonActor(balloon);
    if (!frame || !actor)
        return;
    auto* decoration = new CSprite(frame, false, 0.0f, BalloonTopOffset);
    decoration->SetAngle(DecorationAngle);
    actor->AddChild(decoration);
}

float CQuickPlayPuffets::ScreenHeight()
{
    return static_cast<float>(CScreenInfo::GetInstance()->height);
}

CSprite* CQuickPlayPuffets::BalloonActor(size_t balloon) const
{
    // Balloons count from 0 in this class but actors from 1, so balloon 2 is actor 3.
    return m_pBalloons ? m_pBalloons->GetActorByUID(static_cast<unsigned>(balloon + 1)) : nullptr;
}

void CQuickPlayPuffets::RestartSlide(TRANSITION_TYPE type, float start, float end)
{
    m_SlideStart = start;
    m_SlideEnd = end;
    if (m_pTransitions)
        m_pTransitions->RestartTransition(m_Slide, type, 0, true, start, end, SlideTime);
}

// Pausing matters as much as finishing: Process writes the slide's value to the group only while
// the slide is not paused, so the position set here stays.
void CQuickPlayPuffets::FinishSlideAt(float y)
{
    if (m_pTransitions)
    {
        m_pTransitions->FinishTransition(m_Slide);
        m_pTransitions->PauseTransition(m_Slide);
    }
    if (m_pBalloons)
        m_pBalloons->SetY(y);
}

void CQuickPlayPuffets::AnimateIn()
{
    if (m_pBalloons)
        m_pBalloons->SetVisible(true);
    RestartSlide(TRANSITION_QUAD_OUT, ScreenHeight() / 2.0f, 0.0f);
    FinishSlideAt(0.0f);
    SetDisabled(false);
}

void CQuickPlayPuffets::SnapOut()
{
    if (m_pBalloons)
        m_pBalloons->SetVisible(false);
    // The range only records the direction, outward. On a screen 768 high the slide ends at 384,
    // yet the group is placed at 768.
    RestartSlide(TRANSITION_LINEAR, 0.0f, ScreenHeight() / 2.0f);
    FinishSlideAt(ScreenHeight());
    SetDisabled(true);
}

void CQuickPlayPuffets::SlideOut()
{
    // Past this test the group is at rest in place. A call during a slide is dropped, not queued.
    if (IsOut() || !m_pTransitions || !m_pTransitions->IsPaused(m_Slide))
        return;
    RestartSlide(TRANSITION_LINEAR, 0.0f, ScreenHeight() / 2.0f);
    m_pTransitions->ResetTransition(m_Slide);
    m_pTransitions->ResumeTransition(m_Slide);
    SetDisabled(true);
}

void CQuickPlayPuffets::SlideIn()
{
    if (IsIn() || !m_pTransitions || !m_pTransitions->IsPaused(m_Slide))
        return;
    // A group snapped out was hidden; it is seen again as it rises.
    if (m_pBalloons)
        m_pBalloons->SetVisible(true);
    // The rise starts a quarter of the screen down, wherever the group was resting: with a height
    // of 768 it jumps to 192 and eases up to 0 from there.
    RestartSlide(TRANSITION_QUAD_OUT, ScreenHeight() / 4.0f, 0.0f);
    m_pTransitions->ResetTransition(m_Slide);
    m_pTransitions->ResumeTransition(m_Slide);
    SetDisabled(false);
}

// Both this and IsIn are false while a slide is running or when there is no registry, so one being
// false does not make the other true.
bool CQuickPlayPuffets::IsOut() const
{
    return m_pTransitions && m_pTransitions->IsPaused(m_Slide) && m_SlideEnd > m_SlideStart;
}

bool CQuickPlayPuffets::IsIn() const
{
    return m_pTransitions && m_pTransitions->IsPaused(m_Slide) && m_SlideEnd < m_SlideStart;
}

// Each balloon gets a growth of two steps, a hold at scale 1 and then the swell, plus a burst that
// stays paused until ProcessBalloon sees the growth end. With a wait of 0.13 s the swell ends at
// about 0.23 s and the burst at about 0.28 s.
void CQuickPlayPuffets::Pop()
{
    if (!m_pTransitions)
        return;
    for (size_t i = 0; i < BalloonCount; ++i)
    {
        // The sequence before this one ends here.
        m_pTransitions->DeleteTransition(m_Grow[i]);
        m_pTransitions->DeleteTransition(m_Burst[i]);
        m_Grow[i] = m_pTransitions->CreateTransition(0, true);
        const float wait = MathHelper::Lerp(0.0f, LongestWait, m_Random.NextUnit());
        m_pTransitions->AddStep(m_Grow[i], TRANSITION_LINEAR, 1.0f, 1.0f, wait);
        m_pTransitions->AddStep(m_Grow[i], TRANSITION_LINEAR, 1.0f, SwellScale, SwellTime);
        // Reset leaves the value at the first step's start, 1, before the registry moves it.
        m_pTransitions->ResetTransition(m_Grow[i]);
        m_pTransitions->ResumeTransition(m_Grow[i]);
        m_Burst[i] = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 1.0f, 0.0f, BurstTime);
        m_pTransitions->PauseTransition(m_Burst[i]);
    }
}

// True as soon as Pop has set up the bursts, long before anything has burst. The handles exist
// only if there is a registry, which lets IsPopFinished use it unchecked.
bool CQuickPlayPuffets::HasPopped() const
{
    for (TRANS_ID id : m_Burst)
        if (id == InvalidTransition)
            return false;
    return true;
}

bool CQuickPlayPuffets::IsPopFinished() const
{
    if (!HasPopped())
        return false;
    for (TRANS_ID id : m_Burst)
        if (!m_pTransitions->IsEnded(id))
            return false;
    return true;
}

void CQuickPlayPuffets::AttachIcon(CBasePositionableObject* icon)
{
    if (!icon)
        return;
    if (CSprite* actor = BalloonActor(2))
        actor->AddChild(icon);
    else
    {
        // Without its balloons (a layout that did not load) the button still owns the icon.
        icon->DestroyChildren();
        delete icon;
    }
}

void CQuickPlayPuffets::Process(const GameTime& time)
{
    if (m_pBalloons)
        m_pBalloons->ProcessRecursive(time);
    // The value is applied before the end is tested, so the frame that ends the slide still puts
    // the group exactly on its final position.
    if (m_pTransitions && !m_pTransitions->IsPaused(m_Slide))
    {
        if (m_pBalloons)
            m_pBalloons->SetY(m_pTransitions->GetValue(m_Slide));
        // At rest the slide keeps its last move, which IsIn and IsOut read.
        if (m_pTransitions->IsEnded(m_Slide))
            m_pTransitions->PauseTransition(m_Slide);
    }
    // A valid growth handle also proves that the registry exists, which ProcessBalloon relies on.
    for (size_t i = 0; i < BalloonCount; ++i)
        if (m_Grow[i] != InvalidTransition)
            ProcessBalloon(i);
}

void CQuickPlayPuffets::ProcessBalloon(size_t balloon)
{
    CSprite* actor = BalloonActor(balloon);
    CSprite* image = m_PopImages[balloon];
    const TRANS_ID burst = m_Burst[balloon];
    if (!image)
        return;
    if (actor)
    {
        const float scale = m_pTransitions->GetValue(m_Grow[balloon]);
        actor->SetScale(scale, scale);
    }
    if (m_pTransitions->IsEnded(m_Grow[balloon]))
    {
        if (actor)
            actor->SetVisible(false);
        // The paused burst serves as a one-time flag: resuming it here means the image is placed
        // once per pop, on the first frame after the growth ends.
        if (m_pTransitions->IsPaused(burst))
        {
            m_pTransitions->ResumeTransition(burst);
            CVec2 at = m_pBalloons ? m_pBalloons->GetXY() : CVec2(0.0f, 0.0f);
            if (actor)
                at += actor->GetXY();
            // The image is a child of the button, not of the group, so the group's position is
            // added to the actor's. A group at y 0 with an actor at y 40 puts the image at 35.
            image->SetXY(at.x, at.y + BalloonTopOffset);
        }
        image->SetVisible(true);
    }
    // This has to follow the block above, which shows the image again on every frame after the
    // growth has ended; here the finished burst hides it for good.
    if (m_pTransitions->IsEnded(burst))
    {
        // The burst remains ended on later frames, so the cue is tied to the single frame in which
        // it ended.
        if (m_pTransitions->HasJustEnded(burst))
            C_GameSFXManager::GetInstance()->PlayCue(SoundCue::POPS);
        image->SetVisible(false);
    }
}

// Clears the pointers to the children. Afterwards BalloonActor returns null and ProcessBalloon
// stops at its missing image, so neither touches a destroyed sprite.
void CQuickPlayPuffets::PreDestroyChildren()
{
    m_pBalloons = nullptr;
    m_PopImages = {};
}

// The area comes from the group's current bounds, so it follows the balloons as they slide.
void CQuickPlayPuffets::UpdateHitArea()
{
    if (!m_pBalloons)
        return;
    UpdateHitAreaFrom(*this, m_pBalloons->GetMinX(), m_pBalloons->GetMaxX(), m_pBalloons->GetMinY(),
                      m_pBalloons->GetMaxY());
}
