/*
 * Scales an object between 0 and 1 with a small state machine around one reusable transition.
 * PopIn and PopOut start a movement through Pop; Process then passes the running value to
 * ApplyValue and settles the object as SHOWN or HIDDEN at the end. SetState jumps straight to a
 * state, or sets the starting value and launches the movement for the two popping ones.
 */
#include "Game/Objects/PoppingObject.h"

#include "BaseApplication/BasePointers.h"

CPoppingObject::CPoppingObject(const IBasePointers* pointers, int32_t state, int32_t popInType,
                               int32_t popOutType, float duration)
    : ApplyValue([](CPoppingObject& object, float value) { object.SetScale(value, value); }),
      Pointers(pointers), Transitions(pointers ? pointers->m_pTransitions : nullptr), State(state),
      Duration(duration), PopInType(popInType), PopOutType(popOutType)
{
    if (Transitions)
    {
        TransitionID = Transitions->CreateTransition(0, true);
        AddTransitionStep(PopInType, 0.0f, 1.0f, Duration);
        // Left paused so that nothing plays until Pop restarts and resumes it. The transition has
        // to exist before SetState below, which may start a pop at once.
        Transitions->ResetTransition(TransitionID);
        Transitions->PauseTransition(TransitionID);
    }
    // A virtual call made in a constructor runs this class's version, not an override in a derived
    // class.
    SetState(state);
    Active = true;
}

CPoppingObject::~CPoppingObject()
{
    DestroyChildren();
    if (Transitions)
        Transitions->DeleteTransition(TransitionID);
}

void CPoppingObject::AddTransitionStep(int32_t type, float start, float end, float duration)
{
    if (Transitions)
        Transitions->AddStep(TransitionID, 1, static_cast<TRANSITION_TYPE>(type), start, end, duration);
}

void CPoppingObject::SetState(int32_t state)
{
    State = state;
    switch (state)
    {
    case HIDDEN:
        if (Transitions)
            Transitions->PauseTransition(TransitionID);
        ApplyValue(*this, 0.0f);
        break;
    case POPPING_IN:
        ApplyValue(*this, 0.0f);
        // PopIn returns early while State is POPPING_IN, so the state steps back to HIDDEN first.
        State = HIDDEN;
        PopIn();
        break;
    case SHOWN:
        ApplyValue(*this, 1.0f);
        break;
    case POPPING_OUT:
        // Sets the value to 1 and State to SHOWN, without which PopOut would return at its own
        // check.
        SetState(SHOWN);
        PopOut();
        break;
    default:
        break;
    }
}

void CPoppingObject::PopIn()
{
    if (State == POPPING_IN || State == SHOWN)
        return;
    Pop(PopInType, 1.0f, POPPING_IN);
}

void CPoppingObject::PopOut()
{
    if (State == HIDDEN || State == POPPING_OUT)
        return;
    Pop(PopOutType, 0.0f, POPPING_OUT);
}

// Without a transitions registry there is nothing to ease with: the pop completes at once.
void CPoppingObject::Pop(int32_t type, float target, int32_t state)
{
    if (!Transitions)
    {
        SetState(target > 0.5f ? SHOWN : HIDDEN);
        return;
    }
    // A settled object starts from what it shows: a jump to a state leaves the transition's
    // value behind.
    const float from = State == HIDDEN ? 0.0f : State == SHOWN ? 1.0f : Transitions->GetValue(TransitionID);
    // Reversing midway carries on from the current value: a PopOut at 0.4 runs from 0.4 to 0, over
    // the full Duration.
    Transitions->RestartTransition(TransitionID, 1, static_cast<TRANSITION_TYPE>(type), 0, true, from, target,
                                   Duration);
    if (Transitions->IsPaused(TransitionID))
        Transitions->ResumeTransition(TransitionID);
    Transitions->SetDelay(TransitionID, TRANSITION_DELAY_TIMED, Delay);
    State = state;
}

// Needs a transitions registry; Process checks for one before it calls this.
bool CPoppingObject::IsTransitionFinished() const
{
    return Transitions->IsEnded(TransitionID);
}

void CPoppingObject::Process(const GameTime&)
{
    if (!Active || !Transitions || (State != POPPING_IN && State != POPPING_OUT))
        return;
    if (Transitions->IsRunning(TransitionID))
        ApplyValue(*this, Transitions->GetValue(TransitionID));
    if (IsTransitionFinished())
    {
        // Paused here because SetState(SHOWN) does not do it. SetState then applies exactly 1 or
        // 0, whatever value was eased last.
        Transitions->PauseTransition(TransitionID);
        SetState(State == POPPING_IN ? SHOWN : HIDDEN);
    }
}
