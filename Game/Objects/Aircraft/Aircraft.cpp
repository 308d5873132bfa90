/*
 * Flies the towers that move. Process runs the base tower's work and then Fly, which in FollowPath
 * mode swoops, follows or joins a path, or hovers, and in the other modes asks FindGoal for a
 * point and steers there with MoveToward. Pattern points are scaled by AircraftRadius and shifted
 * by m_FlightOrigin, so m_DistanceTravelled counts pattern units on a path but world units in a
 * swoop. A redeploy runs over many frames: fetch the tower, pause, carry it, set it down, then
 * return to the earlier mode. Pursuit keeps its target current through puffet events.
 */
#include "Game/Objects/Aircraft/Aircraft.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Masks/MapMask.h"
#include "Game/Objects/Maps/Masks/MapMaskModifier.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/DebugOutlineCircle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float AircraftPi = std::numbers::pi_v<float>;
constexpr float AircraftTwoPi = 2.0f * AircraftPi;
// Within 20 units a patrol point, a tower to fetch or a destination counts as reached.
constexpr float ReachedSquared = 400.0f;
// Aircraft this close (squared) push each other apart, and keep their facing toward a goal.
constexpr float NearSquared = 7000.0f;
constexpr float SeparationStrength = 100.0f;
constexpr float SeparationRate = 35.0f;
constexpr float TurnRate = 4.25f;                // radians per second
constexpr float JoinTurnPerFrame = 0.053333335f; // radians, whatever the frame time
constexpr float JoinWindowDegrees = 45.0f;
constexpr float CarryPause = 0.3f;
constexpr float SwoopReach = 1000.0f;

// Gives the same direction between minus and plus half a turn: 270 degrees becomes -90.
// Differences of angles go through it so that a turn takes the short way.
float WrapToHalfTurn(float radians)
{
    return std::remainder(radians, AircraftTwoPi);
}

float AngleOf(const CVec2& v)
{
    return std::atan2(v.y, v.x);
}

float AngleOfFullTurn(const CVec2& v)
{
    const float angle = AngleOf(v);
    return angle < 0.0f ? angle + AircraftTwoPi : angle;
}

float DegreesOf(float radians)
{
    return radians * 180.0f / AircraftPi;
}

// The pattern scale: a radius of 0 or less flies the pattern at its own size.
float PatternScale(float radius)
{
    return radius > 0.0f ? radius : 1.0f;
}
} // namespace

void SPursuitInfo::Subscribe(CEventManager* events, CAircraft* owner)
{
    Target = nullptr;
    Owner = owner;
    if (!events)
        return;
    CObserver<CPuffetEscapedEvent>::Subscribe(events);
    CObserver<CPuffetPoppedEvent>::Subscribe(events);
    CObserver<CPuffetUpgradedEvent>::Subscribe(events);
    m_Subscribed = true;
}

void SPursuitInfo::Unsubscribe(CEventManager* events)
{
    // SetFlightMode and the destructor call this whether or not the aircraft ever pursued, so a
    // call without a subscription must do nothing.
    if (!m_Subscribed || !events)
        return;
    CObserver<CPuffetEscapedEvent>::Unsubscribe(events);
    CObserver<CPuffetPoppedEvent>::Unsubscribe(events);
    CObserver<CPuffetUpgradedEvent>::Unsubscribe(events);
    m_Subscribed = false;
}

void SPursuitInfo::HandleEvent(CPuffetEscapedEvent* event)
{
    if (event->Puffet == Target)
        Target = nullptr;
    if (!Owner)
        return;
    // The weapons hold their own pointers to the puffet, so those aimed at the escaped one are
    // cleared too; pops and upgrades change only the pursuit target here.
    for (size_t index = 0; index < Owner->GetWeaponSlotCount(); ++index)
        if (CWeapon* weapon = Owner->GetWeaponSlot(index)->GetWeapon();
            weapon && weapon->CurrentTarget == event->Puffet)
            weapon->CurrentTarget = nullptr;
}

void SPursuitInfo::HandleEvent(CPuffetPoppedEvent* event)
{
    // The chase goes on with the first child; when that is null, FindPursuitGoal looks for a new
    // target on its next call.
    if (event->Puffet == Target)
        Target = event->FirstChild;
}

void SPursuitInfo::HandleEvent(CPuffetUpgradedEvent* event)
{
    if (event->Puffet == Target)
        Target = event->NewPuffet;
}

CAircraft::CAircraft(int32_t playerSlot) : CBaseTower(playerSlot)
{
    m_Properties.IsAircraft = true;
}

CAircraft::~CAircraft()
{
    RemovePlacementBlock();
    if (CGameSystemPointers* pointers = GetSystemPointers())
        m_Pursuit.Unsubscribe(pointers->m_pEventManager);
}

void CAircraft::ApplyFlightSettings(const SFlightSettings& settings)
{
    m_Settings = settings;
    SetFlightMode(settings.InitialFlightMode);
    m_FlightPathIndex = settings.DefaultFlightPath;
}

void CAircraft::StartFlight()
{
    OnAddedToManager();
    if (!m_HasFlightArea)
    {
        m_FlightAreaCentres[0] = m_FlightAreaCentres[1] = GetXY();
        m_HasFlightArea = true;
    }
    if (m_Swoop)
        if (CPuffet* target = PickSwoopTarget())
            BuildSwoop(target);
}

void CAircraft::SetFlightMode(uint32_t mode)
{
    m_FlightMode = mode;
    CGameSystemPointers* pointers = GetSystemPointers();
    CEventManager* events = pointers ? pointers->m_pEventManager : nullptr;
    if (mode == FlightMode::Pursuit)
        m_Pursuit.Subscribe(events, this);
    else if (mode != FlightMode::RedeployTower)
        m_Pursuit.Unsubscribe(events);
    if (mode != FlightMode::RedeployTower)
        return;
    // The flag is cleared while the tower waits or is carried; its former value is kept for
    // SetDownCarriedTower or ReleaseChildTowers to put back.
    if (CBaseTower* tower = FindCarriedTower())
    {
        m_SavedMenuFlag = tower->m_CanUpgradeInMenu;
        tower->m_CanUpgradeInMenu = false;
    }
}

// A redeploy asked for during one keeps the mode from before the first.
void CAircraft::BeginRedeploy(int32_t towerId, CVec2 destination)
{
    if (m_FlightMode != FlightMode::RedeployTower)
        m_PreviousFlightMode = m_FlightMode;
    m_CarriedTowerId = towerId;
    m_RedeployDestination = destination;
    m_Carrying = false;
    m_Pausing = false;
    m_PauseTimer = 0.0f;
    RemovePlacementBlock();
    m_SavedMenuFlag = true;
    SetFlightMode(FlightMode::RedeployTower);
}

// An existing pattern path is just pointed at the new node. A path over a custom graph was dropped
// with the graph, so it is built anew over the manager's patterns. With onPath false the aircraft
// joins the path from where it is; with true it goes straight to FollowPath at the present
// m_DistanceTravelled.
void CAircraft::SetFlightPath(int32_t index, bool onPath)
{
    const bool hadCustomGraph = m_CustomGraph != nullptr;
    DropCustomGraph();
    m_FlightPathIndex = index;
    if (!m_FlightPath || hadCustomGraph)
        MakeFlightPathOverPatterns();
    else
        m_FlightPath->SetNodes({static_cast<uint32_t>(index)});
    m_OnPath = onPath;
}

// Ends a custom path and goes back to the pattern of m_FlightPathIndex around the new origin.
// m_OnPath is left alone, so a caller that wants the aircraft to fly over to the new place clears
// it, as SetDownCarriedTower does.
void CAircraft::SetFlightOrigin(float x, float y)
{
    DropCustomGraph();
    m_FlightOrigin = {x, y};
    m_FlightPath.reset();
    MakeFlightPathOverPatterns();
}

void CAircraft::SetCustomFlightPath(const std::vector<CVec2>& points)
{
    // The old path may point into the old custom graph, so it goes before the next line replaces
    // that graph.
    m_FlightPath.reset();
    m_CustomGraph = std::make_unique<CSparseGraph>();
    SGraphNode node;
    node.points = points;
    m_CustomGraph->AddNode(node);
    m_FlightPath = std::make_unique<CPath>(m_CustomGraph.get());
    m_FlightPath->SetNodes({0});
}

float CAircraft::GetFlightPathLength() const
{
    return m_FlightPath ? m_FlightPath->GetLength() : 0.0f;
}

void CAircraft::DropCustomGraph()
{
    if (!m_CustomGraph)
        return;
    m_FlightPath.reset();
    m_CustomGraph.reset();
}

// A pattern index the manager's graph lacks leaves the path empty: the aircraft then hovers.
void CAircraft::MakeFlightPathOverPatterns()
{
    CGameSystemPointers* pointers = GetSystemPointers();
    CAircraftManager* manager = pointers ? pointers->m_pAircraftManager : nullptr;
    if (!manager)
        return;
    m_FlightPath = manager->NewFlightPath();
    if (m_FlightPathIndex >= 0)
        m_FlightPath->SetNodes({static_cast<uint32_t>(m_FlightPathIndex)});
}

void CAircraft::SetHeliTargetPosition(float x, float y)
{
    m_HeliTargetPosition = {x, y};
    m_TargetPositionChanged = true;
}

void CAircraft::SetPatrolPoints(const CVec2& a, const CVec2& b)
{
    m_PatrolPointA = a;
    m_PatrolPointB = b;
}

void CAircraft::Process(const GameTime& time)
{
    CBaseTower::Process(time);
    Fly(time.deltaSeconds);
}

void CAircraft::Fly(float dt)
{
    // A path no longer than FinishedLength counts as no path, and the aircraft hovers. Path flying
    // sets positions directly, so it returns before the goal steering and the separation.
    if (m_FlightMode == FlightMode::FollowPath)
    {
        if (m_Swoop)
            FlySwoop(dt);
        else if (m_FlightPath && m_FlightPath->GetLength() > CMotionCurve::FinishedLength)
            m_OnPath ? FollowPath(dt) : JoinPath(dt);
        else
            Hover();
        return;
    }
    CVec2 goal;
    const bool hasGoal = FindGoal(dt, goal);
    MoveToward(hasGoal ? &goal : nullptr, dt);
    if (m_FlightMode != FlightMode::Patrol)
        Separate(dt);
}

bool CAircraft::FindGoal(float dt, CVec2& goal)
{
    switch (m_FlightMode)
    {
    case FlightMode::Patrol:
        goal = m_PatrolState == 0 ? m_PatrolPointA : m_PatrolPointB;
        // The flip takes effect next frame: this frame still flies to the old point.
        if ((goal - GetXY()).LengthSquared() < ReachedSquared)
            m_PatrolState = m_PatrolState == 0 ? 1 : 0;
        return true;
    case FlightMode::FollowPlayer:
    case FlightMode::LockInPlace:
        goal = m_HeliTargetPosition;
        return true;
    case FlightMode::RedeployTower:
        return FindRedeployGoal(dt, goal);
    case FlightMode::Pursuit:
        return FindPursuitGoal(goal);
    default:
        return false;
    }
}

void CAircraft::FlySwoop(float dt)
{
    m_DistanceTravelled += m_Settings.AircraftSpeed * dt;
    while (m_SegmentIndex < m_SwoopSegments.size())
    {
        CMotionCurve& segment = m_SwoopSegments[m_SegmentIndex];
        const float length = segment.GetLength();
        // A segment of no length is flown at once.
        if (length <= CMotionCurve::FinishedLength || m_DistanceTravelled / length >= 1.0f)
        {
            // Distance left over at the end of a curve is carried into the next one, so the
            // aircraft does not stall there: 310 travelled on a curve of 300 starts the next at
            // 10.
            m_DistanceTravelled -= length;
            ++m_SegmentIndex;
            continue;
        }
        const CVec2 previous = GetXY();
        const CVec2 point = segment.GetPoint(m_DistanceTravelled / length);
        SetXY(point);
        // Equal points give no direction, so the angle is kept. An angle of 90 faces along +x,
        // hence the 90 added to the direction here and elsewhere.
        if (point != previous)
            SetAngle(DegreesOf(AngleOf(point - previous)) + 90.0f);
        return;
    }
    // Both curves are done, or none were built: the swoop starts over at a new target on the next
    // frame, or the aircraft dies when there is none.
    if (CPuffet* target = PickSwoopTarget())
    {
        m_DistanceTravelled = 0.0f;
        m_SegmentIndex = 0;
        BuildSwoop(target);
        return;
    }
    SetDying();
}

void CAircraft::Hover()
{
    if (CBaseTower* parent = GetParentTower())
        SetXY(parent->GetXY());
    SetAngle(90.0f);
    // Two circles of half the radius, one on each side in y: with a radius of 100 the centres lie
    // at y - 50 and y + 50. DrawForPlacement draws them.
    const float half = m_Settings.AircraftRadius * 0.5f;
    m_FlightAreaCentres[0] = GetXY() - CVec2(0.0f, half);
    m_FlightAreaCentres[1] = GetXY() + CVec2(0.0f, half);
}

void CAircraft::FollowPath(float dt)
{
    const float scale = PatternScale(m_Settings.AircraftRadius);
    // Speed is in world units but the distance counts pattern units: a speed of 200 at radius 100
    // advances 2 pattern units a second, which the scale turns back into 200 in the world.
    m_DistanceTravelled += dt * m_Settings.AircraftSpeed / scale;
    SPathLocation location = m_FlightPath->GetPositionAtDistance(m_DistanceTravelled);
    const float length = m_FlightPath->GetLength();
    if (m_DistanceTravelled > length)
    {
        if (m_Settings.TerminateAtEndOfPath)
            SetDying();
        else
        {
            // The overshoot is kept, so a new lap starts without a jump: 10.5 on a pattern of
            // length 10 becomes 0.5.
            m_DistanceTravelled -= length;
            location = m_FlightPath->GetPositionAtDistance(m_DistanceTravelled);
        }
    }
    m_Heading = location.direction.GetUnitOrZero();
    SetXY(location.position * scale + m_FlightOrigin);
    SetAngle(DegreesOf(WrapToHalfTurn(AngleOf(location.direction))) + 90.0f);
}

// Steers toward the nearest path point heading within 45 degrees of its own heading, and takes
// the path once it is on it and heading along it.
void CAircraft::JoinPath(float dt)
{
    const float scale = PatternScale(m_Settings.AircraftRadius);
    float heading = AngleOfFullTurn(m_Heading);
    CVec2 pathPoint;
    CVec2 pathDirection;
    m_FlightPath->GetClosestPointWithHeading((GetXY() - m_FlightOrigin) * (1.0f / scale), pathPoint,
                                             pathDirection, DegreesOf(heading), JoinWindowDegrees);
    const CVec2 joinPoint = pathPoint * scale + m_FlightOrigin;
    // Both angles within half a turn of the heading, so the aircraft turns the short way.
    const float toPoint = heading + WrapToHalfTurn(AngleOf(joinPoint - GetXY()) - heading);
    const float along = heading + WrapToHalfTurn(AngleOf(pathDirection) - heading);
    // The closer the path, the more its direction counts over the way to its point: 0.6 from 30
    // units outward, 0.8 at 15 and 1 on the path. This bends the aircraft into the path instead of
    // across it.
    const float weight = std::max(0.6f, 1.0f - std::min((joinPoint - GetXY()).Length() / 75.0f, 1.0f));
    // A heading of 350 degrees, a join point at 10 and a path direction of 340 give 370 and 340;
    // at weight 0.6 the result is 352, not a turn back through 180.
    const float wanted = toPoint + (along - toPoint) * weight;
    heading += std::clamp(wanted - heading, -JoinTurnPerFrame, JoinTurnPerFrame);
    // An aircraft that never flew has no heading yet: it sets off at unit length.
    const float headingLength = m_Heading.Length() > 0.0f ? m_Heading.Length() : 1.0f;
    m_Heading = CVec2(std::cos(heading), std::sin(heading)) * headingLength;
    SetXY(GetXY() + m_Heading * (m_Settings.AircraftSpeed * dt));
    SetAngle(DegreesOf(heading) + 90.0f);
    // Joined means within about 1.2 units of the join point and within 0.05 radians, near 3
    // degrees, of the wanted heading, which this close is mostly the path's own direction.
    if ((joinPoint - GetXY()).LengthSquared() < 1.5f && std::fabs(heading - wanted) < 0.05f)
    {
        m_OnPath = true;
        float distance = 3.0e38f;
        float travelled = 0.0f;
        CVec2 direction;
        m_FlightPath->GetClosestPoint((joinPoint - m_FlightOrigin) * (1.0f / scale), distance, travelled,
                                      direction, false);
        // FollowPath goes on from this distance; the old value could make the aircraft jump
        // elsewhere on the pattern.
        m_DistanceTravelled = travelled;
    }
}

bool CAircraft::FindRedeployGoal(float dt, CVec2& goal)
{
    // After the pickup the aircraft gets no goal until the timer runs out, and sets off on the
    // frame after that. The pause is checked first because m_Carrying is already set during it.
    if (m_Pausing)
    {
        m_PauseTimer -= dt;
        if (m_PauseTimer <= 0.0f)
            m_Pausing = false;
        return false;
    }
    CBaseTower* tower = FindCarriedTower();
    if (!m_Carrying)
    {
        if (!tower)
            return false;
        goal = tower->GetXY();
        if ((goal - GetXY()).LengthSquared() < ReachedSquared)
            PickUpCarriedTower(tower);
        return true;
    }
    goal = m_RedeployDestination;
    if ((goal - GetXY()).LengthSquared() < ReachedSquared)
        SetDownCarriedTower(tower);
    return true;
}

void CAircraft::PickUpCarriedTower(CBaseTower* tower)
{
    m_Carrying = true;
    m_Pausing = true;
    m_PauseTimer = CarryPause;
    CGameSystemPointers* pointers = GetSystemPointers();
    CMap* map = pointers ? pointers->m_pMap : nullptr;
    // The destination stays blocked while the tower is in the air, with the tower's own footprint:
    // a circle, or a rectangle with the tower's size modifiers applied.
    if (map)
    {
        const STowerProperties& properties = tower->m_Properties;
        if (properties.UseRadiusPlacement)
            m_PlacementBlock = std::make_unique<CCircleMapMaskModifier>(
                m_RedeployDestination, MAP_MASK_BLOCKED, properties.PlacementRadius);
        else
        {
            const CModifierStack& stack = tower->GetModifierStack();
            const CVec2 size(stack.ModifyPlacementWidth(properties.PlacementW),
                             stack.ModifyPlacementHeight(properties.PlacementH));
            m_PlacementBlock =
                std::make_unique<CAreaMapMaskModifier>(m_RedeployDestination, size, MAP_MASK_BLOCKED);
        }
        map->AddMaskModifier(m_PlacementBlock.get());
    }
    tower->SetActive(false);
}

// A tower that went while carried ends the redeploy all the same: the destination is freed and
// the aircraft flies as before.
void CAircraft::SetDownCarriedTower(CBaseTower* tower)
{
    m_Carrying = false;
    SetFlightMode(m_PreviousFlightMode);
    RemovePlacementBlock();
    if (!tower)
        return;
    // Read before the move, since the event reports where the tower stood.
    const float formerX = tower->GetX();
    tower->SetXY(m_RedeployDestination);
    tower->SetActive(true);
    tower->m_ShowRange = false;
    tower->m_CanUpgradeInMenu = m_SavedMenuFlag;
    // Aircraft of the moved tower get the new place as their origin and have to fly there and join
    // their patterns again.
    for (CBaseTower* child : tower->GetChildTowers())
        if (auto* aircraft = dynamic_cast<CAircraft*>(child))
        {
            aircraft->SetFlightOrigin(m_RedeployDestination.x, m_RedeployDestination.y);
            aircraft->m_OnPath = false;
        }
    CGameSystemPointers* pointers = GetSystemPointers();
    if (CEventManager* events = pointers ? pointers->m_pEventManager : nullptr)
        events->SendEvent(new CTowerMovedEvent(tower, true, formerX));
}

// The map is given a raw pointer to a block this aircraft owns, so the block leaves the map before
// it is destroyed. Without a block the call does nothing, so the destructor and each step that
// starts or ends a redeploy can call it unconditionally.
void CAircraft::RemovePlacementBlock()
{
    if (!m_PlacementBlock)
        return;
    CGameSystemPointers* pointers = GetSystemPointers();
    if (CMap* map = pointers ? pointers->m_pMap : nullptr)
        map->RemoveMaskModifier(m_PlacementBlock.get());
    m_PlacementBlock.reset();
}

// The id is looked up anew at each call instead of keeping a pointer, since the tower can be
// removed while the redeploy runs; callers have to handle null.
CBaseTower* CAircraft::FindCarriedTower() const
{
    CGameSystemPointers* pointers = GetSystemPointers();
    const CTowerManager* towers = pointers ? pointers->m_pTowerManager : nullptr;
    return towers ? towers->FindTowerById(m_CarriedTowerId) : nullptr;
}

// The strongest puffet above ground that the aircraft may see; the offset aim point keeps the
// aircraft beside its target rather than on it.
bool CAircraft::FindPursuitGoal(CVec2& goal)
{
    if (!m_Pursuit.Target)
    {
        CGameSystemPointers* pointers = GetSystemPointers();
        CPuffetManager* puffets = pointers ? pointers->m_pPuffetManager : nullptr;
        if (!puffets)
            return false;
        CPuffetTargetingFilter filter;
        filter.AddRule(CTargetingFilter::FLAG_RULES, {CPuffetTargetingFilter::UNDERGROUND, 1, 1});
        filter.AddRule(CTargetingFilter::FLAG_RULES, {CPuffetTargetingFilter::COVERED, 1, 1});
        if (!GetModifierStack().CanTargetCamo(m_Properties.CanTargetCamo))
            filter.AddRule(CTargetingFilter::FLAG_RULES,
                           {CPuffetTargetingFilter::STATUS_EFFECTS, StatusEffect::Camo, 1});
        // The filter is a local object, so the manager must let go of it before this block ends.
        // The frame that picks a target has no goal yet; the chase starts on the next.
        puffets->SetFilter(&filter);
        m_Pursuit.Target = puffets->FindStrongest();
        puffets->SetFilter(nullptr);
        return false;
    }
    const CVec2 target = m_Pursuit.Target->GetXY();
    const float distance = (target - GetXY()).Length();
    // The clamp gives nearly two steps: beyond 39.9 units the offset is 4.8 / 0.1 = 48 on each
    // axis, within 39.5 it is 4.8 / 0.5 = 9.6, with a short slide between.
    const float offset = 4.8f / std::clamp(40.0f - distance, 0.1f, 0.5f);
    goal = target + CVec2(offset, offset);
    return true;
}

void CAircraft::MoveToward(const CVec2* goal, float dt)
{
    const CVec2 toGoal = goal ? *goal - GetXY() : CVec2();
    const float speed = m_FlightMode == FlightMode::Pursuit
                            ? GetModifierStack().ModifyAircraftSpeed(m_Settings.AircraftSpeed)
                            : m_Settings.AircraftSpeed;
    // The squared distance, not the distance: close to the goal the aircraft slows down smoothly.
    const float step = std::min(speed, toGoal.LengthSquared());
    // At a speed of 150 the slowing begins about 12 units from the goal: at 10 units the squared
    // distance is 100, so the aircraft moves at 100 a second. No goal gives a zero vector and no
    // movement.
    CVec2 position = GetXY() + toGoal.GetUnitOrZero() * (dt * step);
    CGameSystemPointers* pointers = GetSystemPointers();
    if (const CMap* map = pointers ? pointers->m_pMap : nullptr)
        position = map->ClampToPlayArea(position);
    SetXY(position);
    if (!m_Properties.RotatesToTarget)
        return;
    if (m_FlightMode == FlightMode::Patrol || m_FlightMode == FlightMode::FollowPlayer ||
        m_FlightMode == FlightMode::LockInPlace)
        TurnToward(m_FlightMode == FlightMode::Patrol ? (m_PatrolState == 0 ? m_PatrolPointA : m_PatrolPointB)
                                                      : m_HeliTargetPosition,
                   dt);
    else if (m_FlightMode == FlightMode::Pursuit && m_Pursuit.Target)
        TurnToward(m_Pursuit.Target->GetXY(), dt);
}

void CAircraft::TurnToward(const CVec2& goal, float dt)
{
    const CVec2 toGoal = goal - GetXY();
    if (toGoal.LengthSquared() < NearSquared)
        return;
    const float facing = WrapToHalfTurn((GetAngle() - 90.0f) * AircraftPi / 180.0f);
    // At 4.25 radians a second, a frame of 1/60 s turns at most about 4 degrees. Facing 170 with
    // the goal at -170 wraps to a turn of +20, not -340.
    const float turn = std::clamp(WrapToHalfTurn(AngleOf(toGoal) - facing), -TurnRate * dt, TurnRate * dt);
    SetAngle(DegreesOf(WrapToHalfTurn(facing + turn)) + 90.0f);
}

// Aircraft at the very same point have no direction to push each other in and are left alone.
void CAircraft::Separate(float dt)
{
    CGameSystemPointers* pointers = GetSystemPointers();
    const CAircraftManager* manager = pointers ? pointers->m_pAircraftManager : nullptr;
    if (!manager || manager->GetLiveTowers().size() <= 1)
        return;
    CVec2 push;
    int32_t count = 0;
    for (const CBaseTower* other : manager->GetLiveTowers())
    {
        const CVec2 away = GetXY() - other->GetXY();
        const float squared = away.LengthSquared();
        if (other == this || squared >= NearSquared || squared <= 0.0f)
            continue;
        const float distance = std::sqrt(squared);
        // A push has the length 100 / distance, so nearer neighbours count more: 2 at 50 units,
        // which alone moves the aircraft 70 units a second. The sum is averaged below, so a crowd
        // pushes no harder than its nearest member would.
        push = push + away * (SeparationStrength / (distance * distance));
        ++count;
    }
    if (count > 0)
        SetXY(GetXY() + push * (SeparationRate * dt / static_cast<float>(count)));
}

CPuffet* CAircraft::PickSwoopTarget()
{
    CBaseTower* parent = GetParentTower();
    CGameSystemPointers* pointers = GetSystemPointers();
    CPuffetManager* puffets = pointers ? pointers->m_pPuffetManager : nullptr;
    if (!parent || !puffets)
        return nullptr;
    const CVec2 centre = parent->GetXY();
    // First and Strong are asked for without a range; Last and Close look within 1000 units of the
    // tower. Any other mode gives no target, and FlySwoop then lets the aircraft die.
    switch (parent->GetTargetMode())
    {
    case TargetMode::First:
        return puffets->FindFirst();
    case TargetMode::Last:
        return puffets->FindLastInRange(centre.x, centre.y, SwoopReach);
    case TargetMode::Close:
        return puffets->FindClosestInRange(centre.x, centre.y, SwoopReach);
    case TargetMode::Strong:
        return puffets->FindStrongest();
    default:
        return nullptr;
    }
}

// Out to the target in a wide curve to the right, and back to the tower curving left.
void CAircraft::BuildSwoop(CPuffet* target)
{
    CBaseTower* parent = GetParentTower();
    const CVec2 from = parent ? parent->GetFirePosition() : GetXY();
    const CVec2 to = target->GetXY();
    // The curves are fixed to where the target is now and do not follow it afterwards.
    m_SwoopSegments = {
        CMotionCurve(from, CVec2(from.x + 200.0f, from.y - 50.0f), CVec2(to.x + 200.0f, to.y), to),
        CMotionCurve(to, CVec2(to.x - 200.0f, to.y), CVec2(from.x - 200.0f, from.y), from)};
    m_SegmentIndex = 0;
    m_pSwoopTarget = target;
}

void CAircraft::ReleaseChildTowers()
{
    CBaseTower::ReleaseChildTowers();
    if (CBaseTower* parent = GetParentTower())
        parent->RemoveChildTower(this);
    if (m_FlightMode != FlightMode::RedeployTower)
        return;
    // A redeploy cut short is undone: the tower gets its menu flag back and, if it was being
    // carried, becomes active where it stood before, since the move itself is left to
    // SetDownCarriedTower.
    if (CBaseTower* tower = FindCarriedTower())
    {
        if (m_Carrying)
            tower->SetActive(true);
        tower->m_CanUpgradeInMenu = m_SavedMenuFlag;
    }
    RemovePlacementBlock();
}

uint32_t CAircraft::GetPopCount() const
{
    const CBaseTower* parent = GetParentTower();
    return parent ? parent->GetPopCount() : CBaseTower::GetPopCount();
}

void CAircraft::CollectSyncUpdate(SGameNetTick& tick)
{
    CBaseTower::CollectSyncUpdate(tick);
    if (!m_TargetPositionChanged)
        return;
    m_TargetPositionChanged = false;
    const CBaseTower* parent = GetParentTower();
    // Sent relative to the parent tower, or unchanged without one: a target at (350, 180) with the
    // tower at (300, 200) goes out as (50, -20).
    const CVec2 offset = m_HeliTargetPosition - (parent ? parent->GetXY() : CVec2());
    tick.Aircraft.push_back({GetTowerId(), offset.x, offset.y});
}

void CAircraft::DrawForPlacement()
{
    // An aircraft with a path or a swoop shows no circles; the others do once StartFlight has set
    // their centres.
    if (!m_FlightPath && !m_Swoop && m_HasFlightArea)
        for (const CVec2& centre : m_FlightAreaCentres)
        {
            CDebugOutlineCircle circle(centre, m_Settings.AircraftRadius * 0.5f, CRGBA(255, 255, 255, 255));
            circle.Draw(false);
        }
    Draw(false);
}
