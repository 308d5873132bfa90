#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/PuffetObservingMovement.h"

class CWeaponTaskMovementKinds;

// What the two bees share: a state, a direction and a speed, and the move onto the puffet that
// replaces their target (its first child, or its regrown form), which a projectile bee stings at
// once unless another bee already stings it.
class CBeeMovementBase : public CPuffetObservingMovement
{
public:
    CVec2 GetDirection() const { return m_Direction; }
    int32_t GetState() const { return m_State; }
    CPuffet* GetTargetPuffet() const { return m_pTarget; }

    float m_Speed = 0.0f; // map units per second

protected:
    explicit CBeeMovementBase(uint32_t movementType) : CPuffetObservingMovement(movementType) {}
    // Every setting and the progress; the copy starts unsubscribed.
    CBeeMovementBase(const CBeeMovementBase& source);

    void OnTargetPopped(const CPuffetPoppedEvent& event) override;
    void OnTargetUpgraded(const CPuffetUpgradedEvent& event) override;
    // The target left with nothing in its place.
    virtual void OnTargetGone() { LoseTarget(); }
    // Joins the puffet events on the first start; true on that first start.
    bool SubscribeOnFirstStart();
    void TurnTo(CVec2 direction);

    CVec2 m_Direction;
    int32_t m_State = 0;

private:
    void FollowReplacement(const CPuffet& leaving, CPuffet* replacement);

    bool m_Subscribed = false;
};

// The loyal bee ("BeeMovement"): flies straight at the puffet it was fired at, clings to it while
// its sting works, follows it into what replaces it, and flies home when nothing is left; back
// home it frees one shot of its weapon.
class CBeeMovement : public CBeeMovementBase
{
public:
    enum eState : int32_t
    {
        STATE_SEEKING = 0,
        STATE_HOLDING = 1,
        STATE_RETURNING = 2,
    };

    CBeeMovement();

    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "Speed" and "ReturnSpeed", scaled, required.
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    // Home is where the task is at its first start.
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void ResetTarget(CPuffet* hit) override;
    void LoseTarget() override;
    void Process(const GameTime& time) override;

    CVec2 GetHome() const { return m_Home; }

    float m_ReturnSpeed = 0.0f; // map units per second

private:
    void ArriveHome();

    CVec2 m_Home;
};

// The swarm bee ("BeeSwarmMovement"): drifts at random, claims the nearest puffet in range that no
// bee has claimed (never Lead, camo only when its task sees camo), chases and stings it, and dies
// of age. A clone of a bee in flight draws its age limit (7 to 10 s) and first drift from its
// tower's generator; one made from a definition lives 8 s.
class CBeeSwarmMovement : public CBeeMovementBase
{
public:
    enum eState : int32_t
    {
        STATE_WANDERING = 0,
        STATE_CHASING = 1,
        STATE_STINGING = 2,
    };

    static constexpr float DefaultLifetime = 8.0f;

    CBeeSwarmMovement();

    std::unique_ptr<CWeaponTaskMovement> Clone() const override;
    // "Speed" and "TargetRange", scaled, required.
    void ReadKeys(const SWeaponTaskReadContext& context) override;
    // The task keeps its position and direction.
    void Start(CWeaponTask* task, CPuffet* target, const CVec2& position, const CVec2& direction) override;
    void ResetTarget(CPuffet* hit) override;
    void LoseTarget() override;
    void Process(const GameTime& time) override;

    float GetLifetime() const { return m_Lifetime; }
    float GetAge() const { return m_Age; }

    float m_TargetRange = 10.0f; // map units

protected:
    // Stung to death with nothing in its place: the bee's work is over.
    void OnTargetGone() override;

private:
    void Wander(float seconds);
    void Chase(float seconds);
    void AcquireTarget();
    // A draw of the task's tower's generator in [0, 1).
    float DrawUnit() const;

    float m_Lifetime = 0.0f; // set by cloning
    float m_Age = 0.0f;
    float m_WanderTimer = 0.0f;
};

// "BeeMovement" and "BeeSwarmMovement".
void RegisterBeeMovementKinds(CWeaponTaskMovementKinds& kinds);
