#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"

// The base of movements that follow a puffet (homing, carrying back, bees): they keep a target
// and hear of pops, escapes and upgrades, of their own target only. An escaped target is always
// lost. The observers join the game's event manager when the movement starts and leave it when
// the movement goes; a copy starts unsubscribed.
class CPuffetObservingMovement : public CWeaponTaskMovement,
                                 public CObserver<CPuffetPoppedEvent>,
                                 public CObserver<CPuffetEscapedEvent>,
                                 public CObserver<CPuffetUpgradedEvent>
{
public:
    // None marks its event consumed.
    void HandleEvent(CPuffetPoppedEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetEscapedEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetUpgradedEvent* event, bool& consumed) override;
    using CObserver<CPuffetPoppedEvent>::HandleEvent;
    using CObserver<CPuffetEscapedEvent>::HandleEvent;
    using CObserver<CPuffetUpgradedEvent>::HandleEvent;

    // The target field, which the task manager clears once that puffet leaves play.
    CPuffet** GetTarget() { return &m_pTarget; }

protected:
    explicit CPuffetObservingMovement(uint32_t movementType) : CWeaponTaskMovement(movementType) {}
    CPuffetObservingMovement(const CPuffetObservingMovement& source)
        : CWeaponTaskMovement(source), CObserver<CPuffetPoppedEvent>(), CObserver<CPuffetEscapedEvent>(),
          CObserver<CPuffetUpgradedEvent>(), m_pTarget(source.m_pTarget)
    {
    }

    // Joins the event manager of the task's registry (popped, escaped, upgraded); nothing for a
    // task without one.
    void SubscribeToPuffets();
    // Reactions to the target's own events; by default the target is kept.
    virtual void OnTargetPopped(const CPuffetPoppedEvent& /*event*/) {}
    virtual void OnTargetUpgraded(const CPuffetUpgradedEvent& /*event*/) {}

    CPuffet* m_pTarget = nullptr; // not owned
};
