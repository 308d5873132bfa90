#pragma once

#include "Math/Transitions/Easing.h"

#include <cstdint>
#include <optional>
#include <vector>

using TRANS_ID = int32_t;
inline constexpr TRANS_ID InvalidTransition = -1;

enum eTransitionStepState : int32_t
{
    TRANSITION_STEP_RUNNING = 0,
    TRANSITION_STEP_PAUSED = 1,
    TRANSITION_STEP_ENDED = 2,    // the update after the last step reached its end
    TRANSITION_STEP_FINISHED = 3, // kept after ending, or finished at once
};

enum eTransitionDelayType : int32_t
{
    TRANSITION_DELAY_NONE = 0,
    TRANSITION_DELAY_TIMED = 1,
};

// One eased move from start to end.
struct CTransitionStep
{
    void Restart();

    float start = 0.0f;
    float current = 0.0f;
    float end = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    int32_t mode = 1; // kept for the caller; processing ignores it
    TRANSITION_TYPE type = TRANSITION_LINEAR;
    int32_t state = TRANSITION_STEP_RUNNING;
    TransitionFunction easing = nullptr;
};

// A float driven through a sequence of steps, optionally looping and delayed.
class CTransition
{
public:
    CTransition(int32_t tag, bool keep) : tag(tag), keep(keep) {}

    // A duration that is negative or not a number counts as 0.
    void AddStep(int32_t mode, TRANSITION_TYPE type, float start, float end, float duration);
    void ClearSteps();
    // Advances by `amount` seconds. Whatever the amount and the durations, one update walks
    // through the steps at most once.
    void Process(float amount);
    void Reset();
    void Finish();

    CTransitionStep* GetCurrentStep() { return m_currentStep >= 0 ? &m_steps[m_currentStep] : nullptr; }
    const CTransitionStep* GetCurrentStep() const
    {
        return m_currentStep >= 0 ? &m_steps[m_currentStep] : nullptr;
    }

    float value = 0.0f;
    float elapsed = 0.0f;
    bool endReached = false;
    bool loop = false;
    int32_t delayType = TRANSITION_DELAY_NONE;
    float delay = 0.0f;
    int32_t tag; // kept for the caller; processing ignores it
    bool keep;   // an ended transition stays, finished, instead of being deleted

private:
    void MakeCurrent(int32_t index);
    float CycleDuration() const;

    std::vector<CTransitionStep> m_steps;
    int32_t m_currentStep = -1;
};

// The registry of running transitions, addressed by id. Main thread only. Ids index a flat
// table that only grows (by 100 slots); slot 0 is never used and free slots are reused lowest
// first. Operations on ids outside the table or on free slots do nothing and answer 0 or false.
class CTransitions
{
public:
    CTransitions();

    TRANS_ID CreateTransition(int32_t tag, bool keep);
    TRANS_ID AddTransition(TRANSITION_TYPE type, int32_t tag, bool keep, float start, float end,
                           float duration);
    TRANS_ID AddTransition(int32_t mode, TRANSITION_TYPE type, int32_t tag, bool keep, float start, float end,
                           float duration);
    void AddStep(TRANS_ID id, int32_t mode, TRANSITION_TYPE type, float start, float end, float duration);
    void AddStep(TRANS_ID id, TRANSITION_TYPE type, float start, float end, float duration);
    // One new step in place of all; loop stays.
    void RestartTransition(TRANS_ID id, TRANSITION_TYPE type, int32_t tag, bool keep, float start, float end,
                           float duration);
    void RestartTransition(TRANS_ID id, int32_t mode, TRANSITION_TYPE type, int32_t tag, bool keep,
                           float start, float end, float duration);

    float GetValue(TRANS_ID id) const;
    void PauseTransition(TRANS_ID id);
    // Also cancels a remaining delay.
    void ResumeTransition(TRANS_ID id);
    void ResetTransition(TRANS_ID id);
    // Back to the first step and paused, ready to run again.
    void RewindTransition(TRANS_ID id);
    // Rewinds a transition that ended this frame; whether it had.
    bool RewindIfJustEnded(TRANS_ID id);
    void FinishTransition(TRANS_ID id);
    void SetLooping(TRANS_ID id, bool loop);
    void SetDelay(TRANS_ID id, int32_t delayType, float seconds);

    bool IsDelayed(TRANS_ID id) const;
    bool IsValid(TRANS_ID id) const { return id >= 0 && id < static_cast<TRANS_ID>(m_slots.size()); }
    bool IsEnded(TRANS_ID id) const;
    bool IsPaused(TRANS_ID id) const;
    bool IsRunning(TRANS_ID id) const;
    bool HasJustEnded(TRANS_ID id) const;

    void DeleteTransition(TRANS_ID id);
    // Once a frame with the frame's time step.
    void Process(float frameDelta);

    int32_t GetTableSize() const { return static_cast<int32_t>(m_slots.size()); }

private:
    CTransition* Find(TRANS_ID id);
    const CTransition* Find(TRANS_ID id) const;
    bool CurrentStepStateIs(TRANS_ID id, int32_t state) const;
    TRANS_ID GetFreeID();

    std::vector<std::optional<CTransition>> m_slots;
    TRANS_ID m_lowestFree = 1; // no free slot lies below it
};
