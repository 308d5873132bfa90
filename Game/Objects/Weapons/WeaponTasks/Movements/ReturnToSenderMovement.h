#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/PuffetObservingMovement.h"

// Flies out to its target puffet, catches it and carries it back to the launch point
// ("ReturnToSender"). The caught puffet is held (it stops on its path) and lifted into the air
// layer; when the task ends with the puffet still in play it is let go where it is and gets its
// layer back. Any departure of the puffet (pop, escape, regrowth) ends the task.
class CReturnToSenderMovement : public CPuffetObservingMovement
{
public:
    CReturnToSenderMovement();
    // A copy of every setting and of the progress; the copy does not hold the puffet.
    CReturnToSenderMovement(const CReturnToSenderMovement& source);
    ~CReturnToSenderMovement() override;

    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "Speed" and "ReturnSpeed" (scaled, required), "TargetShouldFaceWeapon", "StartOnTarget",
    // "TargetSize" (its presence makes the catch distance 1).
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    // Holds the target; with "StartOnTarget" the task starts on it, hits it and turns back.
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void Process(const GameTime& time) override;
    void LoseTarget() override;
    void BeginReturn();

    bool IsReturning() const { return m_Returning; }

    float m_Speed = 0.0f;       // map units per second, going out
    float m_ReturnSpeed = 0.0f; // map units per second, coming back
    CVec2 m_Direction;
    CVec2 m_SenderPosition;
    bool m_Returning = false;
    bool m_TargetShouldFaceWeapon = false;
    bool m_HasTargetSize = false;
    bool m_StartOnTarget = false;
    float m_TargetSize = 1.0f;
    float m_CatchDistance = 10.0f;

protected:
    void OnTargetPopped(const CPuffetPoppedEvent& event) override;
    void OnTargetUpgraded(const CPuffetUpgradedEvent& event) override;

private:
    // Lets the held target go (held cleared, its layer back); nothing when none is held.
    void ReleaseTarget();
    void CarryBack(const CVec2& step);
    bool HasReachedSender() const;

    bool m_HoldsTarget = false;
    uint32_t m_TargetLayer = 0; // the target's draw layer before it was lifted
    bool m_LiftedTarget = false;
};
