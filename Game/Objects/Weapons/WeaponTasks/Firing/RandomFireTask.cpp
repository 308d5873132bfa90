/*
 * Waits a random time, picks a random spot around the firing point, launches the children once and
 * terminates. FireAt seeds the task's own generator from the tower, draws the wait and fires at
 * once when it is not positive; otherwise Process counts down and fires. FireNow takes a spot from
 * RandomOffset and may move it onto a path or to a place where a tower can stand. The wait and the
 * spots are drawn from Seed, so the number and order of draws decide the results.
 */
#include "Game/Objects/Weapons/WeaponTasks/Firing/RandomFireTask.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/PathManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr int64_t RandomFireModulus = 0x7FFFFFFF;
constexpr int64_t RandomFireMultiplier = 16807;
constexpr float RandomFireUnit = 0x1p-31f;

// The 64-bit product cannot overflow for a 31-bit seed. From 1 the sequence goes 16807, 282475249
// and so on, while a seed of 0 would stay 0 forever.
int32_t RandomFireStep(int64_t seed)
{
    return static_cast<int32_t>(seed * RandomFireMultiplier % RandomFireModulus);
}

// A value of the tower's generator from -5 to 4.
float RandomFireJitter(CBaseTower& tower)
{
    return static_cast<float>(static_cast<int32_t>(tower.NextRandom() % 10) - 5);
}
} // namespace

std::unique_ptr<CWeaponTask> CRandomFireTask::Clone() const
{
    return std::make_unique<CRandomFireTask>(*this);
}

float CRandomFireTask::Draw()
{
    Seed = RandomFireStep(Seed);
    return static_cast<float>(Seed) * RandomFireUnit;
}

CVec2 CRandomFireTask::RandomOffset()
{
    const float degrees = 359.0f * Draw();
    float reach = Range - PathSnapDistance;
    if (!FireFullRange)
    {
        // This call only advances Seed, whose remainder then gives the distance. A reach of 80.5
        // is cut to 80 and yields 0 to 79 before MinimumRange is added.
        Draw();
        const float whole = std::trunc(reach);
        reach = whole < 1.0f ? 0.0f : static_cast<float>(Seed % static_cast<int32_t>(whole));
    }
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    return CVec2(std::cos(radians), std::sin(radians)) * std::fabs(reach + MinimumRange);
}

void CRandomFireTask::FireAt(CPuffet* target, CVec2 position, CVec2 /*direction*/)
{
    uint32_t towerValue = 0;
    if (CBaseTower* tower = GetTower())
        towerValue = static_cast<uint32_t>(tower->NextRandom() % RandomFireModulus);
    // A tower value of 0, or no tower at all, becomes 1, because 0 would freeze the generator.
    // Without a tower each firing therefore repeats the same sequence.
    Seed = RandomFireStep(towerValue == 0 ? 1 : towerValue);
    Wait = WaitLow + (WaitHigh - WaitLow) * static_cast<float>(Seed) * RandomFireUnit;
    Target = target;
    if (OnlyTargetPathLocations)
        FireFullRange = false;
    FirePosition = position;
    if (Wait <= 0.0f)
        FireNow();
}

void CRandomFireTask::Process(const GameTime& time)
{
    // Wait is still at or below 0 after firing, so without this test a later call would fire
    // again.
    if (IsTerminated())
        return;
    if (Wait <= 0.0f)
    {
        FireNow();
        return;
    }
    Wait -= time.deltaSeconds;
    // When the time runs out the firing point moves to the tower's present position; the launch
    // itself comes with the next call.
    if (Wait <= 0.0f)
        if (CBaseTower* tower = GetTower())
            FirePosition = tower->GetXY();
}

void CRandomFireTask::FireNow()
{
    const CVec2 from = FirePosition;
    CVec2 offset = RandomOffset();
    if (OnlyTargetPathLocations)
        offset = SnapToPath(from, offset);
    else if (OnlyTargetPlacementLocations)
        offset = SnapToPlacement(from, offset);
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
    {
        // Either the child starts at the chosen spot with a zero direction, or it starts at the
        // firing point with the offset as its direction, not normalised, so the length still
        // carries the distance.
        if (TargetIsWeaponTaskOrigin)
            LaunchChildTask(*this, std::move(child), Target, from + offset, CVec2());
        else
            LaunchChildTask(*this, std::move(child), Target, from, offset);
    }
    Terminate();
}

CVec2 CRandomFireTask::SnapToPath(CVec2 from, CVec2 offset)
{
    CGameSystemPointers* pointers = GetSystemPointers();
    const CPathManager* paths = pointers ? pointers->m_pPathManager : nullptr;
    CBaseTower* tower = GetTower();
    for (int32_t attempt = 0; paths && attempt < PathAttempts; ++attempt)
    {
        if (attempt > 0)
            offset = RandomOffset();
        CPath* path = nullptr;
        float along = 0.0f;
        if (!paths->GetClosestPath(from + offset, path, along, false, PathSnapDistance))
            continue;
        offset = path->GetPositionAtDistance(along).position - from;
        const CWeapon* weapon = GetWeapon();
        // The aim point is stored as an offset from the firing point, which is why the fallback
        // below can return it without subtracting anything. Manually fired weapons do not store
        // one.
        if (tower && !(weapon && weapon->Settings.ManuallyFired))
            tower->SetAimPoint(offset.x, offset.y);
        return offset;
    }
    // No path near: the spot the tower last found, shaken a little.
    if (tower && tower->GetAimPoint().x != -1.0f)
    {
        // Drawn in its own statement so that x takes the tower's generator before y; the order of
        // two calls in one argument list is not fixed.
        const float dx = RandomFireJitter(*tower);
        return tower->GetAimPoint() + CVec2(dx, RandomFireJitter(*tower));
    }
    return offset;
}

CVec2 CRandomFireTask::SnapToPlacement(CVec2 from, CVec2 offset)
{
    CGameSystemPointers* pointers = GetSystemPointers();
    const CMap* map = pointers ? pointers->m_pMap : nullptr;
    CTowerFactory* towers = pointers ? pointers->m_pTowerFactory : nullptr;
    const CBaseTower* owner = GetTower();
    std::unique_ptr<CBaseTower> probe =
        map && towers ? towers->InstantiateByName(TowerCategoryNames().FlagToString(0, PlacementTowerType) + ".tower",
                                                  owner ? owner->m_PlayerSlot : 0)
                      : nullptr;
    if (!probe)
    {
        SKY_LOG("RandomFire: no map or no tower of the placement type; the spot is not checked");
        return offset;
    }
    CVec2 spot = map->ClampToPlayArea(from + offset);
    for (int32_t attempt = 1;; ++attempt)
    {
        probe->SetXY(spot);
        // The last try is returned even if no tower fits there, which bounds the loop to
        // PlacementAttempts checks.
        if (map->CanPlaceTower(probe.get(), nullptr) || attempt == PlacementAttempts)
            return spot - from;
        spot = map->ClampToPlayArea(from + RandomOffset());
    }
}

void CRandomFireTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    // For the first two keys, presence decides and not the value: when the path key is given, the
    // placement keys are not read.
    JSON_PropertyReader& reader = *context.Reader;
    // Placements are asked for only off the path; a placement asks for the tower that stands there.
    if (!reader.ReadIfPresent(OnlyTargetPathLocations, "OnlyTargetPathLocations") &&
        reader.ReadIfPresent(OnlyTargetPlacementLocations, "OnlyTargetPlacementLocations"))
        reader.ReadFlags(PlacementTowerType, "PlacementTowerType", &TowerCategoryNames(), 0);
    ReadScaledTaskKey(context, Range, "Range", true);
    reader.Read(FireFullRange, "FireFullRange");
    reader.ReadIfPresent(TargetIsWeaponTaskOrigin, "TargetIsWeaponTaskOrigin");
    reader.ReadIfPresent(MinimumRange, "MinimumRange");
    std::vector<double> wait;
    if (reader.ReadIfPresent(wait, "WaitTimeRange"))
    {
        if (wait.size() != 2)
            throw JSON_IncompatibleTypeException("WaitTimeRange", "[low, high]");
        // FireAt draws the wait between these two: equal values give a fixed wait, and 0 for both
        // fires at once.
        WaitLow = static_cast<float>(wait[0]);
        WaitHigh = static_cast<float>(wait[1]);
    }
}
