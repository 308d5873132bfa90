/*
 * Animates floats through sequences of eased steps and keeps the animations in a table addressed
 * by id. Each frame the registry advances the transitions whose current step is running; the
 * transition uses up its delay, walks over completed steps and eases the one it lands in, and
 * callers read the result by id. The run state lives in the current step, not in the transition,
 * so pausing, resuming and the end queries all go through that step. An end takes several updates
 * to play out: the value reaches its target, the next update marks the step ended, and the one
 * after that finishes or deletes the transition.
 */
#include "Math/Transitions/Transitions.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t InitialSlots = 10;
constexpr size_t SlotGrowth = 100;
} // namespace

void CTransitionStep::Restart()
{
    current = start;
    elapsed = 0.0f;
    state = TRANSITION_STEP_RUNNING;
}

void CTransition::AddStep(int32_t mode, TRANSITION_TYPE type, float start, float end, float duration)
{
    CTransitionStep step;
    step.start = start;
    step.current = start;
    step.end = end;
    // Written so that NaN, which fails the comparison, also becomes 0.
    step.duration = duration >= 0.0f ? duration : 0.0f;
    step.mode = mode;
    step.type = type;
    step.easing = GetTransitionFunctionFromType(type);
    m_steps.push_back(step);
    // Only the first step becomes current; later ones wait their turn. The transition's value is
    // left alone, so callers that need it before the first update set it themselves.
    if (m_currentStep < 0)
        m_currentStep = 0;
}

void CTransition::ClearSteps()
{
    m_steps.clear();
    m_currentStep = -1;
}

// Enters a step from its beginning in the running state, and drops any delay and pending end. The
// index must be that of an existing step.
void CTransition::MakeCurrent(int32_t index)
{
    m_currentStep = index;
    CTransitionStep& step = m_steps[index];
    step.Restart();
    value = step.start;
    endReached = false;
    delay = 0.0f;
}

float CTransition::CycleDuration() const
{
    float total = 0.0f;
    for (const CTransitionStep& step : m_steps)
        total += step.duration;
    return total;
}

void CTransition::Process(float amount)
{
    if (!std::isfinite(amount) || amount < 0.0f)
        amount = 0.0f;
    if (delay > 0.0f)
    {
        delay -= amount;
        if (delay >= 0.0f)
            return;
        // The part of the update beyond the delay still counts: a delay of 0.2 with an amount of
        // 0.5 leaves 0.3 for the step.
        amount = -delay;
        delay = 0.0f;
    }
    if (m_currentStep < 0)
        return;

    const int32_t stepCount = static_cast<int32_t>(m_steps.size());
    // Time is measured from the start of the current step, which is what the walk below subtracts
    // durations from.
    float time = m_steps[m_currentStep].elapsed + amount;
    if (loop)
    {
        // Whole cycles change nothing; dropping them keeps the walk below to one pass, and a
        // cycle of zero-length steps holds the current step at its end.
        const float cycle = CycleDuration();
        // With steps of 1 s and 2 s, 0.5 s into the first, an amount of 7 gives 7.5 mod 3 = 1.5,
        // which lands 0.5 s into the second step.
        if (cycle > 0.0f && std::isfinite(time))
            time = std::fmod(time, cycle);
        else
            time = m_steps[m_currentStep].duration;
    }

    for (int32_t advanced = 0; time >= m_steps[m_currentStep].duration; ++advanced)
    {
        CTransitionStep& step = m_steps[m_currentStep];
        const bool last = m_currentStep == stepCount - 1;
        if ((last && !loop) || advanced == stepCount)
        {
            // The first arrival only sets endReached and leaves the step running, so the end value
            // is visible for one update before the state changes to ended. Steps appended in
            // between make this step no longer the last, and the walk goes on into them.
            if (endReached && last && !loop)
                step.state = TRANSITION_STEP_ENDED;
            endReached = !loop;
            step.elapsed = step.duration;
            step.current = step.end;
            value = step.end;
            return;
        }
        time -= step.duration;
        MakeCurrent(last ? 0 : m_currentStep + 1);
    }

    CTransitionStep& step = m_steps[m_currentStep];
    endReached = false;
    step.elapsed = time;
    // The walk stopped because time is below the duration, so the duration is above zero here and
    // the easing can divide by it.
    step.current = step.easing(time, step.start, step.end - step.start, step.duration);
    value = step.current;
    elapsed = time;
}

void CTransition::Reset()
{
    if (m_steps.empty())
        return;
    MakeCurrent(0);
    elapsed = 0.0f;
}

// Jumps to the end of the last step and skips the ended state, so HasJustEnded does not report it
// and the registry's update neither advances nor deletes it.
void CTransition::Finish()
{
    if (m_steps.empty())
        return;
    m_currentStep = static_cast<int32_t>(m_steps.size()) - 1;
    CTransitionStep& step = m_steps[m_currentStep];
    step.current = step.end;
    step.elapsed = step.duration + 1.0f;
    step.state = TRANSITION_STEP_FINISHED;
    value = step.end;
}

CTransitions::CTransitions() : m_slots(InitialSlots) {}

CTransition* CTransitions::Find(TRANS_ID id)
{
    return IsValid(id) && m_slots[id] ? &*m_slots[id] : nullptr;
}

const CTransition* CTransitions::Find(TRANS_ID id) const
{
    return IsValid(id) && m_slots[id] ? &*m_slots[id] : nullptr;
}

// Searches upward from m_lowestFree and moves that mark past the slot it returns, so the caller
// must fill the slot at once. Of the initial 10 slots, 1 to 9 are handed out; the next request
// grows the table to 110 and returns 10. Growth can move the transitions, so pointers from Find
// must not be held across it.
TRANS_ID CTransitions::GetFreeID()
{
    for (;;)
    {
        for (size_t id = static_cast<size_t>(m_lowestFree); id < m_slots.size(); ++id)
            if (!m_slots[id])
            {
                m_lowestFree = static_cast<TRANS_ID>(id + 1);
                return static_cast<TRANS_ID>(id);
            }
        m_lowestFree = static_cast<TRANS_ID>(m_slots.size());
        m_slots.resize(m_slots.size() + SlotGrowth);
    }
}

TRANS_ID CTransitions::CreateTransition(int32_t tag, bool keep)
{
    const TRANS_ID id = GetFreeID();
    m_slots[id].emplace(tag, keep);
    return id;
}

TRANS_ID CTransitions::AddTransition(TRANSITION_TYPE type, int32_t tag, bool keep, float start, float end,
                                     float duration)
{
    return AddTransition(1, type, tag, keep, start, end, duration);
}

TRANS_ID CTransitions::AddTransition(int32_t mode, TRANSITION_TYPE type, int32_t tag, bool keep, float start,
                                     float end, float duration)
{
    const TRANS_ID id = CreateTransition(tag, keep);
    CTransition& transition = *m_slots[id];
    transition.AddStep(mode, type, start, end, duration);
    // Lets GetValue answer with the start value before the first update.
    transition.value = start;
    return id;
}

void CTransitions::AddStep(TRANS_ID id, int32_t mode, TRANSITION_TYPE type, float start, float end,
                           float duration)
{
    if (CTransition* transition = Find(id))
        transition->AddStep(mode, type, start, end, duration);
}

void CTransitions::AddStep(TRANS_ID id, TRANSITION_TYPE type, float start, float end, float duration)
{
    AddStep(id, 1, type, start, end, duration);
}

void CTransitions::RestartTransition(TRANS_ID id, TRANSITION_TYPE type, int32_t tag, bool keep, float start,
                                     float end, float duration)
{
    RestartTransition(id, 1, type, tag, keep, start, end, duration);
}

void CTransitions::RestartTransition(TRANS_ID id, int32_t mode, TRANSITION_TYPE type, int32_t tag, bool keep,
                                     float start, float end, float duration)
{
    CTransition* transition = Find(id);
    if (!transition)
        return;
    // Clearing first resets the current index, which makes the step added next the current one,
    // already running.
    transition->ClearSteps();
    transition->AddStep(mode, type, start, end, duration);
    transition->value = start;
    transition->elapsed = 0.0f;
    transition->endReached = false;
    transition->delay = 0.0f;
    transition->delayType = TRANSITION_DELAY_NONE;
    transition->tag = tag;
    transition->keep = keep;
}

float CTransitions::GetValue(TRANS_ID id) const
{
    const CTransition* transition = Find(id);
    return transition ? transition->value : 0.0f;
}

void CTransitions::PauseTransition(TRANS_ID id)
{
    if (CTransition* transition = Find(id); transition && transition->GetCurrentStep())
        transition->GetCurrentStep()->state = TRANSITION_STEP_PAUSED;
}

void CTransitions::ResumeTransition(TRANS_ID id)
{
    CTransition* transition = Find(id);
    if (!transition)
        return;
    if (CTransitionStep* step = transition->GetCurrentStep())
        step->state = TRANSITION_STEP_RUNNING;
    transition->delay = 0.0f;
}

void CTransitions::ResetTransition(TRANS_ID id)
{
    if (CTransition* transition = Find(id))
        transition->Reset();
}

void CTransitions::RewindTransition(TRANS_ID id)
{
    // The reset must come first: it makes the first step current and running, and the pause then
    // acts on that step.
    ResetTransition(id);
    PauseTransition(id);
}

// Works only between the update that marks the step ended and the next one, which would finish or
// delete the transition.
bool CTransitions::RewindIfJustEnded(TRANS_ID id)
{
    if (!HasJustEnded(id))
        return false;
    RewindTransition(id);
    return true;
}

void CTransitions::FinishTransition(TRANS_ID id)
{
    if (CTransition* transition = Find(id))
        transition->Finish();
}

void CTransitions::SetLooping(TRANS_ID id, bool loop)
{
    if (CTransition* transition = Find(id))
        transition->loop = loop;
}

void CTransitions::SetDelay(TRANS_ID id, int32_t delayType, float seconds)
{
    CTransition* transition = Find(id);
    if (!transition)
        return;
    // The type matters only to IsDelayed; a positive delay holds the transition back whatever the
    // type.
    transition->delayType = delayType;
    transition->delay = seconds;
}

bool CTransitions::IsDelayed(TRANS_ID id) const
{
    const CTransition* transition = Find(id);
    if (!transition)
        return false;
    switch (transition->delayType)
    {
    case TRANSITION_DELAY_NONE:
        return false;
    case TRANSITION_DELAY_TIMED:
        return transition->delay > 0.0f;
    default:
        SKY_LOG("ERROR: Unhandled case in CTransitions::IsDelayed().");
        return false;
    }
}

bool CTransitions::CurrentStepStateIs(TRANS_ID id, int32_t state) const
{
    const CTransition* transition = Find(id);
    const CTransitionStep* step = transition ? transition->GetCurrentStep() : nullptr;
    return step && step->state == state;
}

bool CTransitions::IsEnded(TRANS_ID id) const
{
    const CTransition* transition = Find(id);
    if (!transition)
        return false;
    const CTransitionStep* step = transition->GetCurrentStep();
    // A transition without steps counts as ended, whereas a deleted one answers false above.
    return !step || step->state == TRANSITION_STEP_ENDED || step->state == TRANSITION_STEP_FINISHED;
}

bool CTransitions::IsPaused(TRANS_ID id) const
{
    return CurrentStepStateIs(id, TRANSITION_STEP_PAUSED);
}

bool CTransitions::IsRunning(TRANS_ID id) const
{
    return CurrentStepStateIs(id, TRANSITION_STEP_RUNNING);
}

bool CTransitions::HasJustEnded(TRANS_ID id) const
{
    return CurrentStepStateIs(id, TRANSITION_STEP_ENDED);
}

void CTransitions::DeleteTransition(TRANS_ID id)
{
    if (!IsValid(id))
        return;
    if (!m_slots[id])
    {
        SKY_LOG("WARNING: tried to delete a non existant transition.");
        return;
    }
    m_slots[id].reset();
    // Keeps every free slot at or above the mark, so the lowest is found first.
    m_lowestFree = std::min(m_lowestFree, id);
}

void CTransitions::Process(float frameDelta)
{
    for (size_t id = 1; id < m_slots.size(); ++id)
    {
        std::optional<CTransition>& slot = m_slots[id];
        CTransitionStep* step = slot ? slot->GetCurrentStep() : nullptr;
        if (!step)
            continue;
        // A step marked ended by this call is handled in the next one. With a duration of 1 and
        // updates of 0.5, the second reaches the end, the third marks it ended and the fourth
        // finishes or deletes it.
        if (step->state == TRANSITION_STEP_RUNNING)
            slot->Process(frameDelta);
        else if (step->state == TRANSITION_STEP_ENDED)
        {
            if (slot->keep)
                step->state = TRANSITION_STEP_FINISHED;
            else
                DeleteTransition(static_cast<TRANS_ID>(id));
        }
    }
}
