#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Geometry/MotionCurve.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAircraft;
class CEventManager;
class CMapMaskModifier;
class CPath;
class CSparseGraph;

// The puffet an aircraft chases in the pursuit mode, kept through pops (the first child) and
// regrowth (the new puffet); an escape clears it and every weapon of the aircraft aiming at
// the escaped puffet. Listens only while subscribed.
struct SPursuitInfo : public CObserver<CPuffetEscapedEvent>,
                      public CObserver<CPuffetPoppedEvent>,
                      public CObserver<CPuffetUpgradedEvent>
{
    void Subscribe(CEventManager* events, CAircraft* owner);
    void Unsubscribe(CEventManager* events);
    bool IsSubscribed() const { return m_Subscribed; }

    using CObserver<CPuffetEscapedEvent>::HandleEvent;
    using CObserver<CPuffetPoppedEvent>::HandleEvent;
    using CObserver<CPuffetUpgradedEvent>::HandleEvent;
    void HandleEvent(CPuffetEscapedEvent* event) override;
    void HandleEvent(CPuffetPoppedEvent* event) override;
    void HandleEvent(CPuffetUpgradedEvent* event) override;

    CPuffet* Target = nullptr; // not owned
    CAircraft* Owner = nullptr;

private:
    bool m_Subscribed = false;
};

// Where co-op records measure an aircraft's points from: the tower that launched it, else the
// aircraft itself.
inline CVec2 AnchorOf(const CBaseTower& aircraft)
{
    const CBaseTower* parent = aircraft.GetParentTower();
    return parent ? parent->GetXY() : aircraft.GetXY();
}

// A tower that flies: it fires like a tower but moves every frame by its flight mode. It
// belongs to the tower that launched it (its parent tower, counted), lives in the aircraft
// manager and credits its pops to the parent as well. Main thread only.
class CAircraft : public CBaseTower
{
public:
    // Where a definition's aircraft keys go: copied from the prototype into every aircraft.
    struct SFlightSettings
    {
        uint32_t InitialFlightMode = FlightMode::FollowPath; // flight modes are category-3 flags
        bool FlightModeGiven = false;
        bool TerminateAtEndOfPath = false;
        float AircraftRadius = 0.0f;
        float AircraftSpeed = 0.0f;
        int32_t DefaultFlightPath = 0;
        std::vector<uint32_t> AvailableFlightModes;
    };

    explicit CAircraft(int32_t playerSlot);
    ~CAircraft() override;

    // Copies the definition's flight keys and takes the initial mode.
    void ApplyFlightSettings(const SFlightSettings& settings);
    const SFlightSettings& GetFlightSettings() const { return m_Settings; }
    SFlightSettings& GetFlightSettings() { return m_Settings; }

    // Its added-to-manager step, the flight-area circles and, for a swooping aircraft, the first
    // swoop (none when there is no puffet to swoop at).
    void StartFlight();
    // Stores the mode; pursuit listens for its target's news, every other mode but redeploy
    // stops listening. Redeploy takes the carried tower's menu flag into keeping.
    void SetFlightMode(uint32_t mode);
    uint32_t GetFlightMode() const { return m_FlightMode; }
    // The mode taken back when a redeploy ends.
    uint32_t GetPreviousFlightMode() const { return m_PreviousFlightMode; }
    // A redeploy as the player's choice sets it up: fetch the tower of that id and set it down
    // at the destination, then fly as before.
    void BeginRedeploy(int32_t towerId, CVec2 destination);

    // Flies node index of the aircraft manager's flight patterns; onPath false steers onto it.
    void SetFlightPath(int32_t index, bool onPath);
    // Centres the flight pattern there, keeping the pattern index.
    void SetFlightOrigin(float x, float y);
    // A path through the given points (a one-node graph of the aircraft's own).
    void SetCustomFlightPath(const std::vector<CVec2>& points);
    float GetFlightPathLength() const;
    bool HasFlightPath() const { return m_FlightPath != nullptr; }
    int32_t GetFlightPathIndex() const { return m_FlightPathIndex; }
    bool IsOnPath() const { return m_OnPath; }
    const CVec2& GetFlightOrigin() const { return m_FlightOrigin; }
    float GetDistanceTravelled() const { return m_DistanceTravelled; }
    void SetDistanceTravelled(float distance) { m_DistanceTravelled = distance; }

    void SetHeliTargetPosition(float x, float y);
    const CVec2& GetHeliTargetPosition() const { return m_HeliTargetPosition; }
    void SetPatrolPoints(const CVec2& a, const CVec2& b);
    const CVec2& GetPatrolPoint(int32_t index) const { return index == 0 ? m_PatrolPointA : m_PatrolPointB; }
    int32_t GetPatrolState() const { return m_PatrolState; }
    void SetPatrolState(int32_t state) { m_PatrolState = state; }

    void SetSwoop(bool swoop) { m_Swoop = swoop; }
    bool IsSwooping() const { return m_Swoop; }
    const std::vector<CMotionCurve>& GetSwoopSegments() const { return m_SwoopSegments; }
    CPuffet* GetPursuitTarget() const { return m_Pursuit.Target; }
    bool IsCarrying() const { return m_Carrying; }

    // The base step, then the flight.
    void Process(const GameTime& time) override;
    // One frame of flight by the current mode.
    void Fly(float dt);
    // Leaves its parent's children; a tower being carried is given back, active, with its
    // menu flag.
    void ReleaseChildTowers() override;
    // The parent's count.
    uint32_t GetPopCount() const override;
    // What the aircraft itself popped.
    uint32_t GetOwnPopCount() const { return CBaseTower::GetPopCount(); }
    // The base record, then the changed heli target relative to the parent.
    void CollectSyncUpdate(SGameNetTick& tick) override;
    // For the tower being placed: the flight-area circles when the aircraft neither follows a
    // path nor swoops, then the aircraft as a tower.
    void DrawForPlacement();

private:
    void FlySwoop(float dt);
    void Hover();
    void FollowPath(float dt);
    void JoinPath(float dt);
    // The goal of this frame for the modes that steer toward a point; false for none.
    bool FindGoal(float dt, CVec2& goal);
    bool FindRedeployGoal(float dt, CVec2& goal);
    bool FindPursuitGoal(CVec2& goal);
    void PickUpCarriedTower(CBaseTower* tower);
    void SetDownCarriedTower(CBaseTower* tower);
    void RemovePlacementBlock();
    void MoveToward(const CVec2* goal, float dt);
    void TurnToward(const CVec2& goal, float dt);
    void Separate(float dt);
    CPuffet* PickSwoopTarget();
    void BuildSwoop(CPuffet* target);
    void DropCustomGraph();
    void MakeFlightPathOverPatterns();
    CBaseTower* FindCarriedTower() const;
    void StartFlightAreaCircles();

    SFlightSettings m_Settings;
    uint32_t m_FlightMode = 0;
    uint32_t m_PreviousFlightMode = 0;
    std::unique_ptr<CSparseGraph> m_CustomGraph;
    std::unique_ptr<CPath> m_FlightPath;
    int32_t m_FlightPathIndex = 0;
    bool m_OnPath = true;
    float m_DistanceTravelled = 0.0f;
    CVec2 m_Heading;
    CVec2 m_FlightOrigin;
    CVec2 m_HeliTargetPosition;
    int32_t m_CarriedTowerId = 0;
    CVec2 m_RedeployDestination;
    bool m_Carrying = false;
    bool m_Pausing = false;
    float m_PauseTimer = 0.0f;
    std::unique_ptr<CMapMaskModifier> m_PlacementBlock;
    bool m_SavedMenuFlag = true;
    CVec2 m_PatrolPointA;
    CVec2 m_PatrolPointB;
    int32_t m_PatrolState = 0;
    SPursuitInfo m_Pursuit;
    // The two flight-area circles' centres, once the flight has started.
    bool m_HasFlightArea = false;
    CVec2 m_FlightAreaCentres[2];
    bool m_Swoop = false;
    uint32_t m_SegmentIndex = 0;
    std::vector<CMotionCurve> m_SwoopSegments;
    CPuffet* m_pSwoopTarget = nullptr;
    bool m_TargetPositionChanged = false;
};
