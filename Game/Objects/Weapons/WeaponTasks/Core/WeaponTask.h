#pragma once

#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskAddress.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>
#include <memory>

class CBaseTower;
class CGameSystemPointers;
class CPuffet;
class CSprite;
class CWeapon;
class CWeaponFactory;
class CWeaponTaskOwner;

// Which upgraded definition of which weapon a task was made for, and the weapon's slot.
struct SWeaponTaskKey
{
    uint32_t UpgradeCountA = 0;
    uint32_t UpgradeCountB = 0;
    uint64_t TowerType = 0;
    int32_t WeaponType = 0;
    int32_t WeaponSlotIndex = -1;

    bool operator==(const SWeaponTaskKey&) const = default;
};

// Everything a weapon does when it fires: a projectile, a hit, an effect, a boost. Definitions
// hold a tree of templates; firing clones them, configures each clone with its weapon, tower
// and modifiers, starts it with FireAt and hands it to the task manager, which processes it
// every frame until it terminates. Main thread only.
class CWeaponTask : public CBasePositionableObject
{
public:
    explicit CWeaponTask(CWeaponFactory* factory);
    // A fresh scene object with the source's task state; the movement is cloned, never shared.
    CWeaponTask(const CWeaponTask& source);
    CWeaponTask& operator=(const CWeaponTask&) = delete;
    ~CWeaponTask() override;

    // The copy constructor followed by the kind's own fields.
    virtual std::unique_ptr<CWeaponTask> Clone() const = 0;
    virtual void SetDirection(CVec2 /*direction*/) {}
    virtual CVec2 GetDirection() const { return {1.0f, 0.0f}; }
    // Starts the task; the target may be null. A kind with nothing to do over time terminates
    // itself here.
    virtual void FireAt(CPuffet* target, CVec2 position, CVec2 direction) = 0;
    virtual void SetDisplayValue(float /*value*/) {}
    virtual void Terminate() { m_Terminated = true; }
    // Called by the movement once it has run its distance or reached its goal.
    virtual void OnMovementEnd() {}
    // Called by a looping movement as it starts its course again; a projectile takes a new id
    // then, so that it may hit the same puffets once more.
    virtual void OnMovementRestart() {}
    virtual void DrawTask() {}
    // The task's current-target field, which the manager clears once that puffet leaves play.
    virtual CPuffet** GetTargetPtr() { return nullptr; }
    // The damage-type flags a hitting task deals (none for other kinds); a projectile reads
    // them to tell whether a hit was shrugged off.
    virtual uint32_t GetDamageTypes() const { return 0; }
    // The player picked a tower for a task waiting on a choice (an overclock's target); false
    // for a task that waits on none.
    virtual bool TakeTowerChoice(CBaseTower& /*chosen*/) { return false; }
    // Hands this task's modifiers, camo answer, weapon and tower to a task it makes.
    virtual void CopyBaseTo(CWeaponTask* other) const;
    // The picture a projectile skin swaps (a frame or a compound); null for the kinds skins leave
    // alone.
    virtual CSprite* GetSkinnedSprite() { return nullptr; }

    void SetWeapon(CWeaponTaskOwner* weapon) { m_pWeapon = weapon; }
    CWeaponTaskOwner* GetWeaponOwner() const { return m_pWeapon; }
    CWeapon* GetWeapon() const;
    // Counted: the tower stays valid while a task holds it. The task's factory becomes the one
    // of the tower's player.
    void SetTower(CBaseTower* tower);
    CBaseTower* GetTower() const { return m_pTower; }
    bool IsTerminated() const { return m_Terminated; }
    // Asks for the lines the task manager's walk reads first, the kind's table and whether the
    // task ended, ahead of the task's turn.
    void Prefetch() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_Terminated);
    }
    bool CanTargetCamo() const { return m_CanTargetCamo; }
    void SetCanTargetCamo(bool canTarget) { m_CanTargetCamo = canTarget; }
    // Takes the movement, replacing (and deleting) the one held.
    void SetMovement(std::unique_ptr<CWeaponTaskMovement> movement) { m_pMovement = std::move(movement); }
    CWeaponTaskMovement* GetMovement() const { return m_pMovement.get(); }
    CWeaponFactory* GetWeaponFactory() const { return m_pWeaponFactory; }
    CGameSystemPointers* GetSystemPointers() const { return m_pSystemPointers; }
    void SetSystemPointers(CGameSystemPointers* pointers) { m_pSystemPointers = pointers; }
    // A task that could not do what its weapon fired it for ends, leaving the weapon ready again
    // rather than spent on nothing.
    void EndGivingCooldownBack();

    CEnabledSubtaskFilter m_SubtaskFilter;
    uint32_t m_TaskType = 0;
    uint32_t m_DrawLayers = 2; // "Ground"
    SWeaponTaskKey m_Key;
    SWeaponTaskAddress m_Address;
    CModifierStack m_ModifierStack;

private:
    CWeaponTaskOwner* m_pWeapon = nullptr; // not owned; cleared by the weapon when it goes
    CBaseTower* m_pTower = nullptr;        // counted
    CGameSystemPointers* m_pSystemPointers = nullptr;
    CWeaponFactory* m_pWeaponFactory = nullptr;
    std::unique_ptr<CWeaponTaskMovement> m_pMovement;
    bool m_Terminated = false;
    bool m_CanTargetCamo = false;
};
