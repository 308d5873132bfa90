#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <string>
#include <vector>

class CAircraft;
struct SWeaponTaskReadContext;

// Launches an aircraft of a tower definition from the firing tower ("LaunchAircraft"), up to a
// number per tower: on a random path through the task's boxes, on swoops at puffets, or on one
// of the shared flight patterns around the launch point. Then fires its sub-tasks and ends.
class CLaunchAircraftTask : public CWeaponTask
{
public:
    // One point of a random path: x between X1 and X2, y between Y1 and Y2.
    struct SPathBox
    {
        float X1 = 0.0f;
        float X2 = 0.0f;
        float Y1 = 0.0f;
        float Y2 = 0.0f;
    };

    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    std::string AircraftName;
    CVec2 PathOrigin;
    bool HasPathOrigin = false;
    int32_t PathIndex = 0;
    bool EvenlySpace = false;
    bool ResetToIdle = false;
    std::vector<SPathBox> PathBoxes;
    bool HasPath = false;
    // -1: no limit on the tower's child towers.
    int32_t MaxAircraft = -1;
    bool UseTargetPath = false;
    // The last seed handed out; seeds aircraft launched without a tower.
    uint32_t RandomState = 1;

private:
    bool MayLaunch(const CBaseTower* tower) const;
    void Launch(CBaseTower& tower, CPuffet* target, CVec2 position, CVec2 direction);
    uint32_t NextSeed(CBaseTower* tower);
    void SetUpAircraft(CAircraft& aircraft, CBaseTower& tower, CVec2 position);
    // The new aircraft fills the first wide hole in the tower's formation, else follows the last.
    void SpaceEvenly(CAircraft& aircraft, const CBaseTower& tower) const;
};
