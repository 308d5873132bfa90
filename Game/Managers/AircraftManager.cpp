/*
 * Looks after the aircraft that towers launch and builds the patterns they can fly. Aircraft wait
 * in the pending list until their tower is placed; AddPlacedTowerAircraft then brings them into
 * the game through Add, while HoldUntilBuilt moves a tower's aircraft to the timed towers instead.
 * Pending aircraft are owned here, so the destructor, Process and Clear delete them through
 * DeletePending. ProcessInput works on live aircraft and moves the target points that Add first
 * set.
 */
#include "Game/Managers/AircraftManager.h"

#include "BaseApplication/Input.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <tuple>

namespace
{
// A heli's first target point sits this far above it.
constexpr float HeliLift = 15.0f;
// The 200 steps between LoopSamples points make 200 * 1.8 = 360 degrees, so the two values must
// change together or a loop no longer closes.
constexpr float PatternStepDegrees = 1.8f;

// One loop of a pattern: LoopSamples points of a circle of the radius about the centre, from
// the start angle in steps of PatternStepDegrees times the direction (+1 or -1).
void AppendPatternLoop(std::vector<CVec2>& points, CVec2 centre, float radius, float startDegrees,
                       float direction)
{
    for (int32_t i = 0; i < CAircraftManager::LoopSamples; ++i)
    {
        // From a start of 90 with direction -1, sample 50 lies at 90 - 50 * 1.8 = 0 degrees, a
        // quarter turn on.
        const double angle = (startDegrees + direction * PatternStepDegrees * static_cast<float>(i)) *
                             std::numbers::pi / 180.0;
        points.emplace_back(centre.x + radius * static_cast<float>(std::cos(angle)),
                            centre.y + radius * static_cast<float>(std::sin(angle)));
    }
}

// Loops are joined end to end in one point list, so each must start where the one before ends. In
// the vertical eight both loops start and end at the origin: -0.5 + 0.5 at 90 degrees and 0.5 -
// 0.5 at 270.
SGraphNode PatternNode(std::initializer_list<std::tuple<CVec2, float, float, float>> loops)
{
    SGraphNode node;
    for (const auto& [centre, radius, start, direction] : loops)
        AppendPatternLoop(node.points, centre, radius, start, direction);
    return node;
}
} // namespace

CAircraftManager::CAircraftManager()
{
    m_ShowsBuildingAnimations = false;
    BuildFlightPathGraph();
}

CAircraftManager::~CAircraftManager()
{
    DeletePending([](const CBaseTower*) { return true; });
}

// Matches are collected first because RemovePending changes the list being walked.
template <typename Test> void CAircraftManager::DeletePending(Test test)
{
    std::vector<CBaseTower*> doomed;
    for (CBaseTower* aircraft : GetPendingTowers())
        if (test(aircraft))
            doomed.push_back(aircraft);
    for (CBaseTower* aircraft : doomed)
    {
        RemovePending(aircraft);
        delete aircraft;
    }
}

void CAircraftManager::Process(const GameTime& time)
{
    DeletePending([](const CBaseTower* aircraft) { return aircraft->IsDying(); });
    CTowerManager::Process(time);
}

void CAircraftManager::Clear()
{
    DeletePending([](const CBaseTower*) { return true; });
    CTowerManager::Clear();
}

// The order of the AddNode calls fixes the node numbers, so a new pattern belongs at the end.
void CAircraftManager::BuildFlightPathGraph()
{
    // A vertical figure eight through the origin, the top loop first.
    m_FlightPathGraph.AddNode(
        PatternNode({{CVec2(0.0f, -0.5f), 0.5f, 90.0f, -1.0f}, {CVec2(0.0f, 0.5f), 0.5f, 270.0f, 1.0f}}));
    // A horizontal figure eight through the origin, the right loop first.
    m_FlightPathGraph.AddNode(
        PatternNode({{CVec2(0.5f, 0.0f), 0.5f, 180.0f, -1.0f}, {CVec2(-0.5f, 0.0f), 0.5f, 0.0f, 1.0f}}));
    m_FlightPathGraph.AddLink(0, 0, 0, 1);
    m_FlightPathGraph.AddNode(PatternNode({{CVec2(), 0.75f, 0.0f, 1.0f}}));
}

// Up is towards smaller y: an aircraft at y 100 gets its target at y 85. A tower that is not a
// CAircraft is added without a target.
void CAircraftManager::Add(CBaseTower* aircraft)
{
    CTowerManager::Add(aircraft);
    if (auto* flying = dynamic_cast<CAircraft*>(aircraft))
        flying->SetHeliTargetPosition(flying->GetX(), flying->GetY() - HeliLift);
}

void CAircraftManager::AddPending(CBaseTower* aircraft)
{
    CTowerManager::AddPending(aircraft);
    if (auto* flying = dynamic_cast<CAircraft*>(aircraft))
        flying->SetHeliTargetPosition(flying->GetX(), flying->GetY() - HeliLift);
}

void CAircraftManager::AddAllPending()
{
    for (CBaseTower* aircraft : GetPendingTowers())
        Add(aircraft);
}

void CAircraftManager::AddPlacedTowerAircraft(CBaseTower& tower)
{
    AddAllPending();
    // These aircraft are live now; left in the list, they would be deleted by the next Clear.
    ClearPending();
    tower.ResetAircraft();
}

void CAircraftManager::HoldUntilBuilt(CBaseTower& tower)
{
    for (CBaseTower* aircraft : tower.GetChildTowers())
        if (aircraft->m_Properties.IsAircraft)
        {
            // AddPlacedTowerAircraft adds the whole pending list, so an aircraft left there would
            // join as soon as another tower is placed.
            RemovePending(aircraft);
            AddTimed(aircraft, -1.0f);
        }
}

std::unique_ptr<CPath> CAircraftManager::NewFlightPath() const
{
    // The path gets a pointer to the manager's own graph, so it must not be used after the manager
    // is gone.
    return std::make_unique<CPath>(&m_FlightPathGraph);
}

// The input has no touch source, so a parent showing its range always keeps its heli.
void CAircraftManager::ProcessInput(const IBasePointers& pointers)
{
    const CInput* input = pointers.m_pInput;
    if (!input)
        return;
    const int32_t sample = input->TouchHasFlags(0, TOUCH_HOVER) ? TOUCH_SAMPLE_HOVER : TOUCH_SAMPLE_CURRENT;
    const CVec2 point = ToVec2(input->GetTouchPosition(0, sample));
    const CMap* map = SystemPointers ? SystemPointers->m_pMap : nullptr;
    if (map && map->IsOutsidePlayArea(point, 1.0f))
        return;
    const CGameProfile* game = SystemPointers ? SystemPointers->m_pGameProfile : nullptr;
    // Without a profile the local player counts as slot 0.
    const int32_t local = game ? game->m_LocalPlayerIndex : 0;
    for (CBaseTower* tower : GetLiveTowers())
    {
        auto* aircraft = dynamic_cast<CAircraft*>(tower);
        const CBaseTower* parent = aircraft ? aircraft->GetParentTower() : nullptr;
        if (!parent || aircraft->GetFlightMode() != FlightMode::FollowPlayer ||
            parent->m_PlayerSlot != local || parent->m_ShowRange)
            continue;
        float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
        parent->GetPlacementRect(left, top, width, height);
        // The comparisons are strict, so a touch exactly on the footprint's border still steers
        // the aircraft.
        const bool onParent =
            left < point.x && point.x < left + width && top < point.y && point.y < top + height;
        if (!onParent)
            aircraft->SetHeliTargetPosition(point.x, point.y);
    }
}
