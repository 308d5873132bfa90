#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCollectableTask;
struct SWeaponTaskReadContext;

// A tower's picker ("CollectCollectables"): claims the first collectable in its range that a
// collector may take, leaves it on its own course for the collection delay, then pulls it to
// the tower and collects it, enabling slots while a round runs. The claimed collectable is held
// by its serial and looked up in the task manager each frame, so one that ended first (its own
// movement may end it) simply ends the collector.
class CCollectCollectableTask : public CWeaponTask
{
public:
    // Within this distance of the goal the pickup has arrived.
    static constexpr float ArrivalDistance = 2.0f;

    explicit CCollectCollectableTask(CWeaponFactory* factory) : CWeaponTask(factory) {}
    CCollectCollectableTask(const CCollectCollectableTask& source) = default;

    void ReadKeys(const SWeaponTaskReadContext& context);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void Terminate() override;

    // The claimed collectable while it is still live in the task manager; null otherwise.
    CCollectableTask* FindClaimed() const;

    float Speed = 0.0f;
    float Range = 0.0f;
    std::vector<uint32_t> EnableSlots;
    bool AnimateOnCollection = false;
    float CollectionDelay = 0.0f;

private:
    CCollectableTask* FindCollectable() const;
    // Moves the pickup toward the goal by one step; true once it has arrived.
    bool MoveCollectable(CCollectableTask& collectable, float seconds) const;
    void CollectTarget(CCollectableTask& collectable);

    uint64_t m_ClaimedSerial = 0; // 0: none
    CVec2 m_Goal;
    float m_DelayTimer = 0.0f;
};
