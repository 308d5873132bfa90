#pragma once

#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"

#include <memory>

class CPath;
class IBasePointers;

// The tower manager of the aircraft that towers launch. Every aircraft it receives gets a
// first target point just above itself, and it owns the unit-size flight patterns that aircraft
// fly: node 0 a vertical figure eight (looping), node 1 a horizontal one, node 2 a circle of
// radius 0.75. Main thread only.
class CAircraftManager : public CTowerManager
{
public:
    // Each loop of a pattern is sampled at this many angles (its first and last points meet).
    static constexpr int32_t LoopSamples = 201;

    CAircraftManager();
    // Pending aircraft belong to the manager: nobody else would delete them.
    ~CAircraftManager() override;

    void Add(CBaseTower* aircraft) override;
    void AddPending(CBaseTower* aircraft) override;
    // Adds every pending aircraft in order; the caller clears the pending list.
    void AddAllPending();
    // A tower was placed (or loaded): the aircraft waiting for it join the game and start
    // flying around it.
    void AddPlacedTowerAircraft(CBaseTower& tower);
    // A co-op tower waits for its build time: its aircraft leave the pending list and wait with it,
    // joining the game when the tower does (or going when it is refused).
    void HoldUntilBuilt(CBaseTower& tower);
    // Pending aircraft whose tower went before it was placed are deleted first.
    void Process(const GameTime& time) override;
    // Deletes the pending aircraft too.
    void Clear() override;
    // A path over the flight patterns, owned by the caller.
    std::unique_ptr<CPath> NewFlightPath() const;
    const CSparseGraph& GetFlightPathGraph() const { return m_FlightPathGraph; }

    // A touch in the play area steers the local player's aircraft that follow the player,
    // unless it lands on the parent tower's own footprint or the parent shows its range.
    void ProcessInput(const IBasePointers& pointers);

private:
    void BuildFlightPathGraph();
    // Deletes the pending aircraft that pass the test.
    template <typename Test> void DeletePending(Test test);

    CSparseGraph m_FlightPathGraph;
};
