/*
 * Turns one firing into at most one aircraft. FireAt settles the launch point and checks the
 * tower's limit, Launch builds and seeds the aircraft, and SetUpAircraft attaches it to the tower
 * and the manager and gives it a route. The sub-tasks follow only if an aircraft was made, but the
 * task terminates either way. The new aircraft joins the tower's children before spacing is worked
 * out, so the spacing code has to count it and leave it out of the comparison.
 */
#include "Game/Objects/Weapons/WeaponTasks/Aircraft/LaunchAircraftTask.h"

#include "Analytics/JZAnalytics.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Movements/MovementKeys.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace
{
constexpr uint64_t LaunchSeedModulus = 2147483647; // 2^31 − 1
constexpr uint64_t LaunchSeedMultiplier = 16807;
// A gap in the formation wider than this many spacings is filled first.
constexpr float FormationHoleFactor = 1.2f;

float LerpLaunch(float from, float to, float fraction)
{
    return from + (to - from) * fraction;
}
} // namespace

std::unique_ptr<CWeaponTask> CLaunchAircraftTask::Clone() const
{
    return std::make_unique<CLaunchAircraftTask>(*this);
}

void CLaunchAircraftTask::FireAt(CPuffet* target, CVec2 position, CVec2 direction)
{
    // A configured PathOrigin replaces the firing position, and Launch gets it through GetXY, so
    // both the aircraft and the sub-tasks start there.
    SetXY(HasPathOrigin ? PathOrigin : position);
    CBaseTower* tower = GetTower();
    if (MayLaunch(tower))
        Launch(*tower, target, GetXY(), direction);
    // Outside the launch check: the weapon is set ready even when the limit refused the aircraft.
    if (ResetToIdle)
        if (CWeapon* weapon = GetWeapon())
            weapon->SetReady();
    Terminate();
}

// An aircraft belongs to a tower: without one nothing is launched.
bool CLaunchAircraftTask::MayLaunch(const CBaseTower* tower) const
{
    if (!tower)
    {
        SKY_LOG("LaunchAircraft \"%s\" has no tower to launch from", AircraftName.c_str());
        return false;
    }
    // Every child tower counts, whatever its definition: with a limit of 3, two children allow a
    // launch and three refuse it. The signed cast keeps a negative limit from turning into a huge
    // unsigned one.
    return MaxAircraft == -1 || static_cast<int64_t>(tower->GetChildTowers().size()) < MaxAircraft;
}

void CLaunchAircraftTask::Launch(CBaseTower& tower, CPuffet* target, CVec2 position, CVec2 direction)
{
    // Room for the 20 digits of the largest 64-bit number and the terminator.
    char towerType[24];
    std::snprintf(towerType, sizeof(towerType), "%" PRIu64, tower.m_TowerType);
    JZAnalytics::GetInstance()->SetCustomValue("Construct Aircraft", AircraftName);
    JZAnalytics::GetInstance()->SetCustomValue("From Tower", towerType);
    CGameSystemPointers* pointers = GetSystemPointers();
    CTowerFactory* factory = pointers ? pointers->m_pTowerFactory : nullptr;
    // The manager is checked here because SetUpAircraft uses it without a test of its own.
    std::unique_ptr<CAircraft> made =
        factory && pointers->m_pAircraftManager
            ? factory->InstantiateAircraft(AircraftName + CTowerFactory::Extension, tower.m_PlayerSlot)
            : nullptr;
    if (!made)
    {
        SKY_LOG("LaunchAircraft: no aircraft definition \"%s\" (or no tower factory and aircraft manager)",
                AircraftName.c_str());
        return;
    }
    // The unique_ptr gives up ownership here, so the failure return has to come earlier.
    // SetUpAircraft passes the raw pointer to the tower and the manager.
    auto& aircraft = *made.release();
    aircraft.SeedRandom(NextSeed(&tower));
    // Only ever switches the ability on: an aircraft whose own definition targets camo keeps it
    // under a tower that cannot.
    if (tower.GetModifierStack().CanTargetCamo(tower.m_Properties.CanTargetCamo))
        aircraft.m_Properties.CanTargetCamo = true;
    SetUpAircraft(aircraft, tower, position);
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        LaunchChildTask(*this, std::move(child), target, position, direction);
}

// Each launch draws from the tower's generator, so two in one frame differ.
uint32_t CLaunchAircraftTask::NextSeed(CBaseTower* tower)
{
    uint64_t seed = RandomState;
    if (tower)
    {
        // Zero would stay zero under the multiplication, so it becomes 1, which yields 16807.
        // Without a tower the previous state is advanced instead: 16807 becomes 282475249. The
        // product is formed in 64 bits, so it cannot overflow before the modulus.
        seed = tower->NextRandom() % LaunchSeedModulus;
        if (seed == 0)
            seed = 1;
    }
    RandomState = static_cast<uint32_t>(seed * LaunchSeedMultiplier % LaunchSeedModulus);
    return RandomState;
}

void CLaunchAircraftTask::SetUpAircraft(CAircraft& aircraft, CBaseTower& tower, CVec2 position)
{
    CGameSystemPointers* pointers = GetSystemPointers();
    tower.AddChildTower(&aircraft);
    aircraft.SetSystemPointers(pointers);
    aircraft.SetParentTower(&tower);
    aircraft.SetXY(position);
    pointers->m_pAircraftManager->Add(&aircraft);
    if (HasPath)
    {
        std::vector<CVec2> points;
        for (const SPathBox& box : PathBoxes)
        {
            // Two named draws fix the order, x before y; as call arguments they could be evaluated
            // either way round and the same seed could give another path. A box from 100 to 200
            // with a draw of 0.25 gives 125.
            const float across = tower.NextRandomUnit();
            const float down = tower.NextRandomUnit();
            points.emplace_back(LerpLaunch(box.X1, box.X2, across), LerpLaunch(box.Y1, box.Y2, down));
        }
        aircraft.SetCustomFlightPath(points);
    }
    else if (UseTargetPath)
        aircraft.SetSwoop(true);
    else
        aircraft.SetFlightOrigin(position.x, position.y);
    aircraft.StartFlight();
    // The shared pattern is chosen after StartFlight, while a custom path, a swoop or the flight
    // origin is set before it.
    if (!HasPath && !UseTargetPath)
        aircraft.SetFlightPath(PathIndex, true);
    // The new aircraft is already among the children, so two means there is one besides it. The
    // positive limit also keeps the division in SpaceEvenly valid.
    if (MaxAircraft > 0 && EvenlySpace && tower.GetChildTowers().size() >= 2)
        SpaceEvenly(aircraft, tower);
}

void CLaunchAircraftTask::SpaceEvenly(CAircraft& aircraft, const CBaseTower& tower) const
{
    const float gap = aircraft.GetFlightPathLength() / static_cast<float>(MaxAircraft);
    std::vector<float> travelled;
    // Child towers that are not aircraft have no distance to compare and drop out through the
    // cast.
    for (const CBaseTower* child : tower.GetChildTowers())
        if (const auto* other = dynamic_cast<const CAircraft*>(child); other && other != &aircraft)
            travelled.push_back(other->GetDistanceTravelled());
    if (travelled.empty())
        return;
    std::sort(travelled.begin(), travelled.end());
    // With a path of 1200 and a limit of 4 the gap is 300. Others at 0 and 300 put the new one at
    // 600. Others at 0, 300 and 900 leave a hole of 600, wider than 1.2 × 300 = 360, so it starts
    // at 600 instead of 1200.
    float start = gap + travelled.back();
    for (size_t i = 1; i < travelled.size(); ++i)
        if (travelled[i] - travelled[i - 1] > FormationHoleFactor * gap)
        {
            start = gap + travelled[i - 1];
            break;
        }
    aircraft.SetDistanceTravelled(start);
}

void CLaunchAircraftTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    // The name is demanded only of a new task; in other modes an absent key keeps the current one.
    if (context.Mode == eTaskReadMode::New)
        reader.Read(AircraftName, "Aircraft");
    else
        reader.ReadIfPresent(AircraftName, "Aircraft");
    reader.ReadIfPresent(PathIndex, "PathIndex");
    reader.ReadIfPresent(MaxAircraft, "MaxAircraft");
    reader.ReadIfPresent(UseTargetPath, "UseTargetPath");
    reader.ReadIfPresent(EvenlySpace, "EvenlySpace");
    reader.ReadIfPresent(ResetToIdle, "ResetToIdle");
    json_spirit::mArray values;
    if (reader.ReadIfPresent(values, "PathOrigin"))
    {
        PathOrigin = MovementPointFromArray(values, "PathOrigin");
        HasPathOrigin = true;
    }
    if (reader.ReadIfPresent(values, "Path"))
    {
        // A given path replaces the earlier boxes instead of adding to them.
        PathBoxes.clear();
        for (const json_spirit::mValue& box : values)
        {
            if (box.type() != json_spirit::array_type || box.get_array().size() < 2 ||
                box.get_array()[0].type() != json_spirit::array_type ||
                box.get_array()[1].type() != json_spirit::array_type)
                throw JSON_IncompatibleTypeException("Path", "[[x1, x2], [y1, y2]] boxes");
            // The vectors hold ranges here, not points: [[10, 50], [0, 20]] means x from 10 to 50
            // and y from 0 to 20.
            const CVec2 across = MovementPointFromArray(box.get_array()[0].get_array(), "Path");
            const CVec2 down = MovementPointFromArray(box.get_array()[1].get_array(), "Path");
            PathBoxes.push_back({across.x, across.y, down.x, down.y});
        }
        HasPath = true;
    }
    reader.ReadIfPresent(UseTargetPath, "UseTargetPath");
}
