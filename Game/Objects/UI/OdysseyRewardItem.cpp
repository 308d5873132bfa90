/*
 * Plays one reward's animation from five transitions that the constructor makes paused in the
 * shared CTransitions. Start resumes the pop and the flight; from then on Process reads the
 * transition values each frame and writes them to the icon, the text and the item's own position.
 * Each stage releases the next: the end of the pop starts the sparkles and the bounce, the end of
 * the flight starts the count, and the completed count starts the pulse. Collect turns Process
 * into a plain shrink. SetFlightPath belongs before Start, because the flight's clock runs from
 * Start whatever the curve holds.
 */
#include "Game/Objects/UI/OdysseyRewardItem.h"

#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/UI/SparkleLayer.h"
#include "Graphics/Objects/TextObject.h"
#include "Math/RGBA.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
// The scale the pop ends at is also where the pulse starts and returns to, so the text does not
// jump when it changes from one to the other.
constexpr float PopEnd = 1.5f;
constexpr float PopSeconds = 0.4f;
constexpr float ShrinkSeconds = 0.15f;
constexpr float FlightSeconds = 0.5f;
constexpr float BounceLow = 1.35f;
constexpr float BounceHigh = 1.45f;
constexpr float BounceSeconds = 0.6f;
constexpr float PulsePeak = 2.3f;
constexpr float PulseHalfSeconds = 0.1f;
constexpr float FlightLift = 60.0f;
constexpr float FlightDrop = 30.0f;
constexpr float FlightLean = 10.0f;
constexpr float SparkleLifetime = 1.0f;
constexpr float SparkleLifetimeSpread = 0.2f;
constexpr float SparkleSpeed = 100.0f;
constexpr float SparkleSpeedSpread = 50.0f;

CVec2 Lerp(const CVec2& a, const CVec2& b, float t)
{
    return a + (b - a) * t;
}
} // namespace

COdysseyRewardItem::COdysseyRewardItem(CTransitions* transitions, CBasePositionableObject* icon,
                                       const std::shared_ptr<CFont>& font, int32_t amount, const std::string& format,
                                       SSpriteInfo* sparkle, float r, float g, float b, float a)
    : m_pTransitions(transitions), m_pIcon(icon), m_Amount(amount), m_Format(format)
{
    if (m_pIcon)
    {
        AddChild(m_pIcon);
        m_pIcon->SetScale(0.0f, 0.0f);
    }
    // Nothing is counted yet, and an amount of nothing never shows a number.
    m_pText = new CTextObject(CVec2(0.0f, TextY), font, "");
    m_pText->SetColour(CRGBA(r, g, b, a), 0);
    m_pText->SetScale(0.0f, 0.0f);
    AddChild(m_pText);
    if (m_pTransitions)
    {
        // Pausing right after creation keeps each transition at its beginning until Start, Collect
        // or an earlier stage resumes it.
        const auto paused = [this](TRANS_ID id)
        {
            m_pTransitions->PauseTransition(id);
            return id;
        };
        m_Pop = paused(m_pTransitions->AddTransition(TRANSITION_BACK_OUT, 0, true, 0.0f, PopEnd, PopSeconds));
        m_Shrink =
            paused(m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, ShrinkStart, 0.0f, ShrinkSeconds));
        m_Flight = paused(m_pTransitions->AddTransition(TRANSITION_QUAD_IN_OUT, 0, true, 0.0f, 1.0f, FlightSeconds));
        m_Bounce = m_pTransitions->AddTransition(TRANSITION_BACK_AND_FORTH, 0, true, BounceLow, BounceHigh,
                                                 BounceSeconds);
        m_pTransitions->SetLooping(m_Bounce, true);
        paused(m_Bounce);
        m_Pulse = m_pTransitions->CreateTransition(0, true);
        // The pulse is two joined steps, 1.5 up to 2.3 and back to 1.5, at 0.1 seconds each.
        m_pTransitions->AddStep(m_Pulse, TRANSITION_LINEAR, PopEnd, PulsePeak, PulseHalfSeconds);
        m_pTransitions->AddStep(m_Pulse, TRANSITION_LINEAR, PulsePeak, PopEnd, PulseHalfSeconds);
        paused(m_Pulse);
    }
    if (sparkle)
        m_pSparkles = std::make_unique<CSparkleLayer>(
            sparkle, CSparkleLayer::SSettings{SparkleCount, SparkleLifetime, SparkleLifetimeSpread, SparkleSpeed,
                                              SparkleSpeedSpread});
}

COdysseyRewardItem::~COdysseyRewardItem()
{
    // The transitions live in the shared CTransitions and not in the item, so the item has to give
    // each id back.
    if (m_pTransitions)
        for (TRANS_ID id : {m_Bounce, m_Pop, m_Shrink, m_Flight, m_Pulse})
            m_pTransitions->DeleteTransition(id);
    // Skipped once PreDestroyChildren has run, as the children are then already being dealt with
    // elsewhere.
    if (m_bOwnsParts)
        DestroyChildren();
}

void COdysseyRewardItem::PreDestroyChildren()
{
    // Clearing the flag keeps the destructor from destroying the children a second time, and the
    // null pointers make Process and Draw pass over them.
    m_bOwnsParts = false;
    m_pIcon = nullptr;
    m_pText = nullptr;
}

void COdysseyRewardItem::SetFlightPath(float targetX, float targetY)
{
    const CVec2 start(GetX(), GetY());
    // The first control point leans away from the target's side. From (0, 0) to (-120, 50) the
    // curve runs over (10, -60) and (-120, 20), so the item swings slightly right and up, then
    // comes down onto its slot from above. The lean is an x in the parent's space, not an offset
    // from the start.
    const float lean = targetX < 0.0f ? FlightLean : targetX > 0.0f ? -FlightLean : 0.0f;
    m_Curve = {start, CVec2(lean, start.y - FlightLift), CVec2(targetX, targetY - FlightDrop),
               CVec2(targetX, targetY)};
    // Process moves the item only while the current and target places differ, so a path that ends
    // where it starts causes no movement.
    m_Current = start;
    m_Target = CVec2(targetX, targetY);
}

void COdysseyRewardItem::Start()
{
    m_bStarted = true;
    if (!m_pTransitions)
        return;
    m_pTransitions->ResumeTransition(m_Pop);
    m_pTransitions->ResumeTransition(m_Flight);
}

void COdysseyRewardItem::Collect()
{
    m_bCollected = true;
    if (!m_pTransitions)
        return;
    // The shrink takes over the icon's scale from here; it starts at 1.35, the low end of the
    // bounce, which keeps the change of size small.
    m_pTransitions->PauseTransition(m_Bounce);
    m_pTransitions->ResumeTransition(m_Shrink);
}

bool COdysseyRewardItem::IsDone() const
{
    // An amount of 0 equals the shown count from the beginning, so such an item is done as soon as
    // its flight ends and never pulses.
    return !m_pTransitions || (m_pTransitions->IsEnded(m_Flight) && m_Shown == m_Amount);
}

bool COdysseyRewardItem::IsCollectDone() const
{
    return !m_pTransitions || m_pTransitions->IsEnded(m_Shrink);
}

bool COdysseyRewardItem::IsPulsing() const
{
    return m_pTransitions && m_pTransitions->IsRunning(m_Pulse);
}

int32_t COdysseyRewardItem::NextCount(int32_t shown, int32_t amount)
{
    // The difference is taken in 64 bits so that it cannot overflow, and the step shrinks as the
    // rest does. Counting to 250 takes 16 steps of 10 up to 160, 15 steps of 5 up to 235, then 15
    // single steps. The minimum keeps the last step from passing the amount.
    const int64_t left = static_cast<int64_t>(amount) - shown;
    const int32_t step = left < 20 ? 1 : left < 100 ? 5 : left < 500 ? 10 : 100;
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(shown) + step, amount));
}

void COdysseyRewardItem::Process(const GameTime& time)
{
    if (!m_pTransitions)
        return;
    // A collected item leaves here, so its count, flight, sparkles and bounce all stop where they
    // are.
    if (m_bCollected)
    {
        const float shrink = m_pTransitions->GetValue(m_Shrink);
        for (CBasePositionableObject* part : {m_pIcon, static_cast<CBasePositionableObject*>(m_pText)})
            if (part)
                part->SetScale(shrink, shrink);
        return;
    }
    const float pop = m_pTransitions->GetValue(m_Pop);
    if (m_pIcon)
        m_pIcon->SetScale(pop, pop);
    const float textScale = IsPulsing() ? m_pTransitions->GetValue(m_Pulse) : pop;
    if (m_pText)
        m_pText->SetScale(textScale, textScale);
    if (m_Shown != m_Amount)
    {
        StepCount();
        UpdateText();
    }
    if (m_Current.x != m_Target.x || m_Current.y != m_Target.y)
        UpdateFlight();
    if (m_pSparkles)
        m_pSparkles->Process(time);
    // True for the one frame in which the pop ends, so the burst and its cue happen once. The pop
    // takes 0.4 seconds and the flight 0.5, which puts the burst shortly before the item lands.
    if (m_pTransitions->HasJustEnded(m_Pop))
    {
        Burst();
        m_pTransitions->ResumeTransition(m_Bounce);
    }
    // Replaces the pop scale set on the icon above; the text keeps the pop's end value.
    if (m_pTransitions->IsEnded(m_Pop) && m_pIcon)
    {
        const float bounce = m_pTransitions->GetValue(m_Bounce);
        m_pIcon->SetScale(bounce, bounce);
    }
}

void COdysseyRewardItem::Burst()
{
    // The cue goes with the sparkles: an item without a sparkle layer pops silently.
    if (!m_pSparkles)
        return;
    // The flight may have moved the item earlier in this frame, so the matrix is brought up to
    // date before the absolute position is read. The sparkles are not a child and stay where they
    // are placed here.
    UpdateMatrix(true);
    const CVec3 at = GetAbsolutePosition();
    m_pSparkles->SetXY(at.x, at.y);
    m_pSparkles->Burst();
    C_GameSFXManager::GetInstance()->PlayCue(PopCue);
}

void COdysseyRewardItem::StepCount()
{
    if (!m_pTransitions->IsEnded(m_Flight))
        return;
    m_Shown = NextCount(m_Shown, m_Amount);
    if (m_Shown == m_Amount)
        m_pTransitions->ResumeTransition(m_Pulse);
}

void COdysseyRewardItem::UpdateText()
{
    if (m_pText)
        m_pText->SetText(m_Shown == 0 ? std::string() : StringHelper::FormatDataPattern(m_Format, m_Shown));
}

void COdysseyRewardItem::UpdateFlight()
{
    if (m_pTransitions->IsEnded(m_Flight))
        return;
    const float t = m_pTransitions->GetValue(m_Flight);
    // Repeated interpolation between neighbouring points gives the cubic Bezier point at t. At t =
    // 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
    const CVec2 a = Lerp(m_Curve[0], m_Curve[1], t);
    const CVec2 b = Lerp(m_Curve[1], m_Curve[2], t);
    const CVec2 c = Lerp(m_Curve[2], m_Curve[3], t);
    m_Current = Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
    SetXY(m_Current.x, m_Current.y);
}

void COdysseyRewardItem::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    UpdateMatrix(false);
    // The parts are drawn by hand instead of through the base class, because the sparkles are not
    // in the child list and have to come between icon and text.
    if (m_pIcon)
        m_pIcon->Draw(drawChildren);
    if (m_pSparkles && !m_bCollected)
        m_pSparkles->Draw(true);
    if (m_pText)
        m_pText->Draw(true);
}
