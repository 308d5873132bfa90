#pragma once

#include "Math/Vec2.h"
#include "Utilities/BlockPool.h"

#include <cstdint>
#include <memory>

class CPuffet;
class CWeaponTask;
struct GameTime;
struct SWeaponTaskReadContext;

// What places a travelling task every frame. A task owns its movement and a movement belongs to
// one task: cloning a task clones its movement. The kinds (straight, homing, orbiting, curves)
// say how they move; this base only remembers the task once started.
//
// The owning task calls Start once from its FireAt and Process once per frame from its own
// Process; the movement calls back into the task (position, SetDirection, OnMovementEnd,
// Terminate). A movement that was never started does nothing.
class CWeaponTaskMovement
{
public:
    explicit CWeaponTaskMovement(uint32_t movementType) : m_MovementType(movementType) {}
    virtual ~CWeaponTaskMovement() = default;
    // From the thread's block pool, like the task that owns it.
    static void* operator new(size_t size) { return CBlockPool::Allocate(size); }
    static void operator delete(void* movement) noexcept { CBlockPool::Release(movement); }

    // The same kind with the same parameters and the same task.
    virtual std::unique_ptr<CWeaponTaskMovement> Clone() const = 0;
    // Reads the kind's keys from the reader's sources (see CWeaponTaskMovementKinds::Read).
    virtual void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}
    // A projectile has just hit this puffet.
    virtual void ResetTarget(CPuffet* /*hit*/) {}
    virtual void LoseTarget() {}
    virtual void Start(CWeaponTask* task, CPuffet* /*target*/, const CVec2& /*position*/,
                       const CVec2& /*direction*/)
    {
        m_pTask = task;
    }
    virtual void Process(const GameTime& /*time*/) {}

    CWeaponTask* GetTask() const { return m_pTask; }
    // One flag of the movement-type names ("Forward" 1, "RotateAroundTower" 2, ...).
    uint32_t GetMovementType() const { return m_MovementType; }

protected:
    CWeaponTaskMovement(const CWeaponTaskMovement&) = default;
    CWeaponTaskMovement& operator=(const CWeaponTaskMovement&) = delete;

    // Started, and its task still runs.
    bool HasLiveTask() const;

    CWeaponTask* m_pTask = nullptr; // not owned
    const uint32_t m_MovementType;
};
