#pragma once

#include "Events/Observer.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Math/RGBA.h"

#include <cstdint>
#include <memory>

struct SWeaponTaskReadContext;

// Places a new tower of a type at the fire point ("CreateTower"), optionally tied to the firing
// tower, upgraded like it and limited in lifetime; the tower manager adds it on its next pass.
// With a lifetime the task lives as long as the tower and fires its sub-tasks where the tower
// stood when the time is up.
class CCreateTowerTask : public CWeaponTask, public CObserver<CTowerRemovedEvent>
{
public:
    explicit CCreateTowerTask(CWeaponFactory* factory) : CWeaponTask(factory) {}
    CCreateTowerTask(const CCreateTowerTask& source);
    ~CCreateTowerTask() override;

    void ReadKeys(const SWeaponTaskReadContext& context);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void Terminate() override;
    using CObserver<CTowerRemovedEvent>::HandleEvent;
    void HandleEvent(CTowerRemovedEvent* event) override;

    CBaseTower* GetCreatedTower() const { return m_pCreatedTower; }

    uint64_t TowerType = 0;
    bool HasLifetime = false;
    float Lifetime = 0.0f;
    bool HasParentTower = false;
    bool UseParentTowerUpgradeLevel = false;
    CRGBA TowerColour{255, 255, 255, 255};

private:
    // The new tower, set up and queued on the tower manager; null (logged) when it cannot be made.
    CBaseTower* MakeTower(CVec2 position, CVec2 offset);
    void ReleaseCreatedTower();

    CBaseTower* m_pCreatedTower = nullptr; // counted while held
};
