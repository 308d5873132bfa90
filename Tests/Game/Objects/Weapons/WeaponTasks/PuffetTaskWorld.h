#pragma once

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Puffets/PuffetWorld.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponWorld.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// What a recorded child was fired with.
struct SRecordedShot
{
    CPuffet* Target = nullptr;
    CVec2 Position;
    CVec2 Direction;
};

// A task kind that only remembers how it was fired, standing in for what a pattern launches.
class CShotRecorderTask : public CWeaponTask
{
public:
    explicit CShotRecorderTask(CWeaponFactory* factory) : CWeaponTask(factory) {}
    CShotRecorderTask(const CShotRecorderTask&) = default;

    std::unique_ptr<CWeaponTask> Clone() const override { return std::make_unique<CShotRecorderTask>(*this); }
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override
    {
        Shots().push_back({target, position, direction});
        Terminate();
    }
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}

    static std::vector<SRecordedShot>& Shots()
    {
        static std::vector<SRecordedShot> shots;
        return shots;
    }
};

// Puffets on the straight path (y 160, x = distance - 100), a tower at (200, 200) with weapons
// read from definitions the test writes, and the task manager the tasks run in. Child tasks of
// the type "Sacrifice" are recorded.
class PuffetTaskWorld : public PuffetWorld
{
protected:
    static constexpr const char* RecordedChild = R"({"Type": "Sacrifice"})";

    PuffetTaskWorld()
    {
        registry->m_pWeaponTaskManager = &tasks;
        registry->m_pWeaponFactory[0] = &weapons;
        weapons.AssignServices(registry.get(), &textures, files.io.get());
        tower.SetSystemPointers(registry.get());
        tasks.SetSystemPointers(registry.get());
        tower.SetXY(200.0f, 200.0f);
        tower.SeedRandom(7);
        DefineLine();
        CShotRecorderTask::Shots().clear();
    }
    ~PuffetTaskWorld() override
    {
        tasks.Clear();
        registry->m_pWeaponTaskManager = nullptr;
        registry->m_pWeaponFactory[0] = nullptr;
        CShotRecorderTask::Shots().clear();
    }

    // A weapon (range 100, read as 62.5) firing the one task given as JSON.
    CWeapon& Arm(const std::string& task)
    {
        return AddTestWeapon(weapons, tower, "weapon" + std::to_string(++armed), "", "[" + task + "]");
    }

    // Fires the weapon's task as the weapon would: configured with weapon, tower and the
    // tower's modifiers, handed to the manager, then started.
    CWeaponTask& Fire(CWeapon& weapon, CPuffet* target, CVec2 position, CVec2 direction,
                      bool canTargetCamo = false)
    {
        return FireWeaponTask(weapons, tasks, weapon, tower, target, position, direction, canTargetCamo);
    }

    void StepTasks(float seconds) { tasks.Process(Step(seconds)); }

    // Pops the puffet as the game's steps do: the puffet manager's pass pops it, the tasks let it
    // go at the end of that step, and the next pass deletes it.
    void PopInPlay(CPuffet* puffet)
    {
        puffet->ApplyDamage(DamageType::Piercing, true, puffet->Health);
        manager.Process(Step(0.01f));
        tasks.ReleaseDeadTargets();
        manager.Process(Step(0.01f));
    }

    static const std::vector<SRecordedShot>& Shots() { return CShotRecorderTask::Shots(); }

    // The direction of a recorded shot in whole degrees.
    static int DegreesOf(CVec2 direction)
    {
        return static_cast<int>(std::lround(std::atan2(direction.y, direction.x) * 180.0 / 3.14159265358979));
    }

    CScopedWeaponTaskKind<CShotRecorderTask> recorder{TaskType::Sacrifice};
    CWeaponTaskManager tasks;
    CWeaponFactory weapons;
    CBaseTower tower{0};
    int armed = 0;
};
