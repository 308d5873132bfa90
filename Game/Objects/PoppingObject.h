#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <functional>

class IBasePointers;

// A scene node that pops its children in (grows from nothing) and out (shrinks back), each
// movement one eased transition.
class CPoppingObject : public CBasePositionableObject
{
public:
    enum eState : int32_t
    {
        HIDDEN = 0,
        POPPING_IN = 1,
        SHOWN = 2,
        POPPING_OUT = 3,
    };

    CPoppingObject(const IBasePointers* pointers, int32_t state, int32_t popInType, int32_t popOutType,
                   float duration);
    ~CPoppingObject() override;

    void Process(const GameTime& time) override;
    virtual void PopIn();
    virtual void AddTransitionStep(int32_t type, float start, float end, float duration);
    virtual void PopOut();
    virtual void SetState(int32_t state);

    int32_t GetState() const { return State; }
    TRANS_ID GetTransitionID() const { return TransitionID; }

    float Delay = 0.0f;
    bool Active = false;
    // Applies the transition's value; by default the object's own scale on both axes.
    std::function<void(CPoppingObject&, float)> ApplyValue;

protected:
    void Pop(int32_t type, float target, int32_t state);
    bool IsTransitionFinished() const;

    const IBasePointers* Pointers;
    CTransitions* Transitions;
    TRANS_ID TransitionID = -1;
    int32_t State;
    float Duration;
    int32_t PopInType;
    int32_t PopOutType;
};
